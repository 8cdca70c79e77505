#pragma once
// The vehicle: a component on an object with a Rigidbody, driving the WheelControllers named by its axles.
// Every physics step (before the solver) it casts each wheel's ray, runs the vehicle model of
// VehicleDynamics.h on the body and the ground under the wheels, and applies the resulting forces; then
// it handles the trailer coupling.
//
// Game-facing state: the input (steering, throttle/brake, hand brake, trailer request flag), the engine,
// clutch, automatic transmission and brakes, the axles (front first, then rear), the wheel list (axle by
// axle, left then right), speed, and the trailer's attached state.
//
// Trailer: while the request flag is set and nothing is coupled, a TrailerCoupling (on a trailer's body)
// whose coupling point comes within the hitch's reach is coupled by a ConfigurableJoint that the
// controller adds to the trailer's object. Any change of the flag while coupled uncouples (the joint is
// removed); destroying the joint from outside uncouples as well. A trailer with wheels carries its own
// VehicleController whose axles have no power (its engine is never started).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/vehicle/Powertrain.h"
#include "engine/vehicle/VehicleDynamics.h"

namespace engine {

class ConfigurableJoint;
class Rigidbody;
class TrailerCoupling;
class Transform;
class WheelController;

// What the driver does; the game writes it, the controller reads it every physics step.
struct VehicleInput {
    float horizontal = 0;  // steering, -1 (left) .. 1 (right)
    float vertical = 0;    // throttle (+) or brake (-), -1 .. 1; held brake at a standstill selects reverse
    float handbrake = 0;   // 0 .. 1
    bool trailerAttachDetach = false;
};

struct Axle : AxleSettings {
    Ref<WheelController> leftWheel;
    Ref<WheelController> rightWheel;
};

struct Steering {
    float maxSteerAngle = 32;      // degrees at full input
    float degreesPerSecond = 180;  // how fast the wheels follow the input
};

struct TrailerHitch {
    // Where the hitch is, in the car's local space.
    Vector3 localPosition{0, 0.5f, -2.4f};
    // A coupling point closer than this (metres) is coupled while the request flag is set.
    float attachDistance = 0.6f;
    // A pull on the coupling harder than this (newtons) breaks it; the trailer is then free.
    float breakForce = Mathf::Infinity;
};

class VehicleController : public Component {
  public:
    VehicleInput input;
    VehicleEngine engine;
    Clutch clutch;
    Transmission transmission;
    Brakes brakes;
    std::vector<Axle> axles;  // front first, then rear
    Steering steering;
    TrailerHitch trailer;
    // The game normalises its wheels' smoothed slips by these.
    float forwardSlipThreshold = 0.35f;
    float sideSlipThreshold = 0.25f;
    float dragCoefficient = 0.45f;
    float frontalArea = 2.6f;  // m²
    int substeps = 10;

    // Every wheel of the axles in a fixed order: axle by axle, left then right.
    const std::vector<WheelController*>& wheels() const { return wheels_; }
    Rigidbody* rigidbody() const;
    // Speed of the body, m/s and km/h (never negative), and along the car's forward axis (signed).
    float speed() const { return speed_; }
    float speedKmh() const { return speed_ * 3.6f; }
    float forwardSpeed() const { return forwardSpeed_; }
    float steerAngle() const { return steerAngle_; }

    bool trailerAttached() const;
    // The coupled trailer, or null.
    TrailerCoupling* attachedTrailer() const;
    Vector3 HitchWorldPosition() const;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Couples and uncouples the trailer (before the physics step, outside the solver's step).
    void FixedUpdate() override;

    // Runs one physics step now (the physics world calls it before each solver step).
    void PhysicsStep(float dt);

  private:
    void CollectWheels();
    void CastWheel(WheelController& w);
    void UpdateTrailer();
    void Couple(TrailerCoupling& coupling);
    void Uncouple();

    std::vector<WheelController*> wheels_;
    VehicleDynamics model_;
    float speed_ = 0, forwardSpeed_ = 0, steerAngle_ = 0;
    Ref<ConfigurableJoint> joint_;
    Ref<TrailerCoupling> coupled_;
    bool flagAtCoupling_ = false;
    bool nominalLoadSet_ = false;
};

// The coupling point of a trailer: a component on (or under) the trailer's rigid body.
class TrailerCoupling : public Component {
  public:
    // The coupling point in this object's local space.
    Vector3 localPosition;

    Vector3 WorldPosition() const;
    Rigidbody* rigidbody() const;
    // The joint that holds it to a car, or null.
    ConfigurableJoint* joint() const;
    VehicleController* towedBy() const;

    void OnEnable() override;
    void OnDisable() override;

    // Couplings that are enabled now, in the order they were enabled.
    static std::vector<TrailerCoupling*> Active();

  private:
    friend class VehicleController;
    Ref<ConfigurableJoint> joint_;
    Ref<VehicleController> car_;
};

}  // namespace engine
