/*
 * Advances a car by one fixed step on private copies of the bodies' velocities. Step first spreads
 * drive and brake torque over the wheels, then fixes each wheel's load and contact frame from its
 * ray, sets the clutch engagement, and runs short sub-steps in which gravity, drag, wheel loads,
 * drivetrain, differential locks and tyres act in turn. WheelDynamics carries the state between
 * the stages: the tyre solve leaves the inertia that the clutch and locks feel next, and the
 * low-speed anchors carry over to the next step. Impulses pile up in each BodyState for the caller
 * to apply.
 */
#include "engine/vehicle/VehicleDynamics.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kRadToRpm = 60.0f / (2.0f * 3.14159265f);
constexpr float kReferenceSpeed = 1.0f;  // m/s: slip denominators never fall below it
constexpr float kBearingTorque = 2.0f;   // N·m: a wheel in the air slows down slowly
constexpr float kMaxHold = 0.05f;        // m: the low-speed hold gives way beyond this drift
constexpr float kSlipSmoothing = 0.1f;   // s
constexpr float kAirDensity = 1.225f;    // kg/m³

// Eases from 0 at lo to 1 at hi with zero slope at both ends. The two bounds must differ, as their
// distance is a divisor.
float Smoothstep(float lo, float hi, float x) {
    float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The limit must not be negative: std::clamp is undefined when its lower bound exceeds the upper
// one.
float Clamp(float v, float limit) {
    return std::clamp(v, -limit, limit);
}

}  // namespace

// Changes the velocities at once, so later wheels in the same sub-step see the result, and also
// adds to the totals handed back to the caller.
void BodyState::ApplyImpulse(const Vector3& j, const Vector3& at) {
    Vector3 r = at - centerOfMass;
    Vector3 ang = Vector3::Cross(r, j);
    velocity = velocity + j * inverseMass;
    angularVelocity = angularVelocity + inverseInertia * ang;
    impulse = impulse + j;
    angularImpulse = angularImpulse + ang;
}

// dir must have unit length. Through the centre of mass the result is 1/mass; an offset adds the
// give from rotation, so the point feels lighter. Zero stands for a body that cannot be pushed.
float BodyState::InverseMassAlong(const Vector3& dir, const Vector3& at) const {
    if (!dynamic()) return 0;
    Vector3 rn = Vector3::Cross(at - centerOfMass, dir);
    return inverseMass + Vector3::Dot(rn, inverseInertia * rn);
}

// Mean wheel speed weighted by drive share, times the gear ratio. Two wheels at 20 rad/s with
// shares of 0.5 and a ratio of 10 give 200 rad/s, about 1910 RPM. The sign is kept, so callers
// that need a magnitude take it themselves. The shares are those set by the latest Step.
float VehicleDynamics::GearboxRPM(const VehicleParts& parts) {
    float w = 0;
    for (const WheelDynamics* wheel : parts.wheels) w += wheel->driveShare * wheel->angularVelocity;
    return w * parts.transmission->Ratio() * kRadToRpm;
}

float VehicleDynamics::ShiftRPM(const VehicleParts& parts, float forwardSpeed) {
    float radius = 0, share = 0;
    for (const WheelDynamics* wheel : parts.wheels) {
        radius += wheel->driveShare * wheel->radius;
        share += wheel->driveShare;
    }
    float gearbox = std::fabs(GearboxRPM(parts));
    if (share <= 0 || radius <= 0) return gearbox;
    // Ground speed over the share-weighted mean radius gives the wheel speed without slip. At 10
    // m/s, radius 0.37 and ratio 10 this is about 2581 RPM, which wins over wheels spinning at
    // 4000.
    float ground =
        std::fabs(forwardSpeed) / (radius / share) * std::fabs(parts.transmission->Ratio()) * kRadToRpm;
    return std::min(gearbox, ground);
}

