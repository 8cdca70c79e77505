#pragma once
// A language choice on a group toggle button: a click remembers the button under "TOGLEID" and
// switches every localised text to the button's language; the remembered button shows selected
// whenever the buttons are shown (the first button on a fresh install).
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UIEvents.h"

class GUILanguageButton : public engine::Component, public engine::UIEventHandler {
  public:
    static inline const std::string kToggleKey = "TOGLEID";
    static constexpr int kDefaultButton = 1;

    std::string LanguageName;

    void OnEnable() override;
    void OnClick() override;
};
