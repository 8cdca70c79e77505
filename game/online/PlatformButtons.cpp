/*
 * Passes component starts and button taps on to the platform's services. The components work
 * independently of one another. The notification and the feedback button each keep a once-only
 * flag in PlayerPrefs, while the sign-in button asks the service for its state and gets the result
 * of a login later, in a callback.
 */
#include "game/online/PlatformButtons.h"

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Ads.h"
#include "engine/services/GamesSignIn.h"
#include "engine/services/StorePage.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"
#include "game/garage/DailyRewards.h"
#include "game/garage/MoneyManager.h"

using engine::PlayerPrefs;

namespace {
void Say(engine::UILabel* label, const std::string& text) {
    if (label) label->SetText(text);
}
}  // namespace

void NotificationSystem::Start() {
    // The flag outlives the run, so the notification is scheduled on the first start only; the
    // clearing call at the end is made on every start.
    if (PlayerPrefs::GetInt(kScheduledKey, 0) == 0) {
        PlayerPrefs::SetInt(kScheduledKey, 1);
        auto& notifications = engine::LocalNotifications::Current();
        notifications.RegisterChannel(defaultNotificationChannel);
        engine::LocalNotification n;
        n.title = "RUTMARK";
        n.text = "FREE TRUCK READY";
        n.smallIcon = "truck_icon_small";
        n.largeIcon = "truck_icon_large";
        n.fireTime = notifications.now() + std::chrono::hours(24);
        notifications.Schedule(n, defaultNotificationChannel.id);
    }
    Invoke("CheckNotification", kClearDelay, &NotificationSystem::CheckNotification);
}

void NotificationSystem::CheckNotification() { engine::LocalNotifications::Current().CancelAllDisplayed(); }

std::string UAdsButton::GameId() { return engine::AdsService::ConfiguredGameId(); }

void UAdsButton::OnEnable() { engine::AdsService::Current().Initialize(GameId(), false); }

void UAdsButton::OnClick() {
    if (MoneyManager::Instance) MoneyManager::Instance->AddMoney(adcoin);
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    if (adButtonBody) adButtonBody->ShowdAd();
    engine::AdsService::Current().Show();
}

void GPLogin::Start() {
    auto& games = engine::GamesSignIn::Current();
    games.Activate();
    lgStatus = games.isAuthenticated();
}

void GPLogin::ClickLogin() {
    Say(statusLB, "Wait...");
    auto& games = engine::GamesSignIn::Current();
    // The service's own state decides what a tap does, not lgStatus: signed out starts a login,
    // signed in falls through to the sign-out below.
    if (!games.isAuthenticated()) {
        // The reply can come after this component is gone. The Ref is then empty and the reply is
        // dropped.
        games.Authenticate([ref = engine::Ref<GPLogin>(this)](bool ok) {
            if (ref) ref->OnLoginGP(ok);
        });
        return;
    }
    games.SignOut();
    Say(statusLB, "Sing out");
    Say(buttonLB, "Test Login (GooglePlay)");
    lgStatus = false;
}

void GPLogin::OnLoginGP(bool ok) {
    lgStatus = ok;
    if (!ok) {
        // The button's label is left alone, so the next tap simply tries the login again.
        Say(statusLB, "Login Error");
        return;
    }
    Say(statusLB, engine::GamesSignIn::Current().userName());
    Say(buttonLB, "Test SingOut");
}

void FeedBackButton::Start() {
    if (PlayerPrefs::GetInt(kUsedKey, 0) == 1) gameObject()->SetActive(false);
}

void FeedBackButton::OnClick() {
    // Once this is stored, Start hides the button in later runs, whatever the player does on the
    // store page.
    PlayerPrefs::SetInt(kUsedKey, 1);
    gameObject()->SetActive(false);
    engine::StorePage::Open();
}
