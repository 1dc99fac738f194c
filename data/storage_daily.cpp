// The daily reward (seven gifts, one per calendar day in a row) and the online reward (seconds
// played today against four thresholds).
#include <algorithm>
#include <iterator>
#include <string>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/log.h"

namespace quorvane {

namespace {

constexpr int kDailySource = 2;

// A day of the gift table: an item object, or a list of them of which the store keeps the first
// (the daily screen shows the whole list).
Item dailyGift(const rapidjson::Value& table, int day) {
    // A day that the table lacks, or whose list is empty, is read from this null value, so it
    // still yields an item and the gift list keeps its length.
    static const rapidjson::Value kNone;
    const std::string name = "Day_" + std::to_string(day);
    const rapidjson::Value* entry = &kNone;
    if (table.IsObject()) {
        // StringRef borrows the characters of name without copying them, so name has to outlive
        // the lookup.
        auto it = table.FindMember(rapidjson::StringRef(name.data(), name.size()));
        if (it != table.MemberEnd()) entry = &it->value;
    }
    if (entry->IsArray()) entry = entry->Empty() ? &kNone : &(*entry)[0];
    Item gift;
    JsonTool::formatToItem(gift, *entry);
    // Cleared after the read, so a free amount named in the table never reaches a gift.
    gift.free_amount = 0;
    return gift;
}

bool isDailyState(int32_t state) { return state == StateLocked || state == StateAvailable || state == StateTaken; }

}  // namespace

// --- daily reward ----------------------------------------------------------------------------

void StorageData::resetDailyReward() {
    // The gift is offered straight away; loadDailyReward puts StateLocked over this when the cycle
    // must wait. The timer is left alone, so the time of the last taken gift survives a reset.
    dailyReward.state = StateAvailable;
    dailyReward.day = 0;
    dailyReward.rewards.clear();
    const rapidjson::Value& table = LocalData::getInstance()->getDailyRewardDoc();
    // The table counts days from 1 and the record from 0: Day_1 lands at index 0 and Day_7 at
    // index 6. After a reset each day from 0 to 6 therefore has a gift.
    for (int day = 1; day <= kDailyGifts; ++day) dailyReward.rewards.push_back(dailyGift(table, day));
}

// Runs in load stage 2, after stage 0 has read the section keys and the player, because the
// catch-up at its end may raise the player's day count. Whatever path is taken, the record is
// written back.
void StorageData::loadDailyReward() {
    const std::string text = getStringStorage(DailyRewardSection);
    if (text.empty()) {
        resetDailyReward();
        dailyReward.state = StateLocked;
    } else {
        // The codec fills this copy before readRecord judges the text, so a text that is refused
        // leaves the live record untouched.
        zone::DailyReward read = dailyReward;
        if (readRecord(JsonTool::formatDailyReward(read, text), text)) {
            dailyReward = std::move(read);
            if (!isDailyState(dailyReward.state)) {
                // Neither locked, offered nor taken: nothing would move it again. The unlock rule
                // opens it again at its level.
                engine::log("storage: the daily reward holds the state %d; it is locked again", dailyReward.state);
                resetDailyReward();
                dailyReward.state = StateLocked;
            } else if (dailyReward.day < 0 || dailyReward.day >= kDailyGifts ||
                       static_cast<size_t>(dailyReward.day) >= dailyReward.rewards.size()) {
                engine::log("storage: the daily reward names the gift %d of %zu; the cycle starts again",
                            dailyReward.day, dailyReward.rewards.size());
                // resetDailyReward makes the gift available, so a lock has to be remembered and
                // set again. A gift stored as taken becomes available here.
                const bool locked = dailyReward.state == StateLocked;
                resetDailyReward();
                if (locked) dailyReward.state = StateLocked;
            }
        } else {
            // Locked until the unlock rule of the level load opens it, so a player below its
            // level is not offered it.
            engine::log("storage: the daily reward does not read; a new cycle waits for its level");
            resetDailyReward();
            dailyReward.state = StateLocked;
        }
        // Only a taken gift is moved on: one taken on an earlier day is offered again before the
        // save below. A locked or available record passes unchanged.
        updateDailyReward(DateTime::SystemTime());
    }
    saveDailyReward();
}

// Compares the calendar day of timer.current, set when the gift was taken, with today. Since the
// state leaves StateTaken once a new day is found, repeated calls count one play day for each
// taken gift.
void StorageData::updateDailyReward(int64_t now) {
    if (dailyReward.state != StateTaken) return;
    const int days = DateTime::PastDays(countdown::calendarTime(dailyReward.timer.current), countdown::clockTime(now));
    // Set even when no day has passed, so pastDay can measure from the taken gift to the latest
    // check. This early change stays in memory until some later save.
    dailyReward.timer.end = static_cast<double>(now);
    // Not a later day (or the clock went back): the gift stays taken.
    if (days <= 0) return;
    player.day += 1;
    statsDay();
    saveStorage(PlayerSection, true);
    if (days == 1) {
        // With day 2 taken yesterday, day 3 is offered. With day 6 taken, day becomes 7, which
        // names no gift, and the reset brings it back to 0 with a fresh list.
        const int taken = dailyReward.day;
        dailyReward.day += 1;
        if (taken >= kDailyGifts - 1) resetDailyReward();
    } else {
        // A missed day: back to the first gift.
        dailyReward.day = 0;
    }
    dailyReward.state = StateAvailable;
    saveDailyReward();
}

// Grants nothing itself. It stamps the time from which updateDailyReward counts days, and reports
// the index before any later call can move it on.
void StorageData::signinDaily() {
    dailyReward.state = StateTaken;
    dailyReward.timer.current = static_cast<double>(DateTime::SystemTime());
    StoreServices::reports()->statsDaily(dailyReward.day);
    saveDailyReward();
}

void StorageData::receiveDailyReward() {
    // Needed before the indexing below. The reset fills seven gifts and sets day 0, so the first
    // gift is granted in place of the one that could not be found.
    if (dailyReward.day < 0 || static_cast<size_t>(dailyReward.day) >= dailyReward.rewards.size()) {
        engine::log("storage: the daily reward names no gift (%d); the cycle starts again", dailyReward.day);
        resetDailyReward();
    }
    const Item gift = dailyReward.rewards[static_cast<size_t>(dailyReward.day)];
    bonusItem(gift, kDailySource);
    dailyReward.state = StateTaken;
    // The zero stands for now. The end lies 86400 seconds ahead, but it does not decide the next
    // offer: updateDailyReward goes by the calendar day of timer.current.
    resetTimer(dailyReward.timer, dailyReward.timer.state, 86400, 0);
    saveDailyReward();
}

int StorageData::pastDay(const zone::Timer& timer) const {
    return DateTime::PastDays(countdown::calendarTime(timer.current), countdown::calendarTime(timer.end));
}

bool StorageData::isNewDay(const zone::Timer& timer) const { return pastDay(timer) > 0; }

// --- online reward ---------------------------------------------------------------------------

void StorageData::resetOnline(int64_t now) {
    // The two fields differ in kind: start is a clock time that marks the day being counted, while
    // current is a number of seconds played, growing with each tick.
    online.timer.start = static_cast<double>(now);
    online.timer.current = 0;
    online.state = StateRunning;
    online.index = 0;
}

void StorageData::loadOnline() {
    const std::string text = getStringStorage(OnlineSection);
    const int64_t now = DateTime::SystemTime();
    // As with the daily reward, the text is read into a copy. Only state, index and timer are
    // taken over from it; the thresholds come from the constant further down.
    zone::Online read = online;
    bool fresh = text.empty();
    if (!fresh) {
        if (readRecord(JsonTool::formatOnline(read, text), text)) {
            online.state = read.state;
            online.index = read.index;
            online.timer = read.timer;
            // An index of 4 is valid, as all four rewards may be taken. A current time that is not
            // a number fails the last comparison and so counts as inconsistent.
            const bool consistent = (online.state == StateRunning || online.state == StateReady) && online.index >= 0 &&
                                    online.index <= 4 && online.timer.current >= 0;
            if (!consistent) {
                engine::log("storage: the online record holds the state %d with %d taken; today's count starts over",
                            online.state, online.index);
                fresh = true;
            }
        } else {
            engine::log("storage: the online record does not read; today's count starts over");
            fresh = true;
        }
    }
    if (fresh || DateTime::NewDay(countdown::calendarTime(online.timer.start), countdown::clockTime(now))) resetOnline(now);
    online.thresholds.assign(std::begin(kOnlineThresholds), std::end(kOnlineThresholds));
    saveOnline();
}

void StorageData::tickOnline(float dt) {
    // Once all rewards are taken the state is StateReady and the count stands still until
    // resetOnline starts another day.
    if (online.state == StateRunning) online.timer.current += dt;
}

bool StorageData::updateOnline(int64_t now) {
    if (!DateTime::NewDay(countdown::calendarTime(online.timer.start), countdown::clockTime(now))) return false;
    resetOnline(now);
    return true;
}

// Answers the index of the first threshold still ahead, which equals the number reached because
// the thresholds ascend. At 1300 seconds, 600 and 1200 are passed and 2400 is not, so the answer
// is 2; exactly 600 seconds already gives 1.
int StorageData::checkOnlineTimer() const {
    const int count = static_cast<int>(online.thresholds.size());
    for (int i = 0; i < count; ++i) {
        if (online.thresholds[static_cast<size_t>(i)] > online.timer.current) return i;
    }
    return count;
}

bool StorageData::haveOnline() const {
    if (online.state == StateReady) return false;
    const int reached = checkOnlineTimer();
    // At 1300 seconds with one reward taken, 2 differs from 1 and a reward is waiting; after the
    // second is taken the numbers match and nothing is.
    return reached > 0 && reached != online.index;
}

int StorageData::getOnlineReward(int reached) {
    const int last = static_cast<int>(std::size(kOnlineThresholds));
    // One step per call: with 2 reached and none taken, two calls answer 1 and 2, and a third
    // still answers 2. The smaller bound keeps the index at 4 even for a larger argument.
    if (online.index < std::min(reached, last)) online.index += 1;
    // The last reward closes the day: this state stops tickOnline and makes haveOnline answer
    // false.
    if (online.index >= last) online.state = StateReady;
    return online.index;
}

}  // namespace quorvane
