/*
 * Wraps a UISlider with step buttons, optional limits and a text label. Reads and writes go
 * through sVal and Set, which tolerate a missing slider, and the value is held by the slider
 * alone, so ShowValue must follow each change.
 */
#include "game/vehicle/TuningSlider.h"

#include <algorithm>

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"

using namespace engine;

namespace {
void Click() {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON2);
}
}  // namespace

void TuningSlider::Awake() {
    // Turns a step count into a step size: 10 steps give 0.1. A count of 0 gives 0, which avoids
    // the division and leaves the buttons without effect.
    stepValue = step != 0 ? 1 / step : 0;
}

void TuningSlider::OnEnable() {
    // The clamp needs MinSlideVal to be no greater than MaxSlideVal.
    if (LimitEnable && slider) Set(std::clamp(slider->value(), MinSlideVal, MaxSlideVal));
    ShowValue();
    if (infoLB) infoLB->SetText(infoText);
}

float TuningSlider::sVal() const {
    return slider ? slider->value() : 0;
}

void TuningSlider::SetsVal(float value) {
    Set(value);
    if (LimitEnable && sVal() < MinSlideVal) Set(MinSlideVal);
    ShowValue();
}

void TuningSlider::ClickNext() {
    Click();
    float v = sVal();
    if (LimitEnable) {
        if (v < MaxSlideVal) {
            Set(v + stepValue);
        } else {
            Set(MaxSlideVal);
            LimitBlink();
        }
    } else if (v != 1) {
        Set(v + stepValue);
    }
    ShowValue();
}

void TuningSlider::ClickBack() {
    Click();
    float v = sVal();
    if (LimitEnable) {
        // Already at or under the lower limit: the value is put on it and the label blinks instead
        // of stepping.
        if (!(v > MinSlideVal)) {
            Set(MinSlideVal);
            LimitBlink();
            ShowValue();
            return;
        }
        Set(v - stepValue);
    } else if (v != 0) {
        Set(v - stepValue);
    }
    ShowValue();
}

void TuningSlider::OnChangeSlide() {
    ShowValue();
}

void TuningSlider::LimitBlink() {
    if (valueLB) valueLB->color = Color::red();
    Invoke("LimitBlinkEnd", kBlinkSeconds, [this] {
        if (valueLB) valueLB->color = Color::white();
    });
}

void TuningSlider::ShowValue() {
    if (valueLB) valueLB->SetText(NumberFormat::Format(sVal(), "0.00"));
}

void TuningSlider::Set(float value) {
    if (slider) slider->SetValue(value);
}
