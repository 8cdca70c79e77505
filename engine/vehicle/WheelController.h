#pragma once
// One wheel of a vehicle: its settings (radius, tyre width, spring, damper, friction, friction preset)
// and what it reads back each physics step (grounded flag, ground contact, rpm, slips). The object it sits
// on is the top of the suspension travel; the wheel hangs below it along the object's down axis. The
// vehicle controller on the car's rigid body simulates it (VehicleDynamics.h describes the model) and
// places the visual wheel object every frame.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/vehicle/VehicleDynamics.h"

namespace engine {

class Collider;
class GameObject;
class Transform;
class VehicleController;

enum class WheelSide { Left, Right };

// The ground under a wheel in the last physics step.
struct WheelHit {
    Vector3 point;         // where the wheel's ray met the ground
    Vector3 normal;        // the ground's normal there
    Vector3 forwardDir;    // the wheel's rolling direction along the ground
    Vector3 sidewaysDir;   // its right along the ground
    float distance = 0;    // from the suspension top along the ray
    float force = 0;       // load on the tyre, newtons
    Vector2 textureCoord;  // mesh: texture coordinate at the hit; terrain: position across it (0..1)
    Ref<Collider> collider;

    // The collider's object (null when the wheel is in the air or the collider is gone).
    GameObject* gameObject() const;
    Transform* transform() const;
};

class WheelController : public Component, public WheelDynamics {
  public:
    WheelSide side = WheelSide::Left;
    // The wheel's mesh object: put at the wheel centre, steered and spun every frame. May be null.
    Ref<GameObject> visual;

    bool isGrounded() const { return grounded; }
    const WheelHit& wheelHit() const { return hit_; }
    // Fills hit with the last ground contact; false (and hit untouched) while the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    float rpm() const { return WheelDynamics::rpm(); }
    // Tread speed, m/s (angular velocity times radius), positive rolling forward.
    float wheelSpeed() const { return angularVelocity * radius; }
    // Steering angle in degrees, set by the controller from its steering.
    float steerAngle() const { return steerAngle_; }
    // Height of the wheel centre (where the rim is) in this object's local space: minus the spring's
    // current length.
    float rimColliderLocalHeight() const { return -springLength; }
    // Wheel centre in world space.
    Vector3 wheelCenter() const;
    // The controller simulating this wheel, or null before it has started.
    VehicleController* vehicle() const;

    void LateUpdate() override;

  private:
    friend class VehicleController;
    WheelHit hit_;
    float steerAngle_ = 0;
    float spin_ = 0;  // visual rotation, degrees
    Ref<VehicleController> vehicle_;
};

}  // namespace engine
