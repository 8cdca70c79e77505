#pragma once
// The shared popups: a yes/no question, a confirm/cancel question, and short positive and negative
// notices. Dialog makes a fresh copy of the popup's template under the scene's UI root and fills in
// the localised texts; the answers go out on static events, with the caller's key where there is one.
// A caller subscribes just before it opens a popup and unsubscribes in its handler.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
}

class Dialog : public engine::Component {
  public:
    // The templates the scenes give Dialog (and other pages may open themselves).
    static inline const std::string kYesNoTemplate = "UI/Popups/YesNo";
    static inline const std::string kConfirmTemplate = "UI/Popups/Confirm";
    static inline const std::string kPozitiveTemplate = "UI/Popups/Pozitive";
    static inline const std::string kNegativeTemplate = "UI/Popups/Negative";

    static inline engine::Ref<Dialog> Instance;

    const engine::Template* Info = nullptr;
    const engine::Template* Confirm = nullptr;
    const engine::Template* Pozitive = nullptr;
    const engine::Template* Negative = nullptr;

    void Awake() override { Instance = this; }

    // Each returns the popup, or null when the scene gave no template for it.
    engine::GameObject* YesNoOpen(const std::string& messagekey, const std::string& titlekey, const std::string& key);
    engine::GameObject* ConfirmOpen(const std::string& messagekey, const std::string& titlekey);
    // The title is not shown on a positive notice.
    engine::GameObject* PozitiveOpen(const std::string& messagekey, const std::string& titlekey);
    engine::GameObject* NegativeOpen(const std::string& messagekey, const std::string& titlekey, const std::string& key);

  private:
    engine::GameObject* Open(const engine::Template* t, const char* what);
};

// Popups are taken away this long after their answer, so the button's feedback is seen.
inline constexpr float kPopupCloseDelay = 0.25f;

class MessageYesNo : public engine::Component {
  public:
    static inline engine::Event<void(Vardo::PopupResult, const std::string& key)> yesNoResult;

    engine::Ref<engine::UILabel> messageText;
    engine::Ref<engine::UILabel> titleText;
    std::string eventKey;

    // Only the first answer counts; the popup is on its way out after it.
    void ClickYesButton() { Answer(Vardo::PopupResult::YES); }
    void ClickNoButton() { Answer(Vardo::PopupResult::NO); }

  private:
    void Answer(Vardo::PopupResult r);
    bool answered_ = false;
};

class MessageConfirm : public engine::Component {
  public:
    static inline engine::Event<void(Vardo::PopupResult)> confirmResult;

    engine::Ref<engine::UILabel> messageText;
    engine::Ref<engine::UILabel> titleText;

    void ClickConfirmButton() { Answer(Vardo::PopupResult::CONFIRM); }
    void ClickCancelButton() { Answer(Vardo::PopupResult::CANCEL); }

  private:
    void Answer(Vardo::PopupResult r);
    bool answered_ = false;
};

// A negative notice: shown for a second, then it reports its key and goes.
class MessageNagative : public engine::Component {
  public:
    static inline engine::Event<void(const std::string& key)> onMessageBoxOff;

    float time = 1;
    engine::Ref<engine::UILabel> messageText;
    std::string eventKey;

    void OnEnable() override;

  private:
    void Off();
};

// A positive notice: shown for a second, then it goes.
class MessagePozitive : public engine::Component {
  public:
    float time = 1;
    engine::Ref<engine::UILabel> messageText;

    void OnEnable() override;
};
