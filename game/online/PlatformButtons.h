#pragma once
// Small components that connect the game to the platform's services: the one local notification a
// day after the first start (NotificationSystem), the rewarded advert button (UAdsButton), the
// games-services sign-in test button (GPLogin) and the one-time feedback button (FeedBackButton).
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Notifications.h"

namespace engine {
class UILabel;
}  // namespace engine

class DailyAd;

class NotificationSystem : public engine::Component {
  public:
    static constexpr const char* kScheduledKey = "truckNotify-6";
    static constexpr float kClearDelay = 3;

    engine::NotificationChannel defaultNotificationChannel{"default_channel", "Default Channel", "RUTMARK", 4};

    void Start() override;
    // Takes away the notifications on display, so a shown one goes once the game is open.
    void CheckNotification();
};

class UAdsButton : public engine::Component {
  public:
    DailyAd* adButtonBody = nullptr;  // the daily advert offer this button belongs to
    int adcoin = 20000;

    void OnEnable() override;
    // The coins come when the advert starts, whether or not one can be shown.
    void OnClick();
    static std::string GameId();
};

class GPLogin : public engine::Component {
  public:
    bool lgStatus = false;
    engine::UILabel* statusLB = nullptr;
    engine::UILabel* buttonLB = nullptr;

    void Start() override;
    void ClickLogin();
    void OnLoginGP(bool ok);
};

class FeedBackButton : public engine::Component {
  public:
    static constexpr const char* kUsedKey = "rtus";
    void Start() override;
    void OnClick();
};
