#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule around center along a local axis (direction 0 = x, 1 = y, 2 = z). height is the whole length,
// caps included; a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
