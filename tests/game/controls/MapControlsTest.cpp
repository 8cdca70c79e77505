// The driving HUD and controls as the maps build them, and the control setup screen of the garage.
#include <gtest/gtest.h>

#include "content/ui/DrivingControls.h"
#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomControl.h"
#include "game/controls/DrivingBot.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/events/GameEventManager.h"
#include "game/garage/MainGUI.h"
#include "game/flow/CarHelper.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/HILOSystem.h"

using namespace engine;

namespace {

// Keeps the platform the flow fixture starts with. The tests below that expect hidden touch
// controls depend on that, so a phone test belongs in the other fixture.
class MapControlsTest : public flowtest::FlowTest {};
// A phone shows its on-screen controls from the start.
class PhoneMapControlsTest : public flowtest::FlowTest {
  protected:
    // Runs after the base fixture's constructor but before SetUp and the test body, so the scenes
    // a test opens already see Android. Setting it inside a test after Open would be too late for
    // controls shown from the start.
    PhoneMapControlsTest() { Application::SetPlatform(RuntimePlatform::Android); }
};

// Opens two maps one after the other in the same process. The second pass therefore also checks
// that the singletons were replaced along with the scene, instead of still pointing into the first
// map.
TEST_F(PhoneMapControlsTest, TheMapsCarryTheDrivingHud) {
    for (const std::string& map : {SCENES::MAP_02, content::kDeformMap}) {
        SCOPED_TRACE(map);
        Open(map);
        Seconds(0.5);
        ASSERT_TRUE(InputAPI::Instance);
        // The fatal assertion above guards this pointer. A plain EXPECT would go on and
        // dereference null in the lines that follow.
        InputAPI* api = InputAPI::Instance;
        ASSERT_TRUE(api->gameSetting);  // taken from the in-map settings
        EXPECT_TRUE(GUICarHUD::Instance);
        EXPECT_TRUE(HILOSystem::Instance);
        EXPECT_EQ(HILOSystem::Instance->GearStyle, Vardo::GearStyle::LO);
        // The stored default: steering wheel and gas pedal.
        EXPECT_TRUE(Active("UI Root/InputPanel/Controls/SteeringWheel"));
        EXPECT_FALSE(Active("UI Root/InputPanel/Controls/Arrows"));
        EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Gas"));
        EXPECT_FALSE(Active("UI Root/InputPanel/Controls/Slide"));
        EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Brake"));
        EXPECT_TRUE(Active("UI Root/InputPanel/Controls/HandBrake"));
        // The facade and the wheel's own singleton must name the same object. Otherwise the wheel
        // on the screen could turn while the facade reads another one.
        EXPECT_EQ(api->steeringWheel.get(), SteeringWheel_V1::instance.get());
        EXPECT_TRUE(Active("UI Root/HudButtons/Bar/Camera"));
        EXPECT_TRUE(Active("UI Root/HudButtons/Bar/Respawn"));
        BotRoute* route = BotRoute::Current();
        // Fatal, because the waypoint count is read through this pointer on the next line.
        ASSERT_NE(route, nullptr);
        EXPECT_GE(route->waypoints.size(), 4u);
    }
}

// Sends real touches through the input system and the UI camera, then reads the result from
// InputAPI. This covers the whole path from finger to facade, which the widget tests with their
// bare objects do not.
TEST_F(PhoneMapControlsTest, TheOnScreenControlsDriveTheFacade) {
    Open(SCENES::MAP_02);
    Seconds(0.5);
    // The map's tutorial opens on a first visit over the controls.
    ASSERT_TRUE(UICamera::Tap(At("UI Root/Tutorial/Close")));
    InputAPI* api = InputAPI::Instance;
    // Press the gas pedal where it is drawn.
    GameObject* gas = At("UI Root/InputPanel/Controls/Gas");
    // The pedal's world position is projected by the camera that draws its layer, because touches
    // are given in screen coordinates. The finger then lands on the pedal even if the layout or
    // the screen size changes.
    Vector3 screen =
        UICamera::FindCameraForLayer(gas->layer)->WorldToScreenPoint(gas->transform()->position());
    InputSystem::Current().TouchBegin(1, {screen.x, screen.y});
    // The output is read after the frames have run, since TouchBegin only queues the finger and
    // the pedal's value has to travel on to the facade.
    Frames(2);
    EXPECT_FLOAT_EQ(api->GasOutput(), 1);
    InputSystem::Current().TouchEnd(1);
    Frames(2);
    EXPECT_FLOAT_EQ(api->GasOutput(), 0);
    // Tap the hand-brake lever: latched.
    ASSERT_TRUE(UICamera::Tap(At("UI Root/InputPanel/Controls/HandBrake")));
    // No finger is down any more when the facade is read, so a true value can only come from the
    // latch.
    Frames(1);
    EXPECT_TRUE(api->HandBrake());
    EXPECT_EQ(Text("UI Root/CarHud/Gear"), "N");
}

// Follows a layout from the drag in the garage through Save and the stored preferences to the
// control in a newly opened map. The two scenes share nothing but what was saved.
TEST_F(MapControlsTest, TheLayoutSavedInTheGarageMovesTheMapsControls) {
    Open(SCENES::MAIN);
    Seconds(2.1);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/BottomBar/ControlSetup")));
    // The setup screen does not open in the frame of the tap, so Instance is read only after a
    // short wait.
    Seconds(0.3);
    ASSERT_TRUE(ControlSetupInterface::Instance);
    GameObject* screen = ControlSetupInterface::Instance->tempGUI;
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(Active("UI Root/Camera"));
    // The default control type shows the wheel, not the arrows.
    EXPECT_TRUE(Active("ControlSetup/Items/SteeringWheel"));
    EXPECT_FALSE(Active("ControlSetup/Items/Arrows"));

    GameObject* item = At("ControlSetup/Items/Gas");
    Camera* cam = UICamera::FindCameraForLayer(item->layer);
    Vector3 from = cam->WorldToScreenPoint(item->transform()->position());
    InputSystem::Current().TouchBegin(1, {from.x, from.y});
    // The press gets a frame of its own before the first move, so that the item is already held
    // when the finger starts to travel.
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        // Offsets are counted from the starting point, not from the last step. After ten steps the
        // finger is 300 pixels to the left and 150 up the y axis, far enough to be taken as a
        // drag.
        InputSystem::Current().TouchMove(1, {from.x - 30.0f * float(i), from.y + 15.0f * float(i)});
        Frames(1);
    }
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    // Copied before Save is tapped. Saving removes the screen and its items, so `item` must not be
    // used after that.
    Vector3 placed = item->transform()->localPosition();
    ASSERT_TRUE(UICamera::Tap(At("ControlSetup/Menu/Save")));
    Frames(2);
    EXPECT_EQ(At("ControlSetup"), nullptr);
    EXPECT_TRUE(Active("UI Root/Camera"));
    // This flag marks the gas pedal as having a saved place of its own.
    EXPECT_EQ(PlayerPrefs::GetInt("CC_Gas"), 1);

