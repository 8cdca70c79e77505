/*
 * Checks for a newer version in one routine started by Awake: version text first, then the
 * picture, then a delayed notice. A failure at either request ends the routine quietly, so the
 * player sees no notice. After that the panel is driven by taps, with status recording whether it
 * is meant to be open.
 */
#include "game/online/UpdateManager.h"

#include <charconv>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"
#include "engine/services/StorePage.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/online/WebService.h"

namespace {

// With whole set, the number must use up the entire text: "1.0.0" gives 1 without it and nothing
// with it. A number too large for an int also gives nothing.
std::optional<int> LeadingNumber(std::string_view text, bool whole) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p == text.data() || (whole && p != text.data() + text.size())) return std::nullopt;
    return n;
}

}  // namespace

void UpdateBody::OpenPanel() {
    // A panel put away while out of sight shows again as it slides in.
    gameObject()->SetActive(true);
    if (!TP) return;
    TP->SetEnabled(true);
    TP->PlayForward();
}

void UpdateBody::ClosePanel() {
    if (!TP) return;
    TP->SetEnabled(true);
    TP->PlayReverse();
}

std::optional<int> UpdateManager::ReadVersion(std::string_view text) {
    auto b = text.find_first_not_of(" \t\r\n");
    // Blank text has to stop here, because b is used as a position below.
    if (b == std::string_view::npos) return std::nullopt;
    // For " 24\r\n" the first kept position is 1 and the last is 2, so the length is 2 - 1 + 1 = 2
    // and "24" remains.
    text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
    return LeadingNumber(text, true);
}

// A version that does not start with a number counts as 0, so any positive announced number is
// newer.
int UpdateManager::RunningVersion() { return LeadingNumber(engine::Application::version(), false).value_or(0); }

void UpdateManager::Awake() {
    StartCoroutine(Check(), "Check");
    Version = RunningVersion();
}

engine::Routine UpdateManager::Check() {
    std::string url = online::ServiceAddress("/update.txt");
    if (url.empty()) co_return;
    auto notice = engine::WebRequest::Get(url);
    co_await notice->Send();
    if (!notice->succeeded()) co_return;
    std::optional<int> newest = ReadVersion(notice->text());
    // Equal versions give no notice: running 23 stops at an announced 23 and goes on at 24, asking
    // for v24.jpg.
    if (!newest || Version >= *newest) co_return;

    auto picture = engine::WebRequest::Get(online::ServiceAddress("/img/update/v" + std::to_string(*newest) + ".jpg"));
    co_await picture->Send();
    if (!picture->succeeded()) co_return;
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    const auto bytes = picture->data();
    // A reply that is not a picture is as good as no picture.
    if (!texture->LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) co_return;
    if (updateTexture) updateTexture->mainTexture = texture;
    FirstNotifiy();
}

void UpdateManager::FirstNotifiy() { Invoke("InvokeNotify", kNotifyDelay, &UpdateManager::InvokeNotify); }

void UpdateManager::InvokeNotify() {
    if (ObjBody) ObjBody->SetActive(true);
    // This is the same toggle a tap uses. It opens the panel here because status starts out false
    // and the notice button was hidden until now.
    Click_OpenButton();
}

void UpdateManager::Click_OpenButton() {
    status = !status;
    if (!BODY) return;
    if (status)
        BODY->OpenPanel();
    else
        BODY->ClosePanel();
}

void UpdateManager::Click_Close() {
    // Closed is closed: the notice button's next tap opens the panel again instead of closing it twice.
    status = false;
    if (BODY) BODY->ClosePanel();
}

void UpdateManager::Click_Download() { engine::StorePage::Open(); }

void VersionView::Start() {
    // The full version text is shown, so "1.0.0" reads "V1.0.0" although the update check compares
    // it as 1.
    if (auto* label = GetComponent<engine::UILabel>()) label->SetText("V" + engine::Application::version());
}
