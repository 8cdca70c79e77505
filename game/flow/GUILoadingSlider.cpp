/*
 * Changes made through AddVal and SetVal also refresh the label, which shows the value read back
 * from the bar. Without a bar the value is 0, so IsDone stays false.
 */
#include "game/flow/GUILoadingSlider.h"

#include "engine/ui/NumberFormat.h"

void GUILoadingSlider::AddVal(float val) {
    if (!slider) return;
    slider->SetValue(slider->value() + val);
    ShowValue();
}

void GUILoadingSlider::SetVal(float val) {
    if (!slider) return;
    slider->SetValue(val);
    ShowValue();
}

bool GUILoadingSlider::IsDone() const {
    return value() >= 0.99f;
}

void GUILoadingSlider::ShowValue() {
    if (lbVal) lbVal->SetText(engine::NumberFormat::Format(value(), "0.0"));
}