    Open(SCENES::MAP_02);
    GameObject* gas = At("UI Root/InputPanel/Controls/Gas");
    Seconds(0.2);
    // The saved place is applied with a delay: at 0.2 s the pedal is still elsewhere, and at 0.4 s
    // it has moved. Code that reads a control's position right after a map opens gets the unmoved
    // one. Only x and y come from the garage; z ends at 0.
    EXPECT_NE(gas->transform()->localPosition(), Vector3(placed.x, placed.y, 0));
    Seconds(0.2);
    EXPECT_EQ(gas->transform()->localPosition(), Vector3(placed.x, placed.y, 0));
}

// The garage stays alive under the setup screen, so the test checks both that touches no longer
// reach it and that they do again after Close.
TEST_F(MapControlsTest, TheSetupScreenCoversTheGarageAndItsButtonKeepsItsLook) {
    Open(SCENES::MAIN);
    Seconds(2.1);  // the home page's buttons have come in
    GameObject* opener = At("UI Root/BottomBar/ControlSetup");
    ASSERT_NE(opener, nullptr);
    // A copy, taken before the tap recolours the sprite; the later checks compare against it.
    const Color look = opener->GetComponent<UISprite>()->color;
    ASSERT_TRUE(UICamera::Tap(opener));
    EXPECT_EQ(opener->GetComponent<UISprite>()->color, Color(1, 0, 0, 1));  // the tap shows at once
    Seconds(0.3);
    ASSERT_NE(At("ControlSetup"), nullptr);
    EXPECT_EQ(opener->GetComponent<UISprite>()->color, look);
    // A finger on a garage button lands on the shade: the settings page does not open.
    GameObject* settings = At("UI Root/BottomBar/Settings");
    ASSERT_NE(settings, nullptr);
    // Asks which object the UI would hit at the button's centre. The real touch below then
    // confirms that the page logic is not reached by another way.
    EXPECT_EQ(UICamera::PickAtCentre(settings), At("ControlSetup/Shade/Back"));
    Vector3 p = UICamera::FindCameraForLayer(settings->layer)->WorldToScreenPoint(settings->transform()->position());
    InputSystem::Current().TouchBegin(1, {p.x, p.y});
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    // A full second leaves time for a page change that starts late, so an unchanged PageIndex
    // means that none was started.
    Seconds(1);
    ASSERT_TRUE(MainGUI::Instance);
    EXPECT_EQ(MainGUI::Instance->PageIndex, Vardo::MainGuiPageIndex::MAINGUI);
    // The screen's own buttons and items are on top of its shade.
    EXPECT_EQ(UICamera::PickAtCentre(At("ControlSetup/Menu/Close")), At("ControlSetup/Menu/Close"));
    EXPECT_EQ(UICamera::PickAtCentre(At("ControlSetup/Items/Gas")), At("ControlSetup/Items/Gas"));
    ASSERT_TRUE(UICamera::Tap(At("ControlSetup/Menu/Close")));
    Frames(2);
    EXPECT_EQ(At("ControlSetup"), nullptr);
    // The shade must go together with the screen. If it stayed behind, it would swallow touches on
    // the garage's buttons.
    EXPECT_EQ(UICamera::PickAtCentre(settings), settings);
    EXPECT_EQ(opener->GetComponent<UISprite>()->color, look);
}

