#pragma once
// Small behaviours the menus and in-map panels share: a button's click flash, callbacks when a panel
// opens, label sizes by style, a one-off anchor pass, a delayed scroll and the stepped slider.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
class UISlider;
class UIScrollView;
class UIWidget;
}  // namespace engine

// Flashes its widget in ClickColor, then acts a quarter second later (feedback first, then the page
// change or purchase).
class GUIButton : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kActDelay = 0.25f;

    engine::Ref<engine::UIWidget> Widget;
    engine::Color ClickColor{0.6f, 0.6f, 0.6f, 1};
    engine::Color NormColor = engine::Color::white();
    engine::UICallbackList onClick;

    void Awake() override;
    void OnClick() override;
    void InvokePress();
};

// Runs its callbacks each time its object is shown, at once or after Delay seconds.
class GuiOnEnableTrigger : public engine::Component {
  public:
    engine::UICallbackList EnableEvent;
    float Delay = 0;

    void OnEnable() override;
};

// Gives its label the font size of its style each time it is shown, and no gradient.
class LabelHelper : public engine::Component {
  public:
    Vardo::LabelStyle labelStyle = Vardo::LabelStyle::Norm;

    static int FontSize(Vardo::LabelStyle style);
    void OnEnable() override;
};

// Lets the toolkit anchor place the panel once after it is shown, then leaves it where it is.
class AnchorHelper : public engine::Component {
  public:
    static constexpr float kAnchorSeconds = 1.5f;

    void OnEnable() override;
};

// Scrolls its scroll view by one step a second after its first frame, hinting that there is more.
class AutoScrollPanel : public engine::Component {
  public:
    static constexpr float kScrollDelay = 1;
    engine::Ref<engine::UIScrollView> sv;

    void Start() override;
};

// A stepped 0..1 slider with a caption and a "0.0" value label (the settings panels' sliders).
class GUIMySlider : public engine::Component {
  public:
    engine::Ref<engine::UILabel> infoLB;
    engine::Ref<engine::UILabel> valueLB;
    engine::Ref<engine::UISlider> slider;
    int step = 10;
    std::string infoText;
    float stepValue = 0.1f;

    void Awake() override;
    void OnEnable() override;

    float sVal() const;
    void SetsVal(float value);
    void ClickNext();
    void ClickBack();
    // Bound to the slider's change.
    void OnChange();

  private:
    void ShowValue();
};
