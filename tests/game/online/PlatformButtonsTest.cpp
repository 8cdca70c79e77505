// The platform buttons on the local stand-ins of the platform's services: the notification a day
// after the first start, the advert button that pays before the advert, the sign-in test button and
// the feedback button.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Ads.h"
#include "engine/services/Notifications.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/DailyRewards.h"
#include "game/garage/MoneyManager.h"
#include "game/online/PlatformButtons.h"

namespace {

using engine::PlayerPrefs;
using namespace std::chrono_literals;

class PlatformButtons : public flowtest::FlowTest {
  protected:
    // A fresh garage with the four components and their labels.
    void Visit() {
        // The empty scene is opened before the garage so that a second Visit leaves the old garage
        // and builds new components, rather than going on with the ones already there.
        engine::SceneManager::RegisterScene("ButtonsElsewhere", [](engine::Scene&) {});
        engine::SceneManager::RegisterScene("ButtonsGarage", [](engine::Scene&) {
            using engine::GameObject;
            GameObject::Create("Money")->AddComponent<MoneyManager>();
            GameObject::Create("Notifications")->AddComponent<NotificationSystem>();
            auto* ad = GameObject::Create("DailyAd")->AddComponent<DailyAd>();
            // DailyAd is given the parent of the button, not the button itself. Hiding AdOffer
            // therefore takes the button away with it, while the DailyAd component stays on an
            // object of its own.
            ad->adButton = GameObject::Create("AdOffer");
            GameObject* button = GameObject::Create("AdButton");
            button->transform()->SetParent(ad->adButton->transform());
            button->AddComponent<UAdsButton>()->adButtonBody = ad;
            auto* login = GameObject::Create("Login")->AddComponent<GPLogin>();
            login->statusLB = GameObject::Create("LoginStatus")->AddComponent<engine::UILabel>();
            login->buttonLB = GameObject::Create("LoginButton")->AddComponent<engine::UILabel>();
            GameObject::Create("Feedback")->AddComponent<FeedBackButton>();
        });
        Open("ButtonsElsewhere");
        Open("ButtonsGarage");
        Frames(2);
    }
    // The path has to lead to an existing object, because the result of At is used at once.
    template <class T>
    T* Get(const std::string& path) const {
        return At(path)->GetComponent<T>();
    }
};

TEST_F(PlatformButtons, TheTruckNotificationIsScheduledOnTheFirstStartOnly) {
    auto& notifications = engine::LocalNotifications::Current();
    auto start = std::chrono::system_clock::now();
    auto clock = start;
    // The lambda holds the local clock by reference, so a later assignment to it moves the
    // notification time by hours without running frames. The clock stands still in between, which
    // is why the fire time can be compared for exact equality with start + 24h.
    notifications.SetClock([&clock] { return clock; });
    Visit();
    auto scheduled = notifications.scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].channel, "default_channel");
    EXPECT_EQ(scheduled[0].notification.title, "RUTMARK");
    EXPECT_EQ(scheduled[0].notification.text, "FREE TRUCK READY");
    EXPECT_EQ(scheduled[0].notification.smallIcon, "truck_icon_small");
    EXPECT_EQ(scheduled[0].notification.largeIcon, "truck_icon_large");
    EXPECT_EQ(scheduled[0].notification.fireTime, start + 24h);
    const engine::NotificationChannel* channel = notifications.FindChannel("default_channel");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Default Channel");
    EXPECT_EQ(channel->description, "RUTMARK");
    EXPECT_EQ(channel->importance, 4);
    EXPECT_FALSE(channel->enableVibration);
    // This stored mark is what survives into the second visit and tells the new component not to
    // schedule again.
    EXPECT_EQ(PlayerPrefs::GetInt(NotificationSystem::kScheduledKey), 1);

    // A day later the notification is on display; the next start schedules nothing and clears it 3 s in.
    clock = start + 25h;
    // 25 h is past the 24 h fire time, but the service needs a frame to move the notification from
    // scheduled to displayed.
    Frames(1);
    ASSERT_EQ(notifications.displayed().size(), 1u);
    Visit();
    EXPECT_TRUE(notifications.scheduled().empty());  // nothing new is scheduled
    // The two waits end about 2.8 s and 3.1 s after the visit, one on each side of the 3 s limit.
    Seconds(NotificationSystem::kClearDelay - 0.2);
    EXPECT_EQ(notifications.displayed().size(), 1u);
    Seconds(0.3);
    EXPECT_TRUE(notifications.displayed().empty());
}

TEST_F(PlatformButtons, TheAdvertButtonPaysBeforeTheAdvertEvenWhenNoneCanBeShown) {
    // With no advert to be had, the coins can't come from an advert watched to its end.
    engine::Settings::Set("ads.fill", "false");
    engine::Settings::Set("ads.gameId", "9876543");
    PlayerPrefs::SetInt("SESSIONCOUNTER", 5);
    Visit();
    auto& ads = engine::AdsService::Current();
    EXPECT_EQ(ads.gameId(), "9876543");
    EXPECT_FALSE(ads.testMode());
    ASSERT_TRUE(Active("AdOffer/AdButton"));
    // The balance is read after the visit, so anything paid while the garage opened stays out of
    // the difference.
    int coins = DB::Get_Coin().Coin;
    Get<UAdsButton>("AdOffer/AdButton")->OnClick();
    Seconds(2);
    EXPECT_EQ(DB::Get_Coin().Coin, coins + 20000);
    EXPECT_FALSE(Active("AdOffer"));  // today's advert is taken
    EXPECT_NE(PlayerPrefs::GetString("DailyAd"), DailyAd::kNever);
    EXPECT_FALSE(ads.isShowing());
}

TEST_F(PlatformButtons, TheSignInButtonSignsInAndOutAndSaysWhy) {
    // The delay keeps the sign-in open long enough for the waiting text to be seen right after the
    // click; the one-second wait below then outlasts it.
    engine::Settings::Set("games.signInDelay", "0.5");
    Visit();
    auto* login = Get<GPLogin>("Login");
    EXPECT_FALSE(login->lgStatus);
    login->ClickLogin();
    EXPECT_EQ(Text("LoginStatus"), "Wait...");
    Seconds(1);
    EXPECT_TRUE(login->lgStatus);
    EXPECT_EQ(Text("LoginStatus"), "Player");
    EXPECT_EQ(Text("LoginButton"), "Test SingOut");
    // Signing out takes effect inside the click: no frame runs before the checks.
    login->ClickLogin();
    EXPECT_FALSE(login->lgStatus);
    EXPECT_EQ(Text("LoginStatus"), "Sing out");
    EXPECT_EQ(Text("LoginButton"), "Test Login (GooglePlay)");

    // A device without an account fails to sign in.
    engine::Settings::Set("games.account", "");
    // The button is signed out at this point, so the click starts a new sign-in rather than
    // another sign-out.
    login->ClickLogin();
    Seconds(1);
    EXPECT_FALSE(login->lgStatus);
    EXPECT_EQ(Text("LoginStatus"), "Login Error");
}

TEST_F(PlatformButtons, TheFeedbackButtonGoesToTheStoreOnce) {
    Visit();
    ASSERT_TRUE(Active("Feedback"));
    Get<FeedBackButton>("Feedback")->OnClick();
    EXPECT_FALSE(Active("Feedback"));
    EXPECT_EQ(engine::Application::lastOpenedURL(), "market://details?id=" + engine::Application::identifier());
    // The new scene has a new button, so it can only be hidden because the first click was stored.
    Visit();
    EXPECT_FALSE(Active("Feedback"));
}

}  // namespace
