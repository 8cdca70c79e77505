/*
 * Tells the local date and time and does calendar sums on it. Now takes the frozen moment if there
 * is one, otherwise the system clock, and shifts either by the offset setting. Day sums go through
 * a running day number, made by DaysFromCivil and undone by CivilFromDays, so month ends and leap
 * years come out by themselves. g_mutex guards the frozen moment.
 */
#include "engine/core/DateClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/core/Settings.h"

namespace engine {

namespace {

std::mutex g_mutex;
std::optional<LocalDateTime> g_frozen;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // January and February count to the year before, which puts the leap day at the end of the
    // counted year. 1970-01-01 becomes year 1969, era 4, year 369 of it, day 306: 584388 + 135080
    // - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down to their
    // era.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

LocalDateTime DateClock::Now() {
    std::optional<LocalDateTime> frozen;
    {
        // Held just for the copy, so the settings are read outside the lock.
        std::lock_guard lock(g_mutex);
        frozen = g_frozen;
    }
    LocalDateTime t;
    if (frozen) {
        t = *frozen;
    } else {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        t = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }
    return AddDays(t, Settings::GetInt(kOffsetSetting, 0));
}

void DateClock::Freeze(const LocalDateTime& at) {
    std::lock_guard lock(g_mutex);
    g_frozen = at;
}

void DateClock::Unfreeze() {
    std::lock_guard lock(g_mutex);
    g_frozen.reset();
}

std::string DateClock::Format(const LocalDateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<LocalDateTime> DateClock::Parse(std::string_view text) {
    LocalDateTime t;
    char tail = 0;
    std::string s(text);
    // A seventh match in tail would mean leftover text, so exactly six are wanted. %2d also takes
    // a sign, hence the tests below for negative times.
    if (s.size() != 19 || std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &t.month, &t.day, &t.year, &t.hour,
                                      &t.minute, &t.second, &tail) != 6)
        return std::nullopt;
    // The month is tested before DaysInMonth uses it as an index.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return std::nullopt;
    return t;
}

long long DateClock::DaysBetween(const LocalDateTime& a, const LocalDateTime& b) {
    // The time of day is ignored: 23:59 to 00:01 the next day is 1.
    return DaysFromCivil(b.year, b.month, b.day) - DaysFromCivil(a.year, a.month, a.day);
}

LocalDateTime DateClock::AddDays(const LocalDateTime& t, long long days) {
    if (days == 0) return t;
    LocalDateTime out = t;
    CivilFromDays(DaysFromCivil(t.year, t.month, t.day) + days, out.year, out.month, out.day);
    return out;
}

}  // namespace engine
