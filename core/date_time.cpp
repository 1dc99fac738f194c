/*
 * Converts whole seconds since the epoch to local calendar fields and back, and into short
 * remaining-time texts. Fields come from localtime_r and go back through mktime, so both
 * directions follow the device's time zone. The new-day test instead subtracts serial day numbers
 * built from the two local dates.
 */
#include "core/date_time.h"

#include <algorithm>
#include <cstdio>

#include "engine/clock.h"

namespace quorvane {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kHour = 3600;

// The texts are short by design; anything longer is cut to 14 characters.
constexpr size_t kMaxText = 14;

// snprintf returns the length the whole text needs, even if the buffer cut it; the cap, smaller
// than the buffer, keeps the copy within what was written.
template <class... Args>
std::string formatted(const char* pattern, Args... args) {
    char text[64];
    const int length = std::snprintf(text, sizeof(text), pattern, args...);
    if (length <= 0) return std::string();
    return std::string(text, std::min(static_cast<size_t>(length), kMaxText));
}

std::tm localCalendar(int64_t t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm calendar{};
    localtime_r(&time, &calendar);
    return calendar;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
    // negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The -3 wraps in unsigned arithmetic and still yields m - 3. For 1970-01-01: era 4, yoe 369,
    // doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t localDayNumber(int64_t t) {
    const std::tm c = localCalendar(t);
    return daysFromCivil(int64_t{c.tm_year} + 1900, static_cast<unsigned>(c.tm_mon + 1),
                         static_cast<unsigned>(c.tm_mday));
}

}  // namespace

DateTime::DateTime(const char* text) { parse(text); }

DateTime::DateTime(int64_t time) {
    const std::tm c = localCalendar(time);
    year = c.tm_year + 1900;
    month = c.tm_mon + 1;
    day = c.tm_mday;
    hour = c.tm_hour;
    minute = c.tm_min;
    second = c.tm_sec;
}

DateTime::DateTime(const std::tm* calendar) {
    if (!calendar) return;
    char text[64];
    // strftime undoes the record's offsets (years from 1900, months from 0) and writes the very
    // form parse reads. yday is not carried over.
    if (std::strftime(text, sizeof(text), "%F %T", calendar) > 0) parse(text);
}

void DateTime::parse(const char* text) {
    if (!text) return;
    // Scanning stops at the first mismatch, and the remaining fields keep their values: "2019-3"
    // sets just year and month.
    std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
}

int64_t DateTime::SystemTime() { return std::clamp(engine::WallClock::now(), -kClockLimit, kClockLimit); }

std::string DateTime::FormatHour(int64_t s) {
    return formatted("%lldh%.2lldm", static_cast<long long>(s / kHour), static_cast<long long>(s % kHour / 60));
}

std::string DateTime::FormatDay(int64_t s) {
    return formatted("%lldd%s", static_cast<long long>(s / kDay), FormatHour(s % kDay).c_str());
}

std::string DateTime::FormatMinute(int64_t s) {
    return formatted("%.2lld:%.2lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
}

std::string DateTime::FormatSecond(int64_t s) { return formatted("%llds", static_cast<long long>(s)); }

std::string DateTime::FormatNormal(int64_t s) {
    return formatted("%.2lld:%.2lld:%.2lld", static_cast<long long>(s / kHour), static_cast<long long>(s % kHour / 60),
                     static_cast<long long>(s % 60));
}

std::string DateTime::FormatAuto(int64_t s) {
    // The comparisons are strict, so exactly 86400 falls through to the hours and reads "24h00m".
    if (s > kDay) return FormatDay(s);
    if (s > kHour) return FormatHour(s);
    if (s > 60) return FormatMinute(s);
    return FormatSecond(s);
}

int DateTime::PastDays(int64_t a, int64_t b) {
    const int64_t d = b - a;
    if (d >= kDay) return static_cast<int>(d / kDay);
    // When b is before a this is zero or negative, so NewDay stays false after the clock is set
    // back.
    return static_cast<int>(localDayNumber(b) - localDayNumber(a));
}

std::string DateTime::format() const {
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, hour, minute, second);
    return text;
}

int64_t DateTime::getTotalSecond() const {
    // mktime normalises this copy, not the object: February 31 counts as early March while the
    // fields stay as they were.
    std::tm c{};
    c.tm_year = year - 1900;
    c.tm_mon = month - 1;
    c.tm_mday = day;
    c.tm_hour = hour;
    c.tm_min = minute;
    c.tm_sec = second;
    c.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&c));
}

void DateTime::convertDateTime(const int64_t& t) {
    const std::tm c = localCalendar(t);
    year = c.tm_year + 1900;
    month = c.tm_mon + 1;
    day = c.tm_mday;
    yday = c.tm_yday;
    hour = c.tm_hour;
    minute = c.tm_min;
    second = c.tm_sec;
}

}  // namespace quorvane
