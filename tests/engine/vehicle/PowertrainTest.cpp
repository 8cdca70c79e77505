/*
 * Tests the engine, its forced induction and the gearbox on plain numbers, with no car, wheels or
 * clutch attached. The engine is driven in a loop: ask for the torque at a throttle, then
 * integrate it over a small time step, which changes the speed that the next torque depends on.
 * The gearbox is driven by calls that pass pedal, road speed, engine speed, clutch state and a
 * time step. That step also advances a shift in progress, so a call with a whole second finishes
 * it, while one with 0.01 s leaves it running.
 */
#include "engine/vehicle/Powertrain.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Runs an engine with nothing attached: the crank only carries its own torque.
void RunFree(VehicleEngine& e, float throttle, float seconds, float dt = 0.002f) {
    // The torque is worked out afresh for each step because it depends on the speed the last step
    // left behind.
    for (float t = 0; t < seconds; t += dt) e.Integrate(e.Torque(throttle), dt);
}

}  // namespace

TEST(VehicleEngine, FullThrottleTorqueIsCurvePowerOverSpeed) {
    VehicleEngine e;
    // With the crank already turning at this speed, Start() has the engine running at once, with
    // no starting phase.
    e.SetRPM(1000);
    e.Start();
    EXPECT_FALSE(e.starting());
    for (float rpm : {1500.0f, 3000.0f, 4500.0f, 5500.0f}) {
        e.SetRPM(rpm);
        // The maximum power is in kilowatts, hence the 1000.
        float power = e.powerCurve.Evaluate(rpm / e.maxRPM) * e.maxPower * 1000;
        // Torque is power over angular speed, with rpm turned into radians per second. At 3000 rpm
        // that is 314.2 rad/s, so 100 kW would give about 318 Nm.
        EXPECT_NEAR(e.Torque(1), power / (rpm * 2 * kPi / 60), 0.5) << rpm;
    }
    // Closed throttle at speed brakes the engine.
    e.SetRPM(4000);
    EXPECT_LT(e.Torque(0), 0);
}

TEST(VehicleEngine, StartsToIdleHoldsItAndRunsDownWhenStopped) {
    VehicleEngine e;
    EXPECT_FALSE(e.isRunning());
    RunFree(e, 1, 1);
    EXPECT_EQ(e.rpm(), 0);  // a stopped engine does not turn, whatever the throttle

    e.Start();
    EXPECT_TRUE(e.starting());
    // Two seconds with the throttle closed: the starter has to bring the engine up, and the idle
    // control then has to hold it within 5 percent of the minimum speed.
    RunFree(e, 0, 2);
    EXPECT_TRUE(e.isRunning());
    EXPECT_FALSE(e.starting());
    EXPECT_NEAR(e.rpm(), e.minRPM, 0.05f * e.minRPM);

    e.Stop();
    // Full throttle after Stop() must not keep the engine alive.
    RunFree(e, 1, 5);
    EXPECT_FALSE(e.isRunning());
    EXPECT_EQ(e.rpm(), 0);
}

TEST(VehicleEngine, RevLimiterHoldsMaximumRpm) {
    VehicleEngine e;
    e.Start();
    float highest = 0;
    // Nothing loads the crank, so full throttle drives it into the limiter. The peak is tracked,
    // not the last value, so that a brief overshoot is caught too.
    for (float t = 0; t < 5; t += 0.002f) {
        e.Integrate(e.Torque(1), 0.002f);
        highest = std::max(highest, e.rpm());
    }
    EXPECT_GT(highest, 0.98f * e.maxRPM);
    EXPECT_LT(highest, 1.02f * e.maxRPM);
}

TEST(VehicleEngine, StallsWhenDraggedBelowTheStallSpeed) {
    VehicleEngine e;
    e.Start();
    RunFree(e, 0, 1);
    // The extra -400 Nm acts as a load dragging the crank down from idle. The loop ends as soon as
    // the engine stalls, or after one second if it does not.
    for (float t = 0; t < 1 && e.isRunning(); t += 0.002f) e.Integrate(e.Torque(0) - 400, 0.002f);
    EXPECT_FALSE(e.isRunning());
}

