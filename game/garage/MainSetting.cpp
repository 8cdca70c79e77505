/*
 * Fills the settings page from the stored record, writes the widgets back on exit and applies the
 * result to sound, resolution and shadows. MainSetting edits its own copy of the record;
 * SaveExit() stores it and raises OnChangeMainSetting, which the garage's SoundSetting,
 * ResulationSetting and QualitySettingOperator hear while enabled. Resolution quality, the
 * frame-rate switch and terrain deformation are kept apart from the record, through DB or
 * PlayerPrefs. Radio buttons of one group stay in step through the ClickToggle event.
 */
#include "game/garage/MainSetting.h"

#include <cmath>
#include <map>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/cameras/CameraRigiBody.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/MiniSettingPanel.h"

using namespace engine;

// ---------------------------------------------------------------- switch and radio buttons

void GUISwitchButton::OnClick() { SetSwitch(!State); }

void GUISwitchButton::Init() {
    const Color c(State ? OnColor : OffColor);
    if (KeyLB) {
        KeyLB->SetText(Localization::Get(State ? ONKEY : OFFKEY));
        KeyLB->color = c;
    }
    if (Rect) Rect->color = c;
}

void GUISwitchButton::SetSwitch(bool on) {
    State = on;
    Init();
}

namespace {
// Each group's last choice, so a button shown after it was made still shows it.
std::map<int, int>& Chosen() {
    // Lives as long as the program, so a group's choice outlasts its page; unrelated groups
    // therefore need different GroupID values, even on different pages.
    static std::map<int, int> chosen;
    return chosen;
}
}  // namespace

void GuiToggleButton::OnEnable() {
    NormColor = Color32(255, 255, 255, 255);
    // Every enabled button of the group hears the same click: the one whose ButtonID matches takes
    // ToggleColor, the others go back to NormColor.
    listen_ = ClickToggle.Subscribe([this](int group, int button) {
        if (group != GroupID) return;
        Chosen()[group] = button;
        SetStatus(button == ButtonID);
    });
    if (auto c = Chosen().find(GroupID); c != Chosen().end()) SetStatus(c->second == ButtonID);
}

void GuiToggleButton::Raise() {
    // Recorded before the event, so the choice is kept even when no button of the group is
    // listening.
    Chosen()[GroupID] = ButtonID;
    ClickToggle.Raise(GroupID, ButtonID);
}

void GuiToggleButton::OnClick() {
    Raise();
    Execute(buttonClick, this, "GuiToggleButton.buttonClick");
}

void GuiToggleButton::SetStatus(bool on) {
    if (RectSprite) RectSprite->color = Color(on ? ToggleColor : NormColor);
}

// ---------------------------------------------------------------- the settings page

void MainSetting::OnEnable() {
    if (LoadingPanel) LoadingPanel->SetActive(true);
    if (!read_) {
        gameSetting = DB::Read_Setting();
        read_ = true;
    }
    // Both working values start from the record on each open, and SaveExit() copies them back into
    // it.
    softBodyState = gameSetting.softBody;
    shadowState = gameSetting.shadowQuality;
    Ref<GameObject> panel = LoadingPanel;
    Invoke("HideLoading", kLoadingSeconds, [panel] {
        if (panel) panel->SetActive(false);
    });
    // The page shows every group at once, so each is set up as the page opens.
    InitGraphicsQuality();
    InitControls();
    InitSounds();
}

void MainSetting::OnDisable() {
    // Each Init method runs once per open; clearing the flags lets the next open fill the widgets
    // again.
    initControlsEn = initGraphicsEn = initSoundEn = false;
}

void MainSetting::InitGraphicsQuality() {
    if (initGraphicsEn) return;
    initGraphicsEn = true;
    if (GraphicsQualitySlider) GraphicsQualitySlider->SetsVal(DB::GetGraphicResolution());
    // Counted in tenths, rounded so that a float just under a step still lands on it: 0.3 gives 3
    // and ShadowLOW, 0.7 gives 7 and ShadowHIGH.
    const long level = std::lround(gameSetting.shadowQuality * 10);
    if (GuiToggleButton* b = level == 0 ? ShadowOFF.get() : level <= 3 ? ShadowLOW.get() : ShadowHIGH.get())
        b->SetDefault();
    if (ShowFPSCounter) ShowFPSCounter->SetSwitch(gameSetting.showFps);
    if (Fixed30Fps) Fixed30Fps->SetSwitch(PlayerPrefs::GetInt(SettingKeys::VSYNC, 0) == 1);
    if (SoftBodyON) SoftBodyON->SetStatus(gameSetting.softBody);
    if (SoftBodyOFF) SoftBodyOFF->SetStatus(!gameSetting.softBody);
    // Stored the other way round: 0, also the default, means deformation is on, and 1 means off.
    const bool deformOff = PlayerPrefs::GetInt(SettingKeys::TerrainDeform, 0) != 0;
    if (TerrainDeformOFF) TerrainDeformOFF->SetStatus(deformOff);
    if (TerrainDeformON) TerrainDeformON->SetStatus(!deformOff);
}

