#pragma once
// Countdowns that are not tied to events. CarTimeControl sets, once per installation, a deadline some
// hours ahead under each of its keys; CarTimeSelected shows the time left to the deadline under its
// key as hours:minutes:seconds and hides itself once it has passed; TimeButton shows its button from
// the second start of the game on.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"

namespace engine {
class UILabel;
}

// Wall-clock time as the countdowns read it (tests set their own).
struct CountdownClock {
    using TimePoint = std::chrono::system_clock::time_point;
    static inline std::function<TimePoint()> now = [] { return std::chrono::system_clock::now(); };
    // "yyyy-MM-dd HH:mm:ss" in UTC.
    static std::string Format(TimePoint t);
    // Exactly that format (after trimming spaces); nothing otherwise.
    static std::optional<TimePoint> Parse(const std::string& text);
    // "dd.MM.yyyy HH:mm:ss" in local time.
    static std::string LocalText(TimePoint t);
    // Hours (days included, two digits at least), minutes and seconds: "49:05:09".
    static std::string Left(std::chrono::seconds left);
};

class TimeButton : public engine::Component {
  public:
    static inline const std::string kNoDate = "00.00.0000";

    int activeTimeMinute = 0;
    std::string Key;
    engine::Ref<engine::GameObject> Button, Text;
    CountdownClock::TimePoint currentTime;
    engine::PeriodicTimer timer;
    bool timeisFinish = false;

    void Start() override;
    void OnDisable() override { timer.Dispose(); }
    void ClickButton() {}
};

class CarTimeControl : public engine::Component {
  public:
    static constexpr float kStartDelay = 2;

    std::vector<std::string> KEYS;
    std::vector<int> HOURS;
    std::vector<engine::Ref<engine::GameObject>> timeObjs;

    void Start() override;
    void InvokeStart();
};

class CarTimeSelected : public engine::Component {
  public:
    static constexpr int kViewMs = 500;

    engine::Ref<engine::GameObject> TimeViewBODY;
    std::string KEY;
    engine::Ref<engine::UILabel> outStr;
    engine::PeriodicTimer viewTimer;
    CountdownClock::TimePoint SaveDate;
    // Set by the timer's thread; the frame shows the time left.
    std::atomic<bool> checkView{false};
    bool complete = false;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    void SetView(bool status);

  private:
    void Check();
};