TEST(ForcedInduction, BoostLagsBehindTheThrottle) {
    VehicleEngine e;
    e.forcedInduction.useForcedInduction = true;
    e.forcedInduction.maxPowerGainMultiplier = 1.5f;
    e.Start();
    e.SetRPM(4000);
    // Read before the first update, while there is no boost, as the base for the gain checked
    // below.
    float before = e.CurveTorque(4000);
    e.forcedInduction.Update(1, 4000 / e.maxRPM, 0.05f);
    float early = e.forcedInduction.boost();
    // A hundred steps of 0.05 s make 5 s, long enough for the boost to settle near 1, where the
    // torque gains the full factor of 1.5.
    for (int i = 0; i < 100; ++i) e.forcedInduction.Update(1, 4000 / e.maxRPM, 0.05f);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.5f);
    EXPECT_NEAR(e.forcedInduction.boost(), 1, 0.01);
    EXPECT_NEAR(e.CurveTorque(4000), 1.5f * before, 0.02f * before);
    for (int i = 0; i < 100; ++i) e.forcedInduction.Update(0, 4000 / e.maxRPM, 0.05f);
    EXPECT_LT(e.forcedInduction.boost(), 0.01f);

    // Once switched off, the multiplier is exactly 1 even after an update at full throttle and
    // full speed.
    e.forcedInduction.useForcedInduction = false;
    e.forcedInduction.Update(1, 1, 1);
    EXPECT_FLOAT_EQ(e.forcedInduction.PowerMultiplier(), 1);
}

TEST(Transmission, PedalChoosesDirectionOnlyWhenStopped) {
    Transmission t;
    // The rows run in order on one gearbox, and each starts from the gear the row before left. The
    // same pedal value means throttle or brake depending on that gear and the speed: -1 brakes at
    // speed 10 in first gear, but selects reverse and drives at 0.2.
    struct Step {
        float vertical, speed;
        int gear;
        float throttle, brake;
    } steps[] = {
        {0, 0, 0, 0, 0},       // neutral at rest
        {1, 0, 1, 1, 0},       // gas: first gear
        {-1, 10, 1, 0, 1},     // brake pedal while rolling forward brakes
        {-1, 0.2f, -1, 1, 0},  // nearly stopped: reverse, the pedal is now the throttle
        {1, -5, -1, 0, 1},     // gas while reversing brakes
        {1, -0.1f, 1, 1, 0},   // stopped again: forward
    };
    for (const Step& s : steps) {
        auto p = t.Automatic(s.vertical, s.speed, 1000, false, 1.0f);
        EXPECT_EQ(t.gear(), s.gear) << s.vertical << " at " << s.speed;
        EXPECT_FLOAT_EQ(p.throttle, s.throttle);
        EXPECT_FLOAT_EQ(p.brake, s.brake);
    }
    // The negative sign is what makes an engine turning one way drive the wheels backwards; in
    // neutral the ratio of 0 passes nothing on.
    EXPECT_LT(t.RatioOf(-1), 0);
    EXPECT_EQ(t.RatioOf(0), 0);
}

TEST(Transmission, ShiftsUpAndDownOnEngineSpeed) {
    Transmission t;
    t.ShiftInto(1);
    t.Automatic(1, 5, 0, true, 1.0f);  // let the shift finish
    t.Automatic(1, 5, t.shiftUpRPM + 100, true, 0.01f);
    // The gear number changes as soon as the shift begins, not when it ends.
    EXPECT_EQ(t.gear(), 2);
    EXPECT_TRUE(t.shifting());
    t.Automatic(1, 5, t.shiftUpRPM + 100, true, 0.01f);
    EXPECT_EQ(t.gear(), 2) << "no second shift while the first is in progress";
    // Finishes the shift at a speed between the two shift points, so that no new one begins.
    t.Automatic(1, 5, 3000, true, 1.0f);
    // Up-shifts need a closed clutch; down-shifts do not.
    t.Automatic(1, 5, t.shiftUpRPM + 100, false, 0.01f);
    EXPECT_EQ(t.gear(), 2);
    t.Automatic(1, 5, t.shiftDownRPM - 100, false, 0.01f);
    EXPECT_EQ(t.gear(), 1);

    // An up-shift that would land below the down-shift speed does not happen.
    Transmission wide;
    // The next gear would turn the engine at a quarter of its speed, so 5000 rpm would drop to
    // 1250 and call for a shift straight back down.
    wide.forwardGears = {4.0f, 1.0f};
    wide.ShiftInto(1);
    wide.Automatic(1, 5, 0, true, 1.0f);
    wide.Automatic(1, 5, wide.shiftUpRPM + 100, true, 0.01f);
    EXPECT_EQ(wide.gear(), 1);
}

TEST(Transmission, GearMultiplierScalesEveryRatio) {
    Transmission t;
    float first = t.RatioOf(1), reverse = t.RatioOf(-1);
    EXPECT_FLOAT_EQ(first, t.forwardGears[0] * t.finalGearRatio);
    t.gearMultiplier = 2.5f;
    EXPECT_FLOAT_EQ(t.RatioOf(1), 2.5f * first);
    EXPECT_FLOAT_EQ(t.RatioOf(-1), 2.5f * reverse);
    // A gear beyond the top one is clamped to it.
    t.ShiftInto(99);
    EXPECT_EQ(t.gear(), t.topGear());
}