void VehicleDynamics::Step(VehicleParts& parts, BodyState& chassis, const Vector3& gravity, float dt,
                           const StepInput& in) {
    const int n = std::max(1, substeps);
    const float h = dt / static_cast<float>(n);

    // Drive shares: the axles by their power coefficients, then half to each side.
    float powerSum = 0;
    for (const AxleSettings* a : parts.axles) powerSum += std::max(0.0f, a->powerCoefficient);
    for (std::size_t i = 0; i < parts.axles.size(); ++i) {
        const AxleSettings& a = *parts.axles[i];
        // Power coefficients of 1 and 3 give axle shares of 0.25 and 0.75, hence 0.125 and 0.375
        // per wheel. With no powered axle all shares are zero and the drivetrain leaves the wheels
        // alone.
        float share = powerSum > 0 ? std::max(0.0f, a.powerCoefficient) / powerSum : 0.0f;
        // Pedal and hand brake do not add up; the stronger demand wins. Pedal 0.3 against a full
        // hand brake with coefficient 0.5 gives 0.5. The axle's brake coefficient then scales
        // either one.
        float demand = std::max(std::clamp(in.brake, 0.0f, 1.0f), std::clamp(in.handbrake, 0.0f, 1.0f) *
                                                                      std::max(0.0f, a.handbrakeCoefficient));
        float torque = std::max(0.0f, parts.brakes->maxTorque * std::max(0.0f, a.brakeCoefficient) * demand);
        for (std::size_t k = 2 * i; k < 2 * i + 2 && k < parts.wheels.size(); ++k) {
            parts.wheels[k]->driveShare = share * 0.5f;
            parts.wheels[k]->brakeTorque = torque;
        }
    }

    // All loads come from the same chassis velocity, before any impulse of this step, so the order
    // of the wheels does not matter here. The force sums restart from zero because Contact and
    // Drivetrain add to them.
    for (WheelDynamics* w : parts.wheels) {
        Suspension(*w, chassis, dt);
        w->longitudinalForce = w->lateralForce = w->driveTorque = 0;
    }

    // Must follow the loop that sets the drive shares, since the gearbox speed is computed from
    // them.
    UpdateClutch(parts, in.throttle, dt);
    parts.engine->forcedInduction.Update(in.throttle,
                                         parts.engine->rpm() / std::max(1.0f, parts.engine->maxRPM), dt);

    for (int s = 0; s < n; ++s) {
        // Added straight to the velocity and not through ApplyImpulse, which keeps gravity out of
        // the impulse totals.
        chassis.velocity = chassis.velocity + gravity * h;
        if (parts.dragArea > 0) {
            float speed = chassis.velocity.magnitude();
            // Opposes the motion and grows with the square of speed: a drag area of 1.17 m² at 30
            // m/s gives about 645 N. Acting at the centre of mass, it turns nothing.
            Vector3 drag = chassis.velocity * (-0.5f * kAirDensity * parts.dragArea * speed * h);
            chassis.ApplyImpulse(drag, chassis.centerOfMass);
        }
        for (WheelDynamics* w : parts.wheels) {
            if (!w->grounded || w->load <= 0) continue;
            // The load stays fixed for the whole step, so the sub-steps together deliver load
            // times dt.
            Vector3 j = w->contact.normal * (w->load * h);
            chassis.ApplyImpulse(j, w->contact.point);
            if (w->contact.body) w->contact.body->ApplyImpulse(j * -1.0f, w->contact.point);
        }
        // Torque reaches the wheels before the tyres are solved, so the tyres answer this
        // sub-step's drive. The added inertia used here dates from the previous sub-step.
        Drivetrain(parts, in.throttle, h);
        Locks(parts, h);
        for (WheelDynamics* w : parts.wheels) Contact(*w, chassis, h);
        Locks(parts, h);  // the tyres moved the wheels apart again: hold locked sides together
    }

    // The low-speed hold tracks how far each contact really moved in this step: the body moves by its
    // final velocity, so that is what is measured.
    for (WheelDynamics* w : parts.wheels) {
        // Dropping the anchor once the hold has faded out or the wheel has lifted makes the next
        // stop hold at the new place instead of pulling towards an old one.
        if (!w->grounded || w->holdWeight <= 0) {
            w->anchorX = w->anchorY = 0;
            continue;
        }
        Vector3 v = chassis.PointVelocity(w->contact.point);
        if (w->contact.body) v = v - w->contact.body->PointVelocity(w->contact.point);
        // Wheel travel is subtracted, so pure rolling does not count as drift.
        w->anchorX += (Vector3::Dot(v, w->contactForward) - w->angularVelocity * w->radius) * dt;
        w->anchorY += Vector3::Dot(v, w->contactSide) * dt;
        // When friction is used up the contact really slides. Halving the anchor lets it follow,
        // instead of storing a pull that would snap the car back later.
        if (w->holdLimitedX) w->anchorX *= 0.5f;
        if (w->holdLimitedY) w->anchorY *= 0.5f;
        w->anchorX = std::clamp(w->anchorX, -kMaxHold, kMaxHold);
        w->anchorY = std::clamp(w->anchorY, -kMaxHold, kMaxHold);
    }

    // With dt at 0.02 s, a fifth of the gap closes per step; the cap stops longer steps from
    // overshooting.
    const float blend = std::min(1.0f, dt / kSlipSmoothing);
    for (WheelDynamics* w : parts.wheels) {
        // The sums are impulses, so dividing by dt, which must not be zero, yields the mean over
        // the step.
        w->longitudinalForce /= dt;
        w->lateralForce /= dt;
        w->driveTorque /= dt;
        w->smoothForwardSlip += (std::fabs(w->forwardSlip) - w->smoothForwardSlip) * blend;
        w->smoothSideSlip += (std::fabs(w->sideSlip) - w->smoothSideSlip) * blend;
    }
}

