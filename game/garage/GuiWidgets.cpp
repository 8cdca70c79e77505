/*
 * Runs small timed and one-shot reactions on menu objects; the components share no state. The
 * delayed ones start a named Invoke from a click, an enable or Start, and its callback does the
 * second half. The slider's step buttons and change callback read the value from the toolkit
 * slider through sVal() and refresh the label in ShowValue().
 */
#include "game/garage/GuiWidgets.h"

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"

using namespace engine;

void GUIButton::Awake() {
    if (!Widget) Widget = GetComponent<UIWidget>();
    // Captured once here, so a tint given to the widget later is replaced by this colour after the
    // next click.
    if (Widget) NormColor = Widget->color;
}

void GUIButton::OnClick() {
    if (!enabled()) return;
    if (Widget) Widget->color = ClickColor;
    Invoke("InvokePress", kActDelay, &GUIButton::InvokePress);
}

void GUIButton::InvokePress() {
    if (Widget) Widget->color = NormColor;
    Execute(onClick, this, "GUIButton.onClick");
}

void GuiOnEnableTrigger::OnEnable() {
    if (Delay == 0)
        Execute(EnableEvent, this, "GuiOnEnableTrigger.EnableEvent");
    else
        Invoke("EnableEvent", Delay, [this] { Execute(EnableEvent, this, "GuiOnEnableTrigger.EnableEvent"); });
}

int LabelHelper::FontSize(Vardo::LabelStyle style) {
    switch (style) {
        case Vardo::LabelStyle::Norm: return 28;
        case Vardo::LabelStyle::Header: return 32;
        case Vardo::LabelStyle::Info: return 24;
        case Vardo::LabelStyle::ButtonText: return 32;
        case Vardo::LabelStyle::CarListPrice: return 26;
    }
    return 32;
}

void LabelHelper::OnEnable() {
    auto* label = GetComponent<UILabel>();
    if (!label) return;
    int size = FontSize(labelStyle);
    if (label->fontSize != size) label->fontSize = size;
    if (label->applyGradient) label->applyGradient = false;
}

void AnchorHelper::OnEnable() {
    auto* anchor = GetComponent<UIAnchor>();
    if (!anchor) return;
    anchor->SetEnabled(true);
    // The timer holds its own Ref and tests it when it fires, as 1.5 seconds have passed by then.
    Ref<UIAnchor> a = anchor;
    Invoke("AnchorOff", kAnchorSeconds, [a] {
        if (a) a->SetEnabled(false);
    });
}

void AutoScrollPanel::Start() {
    if (!sv) sv = GetComponent<UIScrollView>();
    Invoke("Scroll", kScrollDelay, [this] {
        if (sv) sv->Scroll(1);
    });
}

void GUIMySlider::Awake() {
    // A step of 10 moves the slider by 0.1 per click; a step of 0 gives 0, which avoids the
    // division and makes the step buttons leave the value alone.
    stepValue = step != 0 ? 1.0f / float(step) : 0;
}

void GUIMySlider::OnEnable() {
    ShowValue();
    if (infoLB) infoLB->SetText(infoText);
}

float GUIMySlider::sVal() const {
    return slider ? slider->value() : 0;
}

void GUIMySlider::SetsVal(float value) {
    if (slider) slider->SetValue(value);
    ShowValue();
}

void GUIMySlider::ClickNext() {
    if (sVal() != 1.0f) SetsVal(sVal() + stepValue);
}

void GUIMySlider::ClickBack() {
    if (sVal() != 0.0f) SetsVal(sVal() - stepValue);
}

void GUIMySlider::OnChange() {
    ShowValue();
}

void GUIMySlider::ShowValue() {
    if (valueLB) valueLB->SetText(NumberFormat::Format(sVal(), "0.0"));
}