// Raising the settings event hides the controls at once, before a frame has run. Continue brings
// the panel back just as directly, while the newly chosen control types are checked after a short
// wait.
TEST_F(PhoneMapControlsTest, ControlsChosenInTheInMapSettingsApplyOnContinue) {
    Open(SCENES::MAP_02);
    Seconds(0.5);
    GameEventManager::onSetting.Raise();
    EXPECT_FALSE(Active("UI Root/InputPanel/Controls"));
    Frames(1);
    // The order matters: the Controls tab has to be open before its options can be tapped, and
    // Continue comes last because it applies them. The Accelerator entry swaps the gas pedal for
    // the slide.
    for (const char* b : {"Tabs/Controls", "ControlsTab/Type/Arrows", "ControlsTab/Accelerator", "Continue"})
        ASSERT_TRUE(UICamera::Tap(At(std::string("UI Root/MiniSetting/") + b))) << b;
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls"));
    Seconds(0.3);
    EXPECT_EQ(InputAPI::Instance->gameSetting->ControlType, Vardo::ControlType::BUTTONS);
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Arrows"));
    EXPECT_FALSE(Active("UI Root/InputPanel/Controls/SteeringWheel"));
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Slide"));
    EXPECT_FALSE(Active("UI Root/InputPanel/Controls/Gas"));
}

