// The launch help, the engine profiles and the garage's power line.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/headless/Scenario.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/ClutchSupport.h"
#include "game/vehicle/DrawPowerGraph.h"
#include "game/vehicle/PhysicsProfile.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// Checks the figures that shape a car's pull and the picture drawn from them. ClutchSupport shifts
// the clutch and gear change revs during a launch, PhysicsProfile copies a chosen set of figures
// and a power curve onto the VehicleController, and DrawPowerGraph paints such a curve into a
// texture. This fixture works on a bare car that has just what the components need, and the second
// one reads the painted line in the real garage before and after an upgrade.
class ClutchSupportTest : public testsupport::EngineTest {
  protected:
    ClutchSupportTest() {
        GameObject* car = GameObject::Create("Car");
        body = car->AddComponent<Rigidbody>();
        // There is no ground here, so gravity would set the car falling and it would no longer
        // count as standing still.
        body->SetUseGravity(false);
        vc = car->AddComponent<VehicleController>();
        vc->engine.minRPM = 1000;
        vc->engine.maxRPM = 6000;
        // The clutch's 2000 and the gear change's 5000 are the car's own figures, the ones that
        // must return once it moves.
        vc->transmission.clutchEngagementRPM = 2000;
        vc->transmission.shiftUpRPM = 5000;
        player = car->AddComponent<CarPlayer>();
        clutch = car->AddComponent<ClutchSupport>();
        GameObject* hud = GameObject::Create("Hud");
        input = hud->AddComponent<InputAPI>();
        input->GPedal = hud->AddComponent<PedalButton>();
    }
    float Target() const { return vc->transmission.clutchEngagementRPM; }
    Rigidbody* body;
    VehicleController* vc;
    CarPlayer* player;
    ClutchSupport* clutch;
    InputAPI* input;
};

TEST_F(ClutchSupportTest, AtAStandstillTheClutchClosesHalfTheGapToHighRevsEachFrame) {
    Frames(1);  // the first frame records the figures and takes the first step
    float gap = 4600 - Target();
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        float now = 4600 - Target();
        // Compared with the gap measured a frame earlier, so rounding does not add up. A gap of
        // 1300, for example, has to become 650, then 325, then 162.5.
        EXPECT_NEAR(now, gap / 2, 0.5f) << i;
        gap = now;
    }
    // The gearbox holds its gear meanwhile.
    EXPECT_FLOAT_EQ(vc->transmission.shiftUpRPM, 6000);

    // Moving at 2 m/s the car's own figures come back within a few frames.
    for (int i = 0; i < 12; ++i) {
        // Set again before each frame, so that nothing slows the car in the meantime.
        body->SetVelocity({0, 0, 2});
        Frames(1);
    }
    // The revs glide back, so a small remainder is allowed, while the gear change figure has to
    // match.
    EXPECT_NEAR(Target(), 2000, 2);
    EXPECT_FLOAT_EQ(vc->transmission.shiftUpRPM, 5000);
}

TEST_F(ClutchSupportTest, WithoutAGasPedalOrOnAGarageCarItLeavesTheClutchAlone) {
    input->GPedal = nullptr;
    Frames(3);
    EXPECT_FLOAT_EQ(Target(), 2000);

    GameObject* other = GameObject::Create("GarageCar");
    other->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* garageVc = other->AddComponent<VehicleController>();
    garageVc->transmission.clutchEngagementRPM = 2000;
    other->AddComponent<CarPlayer>()->GAME_TYPE = Vardo::GAME_TYPE::GARAGE;
    auto* help = other->AddComponent<ClutchSupport>();
    // The pedal is put back, which leaves the garage type as the reason for the help staying off.
    input->GPedal = input->gameObject()->GetComponent<PedalButton>();
    Frames(3);
    EXPECT_FALSE(help->en);
    EXPECT_FLOAT_EQ(garageVc->transmission.clutchEngagementRPM, 2000);
}

