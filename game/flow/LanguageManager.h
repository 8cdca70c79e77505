#pragma once
// The language buttons: switch the texts to another language.
#include <string>

#include "engine/core/Component.h"

class LanguageManager : public engine::Component {
  public:
    // Every localised label fetches its text again.
    void OnClickLanguage(const std::string& newLanguage);
};
