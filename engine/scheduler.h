#pragma once

#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

using ScheduleCallback = std::function<void(float)>;

// Timed callbacks on the frame clock, kept per target (a node or any object address).
// Order is deterministic: per-frame updates by priority then by arrival, then the timers in
// one arrival order across all targets (a key scheduled again goes to the end).
class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    // Times within this margin count as reached, so that 6 frames of 1/60 s make 0.1 s.
    static constexpr double kTimeEpsilon = 1e-6;
    // The most runs one timer makes in one frame; a longer backlog is dropped.
    static constexpr unsigned kMaxRunsPerFrame = 600;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls back every `interval` seconds (0: every frame), first after `delay` (no delay:
    // after the first interval), then `repeat` more times (kRepeatForever: until
    // unscheduled). Overshoot is kept: in one frame a timer runs once for every interval that
    // has passed (at most kMaxRunsPerFrame times), and each run receives the time it stands
    // for (the interval, the delay, or for an every-frame timer the frame time). Scheduling a
    // key again replaces the old entry.
    void schedule(ScheduleCallback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(ScheduleCallback callback, const void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // A per-frame update, called with the frame time. Lower priority runs first.
    void scheduleUpdate(ScheduleCallback callback, const void* target, int priority, bool paused);
    void unscheduleUpdate(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies the frame time handed to every callback.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer {
        ScheduleCallback callback;
        const void* target = nullptr;
        std::string key;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = kRepeatForever;
        unsigned timesFired = 0;
        bool waitingForDelay = false;
        bool dead = false;
    };
    struct Update {
        ScheduleCallback callback;
        const void* target = nullptr;
        int priority = 0;
        bool dead = false;
    };

    Timer* findTimer(const std::string& key, const void* target);
    void runDue(Timer& timer, double frameTime);
    void fire(Timer& timer, float passed);
    void purgeDead();

    std::vector<Timer*> timers_;
    std::vector<Update*> updates_;
    std::unordered_set<const void*> paused_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
};

}  // namespace engine
