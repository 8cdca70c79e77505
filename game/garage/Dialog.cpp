/*
 * Opens popups from templates and carries their answers back to the callers. Each opening method
 * copies its template, finds the message component in the copy and fills in the texts, plus the
 * key where the popup has one. The questions then wait for a button, while the two notices time
 * themselves out. Answers travel over static events, so every current subscriber hears them,
 * whichever popup they came from.
 */
#include "game/garage/Dialog.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

void Fill(const Ref<UILabel>& label, const std::string& key) {
    if (label) label->SetText(Localization::Get(key));
}

}  // namespace

GameObject* Dialog::Open(const Template* t, const char* what) {
    if (!t) {
        Debug::LogWarning(std::string("Dialog: the scene has no ") + what + " popup");
        return nullptr;
    }
    // The nearest UI root above this object wins, then the first one in the scene; with neither,
    // the copy gets no parent.
    auto* root = gameObject()->GetComponentInParent<UIRoot>();
    if (!root) root = UIRoot::First();
    return Instantiate(*t, root ? root->transform() : nullptr);
}

GameObject* Dialog::YesNoOpen(const std::string& messagekey, const std::string& titlekey, const std::string& key) {
    GameObject* g = Open(Info, "yes/no");
    // A copy without the message component is still returned, just with its texts left as the
    // template has them.
    if (auto* m = g ? g->GetComponentInChildren<MessageYesNo>(true) : nullptr) {
        Fill(m->messageText, messagekey);
        Fill(m->titleText, titlekey);
        m->eventKey = key;
    }
    return g;
}

GameObject* Dialog::ConfirmOpen(const std::string& messagekey, const std::string& titlekey) {
    GameObject* g = Open(Confirm, "confirm");
    if (auto* m = g ? g->GetComponentInChildren<MessageConfirm>(true) : nullptr) {
        Fill(m->messageText, messagekey);
        Fill(m->titleText, titlekey);
    }
    return g;
}

GameObject* Dialog::PozitiveOpen(const std::string& messagekey, const std::string&) {
    GameObject* g = Open(Pozitive, "positive notice");
    if (auto* m = g ? g->GetComponentInChildren<MessagePozitive>(true) : nullptr) Fill(m->messageText, messagekey);
    return g;
}

GameObject* Dialog::NegativeOpen(const std::string& messagekey, const std::string&, const std::string& key) {
    GameObject* g = Open(Negative, "negative notice");
    if (auto* m = g ? g->GetComponentInChildren<MessageNagative>(true) : nullptr) {
        Fill(m->messageText, messagekey);
        m->eventKey = key;
    }
    return g;
}

void MessageYesNo::Answer(Vardo::PopupResult r) {
    if (answered_) return;
    // The popup stays for another 0.25 seconds and its buttons can still be pressed. The flag is
    // set before the event goes out, so even a press caused by a handler is ignored.
    answered_ = true;
    yesNoResult.Raise(r, eventKey);
    Destroy(gameObject(), kPopupCloseDelay);
}

void MessageConfirm::Answer(Vardo::PopupResult r) {
    if (answered_) return;
    answered_ = true;
    confirmResult.Raise(r);
    Destroy(gameObject(), kPopupCloseDelay);
}

void MessageNagative::OnEnable() {
    time = 1;
    // The key is read when the second is up, which lets NegativeOpen fill it in after the copy has
    // been enabled.
    Invoke("Off", time, &MessageNagative::Off);
}

void MessageNagative::Off() {
    onMessageBoxOff.Raise(eventKey);
    Destroy(gameObject());
}

void MessagePozitive::OnEnable() {
    time = 1;
    Destroy(gameObject(), time);
}
