#pragma once
// The device's local notifications: channels, notifications scheduled for a wall-clock time, and the
// ones on display. Like the phone's service they outlive the game: channels and notifications are kept
// in "notifications.json" in the data folder, so one scheduled for tomorrow shows on a later run. A
// notification whose time has come is shown (a console line) at the next frame start and stays on
// display until cancelled.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ServiceSystem.h"

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // 4: high
    bool enableLights = false;
    bool enableVibration = false;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    int lockScreenVisibility = 0;
    std::vector<long long> vibrationPattern;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::chrono::system_clock::time_point fireTime;
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
    bool displayed = false;
};

class LocalNotifications : public ServiceSystem {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    LocalNotifications();
    static LocalNotifications& Current() { return Engine::Current().System<LocalNotifications>(); }

    // Registering a channel again replaces its description.
    void RegisterChannel(const NotificationChannel& channel);
    const NotificationChannel* FindChannel(std::string_view id) const;
    // The notification's id, or -1 when the channel is not registered (nothing is scheduled).
    int Schedule(const LocalNotification& notification, std::string_view channelId);
    // Takes away the notifications on display; scheduled ones stay.
    void CancelAllDisplayed();
    // Takes away every notification, scheduled or displayed.
    void CancelAll();

    std::vector<ScheduledNotification> scheduled() const;
    std::vector<ScheduledNotification> displayed() const;
    const std::vector<NotificationChannel>& channels() const { return channels_; }

    // The wall clock (tests set their own).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    std::chrono::system_clock::time_point now() const { return clock_(); }
    std::string FilePath() const { return path_; }

  protected:
    void Tick() override;

  private:
    void Load();
    void Save() const;

    std::string path_;
    Clock clock_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> items_;
    int nextId_ = 1;
};

}  // namespace engine
