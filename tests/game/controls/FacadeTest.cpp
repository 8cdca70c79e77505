// The input facade, the driving readout, the input panel and the range selector.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UITestSupport.h"
#include "game/controls/ArrowGroup.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InpuApiPanel.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/garage/MiniSettingPanel.h"
#include "game/vehicle/HILOSystem.h"
#include "support/TempDir.h"

using namespace engine;
using Vardo::ControlType;

namespace {

// Checks how the input facade turns stored settings and on-screen controls into gas, steering and
// hand brake, and which controls it shows. Settings go from the database by way of
// MiniSettingPanel to InputAPI, which takes them about a quarter of a second after its object is
// enabled. A test therefore stores first and then calls Start(). The remaining tests use the same
// UI root for the driving readout, for the panel that hides the controls on game events and for
// the range selector.
class FacadeTest : public uitest::UITest {
  protected:
    // The phone's facade; a desktop's hides its controls until a finger touches (CustomInputTest).
    FacadeTest() {
        Application::SetPlatform(RuntimePlatform::Android);
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        e.BeginConstruction();
        GameObject* panel = GameObject::Create("MiniSettingPanel");
        panel->AddComponent<MiniSettingPanel>();
        GameObject* controls = AddUIChild(root, "Controls");
        auto widget = [&](const char* name) { return AddUIChild(controls, name); };
        wheel = widget("SteeringWheel")->AddComponent<SteeringWheel_V1>();
        arrows = widget("Arrows")->AddComponent<ArrowGroup>();
        gas = widget("Gas")->AddComponent<PedalButton>();
        brake = widget("Brake")->AddComponent<PedalButton>();
        slide = widget("Slide")->AddComponent<SlidePedalButton>();
        // The slider sits on the pedal's own object, and the tests set its value directly instead
        // of dragging it.
        slide->gazSlide = slide->gameObject()->AddComponent<UISlider>();
        handBrake = widget("HandBrake")->AddComponent<HandBrakePedal>();
        GameObject* g = GameObject::Create("InputAPI");
        // The facade stays inactive until a test enables it, so that settings can be stored before
        // the delay starts.
        g->SetActive(false);
        api = g->AddComponent<InputAPI>();
        api->steeringWheel = wheel;
        api->arrowGroup = arrows;
        api->GPedal = gas;
        api->BPedal = brake;
        api->SlideGaz = slide;
        api->HandBrakePdl = handBrake;
        e.EndConstruction();
    }
    ~FacadeTest() override {
        PlayerPrefs::Close();
        // The platform is shared by the whole process, so it is put back for the tests that run
        // afterwards.
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    }

    // Writes to the database only. A facade that is already running keeps its old settings until
    // it is disabled and enabled again.
    void Store(ControlType type, bool slideAccelerator) {
        Data::GameSetting s;
        s.ControlType = type;
        s.EnSlideAccelerator = slideAccelerator;
        DB::Save_Setting(s);
    }
    // Enables the facade and waits until it has taken the settings.
    void Start() {
        // On an active object this call changes nothing, so a test that wants new settings must
        // deactivate the object first. The 0.3 s wait covers the quarter-second delay.
        api->gameObject()->SetActive(true);
        Seconds(0.3);
    }