void MainSetting::InitControls() {
    if (initControlsEn) return;
    initControlsEn = true;
    switch (gameSetting.ControlType) {
        case Vardo::ControlType::STEERINGWHEEL:
            if (TogleSTEERINGWHEEL) TogleSTEERINGWHEEL->SetDefault();
            break;
        case Vardo::ControlType::BUTTONS:
            if (TogleBUTTONS) TogleBUTTONS->SetDefault();
            break;
        case Vardo::ControlType::ACCELERATION:
            if (TogleACCELERATION) TogleACCELERATION->SetDefault();
            break;
    }
    if (ControlStyle) ControlStyle->SetSwitch(gameSetting.ControlStyle == Vardo::ControlStyle::LEFT);
    if (AcceleratorSlide) AcceleratorSlide->SetSwitch(gameSetting.EnSlideAccelerator);
}

void MainSetting::InitSounds() {
    if (initSoundEn) return;
    initSoundEn = true;
    if (SfxSlider) SfxSlider->SetsVal(gameSetting.sfxSound);
    if (CarSlider) CarSlider->SetsVal(gameSetting.carSound);
    if (AtmosSlider) AtmosSlider->SetsVal(gameSetting.atmosphericSound);
}

// These two write the preference at once, without waiting for SaveExit().
void MainSetting::ClickTerDeformON() { PlayerPrefs::SetInt(SettingKeys::TerrainDeform, 0); }
void MainSetting::ClickTerDeformOFF() { PlayerPrefs::SetInt(SettingKeys::TerrainDeform, 1); }

void MainSetting::SaveExit() {
    // A widget that isn't set leaves its stored value alone, except Fixed30Fps, which then counts
    // as off.
    if (ControlStyle)
        gameSetting.ControlStyle = ControlStyle->State ? Vardo::ControlStyle::LEFT : Vardo::ControlStyle::RIGHT;
    if (AcceleratorSlide) gameSetting.EnSlideAccelerator = AcceleratorSlide->State;
    // Must come before the event: ResulationSetting takes the quality from DB when it fires, not
    // from the record passed along.
    if (GraphicsQualitySlider) DB::SetGraphicResolution(GraphicsQualitySlider->sVal());
    gameSetting.shadowQuality = shadowState;
    if (ShowFPSCounter) gameSetting.showFps = ShowFPSCounter->State;
    const bool fixed30 = Fixed30Fps && Fixed30Fps->State;
    PlayerPrefs::SetInt(SettingKeys::VSYNC, fixed30 ? 1 : 0);
    gameSetting.softBody = softBodyState;
    if (SfxSlider) gameSetting.sfxSound = SfxSlider->sVal();
    if (CarSlider) gameSetting.carSound = CarSlider->sVal();
    if (AtmosSlider) gameSetting.atmosphericSound = AtmosSlider->sVal();
    DB::Save_Setting(gameSetting);
    OnChangeMainSetting.Raise(gameSetting);
    if (fixed30) {
        // Waiting two refreshes per frame gives 30 frames a second on a 60 Hz screen.
        QualitySettings::SetVSyncCount(2);
    } else {
        QualitySettings::SetVSyncCount(1);
        Application::SetTargetFrameRate(60);
    }
}

// ---------------------------------------------------------------- what the settings reach

float SoundSetting::VolumeDb(float v) { return v == 0 ? AudioMixer::kSilenceDb : v * 40 - 40; }

void SoundSetting::ApplyVolumes(const Data::GameSetting& s) {
    if (!Master) return;
    // VolumeDb() turns 1 into 0 dB and 0.5 into -20 dB; exactly 0 goes to the silence level
    // instead of the -40 dB the formula would give.
    Master->SetFloat("Sfx", VolumeDb(s.sfxSound));
    Master->SetFloat("Car", VolumeDb(s.carSound));
    Master->SetFloat("Atmospheric", VolumeDb(s.atmosphericSound));
}

