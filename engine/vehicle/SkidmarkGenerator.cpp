/*
 * Turns wheel slip into mark sections held in a fixed ring, and the ring into one mesh. Start runs
 * Initialise, which sizes the ring, orders the materials and gives the mesh an object; from then
 * on LateUpdate hands sliding wheels to AddSection and finishes with Rebuild, which works only
 * when dirty_ is set. Sections link backwards by ring index and lastSection_ holds such indices
 * too, so both have to be reset whenever the ring is reassigned.
 */
#include "engine/vehicle/SkidmarkGenerator.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"

namespace engine {

void SkidmarkGenerator::Start() {
    Initialise();
}

void SkidmarkGenerator::Initialise() {
    materials_.clear();
    // Slot 0 is the default, so entry i of the hook's list lands in slot i + 1. Null entries are
    // filled with the default rather than skipped, because a skipped one would shift the later
    // surfaces to the wrong material.
    materials_.push_back(defaultMaterial ? defaultMaterial : std::make_shared<Material>("Skidmarks", MaterialKind::Track));
    if (materialsHook)
        for (MaterialPtr& m : materialsHook()) materials_.push_back(m ? m : materials_.front());

    ring_.assign(static_cast<std::size_t>(std::max(1, maxMarks)), Section{});
    lastSection_.clear();
    next_ = written_ = 0;

    // A repeated call keeps the object and replaces only its mesh and materials.
    if (!marks_) {
        GameObject* g = GameObject::Create(name() + " Skidmarks");
        g->AddComponent<MeshFilter>();
        auto* r = g->AddComponent<MeshRenderer>();
        r->shadowCastingMode = ShadowCastingMode::Off;
        r->receiveShadows = false;
        r->lightProbeUsage = LightProbeUsage::Off;
        marks_ = g;
    }
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = "Skidmarks";
    mesh_->MarkDynamic();
    // Rebuild does not compute bounds, so they are set here, large enough that culling does not
    // hide marks laid far from the origin.
    mesh_->SetBounds(Bounds(Vector3::zero(), Vector3(10000, 10000, 10000)));
    marks_->GetComponent<MeshFilter>()->SetMesh(mesh_);
    marks_->GetComponent<MeshRenderer>()->SetSharedMaterials(materials_);
    dirty_ = true;
    Rebuild();
}

// The marks' object is not a child of the car, so it has to be destroyed explicitly.
void SkidmarkGenerator::OnDestroy() {
    if (GameObject* g = marks_.get()) Destroy(g);
}

// Returns the index the wheel should continue from next time. While the wheel is within
// minDistance of its last section that is still the old index, and nothing is written. The across
// vector is taken as unit length: a width of 0.2 puts the edges 0.1 to either side.
int SkidmarkGenerator::AddSection(const Vector3& point, const Vector3& normal, const Vector3& across,
                                  float width, float opacity, int slot, int last) {
    Vector3 centre = point + normal * groundOffset;
    if (last >= 0 && (centre - ring_[last].centre).sqrMagnitude() < minDistance * minDistance) return last;
    Section& s = ring_[next_];
    s.centre = centre;
    s.normal = normal;
    s.left = centre - across * (0.5f * width);
    s.right = centre + across * (0.5f * width);
    // White: the surface material gives the colour, the slide only the opacity.
    s.colour = Color32(255, 255, 255, static_cast<std::uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255));
    s.slot = slot;
    s.last = last;
    int index = next_;
    next_ = (next_ + 1) % static_cast<int>(ring_.size());
    written_ = std::min(written_ + 1, static_cast<int>(ring_.size()));
    // A section overwritten by the ring no longer continues anything.
    for (Section& other : ring_)
        if (other.last == index && &other != &s) other.last = -1;
    dirty_ = true;
    return index;
}

void SkidmarkGenerator::LateUpdate() {
    auto* vc = GetComponent<VehicleController>();
    if (!vc || ring_.empty()) return;
    const auto& wheels = vc->wheels();
    if (lastSection_.size() != wheels.size()) lastSection_.assign(wheels.size(), -1);
    const float fThreshold = std::max(1e-3f, vc->forwardSlipThreshold);
    const float sThreshold = std::max(1e-3f, vc->sideSlipThreshold);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const WheelController& w = *wheels[i];
        // Each slip is measured in units of its own threshold, so 1 is the point where marks
        // begin. The excess becomes the opacity: a slide of 1.5 gives 0.5, stored as alpha 127.
        float slide = std::max(w.smoothForwardSlip / fThreshold, w.smoothSideSlip / sThreshold);
        if (!w.isGrounded() || slide <= 1) {
            lastSection_[i] = -1;
            continue;
        }
        int slot = 0;
        if (surfaceIndexHook) {
            int k = surfaceIndexHook(w);
            if (k >= 0 && k + 1 < static_cast<int>(materials_.size())) slot = k + 1;
        }
        // A change of surface starts a new mark in the other material.
        int last = lastSection_[i];
        if (last >= 0 && ring_[last].slot != slot) last = -1;
        const WheelHit& hit = w.wheelHit();
        lastSection_[i] = AddSection(hit.point, hit.normal, hit.sidewaysDir, w.tyreWidth,
                                     std::min(1.0f, slide - 1), slot, last);
    }
    Rebuild();
}

void SkidmarkGenerator::Rebuild() {
    if (!dirty_ || !mesh_) return;
    dirty_ = false;
    const std::size_t n = ring_.size();
    std::vector<Vector3> vertices(4 * n), normals(4 * n, Vector3::up());
    std::vector<Color32> colours(4 * n);
    std::vector<Vector2> uvs(4 * n);
    std::vector<std::vector<int>> triangles(materials_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Section& c = ring_[i];
        if (c.last < 0) continue;
        const Section& l = ring_[static_cast<std::size_t>(c.last)];
        // Section i owns vertices 4i to 4i + 3, and its quad spans from the previous section to
        // itself. Section 3 fills vertices 12 to 15 and draws triangles 12, 14, 13 and 14, 15, 13.
        // A section that starts a mark has no quad, so its vertices stay unused.
        std::size_t v = 4 * i;
        vertices[v] = l.left;
        vertices[v + 1] = l.right;
        vertices[v + 2] = c.left;
        vertices[v + 3] = c.right;
        normals[v] = normals[v + 1] = l.normal;
        normals[v + 2] = normals[v + 3] = c.normal;
        colours[v] = colours[v + 1] = l.colour;
        colours[v + 2] = colours[v + 3] = c.colour;
        uvs[v] = {0, 0};
        uvs[v + 1] = {1, 0};
        uvs[v + 2] = {0, 1};
        uvs[v + 3] = {1, 1};
        auto& t = triangles[static_cast<std::size_t>(c.slot)];
        int b = static_cast<int>(v);
        t.insert(t.end(), {b, b + 2, b + 1, b + 2, b + 3, b + 1});
    }
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetColors(std::move(colours));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetSubMeshCount(static_cast<int>(triangles.size()));
    for (std::size_t k = 0; k < triangles.size(); ++k)
        mesh_->SetTriangles(std::move(triangles[k]), static_cast<int>(k));
}

}  // namespace engine
