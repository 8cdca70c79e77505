#pragma once
// The game's settings: the garage's settings page (MainSetting) edits the stored record and the loose
// values beside it and announces the saved record; the listeners apply it for real: SoundSetting the
// mixer's volumes, ResulationSetting the drawing resolution, QualitySettingOperator the sun's shadows.
// GUISwitchButton is the page's on/off switch, GuiToggleButton its radio buttons.
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Data.h"

namespace engine {
class UILabel;
class UIWidget;
}  // namespace engine
class GUIMySlider;

// Loose settings beside the record.
struct SettingKeys {
    static inline const std::string VSYNC = "VSYNC";
    static inline const std::string TerrainDeform = "GRNDDFRMv2";
    static inline const std::string ScreenWidth = "sW";
    static inline const std::string ScreenHeight = "sH";
    static inline const std::string ScreenRatio = "ScreenRatio";
};

class GUISwitchButton : public engine::Component, public engine::UIEventHandler {
  public:
    bool State = false;
    engine::Ref<engine::UILabel> KeyLB;
    std::string ONKEY = "ON", OFFKEY = "OFF";
    engine::Ref<engine::UIWidget> Rect;
    engine::Color32 OnColor{60, 170, 70, 255}, OffColor{90, 90, 96, 255};

    void OnClick() override;
    void Init();
    void SetSwitch(bool on);
};

// A radio button of a group: a click announces (group, button), every enabled member tints itself, and
// then the button's own callbacks run.
class GuiToggleButton : public engine::Component, public engine::UIEventHandler {
  public:
    static inline engine::Event<void(int groupID, int buttonID)> ClickToggle;

    int ButtonID = 0, GroupID = 0;
    engine::Color32 ToggleColor{255, 170, 40, 255};
    engine::Color32 NormColor{255, 255, 255, 255};
    engine::Ref<engine::UIWidget> RectSprite;
    engine::UICallbackList buttonClick;

    void OnEnable() override;
    void OnDisable() override { listen_.Disconnect(); }
    void OnClick() override;
    // Marks this button chosen in its group without running its callbacks.
    void SetDefault() { Raise(); }
    void SetTogle() { Raise(); }
    // Tints this button alone.
    void SetStatus(bool on);

  private:
    void Raise();
    engine::ScopedConnection listen_;
};

class MainSetting : public engine::Component {
  public:
    // Raised with the record just stored when the player leaves the page.
    static inline engine::Event<void(const Data::GameSetting&)> OnChangeMainSetting;
    static constexpr float kLoadingSeconds = 1;

    engine::Ref<GUISwitchButton> ControlStyle, AcceleratorSlide;
    engine::Ref<GuiToggleButton> TogleSTEERINGWHEEL, TogleBUTTONS, TogleACCELERATION;
    engine::Ref<GUIMySlider> GraphicsQualitySlider;
    // The shadow levels the sun knows (none, short, long), one button each.
    engine::Ref<GuiToggleButton> ShadowOFF, ShadowLOW, ShadowHIGH;
    engine::Ref<GUISwitchButton> ShowFPSCounter, Fixed30Fps;
    engine::Ref<GuiToggleButton> SoftBodyOFF, SoftBodyON, TerrainDeformOFF, TerrainDeformON;
    engine::Ref<GUIMySlider> SfxSlider, CarSlider, AtmosSlider;
    engine::Ref<engine::GameObject> LoadingPanel;
    bool softBodyState = false;
    float shadowState = 0.3f;
    Data::GameSetting gameSetting;
    bool initControlsEn = false, initGraphicsEn = false, initSoundEn = false;

    void OnEnable() override;
    void OnDisable() override;
    void InitGraphicsQuality();
    void InitControls();
    void InitSounds();
    void ChangeControlSelect_SteeringWheel() { gameSetting.ControlType = Vardo::ControlType::STEERINGWHEEL; }
    void ChangeControlSelect_Acceleration() { gameSetting.ControlType = Vardo::ControlType::ACCELERATION; }
    void ChangeControlSelect_Buttons() { gameSetting.ControlType = Vardo::ControlType::BUTTONS; }
    void ClickSoftBodyON() { softBodyState = true; }
    void ClickSoftBodyOFF() { softBodyState = false; }
    void ClickTerDeformON();
    void ClickTerDeformOFF();
    void ClickShadow(float level) { shadowState = level; }
    void SaveExit();

  private:
    bool read_ = false;
};

// Sets the mixer's group volumes from the stored record.
class SoundSetting : public engine::Component {
  public:
    engine::AudioMixerPtr Master;
    bool isGarage = false;

    static constexpr float kCabLowPassHz = 2652, kOpenLowPassHz = 22000;

    // v x 40 - 40 dB; 0 is silence (-80 dB).
    static float VolumeDb(float v);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override { StopListening(); }
    void ApplyVolumes(const Data::GameSetting& s);
    void SetMaster(float db);
};

// The drawing resolution: a share, by the graphics quality, of the native width between 720 and 1280.
class ResulationSetting : public engine::Component {
  public:
    float qualityVal = 1;
    int CurrentRes[2] = {0, 0};

    static void Resolution(int nativeW, int nativeH, float quality, int& w, int& h);

    void OnEnable() override;
    void OnDisable() override { StopListening(); }
    void Apply();
};

// The sun's shadows from the shadow quality: none, hard to 20 m, or hard to 30 m.
class QualitySettingOperator : public engine::Component {
  public:
    static constexpr float kFirstApplyDelay = 1;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override { StopListening(); }
    void Apply(float shadowQuality);
};
