/*
 * Keeps a pressed state and tint on each arrow and eases one steering value towards the pressed
 * side every frame.
 */
#include "game/controls/ArrowGroup.h"

#include "engine/core/Mathf.h"
#include "engine/ui/Widgets.h"

using namespace engine;

void ArrowButton::OnPress(bool isPressed) {
    pressed = isPressed;
    if (pressObj) pressObj->color = isPressed ? Color(pressColor) : Color::white();
}

void ArrowButton::OnDisable() {
    pressed = false;
    if (pressObj) pressObj->color = Color::white();
}

void ArrowGroup::Update() {
    float target = 0;
    // Left wins when both are held.
    if (Left && Left->pressed)
        target = -1;
    else if (Right && Right->pressed)
        target = 1;
    // Holding right at 0.2 gives 0.2, 0.36, 0.488.
    LeftRightData = Mathf::Lerp(LeftRightData, target, PresedSmooth);
}
