#pragma once
// The block of the settings panels where the player picks the control type and its sensitivity: one
// button per type and one slider that shows the sensitivity of the type being edited. The three
// sensitivities are stored whenever the type changes and when the block closes.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class UISprite;
}
class TuningSlider;

class ControlSelectButton : public engine::Component {
  public:
    engine::Ref<engine::UISprite> uISprite;
    engine::Color activateColor{1, 0.8f, 0, 1};
    engine::Color deactivateColor{1, 1, 1, 1};
    // The type this button stands for.
    Vardo::ControlType controlType = Vardo::ControlType::STEERINGWHEEL;
    // The type selected now.
    Vardo::ControlType _controlType = Vardo::ControlType::STEERINGWHEEL;

    // Shows whether this button's type is the selected one.
    void Refresh();
};

class ControlStyleGroup : public engine::Component {
  public:
    engine::Ref<ControlSelectButton> steeringButton;
    engine::Ref<ControlSelectButton> gyroButton;
    engine::Ref<ControlSelectButton> arrowButton;
    engine::Ref<TuningSlider> sensitivitySlider;
    float gyroSensitivity = 1;
    float steeringSensitivity = 1;
    float arrowSensitivity = 1;
    Data::GameSetting controlSetting;
    // The type being edited; the settings panel sets it and reads it back.
    Vardo::ControlType controlType = Vardo::ControlType::STEERINGWHEEL;

    void OnEnable() override;
    void OnDisable() override { SetValue(); }

    void OnClickSteering() { Select(Vardo::ControlType::STEERINGWHEEL); }
    void OnClickGyro() { Select(Vardo::ControlType::ACCELERATION); }
    void OnClickArrow() { Select(Vardo::ControlType::BUTTONS); }

    void GetValue();
    void SetValue();
    void SetGroup();

  private:
    void Select(Vardo::ControlType type);
    float& Sensitivity(Vardo::ControlType type);
};
