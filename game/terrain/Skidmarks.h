#pragma once
// The map's tyre tracks: every section a car's wheels lay, in one mesh of at most MAX_MARKS sections
// reused as a ring (the oldest is overwritten when it is full). A section joins the previous one of its
// track with a quad of the track's width lying on the ground; each carries the colour of the surface it
// was laid on. The oldest quarter of the ring fades out towards the section that is overwritten next,
// so old tracks thin away instead of vanishing a quad at a time.
#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class Skidmarks : public engine::Component {
  public:
    struct MarkSection {
        engine::Vector3 Pos;  // track centre, lifted off the ground
        engine::Vector3 Normal;
        engine::Vector4 Tangent;
        engine::Vector3 Posl, Posr;  // left and right edge
        engine::Color32 Colour{0, 0, 0, 0};
        int LastIndex = -1;  // slot of the previous section of the track, -1 when this one starts it
    };

    static inline engine::Ref<Skidmarks> Instance;
    engine::MaterialPtr skidmarksMaterial;
    static constexpr int MAX_MARKS = 512;
    // Track width in metres; the car sets it to the tyre's before each section.
    float MARK_WIDTH = 0.35f;
    static constexpr float GROUND_OFFSET = 0.02f;
    static constexpr float MIN_DISTANCE = 0.25f;
    static constexpr float MIN_SQR_DISTANCE = 0.0625f;
    static constexpr float MAX_OPACITY = 1.0f;
    // How many of the oldest sections fade out.
    static constexpr int FADE_MARKS = MAX_MARKS / 4;

    int markIndex = 0;
    std::vector<MarkSection> skidmarks;
    engine::MeshPtr marksMesh;
    engine::Ref<engine::MeshRenderer> mr;
    engine::Ref<engine::MeshFilter> mf;
    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector4> tangents;
    std::vector<engine::Color32> colors;
    std::vector<engine::Vector2> uvs;
    std::vector<int> triangles;
    bool meshUpdated = false;
    bool haveSetBounds = false;
    engine::Color32 black{0, 0, 0, 255};

    // Publishes Instance and moves the object to the world origin.
    void Awake() override;
    // Creates the ring, the arrays, the renderer and the mesh.
    void Start() override;
    // Uploads the arrays when they changed.
    void LateUpdate() override;

    // A section at pos continuing the track whose last section is lastIndex (-1: a new track). Returns
    // its slot, lastIndex when pos is too close to that section to add one yet, or -1 when nothing is
    // drawn (a fully transparent colour), which ends the track.
    int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, engine::Color32 colour,
                    int lastIndex);
    // The same in black of the given opacity (above 1 counts as 1; below 0 draws nothing).
    int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float opacity, int lastIndex);
    int AddSkidMarkColored(const engine::Vector3& pos, const engine::Vector3& normal, engine::Color32 color,
                           int lastIndex, float tireWidth);

  private:
    void UpdateSkidmarksMesh(int slot);
    void Fade();
};
