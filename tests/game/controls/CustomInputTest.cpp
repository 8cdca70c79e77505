// The car's input driver: hand brake, pedals, the low-range limiter, the desktop axes, the trailer key
// and the readout, on a real car on flat ground.
#include <gtest/gtest.h>

#include <cmath>

#include "content/testtrack/TestTrack.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/ArrowGroup.h"
#include "game/controls/CustomInput.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/data/DB.h"
#include "game/garage/MiniSettingPanel.h"
#include "game/vehicle/HILOSystem.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// One physics step per frame unless a test asks otherwise, so a speed set before a frame is the speed
// the step measures.
double g_frameTime = 0.02;

EngineOptions Options() {
    EngineOptions o;
    o.frameTime = g_frameTime;
    return o;
}

class CustomInputTest : public ::testing::Test {
  protected:
    // On a phone the on-screen controls drive; on a desktop the keys do, until a finger touches.
    explicit CustomInputTest(RuntimePlatform platform = RuntimePlatform::LinuxPlayer) {
        Application::SetPlatform(platform);
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        Data::GameSetting s;
        s.ControlType = Vardo::ControlType::BUTTONS;
        DB::Save_Setting(s);

        GameObject* ui = CreateUIRoot();
        e.BeginConstruction();
        GameObject::Create("MiniSettingPanel")->AddComponent<MiniSettingPanel>();
        auto widget = [&](const char* name) { return AddUIChild(ui, name); };
        arrows = widget("Arrows")->AddComponent<ArrowGroup>();
        arrows->PresedSmooth = 1;
        arrows->Left = AddUIChild(arrows->gameObject(), "Left")->AddComponent<ArrowButton>();
        arrows->Right = AddUIChild(arrows->gameObject(), "Right")->AddComponent<ArrowButton>();
        gas = widget("Gas")->AddComponent<PedalButton>();
        brake = widget("Brake")->AddComponent<PedalButton>();
        handBrake = widget("HandBrake")->AddComponent<HandBrakePedal>();
        api = GameObject::Create("InputAPI")->AddComponent<InputAPI>();
        api->arrowGroup = arrows;
        api->GPedal = gas;
        api->BPedal = brake;
        api->HandBrakePdl = handBrake;
        GameObject* hudObj = widget("HUD");
        hud = hudObj->AddComponent<GUICarHUD>();
        hud->SpeedLB = AddUIChild(hudObj, "Speed")->AddComponent<UILabel>();
        hud->GearLB = AddUIChild(hudObj, "Gear")->AddComponent<UILabel>();
        hud->RpmLB = AddUIChild(hudObj, "Rpm")->AddComponent<UILabel>();
        hilo = widget("HILO")->AddComponent<HILOSystem>();
        e.EndConstruction();

        content::BuildFlatGround(400);
        GameObject* g =
            content::BuildTestCar(content::TestCarNames().front(), {0, 0, 0}, Quaternion::identity());
        vc = g->GetComponent<VehicleController>();
        input = g->AddComponent<CustomInput>();
        Seconds(0.3);  // the facade takes the settings
    }
    ~CustomInputTest() override {
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
        PlayerPrefs::Close();
    }
    void Frames(int n) { e.RunFrames(n); }
    void Seconds(double s) { e.RunSeconds(s); }
    // Runs one frame holding the car at a forward speed (km/h), so the driver sees that speed.
    void HoldSpeed(float kmh) {
        Rigidbody* rb = vc->rigidbody();
        for (int i = 0; i < 3; ++i) {
            rb->SetVelocity(vc->transform()->forward() * (kmh / 3.6f));
            Frames(1);
        }
    }
    void Press(PedalButton* p, bool on) {
        p->pressed = on;
        Frames(1);
    }

    Engine e{Options()};
    testsupport::TempDir dir;
    ArrowGroup* arrows = nullptr;
    PedalButton* gas = nullptr;
    PedalButton* brake = nullptr;
    HandBrakePedal* handBrake = nullptr;
    InputAPI* api = nullptr;
    GUICarHUD* hud = nullptr;
    HILOSystem* hilo = nullptr;
    VehicleController* vc = nullptr;
    CustomInput* input = nullptr;
};

class DeviceInputTest : public CustomInputTest {
  protected:
    DeviceInputTest() : CustomInputTest(RuntimePlatform::Android) {}
};

TEST_F(DeviceInputTest, TheEngineStartsTwoSecondsAfterTheCarAppears) {
    EXPECT_EQ(input->vehicleController.get(), vc);
    EXPECT_FALSE(vc->engine.isRunning() || vc->engine.starting());
    Seconds(1.8);
    EXPECT_TRUE(vc->engine.isRunning() || vc->engine.starting());
    EXPECT_EQ(hud->maxRpm, int(vc->engine.maxRPM));
}

