/*
 * Turns wall-clock times into text and back, and runs the components that keep such text in
 * PlayerPrefs. Deadlines go out through Format in UTC and come back through Parse, so a change of
 * time zone does not move them. In CarTimeSelected the periodic timer only raises a flag; the next
 * Update takes it and does the reading and drawing in Check, which also stops the timer once the
 * deadline is reached.
 */
#include "game/events/Countdowns.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using Clock = std::chrono::system_clock;

namespace {

std::string Written(CountdownClock::TimePoint t, const char* format, bool utc) {
    std::time_t s = Clock::to_time_t(t);
    std::tm tm{};
    if (utc)
        gmtime_r(&s, &tm);
    else
        localtime_r(&s, &tm);
    // Both formats in use give 19 characters for a four-digit year, which fits with the
    // terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

}  // namespace

std::string CountdownClock::Format(TimePoint t) {
    return Written(t, "%Y-%m-%d %H:%M:%S", true);
}

std::string CountdownClock::LocalText(TimePoint t) {
    return Written(t, "%d.%m.%Y %H:%M:%S", false);
}

// The text is checked in two passes: first its shape, character by character, then whether the
// calendar has such a moment. Either failure gives nullopt, as does blank text.
std::optional<CountdownClock::TimePoint> CountdownClock::Parse(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const std::string s = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // Exactly "dddd-dd-dd dd:dd:dd".
    static const char shape[] = "0000-00-00 00:00:00";
    if (s.size() != sizeof shape - 1) return std::nullopt;
    // A '0' in the shape stands for any digit and every other character must match itself. This is
    // what lets the stoi calls below run without a chance to throw.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (shape[i] == '0' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return std::nullopt;
    auto num = [&](std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); };
    std::tm tm{};
    // The tm fields count years from 1900 and months from 0, so "2024-03-05" gives 124 and 2.
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    // timegm normalises its argument in place, so the fields asked for are kept to compare with.
    // "2023-02-30" comes back as March 2: month 1 has become 2 and the text is refused.
    const std::tm asked = tm;
    std::time_t t = timegm(&tm);
    // A day or time that does not exist (February 30, 25 o'clock) is not a date.
    if (tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday ||
        tm.tm_hour != asked.tm_hour || tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec)
        return std::nullopt;
    return Clock::from_time_t(t);
}

std::string CountdownClock::Left(std::chrono::seconds left) {
    const long long total = left.count();
    char buf[48];
    // Hours are not wrapped at a day: 176709 seconds give 49, 5 and 9, written "49:05:09".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

void TimeButton::Start() {
    const std::string key = Key + "Date";
    // The stored text serves here only as a mark that an earlier start took place; it is compared
    // with kNoDate, never parsed.
    if (PlayerPrefs::GetString(key, kNoDate) != kNoDate) {
        if (Button) Button->SetActive(true);
        return;
    }
    if (Button) Button->SetActive(false);
    currentTime = CountdownClock::now();
    PlayerPrefs::SetString(key, CountdownClock::LocalText(currentTime));
}

void CarTimeControl::Start() {
    Invoke("InvokeStart", kStartDelay, &CarTimeControl::InvokeStart);
}

void CarTimeControl::InvokeStart() {
    const auto now = CountdownClock::now();
    // Keys and hours pair up by position; surplus entries of the longer list are ignored.
    for (std::size_t i = 0; i < KEYS.size() && i < HOURS.size(); ++i) {
        // Set once per installation: a key that holds a deadline keeps it.
        if (!PlayerPrefs::GetString(KEYS[i], "").empty()) continue;
        PlayerPrefs::SetString(KEYS[i], CountdownClock::Format(now + std::chrono::hours(HOURS[i])));
    }
    for (auto& g : timeObjs)
        if (g) g->SetActive(true);
}

void CarTimeSelected::OnEnable() {
    viewTimer = PeriodicTimer([this] { checkView = true; }, kViewMs, kViewMs);
    // Shows the right state at once instead of after the first tick. The timer has to be in place
    // before this, because Check reschedules or stops it.
    Check();
}

void CarTimeSelected::OnDisable() {
    viewTimer.Dispose();
}

void CarTimeSelected::Update() {
    // Reads and clears the flag in one step, so a tick arriving during Check is kept for the next
    // frame. Several ticks between two frames lead to one check.
    if (!checkView.exchange(false)) return;
    Check();
}

void CarTimeSelected::Check() {
    const auto deadline = CountdownClock::Parse(PlayerPrefs::GetString(KEY, ""));
    // The cast drops fractions, so with 0.4 seconds left the result is 0 and the deadline already
    // counts as passed.
    const auto left =
        deadline ? std::chrono::duration_cast<std::chrono::seconds>(*deadline - CountdownClock::now())
                 : std::chrono::seconds(0);
    if (deadline) SaveDate = *deadline;
    // No deadline (none stored, or not a date) counts as passed.
    if (left.count() <= 0) {
        complete = true;
        viewTimer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
        gameObject()->SetActive(false);
        return;
    }
    if (outStr) outStr->SetText(CountdownClock::Left(left));
    gameObject()->SetActive(true);
    viewTimer.Change(kViewMs, kViewMs);
}

void CarTimeSelected::SetView(bool status) {
    if (TimeViewBODY) TimeViewBODY->SetActive(status);
}
