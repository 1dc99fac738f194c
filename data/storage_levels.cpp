// Levels, the unlock rules and the guide records.
#include <algorithm>
#include <bitset>
#include <string>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/log.h"

namespace quorvane {

namespace {

// Loads the level and guide records, repairs what does not fit, and moves the player on as levels
// are won. loadLevels rebuilds the star and crown totals and reconciles the player's unlock level
// with the level records, then runs doUnlock. A first win in successLevel raises the unlock level,
// runs the same rules and opens the next level. Unknown level or guide numbers get a shared
// stand-by record that the save calls refuse to store. The player section must be loaded before
// the levels, because player.level decides how damaged records are treated.
std::string levelKey(int n) { return "level_" + std::to_string(n); }
std::string guideKey(int i) { return "guide_" + std::to_string(i); }

bool isGuideState(int32_t state) {
    return state == StateLocked || state == StateUnlocked || state == StateRunning || state == StateDone;
}

// StateReplayCrown and StateFirstCrown are valid for levels only; isGuideState rejects both.
bool isLevelState(int32_t state) {
    return state == StateLocked || state == StateUnlocked || state == StateReplayCrown || state == StateFirstCrown ||
           state == StateDone;
}

}  // namespace

// --- levels ----------------------------------------------------------------------------------

void StorageData::loadLevels() {
    static const std::string kWrite;
    const LocalData* local = LocalData::getInstance();
    // Where a level that does not read stands: below or at the unlock level it was reached.
    const int unlockLevel = player.level;
    // Both boxes are sums over the level records, so they start from zero and a second load does
    // not count twice.
    levels.clear();
    starBox.amount = 0;
    crownBox.amount = 0;
    // The levels whose stored record read as locked.
    std::bitset<kLevelCount + 1> readLocked;
    // True only when each level from "from" to "to" has a record that read as locked. An empty
    // range gives false, and so does a level with a missing or damaged record, since its bit stays
    // clear. Capping "to" keeps the index inside the bitset.
    auto storedLocked = [&readLocked](int from, int to) {
        to = std::min(to, static_cast<int>(kLevelCount));
        for (int n = from; n <= to; ++n) {
            if (!readLocked[static_cast<size_t>(n)]) return false;
        }
        return from <= to;
    };
    // The levels must be visited in ascending order: the check for open levels past the unlock
    // level looks back at the bits of the levels before n.
    for (int n = 1; n <= kLevelCount; ++n) {
        Level level;
        level.reset();
        level.id = n;
        level.type = JsonTool::GetString(local->getLevelInfo(n), "type", "");
        const std::string key = levelKey(n);
        const std::string text = storedText(key);
        bool readable = false;
        if (!text.empty()) {
            // The text is read into a copy, so a failed read leaves the fresh level untouched.
            Level read = level;
            readable = readRecord(JsonTool::formatLevel(read, text), text) && isLevelState(read.state);
            if (readable) {
                level = std::move(read);
                // Stars count 0 to 3 (the star box sums them) and a score is never negative.
                const Level held = level;
                // A stored 7 stars becomes 3 and a score of -20 becomes 0; the rest of the record
                // is kept.
                level.star = std::clamp<int32_t>(level.star, 0, 3);
                level.real_star = std::clamp<int32_t>(level.real_star, 0, 3);
                level.score = std::max<int32_t>(level.score, 0);
                if (level.star != held.star || level.real_star != held.real_star || level.score != held.score) {
                    engine::log("storage: %s holds %d stars, %d latest stars and a score of %d; brought into range",
                                key.c_str(), held.star, held.real_star, held.score);
                }
            } else {
                engine::log("storage: %s does not read; rebuilt from the unlock level %d", key.c_str(), unlockLevel);
            }
        }
        // With unlock level 10, level 11 may be open, but an open level 14 is locked again when 11
        // to 13 all read as locked. If the record of 12 is damaged, 14 stays open. The search
        // starts no lower than level 2, as level 1 is open from the start.
        if (readable && n > unlockLevel + 1 && level.state != StateLocked &&
            storedLocked(std::max(unlockLevel + 1, 2), n - 1)) {
            // Only winning the level before opens a level: one open past stored records that are
            // all locked from the unlock level on was never reached, and would raise the unlock
            // level to itself (and run the unlock rules of a level never played).
            engine::log("storage: %s is open after locked levels, past the unlock level %d; it is locked again",
                        key.c_str(), unlockLevel);
            level.state = StateLocked;
            level.star = 0;
            level.real_star = 0;
        }
        if (readable) {
            // The bit is set from the state after the correction above, so once 14 is locked
            // again, an open 15 behind it is locked too.
            readLocked[static_cast<size_t>(n)] = level.state == StateLocked;
            // Levels in a crown state move currentLevel but add no stars here. With level 1 done
            // on 3 stars, level 2 in StateFirstCrown on 2 and level 3 unlocked on 0, the result is
            // 3 stars, 1 crown and currentLevel 3.
            switch (level.state) {
                case StateReplayCrown:
                case StateFirstCrown:
                    currentLevel = n;
                    break;
                case StateDone:
                    starBox.amount += level.star;
                    crownBox.amount += 1;
                    currentLevel = n;
                    break;
                case StateUnlocked:
                    currentLevel = n;
                    starBox.amount += level.star;
                    break;
                default:
                    break;
            }
        } else {
            // No record at all means never opened, except for level 1. A damaged record counts as
            // reached up to the unlock level: at unlock level 10, a damaged 7 opens again without
            // stars and a damaged 12 is locked.
            const bool reached = text.empty() ? n == 1 : (n == 1 || n <= unlockLevel);
            level.star = 0;
            level.state = reached ? StateUnlocked : StateLocked;
            if (reached) currentLevel = std::max(currentLevel, n);
        }
        // The level has been moved into the map, so the text is made from the placed record.
        // Unlike saveLevel, this does not flush after each level.
        auto placed = levels.emplace(n, std::move(level)).first;
        storeText(key, JsonTool::formatLevel(placed->second, kWrite));
    }
    // The level records win when they reach further. An unlock level one above currentLevel is
    // also left alone, which keeps 341 valid once level 340 is won. With currentLevel 5, unlock
    // level 9 and levels 6 to 8 read as locked, it falls back to 5.
    if (currentLevel >= player.level) {
        player.level = currentLevel;
    } else if (player.level > currentLevel + 1 && storedLocked(currentLevel + 1, player.level - 1)) {
        // The unlock level is the level after the last one won, which the level records unlock
        // as it is won: past stored records that are all still locked it names levels never
        // reached, and would run their unlock rules.
        engine::log("storage: the player's unlock level %d lies beyond the levels reached (%d); it becomes %d",
                    player.level, currentLevel, currentLevel);
        player.level = std::max<int32_t>(currentLevel, 1);
        saveStorage(PlayerSection, true);
    }
    if (upgraded) {
        // This needs the finished sum, so it has to follow the loop.
        flowerRoom.star = starBox.amount;
        saveFlowerRoom();
    }
    // Runs last so that the rules see the corrected level. Items and guides must be loaded by now,
    // because unlockItem and unlockGuide have nothing to open in an empty list.
    doUnlock(player.level);
}

Level& StorageData::getLevel(int n) {
    auto it = levels.find(n);
    if (it != levels.end()) return it->second;
    // Each call with an unknown number resets the same object, so a reference from an earlier such
    // call changes with it.
    detachedLevel.reset();
    detachedLevel.id = n;
    return detachedLevel;
}

bool StorageData::isLevelRecord(const Level& level) const {
    // The address test rejects the shared record whatever its id. A separate copy with a known id
    // is accepted, and saveLevel then stores the copy's contents under that id.
    return &level != &detachedLevel && levels.count(level.id) != 0;
}

void StorageData::saveLevel(Level& level) {
    if (!isLevelRecord(level)) return;
    static const std::string kWrite;
    storeText(levelKey(level.id), JsonTool::formatLevel(level, kWrite));
    flushStore();
}

void StorageData::saveLevel(int n) {
    auto it = levels.find(n);
    if (it != levels.end()) saveLevel(it->second);
}

void StorageData::saveAllLevel() {
    // Each level is flushed on its own, so this costs one flush per level.
    for (auto& entry : levels) saveLevel(entry.second);
}

// Capped for callers that need an existing level: after the last win the raw value is 341 and this
// gives 340, while isMaxLevel compares the raw value.
int StorageData::getUnlockLevel() const { return std::min(player.level, static_cast<int32_t>(kLevelCount)); }

bool StorageData::isMaxLevel() const { return player.level > kLevelCount; }

int StorageData::successLevel(int n, bool crown, int stars) {
    Level& record = getLevel(n);
    if (!isLevelRecord(record)) return record.star;
    // The raw unlock level: after level 340 is won it is 341, so 340 is then a replay.
    if (n == player.level) {
        // Winning level 12 with 2 stars and a crown sets the unlock level to 13, both star fields
        // to 2 and the state to StateFirstCrown. The level is raised before the player section is
        // saved, so the save includes it.
        player.level = n + 1;
        record.star = stars;
        record.real_star = stars;
        player.pass_level += 1;
        if (crown) record.state = StateFirstCrown;
        doUnlock(n + 1);
        saveStorage(PlayerSection, true);
        addToStarPool(stars);
        saveFlowerRoom();
        // After the last level there is no next record to open; only the unlock level moves past
        // the end.
        if (n + 1 <= kLevelCount) {
            Level& next = getLevel(n + 1);
            next.state = StateUnlocked;
            setCurrentLevel(n + 1);
            saveLevel(next);
        }
    } else if (n < player.level || n < currentLevel) {
        // A replay changes the latest stars only: star, the star pool and the unlock level keep
        // what the first win gave. A crown counts only while the level is still StateUnlocked, so
        // a level that already has one is not set back.
        record.real_star = stars;
        if (crown && record.state == StateUnlocked) record.state = StateReplayCrown;
    }
    saveLevel(record);
    // In a replay this is the star count kept in the record, not the stars just won.
    return record.star;
}

void StorageData::doUnlock(int level) {
    // At most one guide opens per call. The rules below each require StateLocked, so repeated
    // calls do not restart an offer.
    unlockGuide(level);
    if (level >= kDailyUnlockLevel && dailyReward.state == StateLocked) {
        dailyReward.state = StateAvailable;
        saveDailyReward();
    }
    if (level >= kStarterUnlockLevel && starterPack.state == StateLocked) {
        starterPack.state = StateOffer;
        saveStarterPack();
    }
    if (level >= kBalloonUnlockLevel && balloon.state == StateLocked) {
        balloon.state = StateReady;
        // These two times must match kUnlockedBalloonCurrent and kUnlockedBalloonEnd in
        // storage_lucky.cpp. updateBalloon recognises a never used balloon by exactly this pair
        // and then skips its cool-down.
        balloon.current = 1200;
        balloon.end = 1440;
        saveBalloon();
    }
    // The rules compare with "at least", so one call can open several: at level 16 both
    // RainbowBall and FireBall become new if they were still locked.
    unlockItem(level, 8, RainbowBall);
    unlockItem(level, 15, FireBall);
    unlockItem(level, 20, LightningBall);
}

int StorageData::toUnlockLevel() {
    if (isMaxLevel()) return StateDone;
    Level& record = getLevel(player.level);
    // Read before the state is overwritten, so the caller learns what the level was before this
    // call.
    const int previous = record.state;
    if (!isLevelRecord(record)) return previous;
    record.state = StateUnlocked;
    setCurrentLevel(player.level);
    saveLevel(record);
    return previous;
}

void StorageData::getCrown(int n) {
    Level& record = getLevel(n);
    if (!isLevelRecord(record)) return;
    record.state = StateFirstCrown;
    // A record below 3 stars is lifted to 3 in both fields. One that already has 3 keeps its
    // latest stars, even if those are fewer.
    if (record.star < 3) {
        record.star = 3;
        record.real_star = 3;
    }
    saveLevel(record);
}

// --- guides ----------------------------------------------------------------------------------

void StorageData::loadGuides(const rapidjson::Value& templ) {
    const rapidjson::Value* entries = nullptr;
    // RapidJSON allows FindMember on objects only, so the type is tested first.
    if (templ.IsObject()) {
        auto found = templ.FindMember("guide");
        if (found != templ.MemberEnd() && found->value.IsArray()) entries = &found->value;
    }
    if (!entries || entries->Size() < static_cast<rapidjson::SizeType>(kGuideCount)) {
        engine::log("storage: %s lacks guide entries; those guides have no level, steps or key", kTemplatePath);
    }
    guides.clear();
    guides.reserve(kGuideCount);
    static const rapidjson::Value kNoEntry;
    for (int i = 0; i < kGuideCount; ++i) {
        const rapidjson::Value& entry = entries && static_cast<rapidjson::SizeType>(i) < entries->Size()
                                            ? (*entries)[static_cast<rapidjson::SizeType>(i)]
                                            : kNoEntry;
        zone::Guide guide;
        guide.id = i;
        // StateUnset is not a valid guide state, so a guide still holding it after the read is
        // caught by isGuideState and locked again.
        guide.state = StateUnset;
        guide.step = 0;
        guide.level = JsonTool::GetInt(entry, "level", 0);
        guide.steps = JsonTool::GetInt(entry, "steps", 0);
        guide.key = JsonTool::GetString(entry, "key", "");
        const std::string text = storedText(guideKey(i));
        if (text.empty()) {
            guide.step = 0;
            guide.state = StateLocked;
        } else if (!readRecord(JsonTool::formatGuide(guide, text), text)) {
            engine::log("storage: %s does not read; the guide counts as finished", guideKey(i).c_str());
            guide.step = 0;
            guide.state = StateDone;
        } else if (!isGuideState(guide.state)) {
            // Locked again, so that the unlock rule arms it at its level.
            engine::log("storage: %s holds the state %d; it is locked again", guideKey(i).c_str(), guide.state);
            guide.step = 0;
            guide.state = StateLocked;
        } else if (guide.state != StateDone) {
            // An unfinished guide starts over at step 0 and keeps its state, so a running one is
            // still found and armed again by findGuide. Guide 7 is different: once it has reached
            // step 4 it counts as done.
            if (i == 7 && guide.step >= 4) {
                guide.state = StateDone;
            } else {
                guide.step = 0;
            }
        }
        guides.push_back(std::move(guide));
        // Saving must follow the push, because saveGuide accepts an id only when it is below
        // guides.size().
        saveGuide(&guides.back());
    }
}

// Returns the first armed guide of this level, but walks the whole list, because each interrupted
// guide is also armed again on the way. A guide of level 2 left running at step 1 of 3 goes back
// to StateUnlocked and step 0 even when level 4 is asked for. A running guide that has done all
// its steps is left as it is.
zone::Guide* StorageData::findGuide(int level) {
    zone::Guide* found = nullptr;
    for (zone::Guide& guide : guides) {
        if (guide.state == StateRunning) {
            if (guide.step >= guide.steps) continue;
            guide.state = StateUnlocked;
            guide.step = 0;
            saveGuide(&guide);
            if (!found && guide.level == level) found = &guide;
        } else if (guide.state == StateUnlocked && guide.level == level && !found) {
            found = &guide;
        }
    }
    return found;
}

zone::Guide* StorageData::needGuide(int index, int level) {
    if (index < 0 || static_cast<size_t>(index) >= guides.size()) return nullptr;
    zone::Guide& guide = guides[static_cast<size_t>(index)];
    if (guide.state != StateUnlocked) return nullptr;
    // A level of -1 matches any level; otherwise the guide must belong to exactly that level.
    return level == -1 || level == guide.level ? &guide : nullptr;
}

zone::Guide& StorageData::getGuide(int index) {
    if (index >= 0 && static_cast<size_t>(index) < guides.size()) return guides[static_cast<size_t>(index)];
    // The shared guide is cleared on each such call, so what a caller wrote into it earlier is
    // lost.
    detachedGuide = zone::Guide();
    detachedGuide.id = index;
    return detachedGuide;
}

// Arms the first locked guide whose level is reached and stops there. If guides 3 and 4 are both
// due, this call arms 3 and the next one arms 4.
zone::Guide* StorageData::unlockGuide(int level) {
    for (zone::Guide& guide : guides) {
        if (guide.state == StateLocked && guide.level <= level) {
            guide.state = StateUnlocked;
            saveGuide(&guide);
            return &guide;
        }
    }
    return nullptr;
}

void StorageData::saveGuide(zone::Guide* guide) {
    // The shared guide is refused by address, then the id is checked against the list, so no key
    // is written for a guide that does not exist.
    if (!guide || guide == &detachedGuide) return;
    if (guide->id < 0 || static_cast<size_t>(guide->id) >= guides.size()) return;
    static const std::string kWrite;
    storeText(guideKey(guide->id), JsonTool::formatGuide(*guide, kWrite));
    flushStore();
}

}  // namespace quorvane
