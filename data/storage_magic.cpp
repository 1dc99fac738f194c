// The magic school (four slots that brew props from potions), the daily task and the undone
// levels. No stage of the save state loads the school or the task: the boot screen calls their
// loaders once the stages are done, and until then they keep their blank records.
#include <algorithm>
#include <limits>
#include <vector>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "engine/log.h"

namespace quorvane {

namespace {

// A missing member, or a value that is no object, yields a shared null value, so callers can go
// straight to IsArray or IsObject without a check for presence.
const rapidjson::Value& member(const rapidjson::Value& value, const char* name) {
    static const rapidjson::Value kNone;
    if (!value.IsObject()) return kNone;
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? kNone : it->value;
}

}  // namespace

// Both loaders call this first, because brewing formulas and task lists come from LocalData. The
// loaded check keeps the second caller from reading the tables again.
void StorageData::loadMagicTables() {
    LocalData* local = LocalData::getInstance();
    if (local && !local->isMagicSchoolLoaded()) local->initMagicSchool();
}

// --- magic school ----------------------------------------------------------------------------

void StorageData::initMagicSchool() {
    loadMagicTables();
    const std::string text = getStringStorage(MagicSchoolSection);
    if (text.empty()) {
        // Nothing stored means the school was not opened yet. The slots are drawn all the same, so
        // unlockMagicSchool only has to change the state.
        magicSchool.state = StateLocked;
        initMagicInfo(false);
    } else {
        zone::MagicSchool read;
        const bool readable = readRecord(JsonTool::formatMagicSchool(read, text), text);
        if (readable && read.state != StateLocked && read.state != StateUnlocked) {
            // Neither locked nor open: nothing would ever finish its brews.
            engine::log("storage: the magic school holds the state %d; it opens with fresh slots", read.state);
            initMagicInfo(false);
            magicSchool.state = StateUnlocked;
        } else if (readable) {
            magicSchool = std::move(read);
            // A wrong number of slots replaces all of them, running brews included, but keeps the
            // stored state of the school.
            if (magicSchool.infos.size() != static_cast<size_t>(kMagicSlots)) {
                engine::log("storage: the magic school holds %zu slots; it gets %d fresh ones",
                            magicSchool.infos.size(), kMagicSlots);
                initMagicInfo(false);
            }
            repairMagicSlots();
        } else {
            engine::log("storage: the magic school does not read; it opens with fresh slots");
            initMagicInfo(false);
            magicSchool.state = StateUnlocked;
        }
    }
    // The order matters: the timers move to the present, then finishBrews judges the time left, so
    // a brew that ran out while the game was closed is ready at once. The save is unconditional
    // and also keeps the repairs above, so the result of finishBrews is not needed.
    updateMagicSchool(DateTime::SystemTime());
    finishBrews();
    saveMagicSchool();
}

void StorageData::repairMagicSlots() {
    for (size_t i = 0; i < magicSchool.infos.size(); ++i) {
        zone::MagicInfo& slot = magicSchool.infos[i];
        ItemID id = NoItem;
        // Only the kinds from MagicArray (2) to LightningBall (9) can be brewed; Gold, Heart and
        // the potions have valid names but fail the range test.
        const bool prop = findItemID(slot.name, id) && id >= MagicArray && id <= LightningBall;
        const bool known = slot.state == StateUnset || slot.state == StateRunning || slot.state == StateReady ||
                           slot.state == StateNew;
        if (prop && known) continue;
        // A prop that is no prop, or a state nothing moves on (9: collected, never renewed).
        engine::log("storage: magic school slot %zu brews \"%s\" in the state %d; it gets a fresh prop", i,
                    slot.name.c_str(), slot.state);
        randomMagicMake(slot, false);
    }
}

void StorageData::initMagicInfo(bool again) {
    // Blank slots come first so that old names do not block the draw. Each draw then sees the
    // names given before it, which keeps the props distinct as long as there are no more slots
    // than the eight kinds.
    magicSchool.infos.assign(static_cast<size_t>(kMagicSlots), zone::MagicInfo());
    for (zone::MagicInfo& slot : magicSchool.infos) randomMagicMake(slot, false);
    // The first slot still holds its name here, so this draw gives it a prop that no slot has.
    if (again) randomMagicMake(magicSchool.infos.front(), false);
}

// Draws from the props that no slot holds and leaves the slot idle with a blank timer. The slot's
// own name counts as held, so a redraw changes the prop: with four distinct props in the slots,
// four of the eight remain. With aim set, SightBall replaces the drawn name even if another slot
// has it. Nothing is saved here.
void StorageData::randomMagicMake(zone::MagicInfo& slot, bool aim) {
    const char* candidates[LightningBall - MagicArray + 1];
    int count = 0;
    for (int id = MagicArray; id <= LightningBall; ++id) {
        const char* name = kItemNames[id];
        const bool held = std::any_of(magicSchool.infos.begin(), magicSchool.infos.end(),
                                      [name](const zone::MagicInfo& other) { return other.name == name; });
        if (!held) candidates[count++] = name;
    }
    // With no candidate left the slot keeps its name; the random index needs at least one entry.
    if (count > 0) slot.name = candidates[countdown::randomIndex(count)];
    if (aim) slot.name = kItemNames[SightBall];
    slot.state = StateUnset;
    slot.timer = zone::Timer();
}

void StorageData::randomMagicMake(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= magicSchool.infos.size()) return;
    randomMagicMake(magicSchool.infos[static_cast<size_t>(slot)], false);
}