void SoundSetting::SetMaster(float db) {
    if (Master) Master->SetFloat("Master", db);
}

void SoundSetting::Start() {
    if (!Master) return;
    ApplyVolumes(DB::Read_Setting());
    SetMaster(0);
}

void SoundSetting::OnEnable() {
    if (isGarage) {
        Listen(MainSetting::OnChangeMainSetting, [this](const Data::GameSetting& s) { ApplyVolumes(s); });
        // The garage stops here, so the pause, finish and camera events below act on the sound in
        // a map only.
        return;
    }
    // In a map: silent while the drive is held up, back when it goes on.
    Listen(GameEventManager::onPause, [this] { SetMaster(AudioMixer::kSilenceDb); });
    Listen(GameEventManager::onGameOver, [this] { SetMaster(AudioMixer::kSilenceDb); });
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { SetMaster(AudioMixer::kSilenceDb); });
    Listen(GameEventManager::onNextLevel, [this] { SetMaster(0); });
    Listen(GameEventManager::onContinue, [this] {
        SetMaster(0);
        ApplyVolumes(DB::Read_Setting());
    });
    Listen(MiniSettingPanel::Panel_OnChangeMiniSetting, [this](const Data::GameSetting& s) { ApplyVolumes(s); });
    // From the cab the world outside sounds muffled.
    Listen(CameraRigiBody::OnCamera, [this](bool firstPerson) {
        if (Master) Master->SetFloat("lowPassFrequency", firstPerson ? kCabLowPassHz : kOpenLowPassHz);
    });
}

void ResulationSetting::Resolution(int nativeW, int nativeH, float quality, int& w, int& h) {
    // Quality slides the width between 720 and 1280, neither wider than the native width, and the
    // height keeps the native shape. For 1920x1080 at 0.25 the width is 720 + 0.25 * 560 = 860 and
    // the height 483.75, rounded to 484. At a native width of 720 or less both ends are equal, so
    // quality has no effect; a width of 0 gives 0 by 0.
    const int a = std::min(nativeW, 720), b = std::min(nativeW, 1280);
    w = int(float(a) + quality * float(b - a));
    h = nativeW > 0 ? int(std::nearbyint(double(w) * double(nativeH) / double(nativeW))) : 0;
}

void ResulationSetting::OnEnable() {
    Listen(MainSetting::OnChangeMainSetting, [this](const Data::GameSetting&) {
        qualityVal = DB::GetGraphicResolution();
        Apply();
    });
    qualityVal = DB::GetGraphicResolution();
    // The screen size is stored once, before the first Apply(), so later sizes are worked out from
    // the same base and not from one already scaled down.
    if (PlayerPrefs::GetInt(SettingKeys::ScreenWidth, 0) == 0) {
        PlayerPrefs::SetInt(SettingKeys::ScreenWidth, Screen::width());
        PlayerPrefs::SetInt(SettingKeys::ScreenHeight, Screen::height());
    }
    Apply();
}

void ResulationSetting::Apply() {
    Resolution(PlayerPrefs::GetInt(SettingKeys::ScreenWidth, 0), PlayerPrefs::GetInt(SettingKeys::ScreenHeight, 0),
               qualityVal, CurrentRes[0], CurrentRes[1]);
    Screen::SetResolution(CurrentRes[0], CurrentRes[1], true);
}

void QualitySettingOperator::Start() {
    Invoke("ApplyStored", kFirstApplyDelay, [this] { Apply(DB::Read_Setting().shadowQuality); });
}

void QualitySettingOperator::OnEnable() {
    Listen(MainSetting::OnChangeMainSetting, [this](const Data::GameSetting& s) { Apply(s.shadowQuality); });
}

void QualitySettingOperator::Apply(float shadowQuality) {
    const long level = std::lround(shadowQuality * 10);
    auto* light = GetComponent<Light>();
    // Level 0 only takes the shadows off this object's light. Levels 3, 7 and 10 set hard shadows,
    // with distance 20 at 3 and 30 at the other two; a value in between, such as 0.5, changes
    // nothing.
    if (level == 0) {
        if (light) light->shadows = LightShadows::None;
    } else if (level == 3 || level == 7 || level == 10) {
        if (light) light->shadows = LightShadows::Hard;
        QualitySettings::SetShadows(ShadowQuality::HardOnly);
        QualitySettings::SetShadowDistance(level == 3 ? 20 : 30);
    }
}
