#pragma once
// The OpenGL backend's passes and what they share. GlRenderer takes every pass through the phases of a
// frame in one order (terrain, world, shadow, sky, projectors, transparent, particles and flares, UI):
// each reads its own draw lists once a frame and draws in the phases it takes part in, so a new kind
// of drawable is one more pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlLit.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlResources.h"

namespace engine {

class Camera;
class GlProgram;
class Light;

// Texture units the programs agree on.
constexpr GLint kUnitMain = 0, kUnitDecal = 1, kUnitShadow = 2, kUnitTerrain = 3, kUnitTrack = 4;

Vector3 Rgb(const Color& c, float k = 1);
Color32 Bytes(const Color& c);

// What the backend reads from a material, worked out once per material version.
struct GlMaterial {
    Color color = Color::white();
    Color body = Color::white();
    Color dirtColor{0.32f, 0.24f, 0.16f, 1};
    Vector4 st{1, 1, 0, 0};
    float metallic = 0, gloss = 0.3f, dirt = 0, mud = 0, cutoff = -1;
    Vector3 emission;
    std::shared_ptr<Texture> mainTex, decal;
    // Tyre prints pressed into a mud mesh ("_TrackTex": depth in red).
    std::shared_ptr<Texture> track;
    int cull = 2;  // 0 off, 1 front, 2 back
    bool unlit = false, transparent = false, additive = false, particle = false, water = false;
    std::shared_ptr<Texture> ripple;
    float speed = 0, scale = 1;
    int queue = 2000;
};

// Materials as the backend reads them, kept until the material changes; Collect drops those of
// materials that are gone.
class GlMaterials {
public:
    // A renderer without a material draws magenta: impossible to miss.
    const GlMaterial& Get(const MaterialPtr& material);
    void Collect();

private:
    struct Entry {
        std::weak_ptr<Material> source;
        std::uint64_t version = 0;
        GlMaterial params;
    };
    std::unordered_map<const Material*, Entry> entries_;
};

// One sub-mesh of a mesh renderer, as this frame has it.
struct GlMeshItem {
    const GlMesh* mesh = nullptr;
    int submesh = 0;
    const GlMaterial* mat = nullptr;
    Matrix4x4 model, normal;
    Vector3 center;
    float radius = 0;
    int layer = 0;
    bool cast = true, receive = true, shadowOnly = false;
};

struct GlLightItem {
    Light* light;
    Vector3 pos, dir;
    int layer;
};

struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m);
    bool Sees(const Vector3& c, float r) const;
};

// One camera, as the passes draw it.
struct GlView {
    // width and height: its viewport's, in pixels.
    GlView(Camera& camera, int width, int height, const Matrix4x4& projection);
    Camera& camera;
    int width, height;
    float aspect;
    Matrix4x4 view, proj, viewProj;
    Frustum frustum;
    Vector3 pos, right, up, forward;
    // The meshes it sees (the world pass sorts them): opaque ones in drawing order, and see-through ones.
    std::vector<const GlMeshItem*> opaque, transparent;
};

// The sun's shadow as the camera being drawn has it. Only `on` is reset per camera: the rest keeps its
// last values while the shader does not read them.
struct GlShadow {
    bool on = false, soft = false;
    float strength = 1, texel = 0;
    Matrix4x4 matrix;
    GLuint texture = 0;  // the shadow map, or a 1 x 1 depth texture at the far plane when off
};

// What the shadow casters draw with: the depth program is in use with the sun's view and projection.
struct GlShadowCast {
    const Matrix4x4& viewProj;
    const Frustum& box;
    int cullingMask;
    GlProgram& depth;
};

class GlPass;

// A see-through thing, sorted with the others by queue, then back to front.
struct GlBlended {
    float distance;
    int queue;
    GlPass* pass;
    std::size_t index;  // the pass's own
};

// What every pass can reach.
struct GlContext {
    GlResources res;
    GlStream stream;
    GlMaterials materials;
    GlLit lit;
    RenderStats stats;
    std::vector<GlMeshItem> meshes;  // this frame's, gathered by the world pass
    std::vector<GlLightItem> lights;
    const GlLightItem* sun = nullptr;
    GlShadow shadow;
    int frameWidth = 1, frameHeight = 1;
    GLuint emptyVao = 0;
    // Geometry made this frame (particles, lines, flares), reused between draws.
    std::vector<GlVertex> verts;
    std::vector<std::uint32_t> idx;

    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
};

// A pass: the default of each phase does nothing.
class GlPass {
public:
    virtual ~GlPass() = default;
    // Once a frame, before the cameras: what is on, from the draw lists.
    virtual void Gather(GlContext& c) {}
    // Per world camera, before anything is drawn for it.
    virtual void Prepare(GlContext& c, GlView& v) {}
    // Depth from the sun into the shadow map (the shadow pass asks every pass in its Prepare).
    virtual void CastShadows(GlContext& c, const GlView& v, const GlShadowCast& s) {}
    // A camera that clears to the sky: a world camera's after its opaque phase, with the depth test on
    // (what is drawn at the far plane shows only where nothing was drawn), a UI camera's first.
    virtual void DrawBackground(GlContext& c, GlView& v) {}
    // A world camera's picture, phase by phase, every pass in order in each: what hides what is behind
    // it; what lies on it (projections) or looks at its depth (flare probes); the see-through things,
    // all passes' together back to front; what shines over everything.
    virtual void DrawOpaque(GlContext& c, GlView& v) {}
    virtual void DrawOnOpaque(GlContext& c, GlView& v) {}
    virtual void AddBlended(GlContext& c, GlView& v, std::vector<GlBlended>& out) {}
    virtual void DrawBlended(GlContext& c, GlView& v, std::size_t index) {}
    virtual void DrawOverlay(GlContext& c, GlView& v) {}
    // A UI camera's picture.
    virtual void DrawUi(GlContext& c, GlView& v) {}
    // After the cameras. Every 120 frames `collect`: what belongs to things that are gone goes.
    virtual void EndFrame(GlContext& c, bool collect) {}
};

// The passes, each in its own file, in the order the renderer runs them. The shadow pass has the casters
// (all passes) draw into its map.
std::unique_ptr<GlPass> MakeTerrainPass(GlContext& c);
std::unique_ptr<GlPass> MakeWorldPass(GlContext& c);
std::unique_ptr<GlPass> MakeInstancedPass(GlContext& c);
std::unique_ptr<GlPass> MakeShadowPass(GlContext& c, const std::vector<std::unique_ptr<GlPass>>& casters);
std::unique_ptr<GlPass> MakeSkyPass(GlContext& c);
std::unique_ptr<GlPass> MakeProjectorPass(GlContext& c);
std::unique_ptr<GlPass> MakeTransparentPass(GlContext& c);
std::unique_ptr<GlPass> MakeParticlePass(GlContext& c);
std::unique_ptr<GlPass> MakeUiPass(GlContext& c);

}  // namespace engine