TEST_F(ClutchSupportTest, AProfilePutsItsSpeedsPowerGearingAndCurveOnTheCar) {
    auto* profile = vc->gameObject()->AddComponent<PhysicsProfile>();
    profile->physicsProfileDatas = {{800, 5000, 70, 1.1f}, {700, 4200, 150, 0.9f}};
    profile->PowerGraphs = {AnimationCurve::Linear(0, 0, 1, 1), AnimationCurve::Constant(0, 1, 0.5f)};
    // Index 1 selects the second row: 700 to 4200 rpm, power 150 and gearing 0.9.
    profile->ProfileIndex = 1;
    profile->GraphsIndex = 1;
    profile->SetPhysics();
    EXPECT_FLOAT_EQ(vc->engine.minRPM, 700);
    EXPECT_FLOAT_EQ(vc->engine.maxRPM, 4200);
    EXPECT_FLOAT_EQ(vc->engine.maxPower, 150);
    EXPECT_FLOAT_EQ(vc->transmission.gearMultiplier, 0.9f);
    // At 0.2 the two curves differ, the constant one giving 0.5 and the linear one 0.2, so the
    // value tells which is on the car.
    EXPECT_FLOAT_EQ(vc->engine.powerCurve.Evaluate(0.2f), 0.5f);
    // An index past its list changes nothing.
    profile->ProfileIndex = 5;
    // Valid while the profile index is not, which shows that the two are checked separately: the
    // power stays at 150 and the curve changes.
    profile->GraphsIndex = 0;
    profile->SetPhysics();
    EXPECT_FLOAT_EQ(vc->engine.maxPower, 150);
    EXPECT_FLOAT_EQ(vc->engine.powerCurve.Evaluate(0.2f), 0.2f);
}

// The rows of column x that the line coloured, bottom first.
std::vector<int> Rows(const Texture2D& t, int x, const Color32& line) {
    // Matches the colour exactly, so the background must not share the line's colour.
    std::vector<int> rows;
    for (int y = 0; y < t.height(); ++y)
        if (t.GetPixel32(x, y) == line) rows.push_back(y);
    return rows;
}

TEST_F(ClutchSupportTest, TheLineIsTwoPixelsThickAndOnlyValuesInsideTheGraphDraw) {
    auto* graph = GameObject::Create("Graph")->AddComponent<DrawPowerGraph>();
    graph->textSize = 16;
    graph->Clean();
    AnimationCurve curve;
    curve.AddKey(0, 0.5f);
    curve.AddKey(0.5f, 0.5f);
    // A key this close to the last makes a nearly vertical step; the columns tested lie away from
    // the steps.
    curve.AddKey(0.5001f, 1);
    curve.AddKey(0.74f, 1);
    curve.AddKey(0.75f, 0);
    curve.AddKey(1, 0);
    graph->DrawGraph(curve);
    const Color32 line(graph->DrawColor);
    // A value of 0.5 on 16 rows is row 8, and the second pixel lies in the row below it.
    EXPECT_EQ(Rows(*graph->WriteTexture, 2, line), (std::vector<int>{7, 8}));
    EXPECT_TRUE(Rows(*graph->WriteTexture, 10, line).empty());  // exactly 1.0: outside
    EXPECT_EQ(Rows(*graph->WriteTexture, 13, line), (std::vector<int>{0}));  // 0: the bottom row once
}

class PowerLineTest : public flowtest::FlowTest {
  protected:
    PowerLineTest() {
        Open(SCENES::MAIN);
        Seconds(2.6);
    }
    // Gives an empty string on success and otherwise the scenario's failure text, so that a failed
    // comparison prints the reason.
    std::string See(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "graph.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    // The highest row the line reaches.
    int Top() {
        auto* graph = At("UI Root/PowerGraph/CarMenu")->GetComponent<DrawPowerGraph>();
        auto* shown = At("UI Root/PowerGraph/CarMenu/Graph")->GetComponent<UITexture>();
        // The rows are counted in the graph's own texture, which says something about the screen
        // only if that is the texture shown.
        EXPECT_EQ(shown->mainTexture, graph->WriteTexture);
        // Stays -1 when no pixel has the line's colour.
        int top = -1;
        const Texture2D& t = *graph->WriteTexture;
        for (int x = 0; x < t.width(); ++x)
            for (int y : Rows(t, x, Color32(graph->DrawColor))) top = std::max(top, y);
        return top;
    }
};

TEST_F(PowerLineTest, TheHomePagesPowerLineRisesWithAnEngineUpgrade) {
    ASSERT_TRUE(Active("UI Root/PowerGraph/CarMenu/Graph"));
    const int before = Top();
    EXPECT_GT(before, 0);
    ASSERT_EQ(See("0 tap-text Upgrade\n0 tap-text \"Engine Power\"\n0 tap-text \"Engine Power\"\n"
                  "0 tap-text \"Turbo Boost\"\n0 tap-text Close\n"),
              "");
    Seconds(0.6);
    ASSERT_TRUE(Active("UI Root/PowerGraph/CarMenu/Graph"));
    // The top has to rise by more than the line's own thickness of two pixels.
    EXPECT_GT(Top(), before + 2);
}

}  // namespace
