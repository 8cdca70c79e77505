#pragma once
// Left and right arrow buttons for steering; the group eases its output towards the pressed side.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"

namespace engine {
class UISprite;
}

class ArrowButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UISprite> pressObj;
    engine::Color32 pressColor{255, 255, 255, 255};
    bool pressed = false;

    void OnPress(bool isPressed) override;
    // A hidden arrow gets no release, so it lets go here.
    void OnDisable() override;
};

class ArrowGroup : public engine::Component {
  public:
    engine::Ref<ArrowButton> Left;
    engine::Ref<ArrowButton> Right;
    // -1 (left) .. 1 (right).
    float LeftRightData = 0;
    // Share of the way to the target covered each frame.
    float PresedSmooth = 0.2f;

    void Update() override;
    void OnDisable() override { LeftRightData = 0; }
};
