/*
 * Reads the player's settings once after a delay, then answers steering, gas and hand brake
 * queries from whichever widget those settings select. The queries compute their result on each
 * call and give a neutral value when the widget is missing. On a desktop, Update also watches for
 * a change between touch and keys, and SetGui then rebuilds what is visible from gameSetting and
 * touchControls_.
 */
#include "game/controls/InputAPI.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "game/controls/ArrowGroup.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/controls/TouchControls.h"
#include "game/data/GamePrefs.h"
#include "game/garage/MiniSettingPanel.h"

using namespace engine;

namespace {
void SetShown(Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
}  // namespace

void InputAPI::OnEnable() {
    Invoke("GetSetting", 0.25f, &InputAPI::GetSetting);
}

float InputAPI::SteeringInput() const {
    if (!gameSetting) return 0;
    switch (gameSetting->ControlType) {
        case Vardo::ControlType::STEERINGWHEEL:
            return steeringWheel ? steeringWheel->difAngle * steeringSensitivity : 0.0f;
        case Vardo::ControlType::ACCELERATION:
            // Clamped after both gains: a tilt of 0.8 with intensity 1 and sensitivity 1.5 makes
            // 1.2 and is returned as 1.
            return Mathf::Clamp(Input::acceleration().x * gyroIntensity * gyroSensitivity, -1.0f, 1.0f);
        case Vardo::ControlType::BUTTONS:
            return arrowGroup ? arrowGroup->LeftRightData * arrowSensitivity : 0.0f;
    }
    return 0;
}

float InputAPI::GasOutput() const {
    if (!gameSetting) return 0;
    if (gameSetting->EnSlideAccelerator) return SlideGaz ? SlideGaz->ValueOutput() : 0.0f;
    return GPedal ? GPedal->ValueOutput : 0.0f;
}

bool InputAPI::HandBrake() const {
    // The lever latched on stays behind its hidden controls: the keyboard has its own.
    if (!touchControls_ && !Application::isMobilePlatform()) return Input::GetKey(KeyCode::Space);
    return HandBrakePdl && HandBrakePdl->status;
}

void InputAPI::Update() {
    if (Application::isMobilePlatform() || !gameSetting) return;
    bool use = touchControls_;
    // Touches made by the mouse don't count, or a click would bring up the touch controls.
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began && !t.fromMouse) use = true;
    // Tested after the touches, so the keys win when both arrive in the same frame.
    if (Input::GetAxisRaw("Horizontal") != 0 || Input::GetAxisRaw("Vertical") != 0 || Input::GetKey(KeyCode::Space))
        use = false;
    // Going on only when the mode changes keeps SetGui from switching the objects every frame.
    if (use == touchControls_) return;
    touchControls_ = use;
    TouchControls::Use(use);
    SetGui();
}

void InputAPI::GetSetting() {
    // Without the panel everything keeps its former value, and a first read leaves gameSetting
    // empty, so steering and gas stay 0.
    if (!MiniSettingPanel::Instance) return;
    gameSetting = MiniSettingPanel::Instance->GetMiniSetting();
    touchControls_ = TouchControls::InUse();
    SetGui();
    steeringSensitivity = GamePrefs::GetFloat("SteeringSensitivity", 1.0f);
    gyroSensitivity = GamePrefs::GetFloat("GyroSensitivity", 1.0f);
    arrowSensitivity = GamePrefs::GetFloat("ArrowSensitivity", 1.0f);
}

void InputAPI::SetGui() {
    if (!gameSetting) return;
    // Everything is hidden first and the chosen controls are shown afterwards, so a changed
    // control type leaves no old widget behind.
    SetShown(steeringWheel, false);
    SetShown(arrowGroup, false);
    SetShown(SlideGaz, false);
    SetShown(GPedal, false);
    // The brake pedal and hand brake are switched only on a desktop; on a mobile platform their
    // state is left untouched here.
    if (!Application::isMobilePlatform()) {
        SetShown(BPedal, touchControls_);
        SetShown(HandBrakePdl, touchControls_);
        if (!touchControls_) return;
    }
    if (gameSetting->EnSlideAccelerator)
        SetShown(SlideGaz, true);
    else
        SetShown(GPedal, true);
    if (gameSetting->ControlType == Vardo::ControlType::BUTTONS)
        SetShown(arrowGroup, true);
    else if (gameSetting->ControlType == Vardo::ControlType::STEERINGWHEEL)
        SetShown(steeringWheel, true);
}
