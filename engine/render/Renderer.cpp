/*
 * Lets renderers share materials and meshes until a caller asks for one of its own. The own flags
 * record what is already private, so the first such request clones and later ones return the same
 * object. World bounds are built from transformed points, and a renderer without geometry falls
 * back to a point at its position. Mesh and line renderers join their draw list when enabled and
 * leave it when disabled.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace engine {

namespace {
Bounds WorldBounds(const Transform* t, const Bounds& local) {
    Vector3 mn = local.min(), mx = local.max();
    // Starts at a real corner, so that the world origin is not drawn into the box.
    Bounds out(t->TransformPoint(mn), Vector3::zero());
    // The bits of i pick a corner: 5 takes max x, min y and max z. All eight are needed, since
    // after a rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i)
        out.Encapsulate(t->TransformPoint({(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z}));
    return out;
}
}  // namespace

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(m);
    own_.resize(materials_.size());
    // The new material counts as shared, so the next material() call clones it; other slots keep
    // their flags.
    own_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    materials_ = std::move(m);
    own_.assign(materials_.size(), false);
}

MaterialPtr Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    // Slots added by the resize start as not owned.
    own_.resize(materials_.size());
    if (!own_[0]) {
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        own_[0] = true;
    }
    return materials_[0];
}

void Renderer::SetMaterial(MaterialPtr m) {
    SetSharedMaterial(std::move(m));
    // Marked as owned, so material() hands back this very object instead of a clone.
    own_[0] = true;
}

std::vector<MaterialPtr> Renderer::materials() {
    own_.resize(materials_.size());
    // Empty slots stay null. The returned vector is a copy, but its pointers lead to the materials
    // this renderer uses.
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !own_[i]) {
            materials_[i] = std::make_shared<Material>(*materials_[i]);
            own_[i] = true;
        }
    return materials_;
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3::zero()); }

MeshPtr MeshFilter::mesh() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        own_ = true;
    } else if (!own_) {
        // The clone replaces the shared mesh in this filter only, so edits do not reach its other
        // users.
        mesh_ = std::make_shared<Mesh>(*mesh_);
        own_ = true;
    }
    return mesh_;
}

Bounds MeshRenderer::bounds() const {
    auto* f = GetComponent<MeshFilter>();
    if (!f || !f->sharedMesh()) return Renderer::bounds();
    return WorldBounds(transform(), f->sharedMesh()->bounds());
}

void MeshRenderer::OnEnable() { DrawList<MeshRenderer>::Join(this); }
void MeshRenderer::OnDisable() { DrawList<MeshRenderer>::Leave(this); }

void LineRenderer::OnEnable() { DrawList<LineRenderer>::Join(this); }
void LineRenderer::OnDisable() { DrawList<LineRenderer>::Leave(this); }

// Negative counts become 0; shrinking drops points from the end.
void LineRenderer::SetPositionCount(int n) { points_.resize(std::size_t(n < 0 ? 0 : n)); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index >= 0 && index < int(points_.size())) points_[std::size_t(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < int(points_.size()) ? points_[std::size_t(index)] : Vector3::zero();
}

Bounds LineRenderer::bounds() const {
    if (points_.empty()) return Renderer::bounds();
    // World-space points are used as they are; others go through the transform first.
    auto at = [&](const Vector3& p) { return useWorldSpace ? p : transform()->TransformPoint(p); };
    Bounds b(at(points_[0]), Vector3::zero());
    for (const auto& p : points_) b.Encapsulate(at(p));
    return b;
}

}  // namespace engine
