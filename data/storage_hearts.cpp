// Hearts: up to ten, one back every 20 minutes (also while the game is closed), or unlimited for
// a granted time.
#include <algorithm>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/log.h"

namespace quorvane {

namespace {

constexpr int kRefillSource = 2;

}  // namespace

void StorageData::loadHeart() {
    const std::string text = getStringStorage(HeartSection);
    const int64_t now = DateTime::SystemTime();
    zone::Heart read = heart;
    if (text.empty() || !readRecord(JsonTool::formatHeart(read, text), text)) {
        if (!text.empty()) engine::log("storage: the heart record does not read; the hearts are full");
        heart.state = StateDone;
        heart.amount = kHeartMax;
    } else {
        heart = read;
        if (heart.amount < 0) {
            engine::log("storage: the heart record holds %d hearts; it holds none", heart.amount);
            heart.amount = 0;
        }
        if (heart.amount > kHeartMax && heart.state != StateUnlimited) {
            // Ten is full: more would never be spent down to a refill.
            engine::log("storage: the heart record holds %d hearts; it holds %d", heart.amount, kHeartMax);
            heart.amount = kHeartMax;
            heart.state = StateDone;
        }
        // A record that neither refills, nor is full, nor unlimited would never move again.
        const bool consistent = heart.state == StateRunning || heart.state == StateUnlimited ||
                                (heart.state == StateDone && heart.amount >= kHeartMax);
        if (!consistent) {
            engine::log("storage: the heart record holds the state %d with %d hearts; it starts over", heart.state,
                        heart.amount);
            if (heart.amount >= kHeartMax) {
                heart.state = StateDone;
                heart.amount = kHeartMax;
            } else {
                heart.state = StateRunning;
                resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, now);
            }
        } else if (heart.state == StateRunning && heart.timer.end - heart.timer.current > kHeartRefillSeconds) {
            // No heart is ever more than one period away.
            heart.timer.end = heart.timer.current + kHeartRefillSeconds;
        }
        updateHeart(now);
    }
    saveHeart();
}

void StorageData::updateHeart(int64_t now) {
    const double nowTime = static_cast<double>(now);
    if (heart.state == StateUnlimited) {
        // A current time after now means the clock went back: unlimited hearts end at once
        // rather than last for the jump. Fewer than ten refill from now (a full record would
        // never bring them back).
        if (heart.timer.current > nowTime) {
            heart.state = heart.amount >= kHeartMax ? StateDone : StateRunning;
            resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, now);
        } else {
            heart.timer.current = nowTime;
        }
        return;
    }
    if (heart.state != StateRunning) return;
    if (heart.amount >= kHeartMax) {
        heart.state = StateDone;
        return;
    }
    // After the clock went back the current time stays ahead of now, so the period keeps what
    // was left of it.
    if (heart.timer.current < nowTime) heart.timer.current = nowTime;
    const int64_t left = countdown::remaining(heart.timer);
    if (left >= 0) return;
    const int64_t overdue = left == INT64_MIN ? INT64_MAX : -left;
    const int64_t periods = overdue / kHeartRefillSeconds;
    // The heart due at the end, and one per whole period after it.
    if (periods + 1 >= static_cast<int64_t>(kHeartMax) - heart.amount) {
        heart.state = StateDone;
        heart.amount = kHeartMax;
        return;
    }
    heart.amount += static_cast<int32_t>(periods + 1);
    // The part of the running period already elapsed still counts.
    resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds - overdue % kHeartRefillSeconds, now);
}

void StorageData::tickHeart(float dt) {
    if (heart.state == StateUnlimited) {
        heart.timer.current += dt;
        if (countdown::remaining(heart.timer) > 0) return;
        resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, 0);
        heart.state = heart.amount >= kHeartMax ? StateDone : StateRunning;
        saveHeart();
        return;
    }
    if (heart.state != StateRunning) return;
    heart.timer.current += dt;
    if (countdown::remaining(heart.timer) > 0) return;
    resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, 0);
    StoreServices::reports()->statsItem(kItemNames[Heart], 1, kRefillSource);
    if (Item* item = getItem(Heart)) {
        const bool wasNine = heart.amount >= kHeartMax - 1;
        heart.amount += 1;
        if (wasNine) {
            heart.state = StateDone;
            heart.amount = kHeartMax;
            saveHeart();
        }
        addAmount(item->amount, 1);
        saveItem(Heart);
    }
    heart.state = heart.amount >= kHeartMax ? StateDone : StateRunning;
    saveHeart();
}

void StorageData::useHeart(int n) {
    if (n <= 0 || heart.amount < n) return;
    if (heart.state == StateRunning) {
        heart.amount -= n;
    } else if (heart.state == StateDone) {
        heart.amount -= n;
        if (heart.amount < kHeartMax) {
            heart.state = StateRunning;
            resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, 0);
        }
    }
}

bool StorageData::grantHearts(int n) {
    if (isHeartEndless()) return true;
    if (!addAmount(heart.amount, n)) {
        engine::log("storage: taking %d hearts from %d would leave fewer than none; refused", -n, heart.amount);
        return false;
    }
    if (heart.amount >= kHeartMax) {
        heart.state = StateDone;
        heart.amount = kHeartMax;
    } else if (heart.state == StateDone) {
        // Taken below ten: a full record would never bring them back.
        heart.state = StateRunning;
        resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, 0);
    }
    // Saved at once below ten as well: a grant goes with what paid for it (gold, a video, a won
    // level), which is saved at once too.
    saveHeart();
    return true;
}

void StorageData::addHeartEndless(int64_t seconds) {
    if (isHeartEndless()) {
        heart.timer.end += static_cast<double>(seconds);
    } else {
        const int64_t now = DateTime::SystemTime();
        heart.timer.start = static_cast<double>(now);
        heart.timer.current = static_cast<double>(now);
        heart.timer.end = static_cast<double>(countdown::addSeconds(now, seconds));
    }
    heart.state = StateUnlimited;
    saveHeart();
}

void StorageData::resetHeartTimer(int64_t seconds) {
    resetTimer(heart.timer, heart.timer.state, seconds, 0);
    saveHeart();
}

}  // namespace quorvane
