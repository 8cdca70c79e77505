#pragma once
// The parts between the throttle and the wheels: engine (with forced induction), clutch, automatic
// gearbox with reverse, differentials, axles and brakes. Plain settings with their running state; the
// vehicle dynamics (VehicleDynamics.h) step them.
//
// Units: power in kilowatts, torque in newton metres, engine speed in revolutions per minute, inertia in
// kg·m², times in seconds.
#include <vector>

#include "engine/core/AnimationCurve.h"

namespace engine {

// Boost as a lagged state: it builds with throttle and engine speed and decays when the throttle closes.
struct ForcedInduction {
    bool useForcedInduction = false;
    float maxPowerGainMultiplier = 1.3f;  // power multiplier at full boost
    float spoolUpTime = 0.8f;             // seconds to build most of the boost

    float boost() const { return boost_; }  // 0..1
    // Power multiplier for the current boost.
    float PowerMultiplier() const;
    void Update(float throttle, float rpmFraction, float dt);
    void Reset() { boost_ = 0; }

  private:
    float boost_ = 0;
};

class VehicleEngine {
  public:
    float minRPM = 900;    // idle; the idle governor holds the engine here
    float maxRPM = 6000;   // rev limiter
    float maxPower = 110;  // kW at the peak of the power curve
    // Normalised power (0..1) over normalised engine speed (rpm / maxRPM, 0..1).
    AnimationCurve powerCurve = DefaultPowerCurve();
    float inertia = 0.25f;        // engine and flywheel
    float frictionTorque = 25;    // drag with the throttle closed, at idle (rises with speed)
    float starterTorque = 90;     // cranking torque while starting
    float stallRPM = 0;           // below this a running engine stops; 0 means half of minRPM
    float fuelTankCapacity = 60;  // litres
    ForcedInduction forcedInduction;

    float rpm() const { return rpm_; }
    bool isRunning() const { return running_; }
    bool starting() const { return starting_; }
    // Cranks the engine up to idle and keeps it running.
    void Start();
    // Cuts the fuel: the engine runs down on its own friction.
    void Stop();

    // Torque at the crank for a throttle 0..1 at the current speed: power curve at full throttle, engine
    // braking with the throttle closed, nothing once stopped (only friction). Includes the idle governor,
    // the rev limiter and the starter.
    float Torque(float throttle) const;
    // Maximum torque the curve gives at an engine speed (full throttle, with boost).
    float CurveTorque(float rpm) const;
    // Applies the net torque on the crankshaft for dt; handles starting and stalling.
    void Integrate(float netTorque, float dt);
    void SetRPM(float rpm) { rpm_ = rpm; }
    float angularVelocity() const;  // rad/s

    static AnimationCurve DefaultPowerCurve();

  private:
    float GovernedThrottle(float throttle) const;
    float rpm_ = 0;
    bool running_ = false;
    bool starting_ = false;
};

// A friction clutch between the engine and the gearbox. The automatic engagement closes it as the engine
// rises from idle towards the gearbox's clutch-engagement target RPM, so a car pulls away with the engine
// held near that speed; once the gearbox side turns fast enough it stays closed.
struct Clutch {
    float maxTorque = 700;                            // torque it carries fully engaged
    float engagementSpeed = 6;                        // how fast it closes (fraction per second)
    float engagement() const { return engagement_; }  // 0 open .. 1 closed
    void SetEngagement(float e) { engagement_ = e; }

  private:
    float engagement_ = 0;
};

enum class DifferentialType { Open, Locking };

// Open: torque split evenly, the sides turn freely against each other. Locking: the two sides are held to
// one speed by a stiff coupling that can carry up to lockTorque.
struct Differential {
    DifferentialType type = DifferentialType::Open;
    float lockTorque = 8000;
};

class Transmission {
  public:
    std::vector<float> forwardGears{3.9f, 2.3f, 1.5f, 1.1f, 0.85f};
    std::vector<float> reverseGears{3.6f};
    float finalGearRatio = 4.3f;
    float gearMultiplier = 1;          // scales every ratio (engine and gearing profiles)
    float lowRange = 1;                // the transfer case's low-range ratio (1: the car has none)
    bool lowRangeEngaged = false;      // in low range every ratio is lowRange times higher
    float clutchEngagementRPM = 2400;  // engine speed at which the automatic clutch is fully closed
    float shiftUpRPM = 5200;
    float shiftDownRPM = 2400;
    float shiftDuration = 0.3f;  // clutch open while the gear changes
    Differential differential;   // between the axles

    // -1.. -n reverse, 0 neutral, 1..n forward.
    int gear() const { return gear_; }
    void ShiftInto(int gear);
    bool shifting() const { return shiftTimer_ > 0; }
    // Overall ratio engine : driven wheels for the current gear (negative in reverse, 0 in neutral).
    float Ratio() const { return RatioOf(gear_); }
    float RatioOf(int gear) const;
    int topGear() const { return static_cast<int>(forwardGears.size()); }

    // The automatic: chooses drive or reverse from the pedal and the speed, and shifts on engine speed
    // seen through the gearbox. Returns the throttle and brake the pedal means in that gear.
    struct Pedals {
        float throttle = 0, brake = 0;
    };
    Pedals Automatic(float vertical, float forwardSpeed, float gearboxRPM, bool clutchClosed, float dt);

  private:
    int gear_ = 0;
    float shiftTimer_ = 0;
};

// An axle's share in driving, braking and steering; the wheels are named by the controller.
struct AxleSettings {
    float powerCoefficient = 1;      // share of the drive; 0 leaves the axle undriven
    float brakeCoefficient = 1;      // share of the brakes' maximum torque
    float handbrakeCoefficient = 0;  // share that the hand brake applies
    float steerCoefficient = 0;      // 1 steers by the full steering angle, -1 against it
    Differential differential;
};

struct Brakes {
    float maxTorque = 15000;  // per wheel, scaled by the axle's brake coefficient
};

}  // namespace engine
