#pragma once
// The calendar the game reads: the system's time converted to local time, moved by whole days with
// the setting "clock.offsetDays" (a run can start "tomorrow"), or frozen at a given moment by a
// test. Dates are written as "MM/dd/yyyy HH:mm:ss", the general date-time text of the invariant
// culture, and read back from it.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocalDateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;
};

class DateClock {
  public:
    static constexpr const char* kOffsetSetting = "clock.offsetDays";

    static LocalDateTime Now();
    // Now() answers `at` (plus the day offset) until Unfreeze.
    static void Freeze(const LocalDateTime& at);
    static void Unfreeze();

    static std::string Format(const LocalDateTime& t);
    // nullopt for anything but a valid date in that form.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    // Calendar days from a to b: each taken at noon of its own day, the difference in whole days.
    static long long DaysBetween(const LocalDateTime& a, const LocalDateTime& b);
    static LocalDateTime AddDays(const LocalDateTime& t, long long days);
};

}  // namespace engine