void VehicleDynamics::Suspension(WheelDynamics& w, BodyState& chassis, float dt) {
    const float maxLength = std::max(0.01f, w.spring.maxLength);
    // Clears the contact state but leaves the spin alone, so a wheel keeps turning through a jump.
    auto airborne = [&] {
        w.grounded = false;
        w.load = 0;
        w.compression = 0;
        w.springLength = maxLength;
        w.hadContact = false;
        w.anchorX = w.anchorY = 0;
        w.addedInertia = 0;
        w.forwardSlip = w.sideSlip = 0;
    };
    if (!w.contact.valid) return airborne();
    const FrictionPresetData& preset = PresetData(w.activeFrictionPreset);
    // Sinking into soft ground lengthens the spring. A distance of 0.55 with radius 0.37 and no
    // sinkage gives a travel of 0.18, which is 0.12 of compression on a 0.3 spring.
    float travel = w.contact.distance + preset.sinkage - w.radius;
    if (travel > maxLength) return airborne();

    float compression = maxLength - travel;  // beyond maxLength the bump stop is reached
    float rate;
    if (w.hadContact) {
        rate = (compression - w.lastCompression) / dt;
    } else {
        // On touchdown the last compression is stale, so the closing speed of the contact along
        // the up axis replaces the difference between steps.
        Vector3 v = chassis.PointVelocity(w.contact.point);
        if (w.contact.body) v = v - w.contact.body->PointVelocity(w.contact.point);
        rate = -Vector3::Dot(v, w.up);
    }
    // Bounds the damper force when the ground height jumps: a 0.1 m ledge within 0.02 s already
    // reads as 5 m/s.
    rate = std::clamp(rate, -5.0f, 5.0f);

    float k = std::max(0.0f, w.spring.maxForce) / maxLength;
    // With the defaults k is 40000 N/m, so 0.12 m gives 4800 N, and closing at 0.1 m/s adds 280 N.
    float force =
        k * std::min(compression, maxLength) + (rate > 0 ? w.damper.bumpRate : w.damper.reboundRate) * rate;
    force = std::clamp(force, 0.0f, std::max(0.0f, w.spring.maxForce));
    // Added after the cap, so a bottomed-out wheel can carry more than the spring's maximum: 0.02
    // m too far adds 8000 N with the defaults.
    if (compression > maxLength)
        force += 10 * k * (compression - maxLength) + w.damper.bumpRate * std::max(0.0f, rate);

    w.grounded = true;
    w.load = force;
    w.compression = compression;
    w.springLength = std::clamp(travel, 0.0f, maxLength);
    w.lastCompression = compression;
    w.hadContact = true;

    Vector3 nrm = w.contact.normal;
    Vector3 fwd = w.heading - nrm * Vector3::Dot(w.heading, nrm);
    if (fwd.sqrMagnitude() < 1e-8f) fwd = Vector3::Cross(Vector3::Cross(nrm, w.heading), nrm);
    fwd = fwd.normalized();
    w.contactForward = fwd;
    w.contactSide = Vector3::Cross(nrm, fwd);
    // Taken once per step and reused by every sub-step. A movable body underneath adds its own
    // give, so lighter ground receives a smaller impulse for the same slip.
    w.kx = chassis.InverseMassAlong(fwd, w.contact.point);
    w.ky = chassis.InverseMassAlong(w.contactSide, w.contact.point);
    if (w.contact.body) {
        w.kx += w.contact.body->InverseMassAlong(fwd, w.contact.point);
        w.ky += w.contact.body->InverseMassAlong(w.contactSide, w.contact.point);
    }
}

