/*
 * Drives a countdown through its states: a start method sets it running, run() adds frame time,
 * and a limited timer completes in run() or setCurrentTime. The current time is a double so that
 * fractions of a second add up.
 */
#include "core/timer.h"

#include <cstdio>

#include "core/date_time.h"

namespace quorvane {

void Timer::onClear(bool /*first*/) {
    startTime = 0;
    currentTime = 0;
    endTime = 0;
    state = -1;
    mode = Limited;
}

void Timer::run(float dt) {
    if (!isActive()) return;
    currentTime += dt;
    if (mode == Limited && getRemainingTime() <= 0) state = 2;
}

// Leaves the mode as it was; onClear sets it back to Limited.
void Timer::startTimer(int64_t s, int64_t e) {
    startTime = s;
    currentTime = static_cast<double>(s);
    endTime = e;
    state = 0;
}

void Timer::startTimer(int64_t s, Mode m) {
    startTime = s;
    // Counts up from 0, not from s, so getRunTime gives elapsed seconds.
    currentTime = 0;
    state = 0;
    mode = m;
}

void Timer::setCurrentTime(int64_t t) {
    if (state == -1 || mode == Endless || currentTime > static_cast<double>(t)) return;
    currentTime = static_cast<double>(t);
    if (endTime - t <= 0) state = 2;
}

uint64_t Timer::getRemainingDay() const {
    const double left = getRemainingTime();
    // Converting a negative double to unsigned is undefined, hence the test first.
    return left > 0 ? static_cast<uint64_t>(left / 86400) : 0;
}

std::string Timer::formatRunTime() const {
    const long long s = static_cast<long long>(currentTime);
    char text[32];
    std::snprintf(text, sizeof(text), "%.2lld:%.2lld:%.2lld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

int64_t Timer::distanceDays() const {
    const int64_t from = static_cast<int64_t>(currentTime);
    const DateTime current(from);
    const DateTime end(endTime);
    const int64_t days = current.distanceDays(end);
    return days >= 1 ? days : DateTime::PastDays(from, endTime);
}

}  // namespace quorvane
