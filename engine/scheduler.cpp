#include "engine/scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    for (Timer* timer : timers_) delete timer;
    for (Update* update : updates_) delete update;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) {
    for (Timer* timer : timers_) {
        if (!timer->dead && timer->target == target && timer->key == key) return timer;
    }
    return nullptr;
}

void Scheduler::schedule(ScheduleCallback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (Timer* old = findTimer(key, target)) old->dead = true;
    auto* timer = new Timer;
    timer->callback = std::move(callback);
    timer->target = target;
    timer->key = key;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.0f;
    timers_.push_back(timer);
    if (paused) paused_.insert(target);
    if (!updating_) purgeDead();
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* timer = findTimer(key, target)) {
        timer->dead = true;
        if (!updating_) purgeDead();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (Timer* timer : timers_) {
        if (timer->target == target) timer->dead = true;
    }
    for (Update* update : updates_) {
        if (update->target == target) update->dead = true;
    }
    paused_.erase(target);
    if (!updating_) purgeDead();
}

void Scheduler::unscheduleAll() {
    for (Timer* timer : timers_) timer->dead = true;
    for (Update* update : updates_) update->dead = true;
    paused_.clear();
    if (!updating_) purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer* timer) {
        return !timer->dead && timer->target == target && timer->key == key;
    });
}

void Scheduler::scheduleUpdate(ScheduleCallback callback, const void* target, int priority, bool paused) {
    for (Update* update : updates_) {
        if (update->target == target) update->dead = true;
    }
    auto* entry = new Update;
    entry->callback = std::move(callback);
    entry->target = target;
    entry->priority = priority;
    // Arrivals go to the end; purgeDead restores the priority order once no walk runs.
    updates_.push_back(entry);
    if (paused) paused_.insert(target);
    if (!updating_) purgeDead();
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Update* update : updates_) {
        if (update->target == target) update->dead = true;
    }
    if (!updating_) purgeDead();
}

void Scheduler::pauseTarget(const void* target) { paused_.insert(target); }

void Scheduler::resumeTarget(const void* target) { paused_.erase(target); }

bool Scheduler::isTargetPaused(const void* target) const { return paused_.count(target) != 0; }

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return !t->dead; }));
}

void Scheduler::update(float frameTime) {
    const float dt = frameTime * timeScale_;
    updating_ = true;

    // Entries added during the walk start with the next frame.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        // Entries are freed only once the walk ends, so the callback may unschedule itself.
        Update* update = updates_[i];
        if (update->dead || isTargetPaused(update->target)) continue;
        update->callback(dt);
    }

    const size_t timerCountNow = timers_.size();
    for (size_t i = 0; i < timerCountNow; ++i) {
        Timer* timer = timers_[i];
        if (timer->dead || isTargetPaused(timer->target)) continue;
        timer->elapsed += dt;
        runDue(*timer, dt);
    }

    updating_ = false;
    purgeDead();
}

// Fires once for every interval (or the delay) that has passed, keeping what is left over for
// the next: counted runs follow the frame clock whatever the frame length. Every-frame timers
// run once a frame with the frame time.
void Scheduler::runDue(Timer& timer, double frameTime) {
    if (!timer.waitingForDelay && timer.interval <= 0.0) {
        timer.elapsed = 0;
        fire(timer, static_cast<float>(frameTime));
        return;
    }
    for (unsigned runs = 0; !timer.dead && !isTargetPaused(timer.target); ++runs) {
        const double due = timer.waitingForDelay ? timer.delay : timer.interval;
        if (timer.elapsed + kTimeEpsilon < due) return;
        if (runs == kMaxRunsPerFrame) {
            timer.elapsed = 0;  // a backlog this long is dropped; the next interval starts afresh
            return;
        }
        timer.elapsed -= due;
        timer.waitingForDelay = false;
        fire(timer, static_cast<float>(due));
        // After the delay, an every-frame timer waits for the next frame.
        if (timer.interval <= 0.0) {
            timer.elapsed = 0;
            return;
        }
    }
}

void Scheduler::fire(Timer& timer, float passed) {
    ++timer.timesFired;
    if (timer.repeat != kRepeatForever && timer.timesFired > timer.repeat) timer.dead = true;
    // The callback may unschedule or replace this very timer; the entry lives until the walk ends.
    timer.callback(passed);
}

void Scheduler::purgeDead() {
    auto deadTimer = std::remove_if(timers_.begin(), timers_.end(), [](Timer* timer) {
        if (!timer->dead) return false;
        delete timer;
        return true;
    });
    timers_.erase(deadTimer, timers_.end());
    auto deadUpdate = std::remove_if(updates_.begin(), updates_.end(), [](Update* update) {
        if (!update->dead) return false;
        delete update;
        return true;
    });
    updates_.erase(deadUpdate, updates_.end());
    std::stable_sort(updates_.begin(), updates_.end(),
                     [](const Update* l, const Update* r) { return l->priority < r->priority; });
}

}  // namespace engine
