#pragma once

#include <cstdint>
#include <string>

#include "core/root_object.h"

namespace quorvane {

// A pooled countdown with running, pausing and completion. The save records keep their
// countdowns in zone::Timer instead; this class is kept for the screens' timer hooks.
class Timer : public RootObject {
public:
    enum Mode : int32_t {
        Endless = 0,  // never completes and ignores setCurrentTime
        Limited = 1,  // completes when the current time reaches the end
    };

    Timer() = default;
    ~Timer() override = default;

    QUORVANE_POOLED_CLASS(Timer)
    void onClear(bool first) override;

    virtual void run(float dt);
    virtual bool isActive() const { return state == 0; }
    virtual bool isComplete() const { return state == 2; }
    virtual void startTimer(int64_t s, int64_t e);
    virtual void startTimer(int64_t s, Mode m);
    virtual void startDurationTimer(int64_t s, uint64_t d) { startTimer(s, s + static_cast<int64_t>(d)); }
    virtual void initDurationTimer(int64_t s, uint64_t d) { startDurationTimer(s, d); }

    bool isNone() const { return state == -1; }
    void start() { state = 0; }
    void pause() { state = 3; }
    void finish() {}

    void setStartTime(int64_t t) { startTime = t; }
    void setEndTime(int64_t t) { endTime = t; }
    // Ignored while unset, in the endless mode, or for a time before the current one.
    void setCurrentTime(int64_t t);
    void addDuration(uint64_t d) { endTime += static_cast<int64_t>(d); }

    double getRemainingTime() const { return static_cast<double>(endTime) - currentTime; }
    bool isTimeout() const { return getRemainingTime() <= 0; }
    // Whole days left; 0 when the end has passed.
    uint64_t getRemainingDay() const;
    int64_t getRunTime() const { return static_cast<int64_t>(currentTime); }
    // "%.2d:%.2d:%.2d" of the current time in whole seconds, hours not wrapped.
    std::string formatRunTime() const;
    // Whole days from the current time to the end; below one day, the calendar days between
    // their local dates.
    int64_t distanceDays() const;

    int64_t startTime = 0;  // seconds
    double currentTime = 0;
    int64_t endTime = 0;  // seconds
    int32_t state = -1;   // -1 none, 0 running, 2 complete, 3 paused
    Mode mode = Limited;
};

}  // namespace quorvane
