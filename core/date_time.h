#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/root_object.h"

namespace quorvane {

// The game's one clock, its new-day test and the texts of remaining times. Times are whole
// seconds since the epoch; calendar questions use the device's local time. As a value it is a
// calendar record (never borrowed from a pool).
class DateTime : public RootObject {
public:
    DateTime() = default;
    // "%d-%d-%d %d:%d:%d"; fields the text does not supply stay 0.
    explicit DateTime(const char* text);
    // The local calendar fields of a time.
    explicit DateTime(int64_t time);
    // The fields of a C calendar record.
    explicit DateTime(const std::tm* calendar);
    ~DateTime() override = default;

    QUORVANE_POOLED_CLASS(DateTime)
    void onClear(bool) override {}

    // Now, from the platform's wall clock (tests set it), held within kClockLimit of the epoch.
    static int64_t SystemTime();
    // About 317,000 years. The save records keep times as doubles, which hold whole seconds only
    // up to 2^53: a clock near the ends of the 64-bit range would make a 3600 s countdown last
    // 4096 s (or none).
    static constexpr int64_t kClockLimit = 10000000000000;

    // Remaining-time texts; divisions truncate toward zero, at most 14 characters.
    static std::string FormatHour(int64_t s);    // "1h02m"
    static std::string FormatDay(int64_t s);     // "1d1h01m"
    static std::string FormatMinute(int64_t s);  // "62:05", minutes not wrapped
    static std::string FormatSecond(int64_t s);  // "5s"
    static std::string FormatNormal(int64_t s);  // "01:02:05", hours not wrapped
    // Days above 86400 s, hours from 3601, minutes from 61, seconds below: 3600 is "60:00".
    static std::string FormatAuto(int64_t s);

    // Whole days from a to the later b. A day or more apart: the whole 24-hour periods (30 hours
    // is one day). Less: the calendar days between the two local dates (23:50 to 00:10 is one).
    static int PastDays(int64_t a, int64_t b);
    static bool NewDay(int64_t a, int64_t b) { return PastDays(a, b) > 0; }

    // "2019-03-05 07:08:09".
    std::string format() const;
    // The time of the local calendar fields; the C library decides daylight saving.
    int64_t getTotalSecond() const;
    void convertDateTime(const int64_t& t);
    int64_t distanceDays(const DateTime& other) const { return distanceSeconds(other) / 86400; }
    int64_t distanceSeconds(const DateTime& other) const { return other.getTotalSecond() - getTotalSecond(); }
    bool passDateTime(const DateTime& other) const { return getTotalSecond() >= other.getTotalSecond(); }
    void addDay(int n) { addSeconds(int64_t{n} * 86400); }
    void addHour(int n) { addSeconds(int64_t{n} * 3600); }
    void addMinute(int n) { addSeconds(int64_t{n} * 60); }
    void addSecond(int n) { addSeconds(n); }

    int32_t year = 0;
    int32_t month = 0;  // 1 to 12
    int32_t day = 0;    // 1 to 31
    int32_t yday = 0;   // 0 to 365; set only by convertDateTime and the add operations
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;  // 0 to 60

private:
    void parse(const char* text);
    void addSeconds(int64_t seconds) { convertDateTime(getTotalSecond() + seconds); }
};

}  // namespace quorvane