// Picks a wanted engagement from engine and gearbox speed, then moves towards it at a limited
// rate. With no gear, during a shift or with the engine stopped the target stays 0.
void VehicleDynamics::UpdateClutch(VehicleParts& parts, float throttle, float dt) {
    VehicleEngine& e = *parts.engine;
    Transmission& t = *parts.transmission;
    Clutch& c = *parts.clutch;
    float target = 0;
    if (t.gear() != 0 && !t.shifting() && e.isRunning()) {
        float gearbox = std::fabs(GearboxRPM(parts));
        float idle = e.minRPM * 1.05f;
        float span = std::max(50.0f, t.clutchEngagementRPM - idle);
        float x = std::clamp((e.rpm() - idle) / span, 0.0f, 1.0f);
        // With idle at 1050 and a span of 1000, an engine at 1550 RPM gives x = 0.5 and an
        // engagement of 0.125.
        target = x * x * x;  // bites late: the engine pulls away near the engagement speed
        if (throttle < 0.02f && gearbox < t.clutchEngagementRPM) target = 0;  // coasting slowly: let it roll
        if (gearbox >= t.clutchEngagementRPM) target = 1;
    }
    float e0 = c.engagement();
    // Opens four times as fast as it closes, so a gear change frees the engine quickly while the
    // pick-up stays gradual.
    float rate = (target > e0 ? c.engagementSpeed : 4 * c.engagementSpeed) * dt;
    c.SetEngagement(e0 + std::clamp(target - e0, -rate, rate));
}

void VehicleDynamics::Drivetrain(VehicleParts& parts, float throttle, float h) {
    VehicleEngine& e = *parts.engine;
    Transmission& t = *parts.transmission;
    const float ratio = t.Ratio();
    const float engineTorque = e.Torque(t.shifting() ? 0.0f : throttle);

    float inverseInertia = 0, gearboxSpeed = 0;
    for (WheelDynamics* w : parts.wheels) {
        if (w->driveShare <= 0) continue;
        // Inertia as felt at the gearbox output. Torque reaches a wheel by its share and its speed
        // counts by that share again, hence the square.
        inverseInertia += w->driveShare * w->driveShare / (w->inertia() + w->addedInertia);
        gearboxSpeed += w->driveShare * w->angularVelocity;
    }
    float capacity = parts.clutch->engagement() * std::max(0.0f, parts.clutch->maxTorque);
    float clutchTorque = 0;
    if (ratio != 0 && inverseInertia > 0 && capacity > 0) {
        float ie = std::max(0.01f, e.inertia);
        // Speed difference as it would be after this sub-step's engine torque, so the clutch
        // answers that torque without a sub-step of lag.
        float slip = e.angularVelocity() + h * engineTorque / ie - ratio * gearboxSpeed;
        // The torque that would close the slip within one sub-step, cut to what the clutch can
        // carry. With h = 0.002, 1/ie = 4 and a wheel-side term of 4, a slip of 1 rad/s asks for
        // 62.5 N·m. A negative result means the wheels drive the engine.
        clutchTorque = Clamp(slip / (h * (1 / ie + ratio * ratio * inverseInertia)), capacity);
    }
    e.Integrate(engineTorque - clutchTorque, h);
    if (clutchTorque == 0) return;
    for (WheelDynamics* w : parts.wheels) {
        if (w->driveShare <= 0) continue;
        float tau = w->driveShare * ratio * clutchTorque;
        // Uses the wheel's own inertia; the load of the car arrives as the tyre's reaction in
        // Contact.
        w->angularVelocity += tau * h / w->inertia();
        w->driveTorque += tau * h;
    }
}