// Starts with the six touch controls hidden while the HUD buttons and the speed display are shown,
// then lets one touch bring the controls in.
TEST_F(MapControlsTest, ADesktopDrivesWithTheKeysAndShowsNoTouchControlsUntilAFingerTouches) {
    Open(SCENES::MAP_02);
    Seconds(0.5);
    for (const char* c : {"SteeringWheel", "Arrows", "Gas", "Slide", "Brake", "HandBrake"})
        EXPECT_FALSE(Active(std::string("UI Root/InputPanel/Controls/") + c)) << c;
    EXPECT_TRUE(Active("UI Root/HudButtons/Bar/Camera"));
    EXPECT_TRUE(Active("UI Root/CarHud/Speed"));
    // The finger need not hit a control, as they are all hidden at this moment. A touch anywhere
    // is the signal.
    InputSystem::Current().TouchBegin(1, {640, 360});
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/SteeringWheel"));
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Gas"));
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/HandBrake"));
    // Kept for the next map.
    Open(SCENES::MAP_02);
    // No finger touches the screen in this second map, so visible controls must come from what was
    // remembered.
    Seconds(0.5);
    EXPECT_TRUE(Active("UI Root/InputPanel/Controls/Gas"));
}

// Reads the dashboard against the running car, then taps the lock light and checks the drivetrain
// directly, not just the label.
TEST_F(MapControlsTest, TheDashboardShowsTheCarAndItsLightsSwitchTheDrive) {
    Open(SCENES::MAP_02);
    Seconds(5);  // the car is loaded and its engine runs
    ASSERT_TRUE(SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR);
    auto* vc = SceneCarLoader::Instance->LOADED_CAR->GetComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(Text("UI Root/CarHud/Unit"), "km/h");
    // The speed is padded to three digits, so a standing car reads "000" and not "0".
    EXPECT_EQ(Text("UI Root/CarHud/Speed"), "000");
    // The revs at idle fill part of the dial, below its red zone.
    auto* rpm = At("UI Root/CarHud/Rpm")->GetComponent<UISprite>();
    EXPECT_GT(rpm->fillAmount(), 0.05f);
    EXPECT_LT(rpm->fillAmount(), 0.75f);
    EXPECT_EQ(Text("UI Root/CarHud/RpmValue"), std::to_string(GUICarHUD::Instance->rpm));

    // The differential lock light: dim while open, lit and locking once tapped, open again on the next.
    auto* light = At("UI Root/Differential/Lock")->GetComponent<UILabel>();
    // Held as Color32 so that the later comparisons work on whole bytes and not on floats.
    const Color32 dim = light->color;
    EXPECT_EQ(vc->axles[0].differential.type, DifferentialType::Open);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/Differential/Lock")));
    // Checked without running a frame in between: the tap updates the helper, the axle and the
    // transmission in one go.
    EXPECT_EQ(CarHelper::Instance->DifferantialType, Vardo::DifferantialType::LOCK);
    EXPECT_EQ(vc->axles[0].differential.type, DifferentialType::Locking);
    EXPECT_EQ(vc->transmission.differential.type, DifferentialType::Locking);
    EXPECT_NE(Color32(light->color), dim);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/Differential/Lock")));
    EXPECT_EQ(vc->axles[1].differential.type, DifferentialType::Open);
    EXPECT_EQ(Color32(light->color), dim);
    // A change made elsewhere (the bot, a page) shows too.
    CarHelper::Instance->DifferantialType = Vardo::DifferantialType::LOCK;
    // The field is assigned first and this call then carries it to the drive and the light.
    CarHelper::Instance->Change_DifferantialType();
    EXPECT_NE(Color32(light->color), dim);
}

// Opens no scene. The lookup alone leaves Current() null, so code that uses the route has to
// accept having none.
TEST_F(MapControlsTest, AMapWithoutARouteLeavesTheBotToWander) {
    content::BotRouteFor("No_Such_Map");
    EXPECT_EQ(BotRoute::Current(), nullptr);
}

}  // namespace
