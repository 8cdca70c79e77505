/*
 * Press, release and click events from the UI become values that stay readable until the next
 * change. The gas and brake button goes through a pressed flag that Update converts, while the
 * slide accelerator has no state beyond its slider, which both its own release and that of its
 * thumb return to 0. The hand brake latches, so it changes on a click and not on a release.
 */
#include "game/controls/Pedals.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {
void Tint(UIWidget* w, const Color& c) {
    if (w) w->color = c;
}
}  // namespace

void PedalButton::OnPress(bool isPressed) {
    pressed = isPressed;
    Tint(pressObj, isPressed ? Color(pressColor) : Color::white());
}

void PedalButton::Update() {
    ValueOutput = pressed ? 1.0f : 0.0f;
    if (dbgLB) dbgLB->SetText(NumberFormat::General(ValueOutput));
}

// Clears the output directly, since a pedal hidden while held would otherwise keep its last value
// of 1 with no Update to lower it.
void PedalButton::OnDisable() {
    pressed = false;
    ValueOutput = 0;
    Tint(pressObj, Color::white());
}

float SlidePedalButton::ValueOutput() const {
    return gazSlide ? gazSlide->value() : 0.0f;
}

void SlidePedalButton::OnPress(bool isPressed) {
    if (!isPressed) ResetSlider();
}

void SlidePedalButton::ResetSlider() {
    if (gazSlide) gazSlide->SetValue(0);
}

void AcOnPress::Start() {
    // A slider assigned beforehand is kept; otherwise the parent's is used, and with neither,
    // letting go does nothing.
    if (slider) return;
    if (Transform* parent = transform()->parent()) slider = parent->GetComponent<UISlider>();
}

void AcOnPress::OnPress(bool isPressed) {
    if (!isPressed && slider) slider->SetValue(0);
}

void HandBrakePedal::OnClick() {
    if (TRotation) {
        TRotation->SetEnabled(true);
        // status still holds the old state here: engaging the brake plays the tween in reverse,
        // releasing it plays it forward.
        if (status)
            TRotation->PlayForward();
        else
            TRotation->PlayReverse();
    }
    status = !status;
}

void HandBrakePedal::OnPress(bool isPressed) {
    Tint(pressObj, isPressed ? Color(pressColor) : Color::white());
}