// Moves the clock of the running brews only and changes no slot state; finishBrews does that
// afterwards.
void StorageData::updateMagicSchool(int64_t now) {
    if (magicSchool.state != StateUnlocked) return;
    const LocalData* local = LocalData::getInstance();
    for (zone::MagicInfo& slot : magicSchool.infos) {
        if (slot.state != StateRunning) continue;
        const zone::Formula* formula = local->getFormula(slot.name);
        if (formula) {
            countdown::moveTo(slot.timer, now, formula->time);
        } else {
            // Without a formula there is no brewing time to pass on, but the stored end still
            // counts, so the brew can run out.
            slot.timer.current = static_cast<double>(now);
        }
    }
}

// Judges by the timers as they stand, so updateMagicSchool must run first. The result tells the
// caller whether a slot changed and a save is due.
bool StorageData::finishBrews() {
    if (magicSchool.state != StateUnlocked) return false;
    bool finished = false;
    for (zone::MagicInfo& slot : magicSchool.infos) {
        if (slot.state == StateRunning && countdown::remaining(slot.timer) <= 0) {
            slot.state = StateReady;
            finished = true;
        }
    }
    return finished;
}

void StorageData::catchUpMagicSchool(int64_t now) {
    updateMagicSchool(now);
    // Saving only when a brew finishes keeps the ticks from writing the record each time.
    if (finishBrews()) saveMagicSchool();
}

void StorageData::tickMagicSchool() {
    if (magicSchool.state != StateUnlocked) return;
    const bool brewing = std::any_of(magicSchool.infos.begin(), magicSchool.infos.end(),
                                     [](const zone::MagicInfo& slot) { return slot.state == StateRunning; });
    // The time left is the end against the clock, so a brew also counts on while the game is closed.
    if (brewing) catchUpMagicSchool(DateTime::SystemTime());
}

void StorageData::unlockMagicSchool() {
    if (magicSchool.state != StateLocked) return;
    magicSchool.state = StateUnlocked;
    saveMagicSchool();
}

// True when a slot has something to collect, or is idle and the potions for its prop are at hand.
// A running brew does not count.
bool StorageData::haveMagic() {
    if (!isUnlockMagicSchool()) return false;
    for (const zone::MagicInfo& slot : magicSchool.infos) {
        if (slot.state == StateReady || slot.state == StateNew) return true;
        if (slot.state == StateUnset && canMake(slot.name, false)) return true;
    }
    return false;
}