TEST_F(DeviceInputTest, HandBrakeBeatsThePedals) {
    hilo->Click_HI();
    Press(gas, true);
    Frames(2);
    EXPECT_FLOAT_EQ(vc->input.vertical, 1);
    EXPECT_FLOAT_EQ(vc->input.handbrake, 0);
    EXPECT_FLOAT_EQ(vc->brakes.maxTorque, 15000);
    for (const Axle& a : vc->axles) EXPECT_FLOAT_EQ(a.brakeCoefficient, 0.25f);

    arrows->Right->pressed = true;
    handBrake->OnClick();
    Frames(2);
    EXPECT_FLOAT_EQ(vc->input.vertical, 0);
    EXPECT_FLOAT_EQ(vc->input.handbrake, 1);
    EXPECT_FLOAT_EQ(vc->brakes.maxTorque, 30000);
    for (const Axle& a : vc->axles) EXPECT_FLOAT_EQ(a.brakeCoefficient, 1);
    EXPECT_FLOAT_EQ(vc->input.horizontal, 1);  // steering still follows the arrows

    handBrake->OnClick();
    input->ExternalHandBrake = true;
    Frames(2);
    EXPECT_FLOAT_EQ(vc->input.handbrake, 1);
    EXPECT_FLOAT_EQ(vc->input.vertical, 0);
    input->ExternalHandBrake = false;
    Frames(2);
    EXPECT_FLOAT_EQ(vc->input.handbrake, 0);
    EXPECT_FLOAT_EQ(vc->input.vertical, 1);
}

TEST_F(DeviceInputTest, TheBrakeWinsOverTheGas) {
    Press(gas, true);
    Press(brake, true);
    Frames(1);
    EXPECT_FLOAT_EQ(vc->input.vertical, -1);
    Press(brake, false);
    Frames(1);
    EXPECT_FLOAT_EQ(vc->input.vertical, 1);
}

TEST_F(DeviceInputTest, LowRangeCutsTheThrottleAbove25) {
    // The fastest speed the car reads as no more than 25 km/h.
    float atLimit = 25.0f / 3.6f;
    while (atLimit * 3.6f > 25.0f) atLimit = std::nextafter(atLimit, 0.0f);
    struct Case {
        Vardo::GearStyle range;
        float kmh;
        float vertical;
    };
    const Case cases[] = {
        {Vardo::GearStyle::LO, atLimit * 3.6f, 1},
        {Vardo::GearStyle::LO, 25.1f, 0.35f},
        {Vardo::GearStyle::LO, 60, 0.35f},
        {Vardo::GearStyle::HI, 25.1f, 1},
        {Vardo::GearStyle::HI, 80, 1},
    };
    Press(gas, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.range == Vardo::GearStyle::LO ? "LO " : "HI ") << c.kmh);
        if (c.range == Vardo::GearStyle::LO)
            hilo->Click_LO();
        else
            hilo->Click_HI();
        HoldSpeed(c.kmh);
        EXPECT_NEAR(vc->speedKmh(), c.kmh, 1e-4);
        EXPECT_FLOAT_EQ(vc->input.vertical, c.vertical);
    }
    // The brake is never cut.
    hilo->Click_LO();
    Press(brake, true);
    HoldSpeed(40);
    EXPECT_FLOAT_EQ(vc->input.vertical, -1);
}

TEST_F(DeviceInputTest, TheReadoutFollowsTheCar) {
    HoldSpeed(7.4f);
    EXPECT_EQ(hud->SpeedLB->text(), "007");
    EXPECT_EQ(hud->GearLB->text(),
              vc->transmission.gear() == 0 ? "N" : std::to_string(vc->transmission.gear()));
    EXPECT_EQ(hud->RpmLB->text(), std::to_string(int(vc->engine.rpm())));
}

TEST_F(CustomInputTest, TheDesktopDrivesWithTheAxesAndTheSameLimiter) {
    Press(gas, true);  // touch controls have no say on a desktop
    InputSystem::Current().KeyDown(KeyCode::W);
    InputSystem::Current().KeyDown(KeyCode::D);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(vc->input.vertical, 1);
    EXPECT_FLOAT_EQ(vc->input.horizontal, 1);  // the smoothed axis, settled
    InputSystem::Current().KeyUp(KeyCode::W);
    InputSystem::Current().KeyUp(KeyCode::D);
    InputSystem::Current().SetAxis("Vertical", -0.8f);  // a game controller's trigger
    HoldSpeed(30);
    EXPECT_FLOAT_EQ(vc->input.vertical, -0.8f * 0.35f);  // low range cuts reverse as well
    hilo->Click_HI();
    HoldSpeed(30);
    EXPECT_FLOAT_EQ(vc->input.vertical, -0.8f);
}

