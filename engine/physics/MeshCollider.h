#pragma once
// A collider made of a mesh's triangles (every sub-mesh, in order). A non-convex mesh collides exactly but
// only as a static collider or on a kinematic body; a convex one uses the hull of the vertices and can
// move with any rigid body. Ray hits report the triangle and, when the mesh has texture coordinates, the
// interpolated coordinate.
#include <memory>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider final : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    // Takes the mesh's geometry as it is now: assign it again after changing the mesh. A mesh with an
    // index out of range or a vertex that is not finite is refused with an error on the console (the
    // collider keeps no shape); texture coordinates that do not match the vertices are left out with a
    // warning.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;
    void CompleteHit(RaycastHit& hit, int part, int triangle, const Vector3& shapePoint) const override;

private:
    std::shared_ptr<Mesh> mesh_;
    bool convex_ = false;
    // The geometry taken from the mesh.
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector2> uv_;
    Vector3 builtScale_{1, 1, 1};
};

}  // namespace engine