bool StorageData::canMake(const std::string& name, bool free) {
    const zone::Formula* formula = LocalData::getInstance()->getFormula(name);
    // A formula without a brewing time brews nothing: its potions would go for nothing.
    if (!formula || formula->time < 1) return false;
    // A free brew skips the potions but still needs a formula with a brewing time.
    if (free) return true;
    for (const zone::Potion& potion : formula->potions) {
        const Item* item = getItem(potion.name);
        if (!item || item->amount < potion.amount) return false;
    }
    return true;
}

bool StorageData::canMake(int id, bool /*free*/) {
    // The check must come before the lookup: NoItem is -1 and would read in front of the name
    // table.
    if (!isItemID(id)) return false;
    return canMake(std::string(kItemNames[id]), false);
}

// Returns the brewing time, or 0 if nothing was made; the two cannot be confused, since canMake
// demands a time of at least 1. All potions are checked before the first is used, so a refusal
// costs nothing. The slot itself is left to the caller.
int StorageData::tryMake(const std::string& name, bool free) {
    if (!canMake(name, free)) return 0;
    const zone::Formula* formula = LocalData::getInstance()->getFormula(name);
    if (!free) {
        for (const zone::Potion& potion : formula->potions) useItem(potion.name, potion.amount);
    }
    return formula->time;
}

// --- task ------------------------------------------------------------------------------------

namespace {
// The task types follow the items in the name table: break_bubble ... make_prop.
constexpr int kTaskTypes = LocalData::kNameCount - kItemCount;
}  // namespace

void StorageData::initTask() {
    loadMagicTables();
    const std::string text = getStringStorage(TaskSection);
    if (text.empty()) {
        task.state = StateLocked;
        return;
    }
    zone::Task read;
    const bool readable = readRecord(JsonTool::formatTask(read, text), text);
    // A locked task counts nothing yet, whatever its type.
    const bool known = read.state == StateLocked ||
                       ((read.state == StateRunning || read.state == StateWaiting || read.state == StateOffer) &&
                        read.type >= 0 && read.type < kTaskTypes);
    if (readable && known) {
        task = std::move(read);
    } else {
        // Unreadable, or a state or type that nothing moves on or counts.
        engine::log("storage: the task does not read (state %d, type %d); a new one is drawn", read.state, read.type);
        // randomTask saves the new task itself; if it draws none, the task keeps the record it had
        // before loading.
        randomTask(task.type);
    }
    if (task.state == StateWaiting || task.state == StateRunning) {
        // The stored time is from the last save. Time left is end minus current, so current must
        // catch up before endTaskWait and other readers use it.
        task.timer.current = static_cast<double>(DateTime::SystemTime());
    }
    endTaskWait();
}

void StorageData::endTaskWait() {
    if (task.state != StateWaiting) return;
    // StateUnset only moves the timer to the present and leaves the task waiting, so the next line
    // sees the true time left.
    updateTask(StateUnset, 0);
    if (countdown::remaining(task.timer) > 0) return;
    // The wait is over: the task has ended, and the board draws the next one when it opens.
    updateTask(StateOffer, 0);
    saveTask();
}

// Below level 40 the type is 0. From level 40 the types take turns until day 7, so 2 gives 3,
// while 6 or an unset type gives 0. After that it is drawn from 0 to 2 without the given type: 1
// leaves 0 and 2, and 5 leaves all three. Both table checks come before the first change, so on
// false the old task stands.
bool StorageData::randomTask(int type) {
    int next = 0;
    if (player.level >= 40) {
        if (player.day >= 7) {
            int candidates[3];
            int count = 0;
            for (int kind = 0; kind <= 2; ++kind) {
                if (kind != type) candidates[count++] = kind;
            }
            next = candidates[countdown::randomIndex(count)];
        } else {
            next = type >= 0 && type < 6 ? type + 1 : 0;
        }
    }
    const rapidjson::Value& list = LocalData::getInstance()->getTaskInfo(next);
    if (!list.IsArray() || list.Empty()) {
        engine::log("storage: the task table has no task of type %d; none is drawn", next);
        return false;
    }
    const rapidjson::Value& entry = list[static_cast<rapidjson::SizeType>(countdown::randomIndex(list.Size()))];
    if (!entry.IsObject()) {
        engine::log("storage: a task of type %d in the task table is no task; none is drawn", next);
        return false;
    }
    task.infos.clear();
    task.state = StateOffer;
    resetTimer(task.timer, task.timer.state, JsonTool::GetInt(entry, "time", 0), 0);
    task.type = next;
    task.amount = 0;
    const rapidjson::Value& targets = member(entry, "info");
    const rapidjson::Value& rewards = member(entry, "rewards");
    if (targets.IsArray()) {
        for (rapidjson::SizeType k = 0; k < targets.Size(); ++k) {
            zone::TaskInfo goal;
            // A target that is no integer becomes 0 and is met by the first count that recordTask
            // accepts.
            goal.target = targets[k].IsInt() ? targets[k].GetInt() : 0;
            goal.state = StateRunning;
            // Rewards belong to targets by position; a target beyond the end of the rewards keeps
            // a blank item.
            if (rewards.IsArray() && k < rewards.Size()) JsonTool::formatToItem(goal.item, rewards[k]);
            task.infos.push_back(std::move(goal));
        }
    }
    saveTask();
    return true;
}

