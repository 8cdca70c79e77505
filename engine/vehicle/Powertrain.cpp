#include "engine/vehicle/Powertrain.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kRpmToRad = 2.0f * 3.14159265f / 60.0f;
}

// --- forced induction ---

float ForcedInduction::PowerMultiplier() const {
    if (!useForcedInduction) return 1;
    return 1 + (maxPowerGainMultiplier - 1) * boost_;
}

void ForcedInduction::Update(float throttle, float rpmFraction, float dt) {
    if (!useForcedInduction) {
        boost_ = 0;
        return;
    }
    // Exhaust flow rises with engine speed; little boost below a third of the range.
    float target = std::clamp(throttle, 0.0f, 1.0f) * std::clamp((rpmFraction - 0.2f) / 0.4f, 0.0f, 1.0f);
    float tau = target > boost_ ? std::max(0.05f, spoolUpTime / 3) : 0.25f;
    boost_ += (target - boost_) * std::min(1.0f, dt / tau);
}

// --- engine ---

AnimationCurve VehicleEngine::DefaultPowerCurve() {
    AnimationCurve c{{0.0f, 0.0f}, {0.15f, 0.12f}, {0.3f, 0.36f}, {0.5f, 0.66f},
                     {0.7f, 0.9f}, {0.85f, 1.0f},  {1.0f, 0.92f}};
    for (int i = 0; i < c.length(); ++i) c.SmoothTangents(i);
    return c;
}

void VehicleEngine::Start() {
    if (running_) return;
    running_ = true;
    starting_ = rpm_ < minRPM;
}

void VehicleEngine::Stop() {
    running_ = false;
    starting_ = false;
}

float VehicleEngine::angularVelocity() const {
    return rpm_ * kRpmToRad;
}

float VehicleEngine::CurveTorque(float rpm) const {
    if (maxRPM <= 0) return 0;
    float x = std::clamp(rpm / maxRPM, 0.0f, 1.0f);
    float power =
        std::max(0.0f, powerCurve.Evaluate(x)) * maxPower * 1000.0f * forcedInduction.PowerMultiplier();
    // Below half of idle the curve's power over a slow crank would be unbounded; hold the idle torque.
    float w = std::max(rpm, 0.5f * std::max(minRPM, 100.0f)) * kRpmToRad;
    return power / w;
}

float VehicleEngine::GovernedThrottle(float throttle) const {
    // The pedal opens the throttle progressively: a quarter of the pedal gives nearly half the torque.
    throttle = std::clamp(throttle, 0.0f, 1.0f);
    throttle = 1 - (1 - throttle) * (1 - throttle);
    if (rpm_ >= maxRPM) return 0;  // limiter
    // The idle governor opens the throttle as the engine sags below idle.
    float band = std::max(50.0f, 0.15f * minRPM);
    float idle = std::clamp((minRPM - rpm_) / band + 0.08f, 0.0f, 1.0f);
    return std::max(throttle, idle);
}

float VehicleEngine::Torque(float throttle) const {
    float friction = frictionTorque * (0.6f + 0.4f * std::max(0.0f, rpm_) / std::max(1.0f, minRPM)) *
                     (rpm_ > 0 ? 1.0f : 0.0f);
    float cap = frictionTorque * 4;
    friction = std::min(friction, cap);
    if (!running_) return -friction;
    float t = GovernedThrottle(throttle);
    float drive = t * CurveTorque(rpm_) - (1 - t) * friction;
    if (starting_) drive += starterTorque;
    return drive;
}

void VehicleEngine::Integrate(float netTorque, float dt) {
    float w = angularVelocity() + netTorque / std::max(0.01f, inertia) * dt;
    if (!running_ && w < 0) w = 0;  // friction stops it; it does not turn it backwards
    rpm_ = w / kRpmToRad;
    if (starting_ && rpm_ >= minRPM) starting_ = false;
    float stall = stallRPM > 0 ? stallRPM : 0.5f * minRPM;
    if (running_ && !starting_ && rpm_ < stall) Stop();
}

// --- transmission ---

float Transmission::RatioOf(int gear) const {
    float r = 0;
    if (gear > 0 && gear <= static_cast<int>(forwardGears.size())) r = forwardGears[gear - 1];
    if (gear < 0 && -gear <= static_cast<int>(reverseGears.size())) r = -reverseGears[-gear - 1];
    return r * finalGearRatio * gearMultiplier * (lowRangeEngaged ? lowRange : 1.0f);
}

void Transmission::ShiftInto(int gear) {
    gear = std::clamp(gear, -static_cast<int>(reverseGears.size()), topGear());
    if (gear == gear_) return;
    gear_ = gear;
    shiftTimer_ = shiftDuration;
}

Transmission::Pedals Transmission::Automatic(float vertical, float forwardSpeed, float gearboxRPM,
                                             bool clutchClosed, float dt) {
    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    constexpr float kStopped = 0.6f;  // m/s: slower than this the pedal may change direction

    // Direction: brake first, then select the other direction once (nearly) stopped.
    if (gear_ >= 0) {
        if (vertical < 0 && forwardSpeed < kStopped && !reverseGears.empty())
            ShiftInto(-1);
        else if (gear_ == 0 && vertical > 0)
            ShiftInto(1);
    } else if (vertical > 0 && forwardSpeed > -kStopped) {
        ShiftInto(1);
    }

    Pedals p;
    if (gear_ > 0) {
        p.throttle = std::max(0.0f, vertical);
        p.brake = std::max(0.0f, -vertical);
    } else if (gear_ < 0) {
        p.throttle = std::max(0.0f, -vertical);
        p.brake = std::max(0.0f, vertical);
    } else {
        p.brake = std::max(0.0f, -vertical);
    }

    // Shifting on engine speed seen through the gearbox, never while a shift is in progress. Up-shifts
    // wait for a closed clutch; down-shifts do not, so a car that slows down arrives in a low gear.
    if (gear_ > 0 && !shifting()) {
        float r = RatioOf(gear_);
        if (gear_ < topGear() && clutchClosed && gearboxRPM > shiftUpRPM) {
            float next = gearboxRPM * RatioOf(gear_ + 1) / r;
            if (next > shiftDownRPM * 1.1f) ShiftInto(gear_ + 1);
        } else if (gear_ > 1 && gearboxRPM < shiftDownRPM) {
            float lower = gearboxRPM * RatioOf(gear_ - 1) / r;
            if (lower < shiftUpRPM * 0.9f) ShiftInto(gear_ - 1);
        }
    }
    return p;
}

}  // namespace engine
