/*
 * Stores the copies of an instanced mesh and works out one box around them when the list is set,
 * which bounds() then returns as it stands.
 */
#include "engine/render/InstancedMesh.h"

#include <algorithm>

#include "engine/render/DrawList.h"

namespace engine {

void InstancedMeshRenderer::SetInstances(std::vector<MeshInstance> list) {
    instances_ = std::move(list);
    ++version_;
    if (instances_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = instances_[0].position, hi = lo;
    float biggest = 0;
    for (const MeshInstance& i : instances_) {
        lo = Vector3::Min(lo, i.position);
        hi = Vector3::Max(hi, i.position);
        biggest = std::max(biggest, i.scale);
    }
    // Added on both sides, hence the 2 below: a reach of 3 makes the box 6 longer along each axis.
    // Set the mesh before the instances, as a later change of mesh does not update the box.
    const float reach = mesh ? mesh->bounds().extents.magnitude() * biggest : biggest;
    bounds_ = Bounds((lo + hi) * 0.5f, hi - lo + Vector3::one() * (2 * reach));
}

Bounds InstancedMeshRenderer::bounds() const {
    return bounds_;
}

void InstancedMeshRenderer::OnEnable() {
    DrawList<InstancedMeshRenderer>::Join(this);
}

void InstancedMeshRenderer::OnDisable() {
    DrawList<InstancedMeshRenderer>::Leave(this);
}

}  // namespace engine
