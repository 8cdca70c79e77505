// Water surfaces: the brush zones a car's parts stamp, the water flag they hold, the surface fitted to
// its size, the probe at the bow or tail, puddles; and a car driven into Map_02's river.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/RenderTexture.h"
#include "game/controls/GUICarHUD.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/WaterCollider.h"
#include "game/terrain/WaterSimulation.h"
#include "support/EngineFixture.h"
#include "support/RunGame.h"

using namespace engine;

namespace {

// Puts water surfaces next to hand-placed car parts and calls the trigger callbacks directly
// instead of moving a car through them. For the simulated surfaces a frame then turns the parts
// inside into update zones on the ripple texture, and the tests read back their pass numbers,
// centres and sizes; the puddle stamps within the callback itself. The shared ground component
// carries the water flag that the surfaces raise and clear. The last test leaves the fixture, runs
// the program's own water simulation and judges the figures it prints.
class WaterTest : public testsupport::EngineTest {
  protected:
    WaterTest() {
        GameObject* g = GameObject::Create("Ground");
        ground = g->AddComponent<GroundDetected>();
        GroundDetected::Instance = ground;
    }
    // A surface 20 x 40 m at (10, 0, 20) with an on-demand ripple texture.
    template <class Sim>
    Sim* Surface(Vector3 scale = {20, 1, 40}) {
        GameObject* w = GameObject::Create("Water");
        w->tag = "Water";
        w->transform()->SetPosition({10, 0, 20});
        w->transform()->SetLocalScale(scale);
        auto* box = w->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        auto* sim = w->AddComponent<Sim>();
        auto tex = std::make_shared<UpdatableTexture>(32, 32);
        tex->shader = std::make_shared<RippleUpdateShader>();
        tex->updateMode = UpdateMode::OnDemand;
        sim->texture = tex;
        return sim;
    }
    Collider& Part(const std::string& tag, Vector3 at) {
        GameObject* g = GameObject::Create(tag);
        g->tag = tag;
        g->transform()->SetPosition(at);
        auto* c = g->AddComponent<BoxCollider>();
        c->SetIsTrigger(true);
        return *c;
    }
    // Keeps the order of the zones, so the tests compare the sequence of passes and not just which
    // ones ran.
    std::vector<int> Passes(const WaterSimulation_V3& w) const {
        std::vector<int> p;
        for (const UpdateZone& z : w.texture->GetUpdateZones()) p.push_back(z.passIndex);
        return p;
    }
    GroundDetected* ground = nullptr;
};

TEST_F(WaterTest, PartsInTheWaterStampTheirBrushesAndHoldTheFlagUntilTheLastIsOut) {
    auto* w = Surface<WaterSimulation_V3>();
    Frames(1);
    Collider& probe = Part("WaterCollider", {5, 0, 10});
    Collider& body = Part("Front_Body", {5, 0, 10});
    Collider& front = Part("Front_Wheel", {5, 0, 11});
    Collider& back = Part("Back_Wheel", {5, 0, 8});
    // Parts inside but no probe: the surface stays idle.
    w->OnTriggerEnter(front);
    Frames(1);
    // The front wheel has been in for a whole frame, yet the flag waits for the probe.
    EXPECT_FALSE(ground->water);

    w->OnTriggerEnter(probe);
    w->OnTriggerEnter(body);
    w->OnTriggerEnter(back);
    Frames(1);
    EXPECT_TRUE(ground->water);
    EXPECT_TRUE(water::CarInWater());
    // The idle step, then the body (never also the front wheel), then the back wheel.
    EXPECT_EQ(Passes(*w), (std::vector<int>{0, 3, 2}));
    const UpdateZone& idle = w->texture->GetUpdateZones()[0];
    EXPECT_FLOAT_EQ(idle.rotation, 180);
    EXPECT_FLOAT_EQ(idle.updateZoneSize.x, 1);
    // The body at x = 5 on a box from x = 0 to 20: u = 0.25, stamped at 1 - u; z = 10 of 0..40: v = 0.25.
    const UpdateZone& b = w->texture->GetUpdateZones()[1];
    EXPECT_NEAR(b.updateZoneCenter.x, 0.75f, 1e-5);
    EXPECT_NEAR(b.updateZoneCenter.y, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(b.updateZoneSize.x, w->frontBodyBrushSize.x);

    // The front wheel has been inside all along, so once the body leaves it takes that place and
    // pass 1 replaces pass 3.
    w->OnTriggerExit(body);
    Frames(1);
    EXPECT_EQ(Passes(*w), (std::vector<int>{0, 1, 2}));

    // The probe leaves first (driving out forwards): only the idle step runs and the flag stays while
    // wheels are still in, then goes with the last of them.
    w->OnTriggerExit(probe);
    Frames(1);
    EXPECT_EQ(Passes(*w), std::vector<int>{0});
    EXPECT_TRUE(ground->water);
    // No frame runs between these exits, so the flag has to follow the last part out within the
    // callback itself.
    w->OnTriggerExit(front);
    EXPECT_TRUE(ground->water);
    w->OnTriggerExit(back);
    EXPECT_FALSE(ground->water);
    EXPECT_FALSE(water::CarInWater());
}

TEST_F(WaterTest, TheFittedSurfaceScalesItsBrushesAndCanLeaveTheFlagAlone) {
    auto* w = Surface<WaterSimulation_V4>({2, 1, 40});
    w->rendermat = std::make_shared<Material>("Water");
    // Goes against its name: when true, the surface leaves the ground's flag alone, which is why
    // the flag is still false below with the probe and a wheel inside.
    w->SetWater = true;
    Frames(1);
    // The factor is 70 over the surface's size: 70 / 2 = 35 across, and 70 / 40 = 1.75 along, used
    // for the brush's y below.
    EXPECT_FLOAT_EQ(w->rendermat->GetFloat("Scale"), 35);
    w->OnTriggerEnter(Part("WaterCollider", {10, 0, 20}));
    w->OnTriggerEnter(Part("Back_Wheel", {10, 0, 20}));
    Frames(1);
    EXPECT_FALSE(ground->water);
    // Zone 0 is the idle step, so the wheel's stamp is at index 1.
    const UpdateZone& z = w->texture->GetUpdateZones()[1];
    EXPECT_FLOAT_EQ(z.updateZoneSize.x, w->backWheelBrushSize.x * 35);
    EXPECT_FLOAT_EQ(z.updateZoneSize.y, w->backWheelBrushSize.y * 70 / 40);
}

TEST_F(WaterTest, TheProbeRidesAtTheTailWhileReversingAndStaysPutWithoutAHud) {
    GameObject* car = GameObject::Create("Car");
    auto* points = car->AddComponent<ColliderPoints>();
    GameObject* bow = GameObject::Create("Forward");
    bow->transform()->SetPosition({0, 0.5f, 2});
    GameObject* tail = GameObject::Create("Reverse");
    tail->transform()->SetPosition({0, 0.5f, -2});
    points->Forward = bow->transform();
    points->Reverse = tail->transform();
    GameObject* probe = GameObject::Create("Probe");
    auto* wc = probe->AddComponent<WaterCollider>();
    wc->Target = points;
    Frames(2);
    // With no HUD there is no gear to choose an end by, so the probe keeps its starting position
    // even though its target is set.
    EXPECT_EQ(probe->transform()->position(), Vector3(0, 0, 0));

    GameObject* h = GameObject::Create("HUD");
    auto* hud = h->AddComponent<GUICarHUD>();
    Frames(2);
    EXPECT_NEAR(probe->transform()->position().z, 2, 1e-5);
    // A negative gear moves the probe to the Reverse point at z = -2; the HUD's starting gear had
    // it at the Forward point, z = 2.
    hud->gear = -1;
    Frames(2);
    EXPECT_NEAR(probe->transform()->position().z, -2, 1e-5);
}

TEST_F(WaterTest, APuddleStampsTheCarOnceGoingInAndOnceComingOut) {
    auto* p = Surface<WaterSmall>();
    Frames(1);
    Collider& car = Part("Car", {10, 0, 20});
    p->OnTriggerEnter(Part("WaterCollider", {10, 0, 20}));
    p->OnTriggerEnter(car);
    EXPECT_TRUE(ground->water);
    // No frame has run since the car went in, so the stamp is made in the callback, and it stands
    // alone without an idle step beside it.
    ASSERT_EQ(p->texture->GetUpdateZones().size(), 1u);
    EXPECT_EQ(p->texture->GetUpdateZones()[0].passIndex, 1);
    EXPECT_TRUE(p->play);
    // Long enough for the stamp to end: play drops and the zone goes back to pass 0 while the car
    // is still inside.
    Seconds(0.1);
    EXPECT_FALSE(p->play);
    EXPECT_EQ(p->texture->GetUpdateZones()[0].passIndex, 0);
    p->OnTriggerExit(car);
    EXPECT_FALSE(ground->water);
    EXPECT_EQ(p->texture->GetUpdateZones()[0].passIndex, 1);
}

TEST(WaterSimulation, ACarDrivenIntoTheRiverSlowsIsWashedAndRipplesTheWater) {
    // The error stream is kept apart so that run.out can be parsed as JSON.
    testsupport::GameRun run = testsupport::RunRutmark("sim water", "", testsupport::Errors::Apart);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // With exceptions switched off, bad JSON gives a discarded value instead of a throw, and the
    // check below then fails with the output shown.
    auto j = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_GT(j["speed_bank_kmh"].get<double>(), 20);
    // The limit is relative to the speed on the bank: a car arriving at 30 km/h must drop below
    // 24.
    EXPECT_LT(j["speed_water_min_kmh"].get<double>(), j["speed_bank_kmh"].get<double>() * 0.8);
    EXPECT_EQ(j["wheel_surface_in_water"], "Water");
    EXPECT_EQ(j["dirt_before"].get<double>(), 1);
    EXPECT_LT(j["dirt_after"].get<double>(), 0.7);
    EXPECT_GT(j["ripple_energy"].get<double>(), 1);

    testsupport::GameRun bad = testsupport::RunRutmark("sim water --seed x");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("usage: rutmark sim water"), std::string::npos) << bad.out;
}

}  // namespace