TEST_F(CustomInputTest, AFingerBringsTheOnScreenControlsAndTheKeysPutThemAway) {
    auto shown = [&] {
        return std::vector<bool>{arrows->gameObject()->activeSelf(), gas->gameObject()->activeSelf(),
                                 brake->gameObject()->activeSelf(), handBrake->gameObject()->activeSelf()};
    };
    const std::vector<bool> none(4, false), all(4, true);
    EXPECT_FALSE(api->TouchControlsShown());
    EXPECT_EQ(shown(), none);
    // The mouse standing in for a finger does not bring them.
    InputSystem::Current().TouchBegin(0, {100, 100}, true);
    Frames(1);
    InputSystem::Current().TouchEnd(0);
    Frames(1);
    EXPECT_EQ(shown(), none);
    // A finger does; then the pedals drive, and the choice is kept for the next map.
    InputSystem::Current().TouchBegin(1, {100, 100});
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_TRUE(api->TouchControlsShown());
    EXPECT_EQ(shown(), all);
    EXPECT_EQ(PlayerPrefs::GetInt("TouchControls", 0), 1);
    Press(gas, true);
    Frames(1);
    EXPECT_FLOAT_EQ(vc->input.vertical, 1);
    Press(gas, false);
    handBrake->OnClick();  // latched on
    Frames(1);
    EXPECT_EQ(vc->input.handbrake, 1);
    // A driving key puts them away: the keys drive, and the lever left on no longer holds the car.
    InputSystem::Current().KeyDown(KeyCode::S);
    Frames(2);
    EXPECT_FALSE(api->TouchControlsShown());
    EXPECT_EQ(shown(), none);
    EXPECT_EQ(PlayerPrefs::GetInt("TouchControls", 1), 0);
    EXPECT_EQ(vc->input.handbrake, 0);
    EXPECT_FLOAT_EQ(vc->input.vertical, -1);
    InputSystem::Current().KeyUp(KeyCode::S);
}

TEST_F(DeviceInputTest, APhoneKeepsItsControlsWhateverTheKeysDo) {
    EXPECT_TRUE(api->TouchControlsShown());
    InputSystem::Current().KeyDown(KeyCode::W);
    Frames(2);
    EXPECT_TRUE(api->TouchControlsShown());
    EXPECT_TRUE(gas->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(vc->input.vertical, 0);  // the keys do not drive a phone
    InputSystem::Current().KeyUp(KeyCode::W);
}

TEST_F(CustomInputTest, TheTKeyTogglesTheTrailerRequestOncePerPress) {
    ASSERT_FALSE(vc->input.trailerAttachDetach);
    // Three presses, each held for one frame.
    for (bool expected : {true, false, true}) {
        InputSystem::Current().KeyDown(KeyCode::T);
        Frames(1);
        InputSystem::Current().KeyUp(KeyCode::T);
        Frames(3);
        EXPECT_EQ(vc->input.trailerAttachDetach, expected);
    }
    // Not while the hand brake (on a desktop the space bar) is on, and not later either.
    InputSystem::Current().KeyDown(KeyCode::Space);
    Frames(1);
    EXPECT_EQ(vc->input.handbrake, 1);
    InputSystem::Current().KeyDown(KeyCode::T);
    Frames(1);
    InputSystem::Current().KeyUp(KeyCode::T);
    Frames(3);
    InputSystem::Current().KeyUp(KeyCode::Space);
    Frames(3);
    EXPECT_EQ(vc->input.handbrake, 0);
    EXPECT_TRUE(vc->input.trailerAttachDetach);
}

// A key press lasts one frame, and a frame runs as many physics steps as its time allows: none, one
// or several. Each press toggles the request once.
template <int FrameMicroseconds>
class FrameLengthInputTest : public CustomInputTest {
  protected:
    static void SetUpTestSuite() { g_frameTime = FrameMicroseconds * 1e-6; }
    static void TearDownTestSuite() { g_frameTime = 0.02; }
    void PressTRepeatedly() {
        for (int i = 1; i <= 6; ++i) {
            InputSystem::Current().KeyDown(KeyCode::T);
            Frames(1);
            InputSystem::Current().KeyUp(KeyCode::T);
            Frames(4);
            EXPECT_EQ(vc->input.trailerAttachDetach, i % 2 == 1) << "press " << i;
        }
    }
};
using ShortFrameInputTest = FrameLengthInputTest<7000>;  // often no physics step in a frame
using LongFrameInputTest = FrameLengthInputTest<50000>;  // two or three steps in every frame

TEST_F(ShortFrameInputTest, EachTPressTogglesTheTrailerRequestOnce) {
    PressTRepeatedly();
}
TEST_F(LongFrameInputTest, EachTPressTogglesTheTrailerRequestOnce) {
    PressTRepeatedly();
}

TEST_F(CustomInputTest, AGarageCarTakesNoInputAndStartsNoEngine) {
    GameObject* g =
        content::BuildTestCar(content::TestCarNames().front(), {10, 0, 0}, Quaternion::identity());
    auto* garage = g->AddComponent<CustomInput>();
    garage->isGarage = true;
    auto* car = g->GetComponent<VehicleController>();
    InputSystem::Current().KeyDown(KeyCode::W);
    hud->SPEED(55);
    Seconds(3);
    EXPECT_FALSE(car->engine.isRunning() || car->engine.starting());
    EXPECT_FLOAT_EQ(car->input.vertical, 0);
    // The readout is the other car's.
    input->SetEnabled(false);
    hud->SPEED(55);
    Seconds(0.1);
    EXPECT_EQ(hud->SpeedLB->text(), "055");
}

}  // namespace
