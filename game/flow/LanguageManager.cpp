/*
 * Hands the button's language name on unchanged and keeps no state of its own.
 */
#include "game/flow/LanguageManager.h"

#include "engine/ui/Localization.h"

void LanguageManager::OnClickLanguage(const std::string& newLanguage) {
    engine::Localization::SetLanguage(newLanguage);
}
