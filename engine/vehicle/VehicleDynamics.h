#pragma once
// The vehicle model. Plain data and maths: the controller (VehicleController.h) fills in the ray-cast
// contacts and the bodies once per fixed step, runs Step, and applies the impulses it returns.
//
// Model, per fixed step (0.02 s):
// - Suspension: one ray per wheel from its mount along the car's down axis. Spring in N/m (maximum force
//   over maximum length) and damper in N·s/m (bump and rebound), pushing along the hit normal, capped at
//   the spring's maximum force; past full travel a stiff bump stop takes over. The spring force is the
//   tyre's load for the step.
// - The rest runs in sub-steps (default 10, 500 Hz) on a private copy of the chassis velocity and of every
//   dynamic body under a wheel; gravity and the suspension act on the copy too, so the tyres see what the
//   body will do within the step. The sum of the impulses goes to the physics bodies at the end, so a
//   trailer or a crate under a wheel is pushed back.
// - Each wheel spins on its own: I·dω/dt = drive torque − brake torque − Fx·r − rolling resistance.
//   Brakes and rolling resistance are friction torques: they stop a wheel but never turn it backwards.
// - Tyre: slip ratio κ = (ωr − vx) / max(|vx|, 1 m/s) and slip angle α = atan(vy / max(|vx|, 1 m/s))
//   go through the slip curve of the wheel's friction preset (TyreFriction.h: load sensitivity, combined
//   slip, preset and coefficients scale grip). The force is applied as an impulse that may stop the
//   slip within a sub-step but never reverse it, which keeps stiff tyres stable at any speed.
// - Low speed: below about 1.5 m/s the tyre blends into a friction contact that holds the contact point
//   still (up to the preset's static friction) and pulls it back to where it stopped, so a parked car
//   does not creep, jitter or slide on a slope. The slips the game reads are low-passed.
// - Engine: torque from the power curve (normalised power over normalised engine speed) times maximum
//   power and the boost of the forced induction, divided by engine speed; idle governor, rev limiter,
//   engine braking, starter and stall. Engine speed integrates torque over the engine's inertia.
// - Clutch: a friction clutch solved as a velocity constraint between the engine and the gearbox, capped
//   at its torque capacity times its engagement. The automatic closes it between idle and the gearbox's
//   clutch-engagement RPM, and opens it while a gear changes.
// - Gearbox: automatic with reverse (the brake pedal selects reverse once the car has stopped), up-shift
//   RPM, down-shift RPM, shift time, a gear multiplier on every ratio.
// - Differentials: an open differential splits torque evenly (between the axles by their power
//   coefficients); a locking one holds both sides to one speed, a stiff coupling solved as a velocity
//   constraint and capped at its lock torque. The wheels' inertia seen by the gearbox includes the car
//   behind a gripping tyre, so the clutch and the locks act on what the wheel really carries.
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/vehicle/Powertrain.h"
#include "engine/vehicle/TyreFriction.h"

namespace engine {

// Row-major 3x3 matrix (world inverse inertia).
struct Mat3 {
    float m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    Vector3 operator*(const Vector3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    static Mat3 Diagonal(const Vector3& d) {
        Mat3 r;
        r.m[0][0] = d.x;
        r.m[1][1] = d.y;
        r.m[2][2] = d.z;
        return r;
    }
};

// A rigid body as the model sees it during one fixed step. Static ground is a null body.
struct BodyState {
    Vector3 velocity;
    Vector3 angularVelocity;
    Vector3 centerOfMass;
    float inverseMass = 0;
    Mat3 inverseInertia;  // world frame
    // What the vehicle did to the body during the step (gravity not included).
    Vector3 impulse;
    Vector3 angularImpulse;

    Vector3 PointVelocity(const Vector3& p) const {
        return velocity + Vector3::Cross(angularVelocity, p - centerOfMass);
    }
    void ApplyImpulse(const Vector3& j, const Vector3& at);
    // How fast the point moves along dir per unit impulse applied along dir.
    float InverseMassAlong(const Vector3& dir, const Vector3& at) const;
    bool dynamic() const { return inverseMass > 0; }
};

struct Spring {
    float maxLength = 0.3f;  // travel, metres
    float maxForce = 12000;  // newtons at full compression; stiffness = maxForce / maxLength
};

struct Damper {
    float bumpRate = 2800;     // N·s/m while compressing
    float reboundRate = 3200;  // N·s/m while extending
};

// A wheel's settings, its contact for the step and its running state.
struct WheelDynamics {
    // --- settings ---
    float radius = 0.37f;
    float tyreWidth = 0.25f;
    float mass = 25;  // wheel and tyre; the spin inertia follows from it and the radius
    Spring spring;
    Damper damper;
    Friction forwardFriction;
    Friction sideFriction;
    FrictionPreset activeFrictionPreset = FrictionPreset::Generic;
    float softGroundGrip = 0;  // extra grip on soft ground (the tyre package sets it from pressure)
    // Scales the preset's rolling resistance on firm ground (tyre pressure); on soft ground the change
    // turns round (a squashed tyre sinks in less), fully so on the softest presets.
    float rollingResistanceFactor = 1;
    float nominalLoad = 0;  // newtons; 0: the controller sets the static share of the weight

