/*
 * Answers the time from a fixed value first, then from a set source, then from the system clock,
 * using one shared state.
 */
#include "engine/clock.h"

#include <ctime>
#include <memory>

namespace engine {

namespace {

struct ClockState {
    std::function<int64_t()> source;
    bool fixed = false;
    int64_t fixedValue = 0;
};

ClockState& state() {
    static ClockState current;
    return current;
}

}  // namespace

int64_t WallClock::now() {
    ClockState& s = state();
    if (s.fixed) return s.fixedValue;
    if (s.source) return s.source();
    return static_cast<int64_t>(std::time(nullptr));
}

void WallClock::setSource(std::function<int64_t()> source) {
    ClockState& s = state();
    // A fixed value would otherwise hide the new source.
    s.fixed = false;
    s.source = std::move(source);
}

void WallClock::setFixed(int64_t secondsSinceEpoch) {
    ClockState& s = state();
    s.fixed = true;
    s.fixedValue = secondsSinceEpoch;
}

void WallClock::advance(int64_t seconds) {
    ClockState& s = state();
    // Freezes a running clock at its present reading first, so it no longer ticks afterwards. From
    // 100, advancing by 5 gives a constant 105.
    if (!s.fixed) setFixed(now());
    s.fixedValue += seconds;
}

void WallClock::reset() {
    ClockState& s = state();
    s.fixed = false;
    s.source = nullptr;
}

bool WallClock::isReplaced() {
    const ClockState& s = state();
    return s.fixed || static_cast<bool>(s.source);
}

}  // namespace engine
