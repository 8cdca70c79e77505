#pragma once
// What the driving and garage rigs share: per-step smoothing applied in the frame, and the lens that
// keeps a rig's camera out of the ground and the rocks.
//
// The rigs follow in LateUpdate, after the car's interpolated pose is known, so the view does not
// judder between physics steps; a factor given per physics step covers the same ground per second.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace follow {

// The share of the way a per-physics-step interpolation factor covers in dt seconds.
float StepShare(float perStep, float dt);
// The scene's car, announced or on its way; null when there is none.
engine::GameObject* CurrentCar();
// The steering the car is driven with (-1 .. 1); 0 without a car or a vehicle.
float SteeringOf(const engine::GameObject* car);

}  // namespace follow

// Sits between a rig's camera transform and the camera itself. The rig says from where it looks (its
// target); a sphere swept from there to the rig's camera stops at the first thing in the way that is
// not the car, and the lens moves to that point. It takes the full distance back at recoverSpeed.
class CameraClearance : public engine::Component {
  public:
    float radius = 0.3f;
    // Metres per second the lens moves back out once nothing is in the way.
    float recoverSpeed = 4;
    int mask = engine::Physics::kDefaultRaycastLayers;

    // A rig switched on again starts from the full distance.
    void OnEnable() override { reach_ = -1; }
    // The lens's place for a rig camera looking from `from`; `car`'s own colliders are not in the way.
    void Clear(const engine::Vector3& from, const engine::GameObject* car);
    // How far in front of the rig's camera the lens sits now (0: where the rig put it).
    float pulledIn() const { return pulledIn_; }

  private:
    float reach_ = -1;  // distance from the target the lens may be at, -1 before the first frame
    float pulledIn_ = 0;
};
