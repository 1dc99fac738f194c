#pragma once

// Arithmetic that the save store's countdowns share: whole seconds left, the catch-up of a
// countdown to the present, and the random pick of the store's draws.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/date_time.h"
#include "data/timer.h"

namespace quorvane {
namespace countdown {

// Seconds truncated toward zero; a time far outside the 64-bit range saturates instead of
// overflowing (a stored record may hold any finite number).
inline int64_t wholeSeconds(double seconds) {
    constexpr double kLimit = 9.0e18;
    if (!(seconds == seconds)) return 0;
    if (seconds >= kLimit) return INT64_MAX;
    if (seconds <= -kLimit) return INT64_MIN;
    return static_cast<int64_t>(seconds);
}

// A stored time for the calendar: whole seconds held within some hundred thousand years of the
// epoch, so that day arithmetic on a broken record cannot overflow.
inline int64_t calendarTime(double seconds) {
    constexpr int64_t kFar = 10000000000000;  // 1e13 s
    return std::clamp<int64_t>(wholeSeconds(seconds), -kFar, kFar);
}

// The same for a time that a caller hands in as "now": held where the clock holds itself, so
// that every countdown started from it lasts exactly its length.
inline int64_t clockTime(int64_t seconds) {
    return std::clamp<int64_t>(seconds, -DateTime::kClockLimit, DateTime::kClockLimit);
}

// a + b, held at the ends of the 64-bit range instead of overflowing.
inline int64_t addSeconds(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

// end - current in whole seconds.
inline int64_t remaining(const zone::Timer& timer) { return wholeSeconds(timer.end - timer.current); }

// Moves a countdown's current time to now. When the device clock went back, now lies before
// the stored current time and the period would grow by the jump; its end is then held to one
// period from now.
inline void moveTo(zone::Timer& timer, int64_t now, int64_t period) {
    timer.current = static_cast<double>(clockTime(now));
    if (timer.end - timer.current > static_cast<double>(period))
        timer.end = timer.current + static_cast<double>(period);
}

// An index from 0 to count - 1: int(r * count) with r = rand() / 2^31.
inline int randomIndex(int count) {
    if (count <= 0) return 0;
    const double r = static_cast<double>(std::rand()) / 2147483648.0;
    const int index = static_cast<int>(r * count);
    return index < count ? index : count - 1;
}

}  // namespace countdown
}  // namespace quorvane
