#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of the given size around center, both in the object's local space (scaled with it).
class BoxCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
