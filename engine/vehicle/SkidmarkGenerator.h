#pragma once
// The vehicle package's skid marks: where a wheel of the car on the same object slides (its smoothed
// forward or side slip past the vehicle's thresholds), a band of the tyre's width in its material's colour
// is laid on the ground, more opaque the harder it slides. All marks of a car live in one world-space mesh with one sub-mesh
// per material, up to maxMarks sections reused as a ring.
//
// Hooks for the game:
// - materialsHook, asked once when the generator initialises: one material per surface record, in the
//   records' order. Without it (or for an empty list) every mark uses defaultMaterial.
// - surfaceIndexHook, asked every update for each wheel: which of those materials the wheel's marks use.
//   -1, or an index outside the list, uses defaultMaterial.
#include <functional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class GameObject;
class WheelController;

class SkidmarkGenerator : public Component {
  public:
    std::function<std::vector<MaterialPtr>()> materialsHook;
    std::function<int(const WheelController&)> surfaceIndexHook;
    MaterialPtr defaultMaterial;
    int maxMarks = 1024;
    float minDistance = 0.2f;    // metres between sections of one mark
    float groundOffset = 0.02f;  // lift off the ground against flicker

    // Builds the mesh object and asks materialsHook for the materials. Runs on the first frame; call it
    // again after the game's surface list has changed.
    void Initialise();
    // The marks' object (a root object of the car's scene) and its mesh; null before Initialise.
    GameObject* marksObject() const { return marks_.get(); }
    MeshPtr mesh() const { return mesh_; }
    // Materials in sub-mesh order: defaultMaterial first, then the hook's list.
    const std::vector<MaterialPtr>& materials() const { return materials_; }
    // Sections written so far (at most maxMarks are kept).
    int sectionCount() const { return written_; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    struct Section {
        Vector3 left, right;
        Color32 colour;
        int slot = 0;   // sub-mesh
        int last = -1;  // previous section of the same mark, -1 when it starts one
        Vector3 centre;
        Vector3 normal{0, 1, 0};
    };
    int AddSection(const Vector3& point, const Vector3& normal, const Vector3& across, float width,
                   float opacity, int slot, int last);
    void Rebuild();

    std::vector<Section> ring_;
    std::vector<int> lastSection_;  // per wheel
    int next_ = 0, written_ = 0;
    bool dirty_ = false;
    std::vector<MaterialPtr> materials_;
    MeshPtr mesh_;
    Ref<GameObject> marks_;
};

}  // namespace engine