    testsupport::TempDir dir;
    SteeringWheel_V1* wheel = nullptr;
    ArrowGroup* arrows = nullptr;
    PedalButton* gas = nullptr;
    PedalButton* brake = nullptr;
    SlidePedalButton* slide = nullptr;
    HandBrakePedal* handBrake = nullptr;
    InputAPI* api = nullptr;
};

TEST_F(FacadeTest, SettingsArriveAQuarterSecondAfterEnablingAndNothingDrivesBefore) {
    Store(ControlType::BUTTONS, false);
    api->gameObject()->SetActive(true);
    Frames(1);
    // The pedal itself gives full output, yet the facade must still report 0 because it has no
    // settings.
    gas->pressed = true;
    Frames(1);
    ASSERT_FLOAT_EQ(gas->ValueOutput, 1);
    arrows->LeftRightData = 0.5f;
    EXPECT_EQ(InputAPI::Instance.get(), api);
    EXPECT_FALSE(api->gameSetting);
    EXPECT_FLOAT_EQ(api->GasOutput(), 0);
    EXPECT_FLOAT_EQ(api->SteeringInput(), 0);
    // Together with the two frames already run, 0.19 s stops just short of the quarter second, and
    // the next 0.05 s passes it.
    Seconds(0.19);
    EXPECT_FALSE(api->gameSetting);
    Seconds(0.05);
    ASSERT_TRUE(api->gameSetting);
    EXPECT_EQ(api->gameSetting->ControlType, ControlType::BUTTONS);
    EXPECT_FLOAT_EQ(api->SteeringInput(), 0);  // the arrows were hidden and shown again: back at rest
    gas->pressed = true;
    Frames(1);
    EXPECT_FLOAT_EQ(api->GasOutput(), 1);
    EXPECT_TRUE(arrows->gameObject()->activeSelf());
    EXPECT_FALSE(wheel->gameObject()->activeSelf());

    // Changed settings reach the controls the next time the facade is enabled.
    Store(ControlType::STEERINGWHEEL, false);
    // A whole second is well past the delay, so the old type still being there shows that a
    // running facade does not pick up changes.
    Seconds(1);
    EXPECT_EQ(api->gameSetting->ControlType, ControlType::BUTTONS);
    api->gameObject()->SetActive(false);
    api->gameObject()->SetActive(true);
    Seconds(0.3);
    EXPECT_EQ(api->gameSetting->ControlType, ControlType::STEERINGWHEEL);
    EXPECT_TRUE(wheel->gameObject()->activeSelf());
}

TEST_F(FacadeTest, WithoutTheInGameSettingsPanelTheFacadeKeepsWhatItHad) {
    // The facade gets its settings through this panel. Without it gameSetting stays empty, and no
    // control may be hidden on a guess.
    Destroy(MiniSettingPanel::Instance->gameObject());
    Frames(1);
    Start();
    EXPECT_FALSE(api->gameSetting);
    EXPECT_TRUE(wheel->gameObject()->activeSelf());  // nothing hidden either
    EXPECT_TRUE(arrows->gameObject()->activeSelf());
}

TEST_F(FacadeTest, OnlyTheControlsOfTheChosenTypeAreShown) {
    struct Case {
        ControlType type;
        bool slideAccelerator;
        bool wheel, arrows, slide, gas;
    };
    // The type picks the wheel, the arrows or neither. Slide and gas are opposites in each row:
    // the slide accelerator takes the pedal's place whatever the type.
    const Case cases[] = {
        {ControlType::STEERINGWHEEL, false, true, false, false, true},
        {ControlType::BUTTONS, false, false, true, false, true},
        {ControlType::ACCELERATION, false, false, false, false, true},
        {ControlType::ACCELERATION, true, false, false, true, false},
        {ControlType::STEERINGWHEEL, true, true, false, true, false},
    };
    // Starting with one of the two off and the other on shows that the facade neither switches the
    // hand brake on nor the brake off.
    handBrake->gameObject()->SetActive(false);  // brake and hand brake are left as they are
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " slide " << c.slideAccelerator);
        Store(c.type, c.slideAccelerator);
        api->gameObject()->SetActive(false);
        Start();
        EXPECT_EQ(wheel->gameObject()->activeSelf(), c.wheel);
        EXPECT_EQ(arrows->gameObject()->activeSelf(), c.arrows);
        EXPECT_EQ(slide->gameObject()->activeSelf(), c.slide);
        EXPECT_EQ(gas->gameObject()->activeSelf(), c.gas);
        EXPECT_TRUE(brake->gameObject()->activeSelf());
        EXPECT_FALSE(handBrake->gameObject()->activeSelf());
    }
}

TEST_F(FacadeTest, SteeringFollowsTheControlTypeAndOnlyTiltIsClamped) {
    // The wheel and arrow sensitivities are stored before the facade is first enabled. The gyro
    // one is left out to show its default of 1.
    PlayerPrefs::SetFloat("SteeringSensitivity", 1.5f);
    PlayerPrefs::SetFloat("ArrowSensitivity", 2);
    struct Case {
        ControlType type;
        float wheel, arrows, tiltX, gyroIntensity;
        float expected;
    };
    // Each result is the control's value times its factors. A wheel at -0.9 with sensitivity 1.5
    // gives -1.35, and arrows at 0.8 with 2 give 1.6, both beyond 1 and left so. Tilt 0.9 with
    // intensity 5 would be 4.5 and is held at 1; -3 with 10 is held at -1.
    const Case cases[] = {
        {ControlType::STEERINGWHEEL, 0.5f, 0, 0, 1, 0.75f},
        {ControlType::STEERINGWHEEL, -0.9f, 0, 0, 1, -1.35f},
        {ControlType::BUTTONS, 0, 0.8f, 0, 1, 1.6f},
        {ControlType::BUTTONS, 0, -0.25f, 0, 1, -0.5f},
        {ControlType::ACCELERATION, 0, 0, 0.2f, 2, 0.4f},
        {ControlType::ACCELERATION, 0, 0, 0.9f, 5, 1},
        {ControlType::ACCELERATION, 0, 0, -3, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.expected);
        Store(c.type, false);
        api->gameObject()->SetActive(false);
        Start();
        EXPECT_FLOAT_EQ(api->steeringSensitivity, 1.5f);
        EXPECT_FLOAT_EQ(api->gyroSensitivity, 1);  // never stored
        EXPECT_FLOAT_EQ(api->arrowSensitivity, 2);
        InputSystem::Current().SetAcceleration({c.tiltX, 0, 0});
        // Lets the new acceleration come through before the steering is read.
        Frames(1);
        // These values are set after the last frame and read before another runs, so the controls'
        // own updates cannot change them in between.
        wheel->difAngle = c.wheel;
        arrows->LeftRightData = c.arrows;
        api->gyroIntensity = c.gyroIntensity;
        EXPECT_FLOAT_EQ(api->SteeringInput(), c.expected);
    }
}

