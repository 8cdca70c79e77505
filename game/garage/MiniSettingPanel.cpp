/*
 * Moves the settings record between the store and the widgets of an in-map panel. Enabling the
 * panel content reads the record and fills the widgets; disabling it collects them and hands the
 * record to the panel's owner, which stores it and raises it to listeners. Two game events show
 * and hide the panel, so the close button only raises the continue event and leaves the hiding to
 * the listener.
 */
#include "game/garage/MiniSettingPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/controls/ControlStyleGroup.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/GuiWidgets.h"

using namespace engine;

void MiniSettingPanel::Start() {
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->GAME_TYPE == Vardo::GAME_TYPE::ARCADE) {
        // The arcade manager opens and closes its own settings screen.
        ArcadeMode = true;
        return;
    }
    Listen(GameEventManager::onSetting, [this] {
        if (minisettingPanel) minisettingPanel->SetActive(true);
    });
    Listen(GameEventManager::onContinue, [this] {
        if (minisettingPanel) minisettingPanel->SetActive(false);
    });
}

void MiniSettingPanel::SetMiniSetting(const Data::GameSetting& record) {
    DB::Save_Setting(record);
    // Reading back makes the member and the listeners work with what the store returns rather than
    // with the argument passed in.
    controlSetting = DB::Read_Setting();
    Panel_OnChangeMiniSetting.Raise(controlSetting);
}

Data::GameSetting MiniSettingPanel::GetMiniSetting() {
    controlSetting = DB::Read_Setting();
    return controlSetting;
}

void MiniSettingPanel::Close() {
    if (ArcadeMode) return;  // the arcade manager's own close button takes its screen down
    if (GameEventManager::Instance) GameEventManager::Instance->On_Continue();
}

void GUITogleButton::OnClick() {
    if (buttontype == Vardo::Buttontype::CONTROLSTYLE)
        ControlStyle = ControlStyle == Vardo::ControlStyle::LEFT ? Vardo::ControlStyle::RIGHT : Vardo::ControlStyle::LEFT;
    else
        togle = !togle;
    Refresh();
}

void GUITogleButton::Refresh() {
    // The two kinds map to the pressed look differently: the hand is pressed at RIGHT, while any
    // other button is pressed when togle is false. An accelerator button with togle true shows
    // normalKey, and a click then makes it false and shows pressedKey.
    const bool pressed = buttontype == Vardo::Buttontype::CONTROLSTYLE ? ControlStyle == Vardo::ControlStyle::RIGHT
                                                                        : !togle;
    const Color c(pressed ? pressedColor : normalColor);
    key = pressed ? pressedKey : normalKey;
    if (buttonSprite) buttonSprite->color = c;
    if (buttonText) buttonText->color = c;
    if (localize) localize->SetKey(key);
}

void MiniSetting::OnEnable() {
    controlSetting = DB::Read_Setting();
    if (sfxSoundSlider) sfxSoundSlider->SetsVal(controlSetting.sfxSound);
    if (carSoundSlider) carSoundSlider->SetsVal(controlSetting.carSound);
    if (ambianceSoundSlider) ambianceSoundSlider->SetsVal(controlSetting.atmosphericSound);
    if (acButton) {
        acButton->togle = controlSetting.EnSlideAccelerator;
        // Setting the field alone changes nothing on screen; Refresh carries it to the caption and
        // the colours.
        acButton->Refresh();
    }
    if (controlStyle) {
        controlStyle->ControlStyle = controlSetting.ControlStyle;
        controlStyle->Refresh();
    }
    if (controlStyleGroup) {
        controlStyleGroup->controlSetting = controlSetting;
        controlStyleGroup->controlType = controlSetting.ControlType;
        controlStyleGroup->SetGroup();
    }
}

void MiniSetting::OnDisable() {
    // The record still holds what OnEnable read, so a widget that is not assigned leaves its field
    // at that value when the whole record is stored.
    if (sfxSoundSlider) controlSetting.sfxSound = sfxSoundSlider->sVal();
    if (carSoundSlider) controlSetting.carSound = carSoundSlider->sVal();
    if (ambianceSoundSlider) controlSetting.atmosphericSound = ambianceSoundSlider->sVal();
    if (acButton) controlSetting.EnSlideAccelerator = acButton->togle;
    if (controlStyle) controlSetting.ControlStyle = controlStyle->ControlStyle;
    if (controlStyleGroup) controlSetting.ControlType = controlStyleGroup->controlType;
    // Going through the panel also announces the record; the direct save below only stores it.
    if (MiniSettingPanel::Instance)
        MiniSettingPanel::Instance->SetMiniSetting(controlSetting);
    else
        DB::Save_Setting(controlSetting);
}
