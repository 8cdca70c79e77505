#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere around center; the radius grows with the largest of the object's scale axes.
class SphereCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace engine