    // --- set by the controller before each step ---
    Vector3 mountPoint;  // top of the suspension travel, world
    Vector3 up;          // the car's up axis
    Vector3 heading;     // the wheel's forward direction after steering, world
    struct Contact {
        bool valid = false;
        Vector3 point, normal;
        float distance = 0;         // from the mount along the ray
        BodyState* body = nullptr;  // a moving body under the wheel, or null for static ground
    } contact;
    float driveShare = 0;   // share of the gearbox torque (set by the model)
    float brakeTorque = 0;  // requested, N·m

    // --- state ---
    float angularVelocity = 0;  // rad/s, positive rolling forward
    float springLength = 0;     // current extension, 0 (fully compressed) .. maxLength
    float compression = 0;      // maxLength - springLength (and bump stop overtravel)
    float load = 0;             // N along the contact normal
    bool grounded = false;
    float forwardSlip = 0;        // slip ratio
    float sideSlip = 0;           // slip angle, radians
    float smoothForwardSlip = 0;  // low-passed magnitudes, what the game reads
    float smoothSideSlip = 0;
    Vector3 contactForward, contactSide;            // the contact frame of the last step
    float longitudinalForce = 0, lateralForce = 0;  // mean over the last step, N
    float driveTorque = 0;                          // mean over the last step, N·m

    float inertia() const { return 0.6f * mass * radius * radius; }
    float rpm() const { return angularVelocity * 9.5492966f; }

    // --- model internals kept between steps ---
    float anchorX = 0, anchorY = 0;                   // low-speed hold: how far the contact drifted
    float holdWeight = 0;                             // how much the hold acted in the last sub-step (0..1)
    bool holdLimitedX = false, holdLimitedY = false;  // the hold reached the friction limit
    float addedInertia = 0;  // car inertia carried by the tyre, seen by the drivetrain
    float kx = 0, ky = 0;    // inverse effective masses at the contact for this step
    float lastCompression = 0;
    bool hadContact = false;
};

// Everything the model steps, borrowed from the controller.
struct VehicleParts {
    VehicleEngine* engine = nullptr;
    Clutch* clutch = nullptr;
    Transmission* transmission = nullptr;
    const Brakes* brakes = nullptr;
    std::vector<const AxleSettings*> axles;  // front first
    std::vector<WheelDynamics*> wheels;      // two per axle: left, right, in axle order
    float dragArea = 0;  // drag coefficient times frontal area, m²: air drag 0.5·ρ·CdA·v²
};

struct StepInput {
    float throttle = 0;   // 0..1, after the automatic
    float brake = 0;      // 0..1
    float handbrake = 0;  // 0..1
};

class VehicleDynamics {
  public:
    int substeps = 10;
    float lowSpeedLimit = 1.5f;  // m/s: below it the tyres hold like a friction contact
    float holdTime = 0.15f;      // seconds the low-speed hold takes to pull a drifted contact back

    // Gearbox input speed from the driven wheels, RPM at the engine side (0 when nothing is driven).
    static float GearboxRPM(const VehicleParts& parts);
    // The engine speed the automatic shifts on: the gearbox speed, but no more than the car's ground speed
    // allows, so spinning wheels do not shift it up.
    static float ShiftRPM(const VehicleParts& parts, float forwardSpeed);
    // Applies the suspension and runs the sub-steps. chassis must be dynamic.
    void Step(VehicleParts& parts, BodyState& chassis, const Vector3& gravity, float dt, const StepInput& in);

  private:
    void Suspension(WheelDynamics& w, BodyState& chassis, float dt);
    void UpdateClutch(VehicleParts& parts, float throttle, float dt);
    void Drivetrain(VehicleParts& parts, float throttle, float dt);
    void Locks(VehicleParts& parts, float dt);
    void Contact(WheelDynamics& w, BodyState& chassis, float dt);
};

}  // namespace engine