void VehicleDynamics::Locks(VehicleParts& parts, float h) {
    auto inertia = [](const WheelDynamics* w) { return w->inertia() + w->addedInertia; };
    bool center = parts.transmission->differential.type == DifferentialType::Locking;
    bool any = center;
    for (const AxleSettings* a : parts.axles) any |= a->differential.type == DifferentialType::Locking;
    if (!any) return;
    const std::size_t axles = std::min(parts.axles.size(), parts.wheels.size() / 2);
    // Axle locks and the centre lock disturb each other's result, so they are solved in turn
    // several times to converge.
    for (int iteration = 0; iteration < 4; ++iteration) {
        for (std::size_t i = 0; i < axles; ++i) {
            const AxleSettings& a = *parts.axles[i];
            if (a.differential.type != DifferentialType::Locking) continue;
            WheelDynamics* l = parts.wheels[2 * i];
            WheelDynamics* r = parts.wheels[2 * i + 1];
            float il = inertia(l), ir = inertia(r);
            // The angular impulse that brings both sides to one speed without changing their total
            // momentum. At 30 and 20 rad/s with inertias of 2, lambda is 10 and both end at 25.
            float lambda = Clamp((l->angularVelocity - r->angularVelocity) / (1 / il + 1 / ir),
                                 std::max(0.0f, a.differential.lockTorque) * h);
            l->angularVelocity -= lambda / il;
            r->angularVelocity += lambda / ir;
        }
        if (!center) continue;
        // Driven axles are held to one mean speed, each against the next.
        const float lock = std::max(0.0f, parts.transmission->differential.lockTorque) * h;
        // An index of axles means that no driven axle has been met yet.
        std::size_t prev = axles;
        for (std::size_t i = 0; i < axles; ++i) {
            if (parts.axles[i]->powerCoefficient <= 0) continue;
            if (prev < axles) {
                WheelDynamics* a[2] = {parts.wheels[2 * prev], parts.wheels[2 * prev + 1]};
                WheelDynamics* b[2] = {parts.wheels[2 * i], parts.wheels[2 * i + 1]};
                float wa = 0.5f * (a[0]->angularVelocity + a[1]->angularVelocity);
                float wb = 0.5f * (b[0]->angularVelocity + b[1]->angularVelocity);
                // Each wheel takes half the impulse and counts half in its axle's mean, hence
                // 0.25. Four wheels of inertia 2 give k = 0.5; a gap of 10 rad/s needs 20, which
                // moves each axle by 5.
                float k = 0;
                for (auto* w : a) k += 0.25f / inertia(w);
                for (auto* w : b) k += 0.25f / inertia(w);
                float lambda = Clamp((wa - wb) / k, lock);
                for (auto* w : a) w->angularVelocity -= 0.5f * lambda / inertia(w);
                for (auto* w : b) w->angularVelocity += 0.5f * lambda / inertia(w);
            }
            prev = i;
        }
    }
}

