/*
 * Moves three stored sensitivities between GamePrefs, the fields and one shared slider. The slider
 * belongs to the type in controlType, so its value must be taken into the matching field before
 * that type changes.
 */
#include "game/controls/ControlStyleGroup.h"

#include "engine/ui/Widgets.h"
#include "game/controls/TouchControls.h"
#include "game/data/GamePrefs.h"
#include "game/vehicle/TuningSlider.h"

using Vardo::ControlType;

void ControlSelectButton::Refresh() {
    if (uISprite) uISprite->color = controlType == _controlType ? activateColor : deactivateColor;
}

void ControlStyleGroup::OnEnable() {
    GetValue();
    SetGroup();
}

// Returns a reference so that SetValue can assign through it; the steering wheel and any unlisted
// value share steeringSensitivity.
float& ControlStyleGroup::Sensitivity(ControlType type) {
    switch (type) {
        case ControlType::ACCELERATION:
            return gyroSensitivity;
        case ControlType::BUTTONS:
            return arrowSensitivity;
        case ControlType::STEERINGWHEEL:
            break;
    }
    return steeringSensitivity;
}

void ControlStyleGroup::GetValue() {
    steeringSensitivity = GamePrefs::GetFloat("SteeringSensitivity", 1.0f);
    gyroSensitivity = GamePrefs::GetFloat("GyroSensitivity", 1.0f);
    arrowSensitivity = GamePrefs::GetFloat("ArrowSensitivity", 1.0f);
}

void ControlStyleGroup::SetGroup() {
    for (ControlSelectButton* b : {steeringButton.get(), gyroButton.get(), arrowButton.get()}) {
        if (!b) continue;
        b->_controlType = controlType;
        b->Refresh();
    }
    if (sensitivitySlider) sensitivitySlider->SetsVal(Sensitivity(controlType));
}

void ControlStyleGroup::SetValue() {
    if (sensitivitySlider) Sensitivity(controlType) = sensitivitySlider->sVal();
    GamePrefs::SetFloat("SteeringSensitivity", steeringSensitivity);
    GamePrefs::SetFloat("GyroSensitivity", gyroSensitivity);
    GamePrefs::SetFloat("ArrowSensitivity", arrowSensitivity);
}

void ControlStyleGroup::Select(ControlType type) {
    // Picking a control type asks for the on-screen controls, on a desktop too.
    TouchControls::Use(true);
    // Must run before controlType changes. With BUTTONS selected and the slider at 0.6, a click on
    // gyro first stores 0.6 as arrowSensitivity; in the other order it would overwrite
    // gyroSensitivity.
    SetValue();
    controlType = type;
    if (sensitivitySlider) sensitivitySlider->SetsVal(Sensitivity(controlType));
    SetGroup();
}