TEST_F(FacadeTest, GasComesFromTheSlideAcceleratorWhenItReplacesThePedal) {
    Store(ControlType::STEERINGWHEEL, true);
    Start();
    // Both sources are active: the pedal would give 1 and the slider 0.4. An output of 0.4 shows
    // that the pedal is ignored.
    gas->pressed = true;
    slide->gazSlide->SetValue(0.4f);
    Frames(1);
    EXPECT_FLOAT_EQ(api->GasOutput(), 0.4f);
    Store(ControlType::STEERINGWHEEL, false);
    api->gameObject()->SetActive(false);
    Start();
    gas->gameObject()->SetActive(true);
    gas->pressed = true;
    Frames(1);
    EXPECT_FLOAT_EQ(api->GasOutput(), 1);
}

TEST_F(FacadeTest, HandBrakeIsTheLeversLatchedState) {
    // The facade is not enabled in this test, so the lever's state has to come through without any
    // settings. Each click flips it.
    EXPECT_FALSE(api->HandBrake());
    handBrake->OnClick();
    EXPECT_TRUE(api->HandBrake());
    handBrake->OnClick();
    EXPECT_FALSE(api->HandBrake());
}

TEST_F(FacadeTest, HudTextsAndTheRpmBar) {
    GameObject* g = AddUIChild(root, "HUD");
    auto* hud = g->AddComponent<GUICarHUD>();
    hud->SpeedLB = AddUIChild(g, "Speed")->AddComponent<UILabel>();
    hud->GearLB = AddUIChild(g, "Gear")->AddComponent<UILabel>();
    hud->RpmLB = AddUIChild(g, "Rpm")->AddComponent<UILabel>();
    hud->RpmSlide = AddUIChild(g, "RpmBar")->AddComponent<UISprite>();
    hud->RpmSlide->type = UISprite::Type::Filled;
    EXPECT_EQ(GUICarHUD::Instance.get(), hud);

    // The text is rounded and padded to three digits: 7.4 becomes "007" and 99.6 becomes "100".
    // The speed field keeps the exact value.
    const std::pair<float, const char*> speeds[] = {
        {0, "000"}, {7.4f, "007"}, {99.6f, "100"}, {123.4f, "123"}};
    for (auto [kmh, text] : speeds) {
        hud->SPEED(kmh);
        EXPECT_EQ(hud->SpeedLB->text(), text) << kmh;
        EXPECT_FLOAT_EQ(hud->speed, kmh);
    }
    // Gears below zero all read "R", not just -1.
    const std::pair<int, const char*> gears[] = {{-1, "R"}, {-2, "R"}, {0, "N"}, {1, "1"}, {3, "3"}};
    for (auto [gear, text] : gears) {
        hud->GEAR(gear);
        EXPECT_EQ(hud->GearLB->text(), text) << gear;
        EXPECT_EQ(hud->gear, gear);
    }

    const Color32 norm{255, 255, 255, 255}, max{255, 0, 0, 255};
    struct Rpm {
        int maxRpm, rpm;
        float fill;
        Color32 color;
    };
    // The bar turns red from three quarters of the maximum: 4499 of 6000 is just below and stays
    // white, 4500 is exactly 0.75 and is red. 6200 of 5000 would be 1.24, and the fill stops at 1.
    const Rpm rpms[] = {{6000, 900, 0.15f, norm},
                        {6000, 4499, 4499.0f / 6000, norm},
                        {6000, 4500, 0.75f, max},
                        {1700, 1275, 0.75f, max},
                        {5000, 6200, 1, max}};
    for (const Rpm& r : rpms) {
        SCOPED_TRACE(testing::Message() << r.rpm << " of " << r.maxRpm);
        // The maximum comes first, because it sets RpmStep, the share of the bar that one rpm
        // fills.
        hud->MaxRpm(r.maxRpm);
        EXPECT_FLOAT_EQ(hud->RpmStep, 1.0f / float(r.maxRpm));
        hud->RPM(r.rpm);
        EXPECT_EQ(hud->RpmLB->text(), std::to_string(r.rpm));
        EXPECT_FLOAT_EQ(hud->SlideData(), r.fill);
        // The sprite's colour is converted to 8 bits per channel, so the comparison is exact.
        EXPECT_EQ(Color32(hud->RpmSlide->color), r.color);
    }
}

