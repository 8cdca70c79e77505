#pragma once
// A collider made of triangles. A non-convex mesh collides exactly but only as a static collider or on a
// kinematic body; a convex one uses the hull of the vertices and can move with any rigid body. Ray hits
// report the triangle and, when the mesh has texture coordinates, the interpolated coordinate.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// Triangle geometry in the object's local space: three vertex indices per triangle and, optionally, one
// texture coordinate per vertex.
struct CollisionMesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uv;

    // Empty when the mesh can be used, else what is wrong with it.
    std::string Problem() const;
};

class MeshCollider final : public Collider {
  public:
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
    // A mesh with a problem (bad index, uv count not matching) is refused with an error on the console and
    // the collider stays without a shape.
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);

  protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;
    void CompleteHit(RaycastHit& hit, int part, int triangle, const Vector3& shapePoint) const override;

  private:
    std::shared_ptr<const CollisionMesh> mesh_;
    bool convex_ = false;
    Vector3 builtScale_{1, 1, 1};
};

}  // namespace engine
