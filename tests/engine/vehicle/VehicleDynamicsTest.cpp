// The vehicle model on an analytic ground (FlatRig): figures a player would notice, with tolerances.
#include "engine/vehicle/VehicleDynamics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FlatRig.h"

using namespace engine;
using vehicletest::FlatRig;

namespace {

// Converts m/s to km/h. The sign is kept, so reversing gives a negative value.
float Kmh(const FlatRig& rig) {
    return rig.ForwardSpeed() * 3.6f;
}

// Full throttle from rest; the time to reach kmh, or -1.
float TimeTo(FlatRig& rig, float kmh, float limit = 40) {
    rig.StartEngine();
    // Measures a difference, so the rig may have run before. The rig must already be placed, but
    // the engine is started here.
    float start = rig.time;
    while (rig.time - start < limit) {
        rig.Step(1);
        if (Kmh(rig) >= kmh) return rig.time - start;
    }
    return -1;
}

// Steps without throttle until the springs have taken the weight, so a test does not measure the
// drop from Place.
void Settle(FlatRig& rig, float handbrake = 0) {
    for (int i = 0; i < 100; ++i) rig.Step(0, handbrake);
}

// A NaN would otherwise slip through: std::max(top, NaN) keeps top, and comparisons with NaN are
// false.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

TEST(VehicleModel, RestsOnItsSpringsAtTheStaticLoad) {
    FlatRig rig;
    rig.Place();
    Settle(rig);
    float total = 0;
    for (auto& w : rig.wheels) {
        EXPECT_TRUE(w.grounded);
        total += w.load;
        // The spring has to work inside its travel, neither bottomed out nor fully extended.
        EXPECT_GT(w.springLength, 0);
        EXPECT_LT(w.springLength, w.spring.maxLength);
    }
    EXPECT_NEAR(total, rig.mass * 9.81f, 0.01f * rig.mass * 9.81f);
    // Spring in real units: compression = load / (maxForce / maxLength).
    const WheelDynamics& w = rig.wheels[0];
    // For example, 35000 N over 0.35 m is 100000 N/m, so a load of 4000 N compresses the spring by
    // 0.04 m.
    EXPECT_NEAR(w.compression, w.load / (w.spring.maxForce / w.spring.maxLength), 0.002f);
    EXPECT_LT(rig.velocity.magnitude(), 1e-3f);
}

TEST(VehicleModel, ParkedWithTheHandBrakeNeitherCreepsNorJitters) {
    for (float slope : {0.0f, 10.0f, 20.0f, 30.0f}) {
        SCOPED_TRACE(slope);
        FlatRig rig;
        rig.slopeDeg = slope;
        rig.Place();
        // The hand brake is already on while settling, and the start is taken afterwards, so
        // sinking into the springs does not count as creep.
        Settle(rig, 1);
        Vector3 start = rig.position;
        // Highest speed in any step. Jitter that cancels out would leave the end position
        // unchanged.
        float fastest = 0;
        for (int i = 0; i < 500; ++i) {
            rig.Step(0, 1);
            fastest = std::max(fastest, rig.velocity.magnitude());
        }
        EXPECT_LT((rig.position - start).magnitude(), 0.002f);
        EXPECT_LT(fastest, 0.002f);
        EXPECT_EQ(rig.wheels[2].angularVelocity, 0);  // the braked rear wheels stand still
    }
}

TEST(VehicleModel, ParkedAcrossASlopeDoesNotSlideSideways) {
    FlatRig rig;
    rig.slopeDeg = 20;
    rig.Place();
    // Turning about the ground normal keeps the wheels flat on the slope. Now the tyres' side grip
    // has to hold the car.
    rig.rotation = Quaternion::AngleAxis(90, rig.GroundNormal()) * rig.rotation;  // side to the slope
    Settle(rig, 1);
    Vector3 start = rig.position;
    for (int i = 0; i < 500; ++i) rig.Step(0, 1);
    EXPECT_LT((rig.position - start).magnitude(), 0.002f);
}

TEST(VehicleModel, HandBrakeGivesWayOnIceOnASteepSlope) {
    // Holding is friction, not a pin: beyond what ice can hold the car slides.
    FlatRig rig;
    // Holding at 30 degrees takes a friction of tan 30, about 0.58, even if all wheels are braked.
    rig.slopeDeg = 30;
    rig.preset = FrictionPreset::Ice;
    rig.Place();
    Vector3 start = rig.position;
    for (int i = 0; i < 250; ++i) rig.Step(0, 1);
    // Only movement along the slope counts, so a car that merely twists does not pass.
    EXPECT_GT(Vector3::Dot(rig.position - start, rig.Downhill()), 1.0f);
}

TEST(VehicleModel, FullThrottleAcceleratesThroughTheGears) {
    FlatRig rig;
    rig.Place();
    Settle(rig);
    rig.StartEngine();
    int highestGear = 0;
    // t100 stays -1 until the first step at 100 km/h or more, and then keeps that time.
    float peakRpm = 0, top = 0, t100 = -1;
    for (int i = 0; i < 3000; ++i) {
        rig.Step(1);
        highestGear = std::max(highestGear, rig.transmission.gear());
        peakRpm = std::max(peakRpm, rig.engine.rpm());
        top = std::max(top, Kmh(rig));
        if (t100 < 0 && Kmh(rig) >= 100) t100 = rig.time;
        ASSERT_TRUE(Finite(rig.velocity));
    }
    EXPECT_GT(t100, 6);
    EXPECT_LT(t100, 16);
    EXPECT_GT(top, 150);  // drag-limited, not limiter-limited
    EXPECT_LT(top, 215);
    EXPECT_EQ(highestGear, rig.transmission.topGear());
    // The limiter may be overshot by 2 percent, for instance during a shift.
    EXPECT_LT(peakRpm, rig.engine.maxRPM * 1.02f);
    for (auto& w : rig.wheels) EXPECT_LT(w.smoothForwardSlip, 0.1f);  // rolling, not spinning, at speed
}

TEST(VehicleModel, GripOfTheGroundLimitsTheLaunch) {
    FlatRig tarmac, ice;
    ice.preset = FrictionPreset::Ice;
    tarmac.Place();
    ice.Place();
    float onTarmac = TimeTo(tarmac, 50);
    float onIce = TimeTo(ice, 50);
    ASSERT_GT(onTarmac, 0);
    ASSERT_GT(onIce, 0);
    EXPECT_GT(onIce, 2 * onTarmac);
    // On ice the wheels spin: far more slip than on tarmac.
    FlatRig spin;
    spin.preset = FrictionPreset::Ice;
    spin.Place();
    spin.StartEngine();
    float slip = 0;
    for (int i = 0; i < 100; ++i) {
        spin.Step(1);
        slip = std::max(slip, spin.wheels[0].smoothForwardSlip);
    }
    EXPECT_GT(slip, 0.3f);
}

TEST(VehicleModel, BrakingFromFiftyStopsInAPlausibleDistance) {
    struct Case {
        FrictionPreset preset;
        float lo, hi;
    } cases[] = {{FrictionPreset::DryTarmac, 9, 17}, {FrictionPreset::Snow, 17, 35}};
    // The bounds are metres. As a rough guide, 50 km/h is 13.9 m/s, and v * v / (2 * g) at a
    // friction of 1 gives 9.8 m.
    for (const Case& c : cases) {
        SCOPED_TRACE(PresetName(c.preset));
        FlatRig rig;
        rig.preset = c.preset;
        rig.Place();
        // Must succeed, otherwise the car would brake from a lower speed and stop too early. Snow
        // needs more time, hence the limit of 60 s.
        ASSERT_GT(TimeTo(rig, 50, 60), 0);
        // The braking below ends at 0.05 m/s and not at zero, since holding the pedal at a
        // standstill selects reverse.
        Vector3 start = rig.position;
        while (rig.ForwardSpeed() > 0.05f) rig.Step(-1);
        float distance = (rig.position - start).magnitude();
        EXPECT_GT(distance, c.lo);
        EXPECT_LT(distance, c.hi);
    }
}

TEST(VehicleModel, BrakePedalAtAStandstillReverses) {
    FlatRig rig;
    rig.Place();
    Settle(rig);
    rig.StartEngine();
    // The same input that brakes a moving car: from rest it has to engage reverse and drive
    // backwards.
    for (int i = 0; i < 250; ++i) rig.Step(-1);
    EXPECT_EQ(rig.transmission.gear(), -1);
    EXPECT_LT(rig.ForwardSpeed(), -2);
}

TEST(VehicleModel, RollingCarComesToRestAndStays) {
    FlatRig rig;
    rig.Place();
    rig.velocity = rig.rotation * Vector3::forward() * 5;
    // Angular speed that fits 5 m/s at each radius, so the car starts rolling without slip and no
    // tyre force disturbs it.
    for (auto& w : rig.wheels) w.angularVelocity = 5 / w.radius;
    // Ends once the car no longer moves forward. The step limit keeps a car that never stops from
    // hanging the test.
    for (int i = 0; i < 4000 && rig.ForwardSpeed() > 0; ++i) rig.Step(0);
    Vector3 at = rig.position;
    for (int i = 0; i < 250; ++i) rig.Step(0);
    // Having stopped, it must not creep or be pushed back by its own rolling resistance.
    EXPECT_LT((rig.position - at).magnitude(), 0.002f);
    EXPECT_LT(std::fabs(rig.wheels[0].angularVelocity), 0.01f);
}

TEST(VehicleModel, DriveTypeSendsTorqueOnlyToPoweredAxles) {
    struct Case {
        float front, rear;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        FlatRig rig;
        rig.front.powerCoefficient = c.front;
        rig.rear.powerCoefficient = c.rear;
        rig.Place();
        Settle(rig);
        rig.StartEngine();
        float frontTorque = 0, rearTorque = 0;
        for (int i = 0; i < 100; ++i) {
            rig.Step(1);
            // One wheel stands for each axle: 0 is front left, 3 is rear right. Torque is summed
            // over the run, so single steps without drive, as in a shift, do not matter.
            frontTorque += rig.wheels[0].driveTorque;
            rearTorque += rig.wheels[3].driveTorque;
        }
        // Compares two truth values, so it fails both when a powered axle gets no torque and when
        // an unpowered one does.
        EXPECT_EQ(frontTorque > 1, c.front > 0) << c.front << c.rear;
        EXPECT_EQ(rearTorque > 1, c.rear > 0) << c.front << c.rear;
        EXPECT_GT(rig.ForwardSpeed(), 3);
    }
}

TEST(VehicleModel, LockingDifferentialsDriveAWheelOffTheGround) {
    // The front-left wheel hangs over a pit. Open: it spins and the car hardly moves. Locked: both
    // sides turn together and the car drives out.
    auto run = [](DifferentialType type, float& ratio, float& moved) {
        FlatRig rig;
        // The pit covers x from -1.0 to -0.6 and z from 1 to 4, in the track of the left wheels
        // only.
        rig.hole = [](const Vector3& p) { return std::fabs(p.x + 0.8f) < 0.2f && p.z > 1.0f && p.z < 4.0f; };
        rig.front.differential.type = rig.rear.differential.type = type;
        // The one between the axles must match too. Left open, it could send all the drive to the
        // axle with the free wheel.
        rig.transmission.differential.type = type;
        rig.Place();
        Settle(rig);
        rig.StartEngine();
        Vector3 start = rig.position;
        float lifted = 0, partner = 0;
        for (int i = 0; i < 150; ++i) {
            rig.Step(0.5f);
            // Both sums grow only in steps where the wheel really hangs, so driving out of the pit
            // does not dilute the ratio.
            if (!rig.wheels[0].grounded) {
                lifted += std::fabs(rig.wheels[0].rpm());
                partner += std::fabs(rig.wheels[1].rpm());
            }
        }
        // With an open differential the partner may hardly turn. The floor of 1 keeps the division
        // defined: 3000 over 0 becomes 3000.
        ratio = lifted / std::max(partner, 1.0f);
        moved = (rig.position - start).magnitude();
    };
    float open, openMoved, locked, lockedMoved;
    run(DifferentialType::Open, open, openMoved);
    run(DifferentialType::Locking, locked, lockedMoved);
    EXPECT_GT(open, 5);
    EXPECT_NEAR(locked, 1, 0.1);
    // Distance shows that the locked car really gets away, which equal wheel speeds alone would
    // not prove.
    EXPECT_GT(lockedMoved, 2 * openMoved);
}

TEST(VehicleModel, SteadyCorneringStaysWithinGrip) {
    FlatRig rig;
    rig.Place();
    ASSERT_GT(TimeTo(rig, 50), 0);
    rig.steerAngle = 5;
    float worst = 0;
    for (int i = 0; i < 500; ++i) {
        rig.Step(0.3f);
        ASSERT_TRUE(Finite(rig.velocity));
        // Lateral acceleration from speed and yaw rate.
        float a = std::fabs(rig.angularVelocity.y * rig.velocity.magnitude());
        worst = std::max(worst, a);
    }
    // The lower bound proves that the car is turning at all, the upper one that the tyres do not
    // grip beyond reason.
    EXPECT_GT(worst, 2);
    EXPECT_LT(worst, 1.3f * 9.81f);
    EXPECT_GT(rig.position.y, 0.4f);  // still on its wheels
}

TEST(VehicleModel, SubStepsConverge) {
    FlatRig coarse, fine;
    // Many more sub-steps must change the result by at most 5 percent, so the handling does not
    // hang on the step size.
    fine.model.substeps = 40;
    coarse.Place();
    fine.Place();
    float a = TimeTo(coarse, 80), b = TimeTo(fine, 80);
    EXPECT_NEAR(a, b, 0.05f * b);
}

TEST(VehicleModel, WheelOnADynamicBodyPushesItBack) {
    // One wheel on a light dynamic board, driven: the board gets the opposite of the tyre's push.
    FlatRig rig;
    rig.Place();
    Settle(rig);
    VehicleParts parts;
    parts.engine = &rig.engine;
    parts.clutch = &rig.clutch;
    parts.transmission = &rig.transmission;
    parts.brakes = &rig.brakes;
    AxleSettings axle;
    parts.axles = {&axle};
    // Copies taken after settling, so they bring a valid contact and load, and changes to them
    // leave the rig's own wheels alone.
    WheelDynamics left = rig.wheels[0], right = rig.wheels[1];
    // Left before right, for the single axle. The parts hold plain pointers, so these locals must
    // outlive the Step call.
    parts.wheels = {&left, &right};
    BodyState board;
    // Bodies store inverses: 200 kg becomes 0.005.
    board.inverseMass = 1 / 200.0f;
    board.inverseInertia = Mat3::Diagonal({1 / 50.0f, 1 / 50.0f, 1 / 50.0f});
    // The contact point lies 5 cm above the board's centre, so the weight presses through the
    // middle and barely tips it.
    board.centerOfMass = left.contact.point - Vector3(0, 0.05f, 0);
    // Only the left contact gets the body. The right wheel still stands on fixed ground.
    left.contact.body = &board;
    left.angularVelocity = right.angularVelocity = 3;  // spinning against still ground

    BodyState chassis;
    chassis.inverseMass = 1 / rig.mass;
    chassis.inverseInertia = Mat3::Diagonal({1 / 2500.0f, 1 / 2500.0f, 1 / 2500.0f});
    chassis.centerOfMass = rig.position;
    // One single step, so the impulse is the force times 0.02 s: 1000 N would give 20 Ns.
    rig.model.Step(parts, chassis, Vector3::zero(), 0.02f, {});
    // Demands a real push first, as a force near zero would satisfy the comparison below without
    // testing anything.
    ASSERT_GT(left.longitudinalForce, 100);
    // Along the ground the board takes exactly the opposite impulse of what the left tyre gave the car.
    Vector3 f = left.contactForward;
    EXPECT_NEAR(Vector3::Dot(board.impulse, f), -left.longitudinalForce * 0.02f, 1e-2);
    EXPECT_LT(Vector3::Dot(board.velocity, f), 0);
    // Its share of the car's weight pushes it down too.
    EXPECT_LT(board.impulse.y, 0);
}
