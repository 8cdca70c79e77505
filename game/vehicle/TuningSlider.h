#pragma once
// A stepped 0..1 slider with its caption and a "0.00" value label, used by the tuning page and the
// settings panels. It may be limited to part of the range: the step buttons stop at the limits and
// the value label blinks red when they are reached.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UILabel;
class UISlider;
}  // namespace engine

class TuningSlider : public engine::Component {
  public:
    static constexpr float kBlinkSeconds = 0.5f;

    engine::Ref<engine::UILabel> infoLB;
    engine::Ref<engine::UISlider> slider;
    engine::Ref<engine::UILabel> valueLB;
    // Steps over the whole range.
    float step = 10;
    std::string infoText;
    float stepValue = 0.1f;
    bool LimitEnable = false;
    float MinSlideVal = 0, MaxSlideVal = 1;

    void Awake() override;
    void OnEnable() override;

    float sVal() const;
    // Below the lower limit it is raised to it; the upper limit is left to the step buttons.
    void SetsVal(float value);
    void ClickNext();
    void ClickBack();
    // Bound to the slider's change.
    void OnChangeSlide();
    void LimitBlink();

  private:
    void ShowValue();
    void Set(float value);
};
