#pragma once
// A progress bar with its value label ("0.0").
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class GUILoadingSlider : public engine::Component {
  public:
    engine::Ref<engine::UIProgressBar> slider;
    engine::Ref<engine::UILabel> lbVal;

    void AddVal(float val);
    void SetVal(float val);
    // The bar is (all but) full.
    bool IsDone() const;
    float value() const { return slider ? slider->value() : 0.0f; }

  private:
    void ShowValue();
};
