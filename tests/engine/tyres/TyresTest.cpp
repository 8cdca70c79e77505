/*
 * Drives a test car and checks how tyre pressure reaches its wheels: grip and rolling resistance
 * change at once, the wheel's radius within two frames. The fixture builds the car, lets two
 * frames pass and then looks up its tyre vehicle by rigid body. Pressures are set on the tyre
 * connections and results are read back from the wheel controllers. The sand and tarmac runs build
 * further cars, so that each run starts from rest.
 */
#include "engine/tyres/Tyres.h"

#include <gtest/gtest.h>

#include "content/testtrack/TestTrack.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TyreTest : public testsupport::EngineTest {
  protected:
    VehicleController* car = nullptr;
    TyreVehicle* tyres = nullptr;

    // The lookup waits two frames for the new car to be set up. A failed ASSERT in SetUp makes
    // googletest skip the test body, so no test runs with a null tyres.
    void SetUp() override {
        content::BuildSlab(-50, 50, -50, 300);
        car = content::BuildTestCar("Scout", {}, Quaternion::identity())->GetComponent<VehicleController>();
        Frames(2);
        tyres = TyreManager::GetVehicle(*car->rigidbody());
        ASSERT_NE(tyres, nullptr);
    }
    void SetAll(float pressure) {
        for (auto& c : tyres->connections) c.SetPressure(pressure);
    }
};

}  // namespace

TEST_F(TyreTest, ConnectionsFollowTheWheelOrderFrontPairFirst) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tyres->connection(i).wheel.get(), car->wheels()[i]);
        EXPECT_FLOAT_EQ(tyres->connection(i).radius(), 0.37f);
        EXPECT_FLOAT_EQ(tyres->connection(i).pressure(), 0.5f);
    }
    EXPECT_EQ(tyres->connection(0).wheel->gameObject()->name, "FrontLeft");
    EXPECT_EQ(tyres->connection(3).wheel->gameObject()->name, "RearRight");
    EXPECT_THROW(tyres->connection(4), std::out_of_range);
}

TEST_F(TyreTest, PressureSetsGripRollingResistanceAndLoadedRadius) {
    struct Case {
        float pressure, grip, rolling, radiusShare;
    } cases[] = {
        {0.0f, 0.25f, 1.6f, 0.94f},
        {0.5f, 0.0f, 1.0f, 0.97f},
        {1.0f, -0.25f, 0.4f, 1.0f},
        {-3.0f, 0.25f, 1.6f, 0.94f},  // clamped to 0..1
    };
    // The values lie on straight lines: at pressure p the grip is 0.25 - 0.5p, the rolling factor
    // 1.6 - 1.2p and the radius share 0.94 + 0.06p. The cases share one wheel, so -3 follows 1; an
    // ignored call would leave the grip at -0.25 instead of 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressure);
        WheelMeshConnection& front = tyres->connection(0);
        front.SetPressure(c.pressure);
        EXPECT_GE(front.pressure(), 0);
        EXPECT_LE(front.pressure(), 1);
        WheelController* w = car->wheels()[0];
        EXPECT_NEAR(w->softGroundGrip, c.grip, 1e-5);  // at once, before any step
        EXPECT_NEAR(w->rollingResistanceFactor, c.rolling, 1e-5);
        Frames(2);
        EXPECT_NEAR(w->radius, 0.37f * c.radiusShare, 1e-4);
    }
}

TEST_F(TyreTest, AutomaticRadiusUpdateCanBeSwitchedOffForAResize) {
    WheelController* w = car->wheels()[1];
    TyreManager::Current().SetAutoRadiusUpdate(false);
    w->radius = 0.45f;
    Frames(3);
    EXPECT_FLOAT_EQ(w->radius, 0.45f);  // left alone while switched off
    // The connections need the new size before the update is back on. From the old 0.37 it would
    // write 0.37 * 0.97 = 0.3589 over the resized wheel; from 0.45 it writes 0.4365.
    for (auto& c : tyres->connections) c.SetRadius(0.45f);
    TyreManager::Current().SetAutoRadiusUpdate(true);
    Frames(2);
    EXPECT_NEAR(w->radius, tyres->connection(1).LoadedRadius(), 1e-6);
    EXPECT_NEAR(w->radius, 0.45f * 0.97f, 1e-4);
}

TEST_F(TyreTest, LowPressureGripsBetterInSandAndRollsHarderOnTarmac) {
    // Each run: a fresh car in its own lane, all four tyres at one pressure.
    float lane = 0;
    // Lane is stepped before use, so the first car stands at x = 6, clear of the fixture's car at
    // 0, and the fourth at 24.
    auto fresh = [&](float pressure, FrictionPreset ground) {
        lane += 6;
        auto* vc = content::BuildTestCar("Scout", {lane, 0, 0}, Quaternion::identity())
                       ->GetComponent<VehicleController>();
        Frames(2);
        for (auto& c : TyreManager::GetVehicle(*vc->rigidbody())->connections) c.SetPressure(pressure);
        content::SetSurface(*vc, ground);
        vc->engine.Start();
        Seconds(1.5);
        return vc;
    };
    auto launch = [&](float pressure) {
        VehicleController* vc = fresh(pressure, FrictionPreset::Sand);
        vc->input.vertical = 1;
        float start = Time::time();
        while (vc->speedKmh() < 30 && Time::time() - start < 20) Frames(1);
        // A car that never reaches 30 km/h returns about 20 s. If both did, the test would fail,
        // as 20 is not below 0.95 * 20 = 19.
        return Time::time() - start;
    };
    EXPECT_LT(launch(0.0f), 0.95f * launch(1.0f));

    // Coasting from 40 km/h on tarmac, engine off: soft tyres lose speed faster.
    auto coast = [&](float pressure) {
        VehicleController* vc = fresh(pressure, FrictionPreset::DryTarmac);
        vc->input.vertical = 1;
        while (vc->speedKmh() < 40) Frames(1);
        vc->input.vertical = 0;
        vc->engine.Stop();
        float v0 = vc->forwardSpeed();
        Seconds(4);
        return v0 - vc->forwardSpeed();
    };
    EXPECT_GT(coast(0.0f), 2 * coast(1.0f));
}

TEST_F(TyreTest, TyreDeformationShowsTheSquashAtLowPressure) {
    auto* fl = car->wheels()[0];
    auto* behaviour = fl->gameObject()->AddComponent<TyreBehaviour>();
    behaviour->radius = 1;  // mesh units: one radius
    behaviour->rayLength = 2;
    tyres->connection(0).SetPressure(1);
    Seconds(1);
    float hard = behaviour->deformation();
    tyres->connection(0).SetPressure(0);
    Seconds(1);
    float soft = behaviour->deformation();
    EXPECT_GT(soft, hard);
    EXPECT_NEAR(soft, 0.06f, 0.02f);  // the loaded radius is 6 % short of the tyre's at pressure 0
    // Out of reach of its ray: nothing to squash.
    behaviour->rayLength = 0.5f;
    // The tyre's radius is 1 in mesh units, so a ray of 0.5 ends inside it and never meets the
    // ground.
    Seconds(0.1);
    EXPECT_EQ(behaviour->deformation(), 0);
}
