/*
 * Links five sliders to a car builder's wheel and spring settings. Awake finds the builder under
 * the car object, Start copies its values to the sliders, and Update copies them back. That order
 * matters: an Update before the copy in Start would overwrite the builder with the sliders'
 * initial values. Sliders left unset are skipped.
 */
#include "game/vehicle/GUITuningDemo.h"

#include "engine/core/GameObject.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/TuningSlider.h"

using namespace engine;

void GUITuningDemo::Awake() {
    if (vc) CB = vc->GetComponentInChildren<CarBuilder>(true);
}

void GUITuningDemo::Start() {
    CarBuilder* b = CB.get();
    if (!b) return;
    if (WheelSize) WheelSize->SetsVal(b->wheelResizer.scaleRange);
    if (WheelWidth) WheelWidth->SetsVal(b->wheelResizer.wheelWidth);
    if (WheelOffset) WheelOffset->SetsVal(b->widthDistance);
    if (SpringLong) SpringLong->SetsVal(b->springSetting.springLong);
    if (SpringForce) SpringForce->SetsVal(b->springSetting.springForce);
}

void GUITuningDemo::Update() {
    CarBuilder* b = CB.get();
    if (!b) return;
    if (WheelSize) b->wheelResizer.scaleRange = WheelSize->sVal();
    if (WheelWidth) b->wheelResizer.wheelWidth = WheelWidth->sVal();
    if (WheelOffset) b->widthDistance = WheelOffset->sVal();
    if (SpringLong) b->springSetting.springLong = SpringLong->sVal();
    if (SpringForce) b->springSetting.springForce = SpringForce->sVal();
}
