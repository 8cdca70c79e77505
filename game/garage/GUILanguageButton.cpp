/*
 * The buttons share one stored number: on enabling, a button compares its ID with it, and a click
 * stores that ID before switching the language, which happens even without a toggle.
 */
#include "game/garage/GUILanguageButton.h"

#include "engine/ui/Localization.h"
#include "game/data/GamePrefs.h"
#include "game/garage/ToogleGroupButton.h"

using namespace engine;

void GUILanguageButton::OnEnable() {
    auto* toggle = GetComponent<ToogleGroupButton>();
    if (toggle && int(GamePrefs::GetInt(kToggleKey, kDefaultButton)) == toggle->buttonID) toggle->MarkSelected();
}

void GUILanguageButton::OnClick() {
    if (auto* toggle = GetComponent<ToogleGroupButton>()) GamePrefs::SetInt(kToggleKey, toggle->buttonID);
    Localization::SetLanguage(LanguageName);
}