// A time of 0 means now. Apart from the save inside randomTask nothing is written here, so a
// caller that wants to keep the change saves it, as endTaskWait does.
void StorageData::updateTask(int kind, int64_t time) {
    if (time == 0) time = DateTime::SystemTime();
    switch (kind) {
        case StateRunning:
            // randomTask leaves the new task at StateOffer, so running is set after it, and only
            // if a task was drawn.
            if (randomTask(task.type)) task.state = StateRunning;
            break;
        case StateWaiting:
            task.state = StateWaiting;
            resetTimer(task.timer, StateUnset, kTaskPauseSeconds, time);
            break;
        case StateOffer:
            task.state = StateOffer;
            break;
        case StateUnset:
            if (task.state == StateWaiting || task.state == StateRunning)
                task.timer.current = static_cast<double>(time);
            break;
        default:
            break;
    }
}

void StorageData::recordTask(int type, int n) {
    if (task.state != StateRunning || task.type != type) return;
    // The sum is taken in 64 bits because an amount near the 32-bit limit would overflow; it is
    // then held between 0 and that limit.
    const int64_t sum = static_cast<int64_t>(task.amount) + n;
    task.amount = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
    for (zone::TaskInfo& goal : task.infos) {
        // Goals share one amount: with targets 5 and 10, going from 4 to 7 completes the first
        // only. A completed goal stays so even if a negative n lowers the amount.
        if (goal.state == StateRunning && task.amount >= goal.target) goal.state = StateReady;
    }
    saveTask();
}

bool StorageData::haveTask() const {
    if (task.state != StateRunning) return false;
    return std::any_of(task.infos.begin(), task.infos.end(),
                       [](const zone::TaskInfo& goal) { return goal.state == StateReady; });
}

// Unlike updateTask(StateWaiting), this waits kTaskWaitSeconds and keeps the timer's state. It
// does not save.
void StorageData::doTaskWait() {
    task.state = StateWaiting;
    resetTimer(task.timer, task.timer.state, kTaskWaitSeconds, 0);
}

// --- undone levels ---------------------------------------------------------------------------

void StorageData::addUndoneLevel(const std::string& key, int level) {
    std::vector<int32_t>& list = undoneLevels[key];
    // A level already listed keeps its place, so adding 3, 7 and 3 gives 3, 7 and findUndoneLevel
    // still answers 7.
    if (std::find(list.begin(), list.end(), level) == list.end()) list.push_back(level);
}

int StorageData::findUndoneLevel(const std::string& key) const {
    auto it = undoneLevels.find(key);
    // Erasing can leave an empty list under its key, so both cases fall back to the current level.
    if (it == undoneLevels.end() || it->second.empty()) return currentLevel;
    return it->second.back();
}

void StorageData::eraseUndoneLevel(const std::string& key, int level) {
    auto it = undoneLevels.find(key);
    if (it == undoneLevels.end()) return;
    auto found = std::find(it->second.begin(), it->second.end(), level);
    // One erase is enough, since addUndoneLevel lets no level in twice.
    if (found != it->second.end()) it->second.erase(found);
}

}  // namespace quorvane