// Solves tyre and brake together for one sub-step, then applies the result to the wheel, the
// chassis and the body underneath. Relies on the load, contact frame and inverse masses left by
// Suspension.
void VehicleDynamics::Contact(WheelDynamics& w, BodyState& chassis, float h) {
    const float inertia = w.inertia();
    const float r = w.radius;
    const FrictionPresetData& preset = PresetData(w.activeFrictionPreset);

    if (!w.grounded || w.load <= 0) {
        // Free wheel: only the brake and the bearings slow it.
        float cap = (w.brakeTorque + kBearingTorque) * h / inertia;
        // Stops at zero instead of passing it, since friction cannot reverse a wheel. With the
        // default wheel the bearings alone take off about 1 rad/s per second.
        w.angularVelocity = std::fabs(w.angularVelocity) <= cap
                                ? 0.0f
                                : w.angularVelocity - std::copysign(cap, w.angularVelocity);
        w.addedInertia = 0;
        if (!w.grounded) w.forwardSlip = w.sideSlip = 0;
        return;
    }

    const Vector3 p = w.contact.point;
    BodyState* ground = w.contact.body;
    Vector3 v = chassis.PointVelocity(p);
    if (ground) v = v - ground->PointVelocity(p);
    const Vector3 f = w.contactForward, side = w.contactSide;
    const float vx = Vector3::Dot(v, f);
    const float vy = Vector3::Dot(v, side);
    float omega = w.angularVelocity;

    // Wheel speed counts too, so a wheel spinning under a standing car gets tyre slip, not the
    // hold. With the default limit the hold is full up to 0.375 m/s, half at about 0.94 and gone
    // at 1.5.
    const float reference = std::max({std::fabs(vx), std::fabs(omega * r), std::fabs(vy)});
    const float hold = 1 - Smoothstep(0.25f * lowSpeedLimit, lowSpeedLimit, reference);
    const float den = std::max(std::fabs(vx), kReferenceSpeed);

    TyreSlipInput ti;
    ti.slipRatio = (omega * r - vx) / den;
    ti.slipAngle = std::atan(vy / den);
    ti.load = w.load;
    ti.nominalLoad = w.nominalLoad;
    ti.preset = w.activeFrictionPreset;
    ti.forward = w.forwardFriction;
    ti.side = w.sideFriction;
    ti.gripFactor = std::max(0.1f, 1 + w.softGroundGrip * preset.softness);
    TyreForce tf = EvaluateTyre(ti);
    w.forwardSlip = ti.slipRatio;
    w.sideSlip = ti.slipAngle;

    const float circleX = tf.peakForward * h, circleY = tf.peakSide * h;
    // Speed that would undo the drift within holdTime: 0.03 m over 0.15 s asks for 0.2 m/s.
    const float targetS = hold > 0 ? hold * w.anchorX / holdTime : 0.0f;  // wanted ωr - vx
    const float targetVy = hold > 0 ? -hold * w.anchorY / holdTime : 0.0f;
    // The hold may use the whole peak grip, because at standstill the slip curve gives almost no
    // force; with speed the limit fades to the curve's own force.
    const float maxX = hold * circleX + (1 - hold) * std::fabs(tf.longitudinal) * h;
    const float maxY = hold * circleY + (1 - hold) * std::fabs(tf.lateral) * h;

    // Longitudinal: the tyre impulse jx (on the car, along f) and the brake's angular impulse b on the
    // wheel, with the brake and rolling resistance as one friction torque that can hold the wheel still.
    // A softer tyre rolls harder on firm ground but floats on soft ground, where it sinks in less.
    const float rolling = preset.rollingResistance *
                          std::max(0.2f, 1 + (w.rollingResistanceFactor - 1) * (1 - 2 * preset.softness));
    const float brakeCap = (w.brakeTorque + rolling * w.load * r) * h;
    const float kw = r * r / inertia;
    // One unit of impulse slows the tread by kw and speeds up the car by kx, so dividing by their
    // sum closes the slip exactly, with the brake's part already contained in om.
    auto freeImpulse = [&](float om) { return Clamp((om * r - vx - targetS) / (kw + w.kx), maxX); };
    float jx, b = 0;
    bool held = false;
    {
        float jf = freeImpulse(omega);
        float wf = omega - jf * r / inertia;
        // Solved without the brake first. If the brake could absorb the spin that is left, the
        // wheel may stand still, and that case is tried on its own.
        if (brakeCap > 0 && std::fabs(inertia * wf) <= brakeCap) {
            float jl = Clamp(-(vx + targetS) / w.kx, maxX);
            // Angular impulse needed to end at zero spin against the tyre's reaction. Beyond the
            // brake's capacity the wheel breaks loose and the brake acts at its limit.
            float bl = jl * r - inertia * omega;
            if (std::fabs(bl) <= brakeCap) {
                jx = jl;
                b = bl;
                held = true;
            } else {
                b = std::copysign(brakeCap, bl);
                jx = freeImpulse(omega + b / inertia);
            }
        } else {
            b = wf > 0 ? -brakeCap : (wf < 0 ? brakeCap : 0.0f);
            jx = freeImpulse(omega + b / inertia);
        }
    }
    float jy = Clamp((targetVy - vy) / w.ky, maxY);

    // One friction circle for both directions.
    bool limited = false;
    if (circleX > 0 && circleY > 0) {
        // Full use in both directions gives e = 2, and both impulses shrink to about 0.71 of their
        // value.
        float e = (jx / circleX) * (jx / circleX) + (jy / circleY) * (jy / circleY);
        if (e > 1) {
            float scale = 1 / std::sqrt(e);
            jx *= scale;
            jy *= scale;
            limited = true;
        }
    }
    // The circle may have reduced jx, so the brake impulse that keeps the wheel still has to be
    // worked out again.
    if (held) b = Clamp(jx * r - inertia * omega, brakeCap);
    omega += (b - jx * r) / inertia;
    if (held && std::fabs(omega) < 1e-6f) omega = 0;
    w.angularVelocity = omega;

    Vector3 j = f * jx + side * jy;
    chassis.ApplyImpulse(j, p);
    if (ground) ground->ApplyImpulse(j * -1.0f, p);
    w.longitudinalForce += jx;
    w.lateralForce += jy;

    // Step reads these after the loop, so the last sub-step decides how the anchors move.
    w.holdWeight = hold;
    w.holdLimitedX = limited || (std::fabs(jx) >= maxX && maxX > 0);
    w.holdLimitedY = limited || (std::fabs(jy) >= maxY && maxY > 0);

    const float carried = 1 / std::max(w.kx, 1e-6f);
    // A gripping tyre ties the car's mass to the wheel: 375 kg at radius 0.37 adds about 51 kg·m²
    // to the wheel's own 2. Away from the hold, the tyre's slope limits how much is felt.
    w.addedInertia = r * r * (hold * carried + (1 - hold) * std::min(carried, tf.slope * h / den));
}

}  // namespace engine
