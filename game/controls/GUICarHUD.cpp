/*
 * Each setter stores its value first and then updates its widget if one is assigned, so the fields
 * stay current even without a label. MaxRpm has to come before RPM for the bar to be scaled.
 */
#include "game/controls/GUICarHUD.h"

#include <string>

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"

using namespace engine;

void GUICarHUD::MaxRpm(int value) {
    maxRpm = value;
    RpmStep = 1.0f / float(value);
}

void GUICarHUD::SPEED(float value) {
    speed = value;
    if (SpeedLB) SpeedLB->SetText(NumberFormat::Format(value, "000"));
}

void GUICarHUD::GEAR(int value) {
    gear = value;
    if (GearLB) GearLB->SetText(value < 0 ? "R" : value == 0 ? "N" : std::to_string(value));
}

void GUICarHUD::RPM(int value) {
    rpm = value;
    if (RpmLB) RpmLB->SetText(std::to_string(value));
    if (!RpmSlide) return;
    // The same share as RpmStep x rpm, divided so that exactly three quarters of any maximum reads 0.75.
    RpmSlide->SetFillAmount(maxRpm > 0 ? float(value) / float(maxRpm) : RpmStep * float(value));
    // With a maximum of 6000, 4500 gives 0.75 and takes the warning colour, while 4499 keeps the
    // normal one.
    RpmSlide->color = RpmSlide->fillAmount() >= 0.75f ? MaxRPMColor : NormRPMColor;
}

float GUICarHUD::SlideData() const {
    return RpmSlide ? RpmSlide->fillAmount() : 0.0f;
}