TEST_F(FacadeTest, TheInputPanelHidesTheControlsAroundPopupsAndPauses) {
    GameObject* panel = AddUIChild(root, "InputPanel");
    GameObject* controls = AddUIChild(panel, "DrivingControls");
    AddUIChild(panel, "Other");
    panel->AddComponent<InpuApiPanel>();
    // The panel is not handed its controls; after this frame it must be acting on the
    // DrivingControls child.
    Frames(1);
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool shown;
    };
    // The rows build on one another, since visibility carries over. Shown and hidden alternate, so
    // each event has to change the state itself and cannot pass on what the row before left
    // behind. For the event popup the raised flag is the wanted visibility: true once answered,
    // false while it is up.
    const Case cases[] = {
        {"game over", [] { GameEventManager::onGameOver.Raise(); }, false},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, true},
        {"pause", [] { GameEventManager::onPause.Raise(); }, false},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, true},
        {"settings", [] { GameEventManager::onSetting.Raise(); }, false},
        {"event popup answered", [] { OnStartTrigger::On_EventPanelActive.Raise(true); }, true},
        {"finish", [] { OnFinishTrigger::finishTrigger.Raise(Vardo::GameMode::RACING); }, false},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, true},
        {"event popup shown", [] { OnStartTrigger::On_EventPanelActive.Raise(false); }, false},
    };
    for (const Case& c : cases) {
        c.raise();
        EXPECT_EQ(controls->activeSelf(), c.shown) << c.what;
    }
    // Disabled, it no longer listens (nor does the settings panel, the other listener here).
    panel->GetComponent<InpuApiPanel>()->SetEnabled(false);
    MiniSettingPanel::Instance->SetEnabled(false);
    // The last row left the controls hidden, so a panel that still listened would show them now.
    GameEventManager::onContinue.Raise();
    EXPECT_FALSE(controls->activeSelf());
    // An event tests false when it has no listeners, which is why the settings panel had to be
    // disabled as well.
    EXPECT_FALSE(GameEventManager::onContinue);
}

TEST_F(FacadeTest, RangeSelectorStartsInLowRange) {
    auto* hilo = AddUIChild(root, "HILO")->AddComponent<HILOSystem>();
    hilo->HILabel = AddUIChild(root, "HI")->AddComponent<UILabel>();
    hilo->LOLabel = AddUIChild(root, "LO")->AddComponent<UILabel>();
    // Set to high beforehand, so that finding low after the first frame shows that starting up
    // chose it.
    hilo->GearStyle = Vardo::GearStyle::HI;
    Frames(1);
    EXPECT_EQ(HILOSystem::Instance.get(), hilo);
    EXPECT_EQ(hilo->GearStyle, Vardo::GearStyle::LO);
    EXPECT_EQ(Color32(hilo->LOLabel->color), hilo->ActiveColor);
    EXPECT_EQ(Color32(hilo->HILabel->color), hilo->PassiveColor);
    // A click must change the range and swap both label colours, leaving only the chosen label in
    // the active one.
    hilo->Click_HI();
    EXPECT_EQ(hilo->GearStyle, Vardo::GearStyle::HI);
    EXPECT_EQ(Color32(hilo->HILabel->color), hilo->ActiveColor);
    EXPECT_EQ(Color32(hilo->LOLabel->color), hilo->PassiveColor);
    hilo->Click_LO();
    EXPECT_EQ(hilo->GearStyle, Vardo::GearStyle::LO);
    EXPECT_EQ(Color32(hilo->LOLabel->color), hilo->ActiveColor);
}

}  // namespace
