#pragma once
// The in-map settings: MiniSettingPanel shows its panel while the drive is held for the settings and
// stores the record the panel edited; MiniSetting is the panel's content (the three volumes, the
// control type, the hand and the sliding accelerator), read as it opens and stored as it closes;
// GUITogleButton is its two-state button.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
class UILabel;
class UILocalize;
class UIWidget;
}  // namespace engine
class ArcadeGameManager;
class ControlStyleGroup;
class GUIMySlider;

class MiniSettingPanel : public engine::Component {
  public:
    static inline engine::Ref<MiniSettingPanel> Instance;
    static inline engine::Event<void(const Data::GameSetting&)> Panel_OnChangeMiniSetting;

    Data::GameSetting controlSetting;
    engine::Ref<engine::GameObject> minisettingPanel;
    bool ArcadeMode = false;
    engine::Ref<ArcadeGameManager> arcadeGameManager;

    void Awake() override { Instance = this; }
    void Start() override;
    void OnDisable() override { StopListening(); }

    // Stores the record, reads it back and announces the stored one.
    void SetMiniSetting(const Data::GameSetting& record);
    // The stored record.
    Data::GameSetting GetMiniSetting();
    void OnChangeMinisetting() { SetMiniSetting(controlSetting); }
    // The panel's close button: the drive goes on, which takes the panel down.
    void Close();
};

// A button of two states: the hand the controls are laid out for (CONTROLSTYLE), or whether the
// accelerator slides (ACSLIDE). Each state has its caption key and colour.
class GUITogleButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UILabel> buttonText;
    engine::Ref<engine::UIWidget> buttonSprite;
    std::string normalKey, pressedKey;
    engine::Color32 normalColor{255, 255, 255, 255}, pressedColor{255, 170, 40, 255};
    std::string key;
    engine::Ref<engine::UILocalize> localize;
    bool togle = false;
    Vardo::ControlStyle ControlStyle = Vardo::ControlStyle::LEFT;
    Vardo::Buttontype buttontype = Vardo::Buttontype::ACSLIDE;

    void OnEnable() override { Refresh(); }
    void OnClick() override;
    // Shows the state held now.
    void Refresh();
};

class MiniSetting : public engine::Component {
  public:
    engine::Ref<GUIMySlider> sfxSoundSlider, carSoundSlider, ambianceSoundSlider;
    engine::Ref<GUITogleButton> acButton, controlStyle;
    engine::Ref<ControlStyleGroup> controlStyleGroup;
    Data::GameSetting controlSetting;

    void OnEnable() override;
    // Closing stores what the panel shows, without a save button.
    void OnDisable() override;
};
