#pragma once
// The on-screen pedals: press-and-hold gas and brake pedals, the slide accelerator (a slider that falls
// back to 0 when let go) and the latched hand-brake lever. Each only produces a value; the input
// facade decides which are shown and reads them.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"

namespace engine {
class TweenRotation;
class UILabel;
class UISlider;
class UIWidget;
}  // namespace engine

class PedalButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UILabel> dbgLB;
    engine::Ref<engine::UIWidget> pressObj;
    engine::Color32 pressColor{255, 255, 255, 255};
    // 1 while pressed, else 0.
    float ValueOutput = 0;
    bool pressed = false;

    void OnPress(bool isPressed) override;
    void Update() override;
    void OnDisable() override;
};

class SlidePedalButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UISlider> gazSlide;
    // Kept for configuration; the output is the slider's value.
    float valueOutput = 0;

    float ValueOutput() const;

    void OnEnable() override { ResetSlider(); }
    void OnDisable() override { ResetSlider(); }
    void OnPress(bool isPressed) override;

  private:
    void ResetSlider();
};

// On the slide accelerator's thumb: letting go of the thumb drops the slider to 0 as well.
class AcOnPress : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UISlider> slider;

    void Start() override;
    void OnPress(bool isPressed) override;
};

class HandBrakePedal : public engine::Component, public engine::UIEventHandler {
  public:
    // Hand brake on; each click flips it.
    bool status = false;
    engine::Ref<engine::TweenRotation> TRotation;
    engine::Ref<engine::UIWidget> pressObj;
    engine::Color32 pressColor{255, 255, 255, 255};

    void OnClick() override;
    void OnPress(bool isPressed) override;
};

// A button of the driving layout that has no behaviour of its own.
class X2Button : public engine::Component {};
