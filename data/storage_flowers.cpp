// The flower room: stars won go into a pool, flowers are planted and grown with them one after
// another, and a flower at its top level produces gold once an hour.
#include <algorithm>
#include <limits>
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

std::string flowerKey(int id) { return "flower_" + std::to_string(id); }

void clearCountdown(zone::Timer& timer) { timer = zone::Timer(); }

void startOver(zone::Flower& flower) {
    flower.star = 0;
    flower.state = StateLocked;
    flower.lvl = 0;
    clearCountdown(flower.timer);
}

const rapidjson::Value& member(const rapidjson::Value& value, const char* name) {
    static const rapidjson::Value kNone;
    if (!value.IsObject()) return kNone;
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? kNone : it->value;
}

// Why a table entry cannot be grown to its top level, or null when it can: every level below the
// top needs its star price, and planting needs the first.
const char* entryFault(const rapidjson::Value& entry) {
    const int maxLevel = JsonTool::GetInt(entry, "max_lvl", 0);
    const rapidjson::Value& grow = member(entry, "grow_star");
    if (maxLevel < 1) return "has no top level";
    if (!grow.IsArray()) return "has no star prices";
    if (grow.Size() < static_cast<rapidjson::SizeType>(maxLevel)) return "has fewer star prices than levels";
    for (const rapidjson::Value& stars : grow.GetArray()) {
        if (!stars.IsInt() || stars.GetInt() < 0) return "has a star price that is no count";
    }
    return nullptr;
}

bool isFlowerState(int32_t state) {
    return state == StateLocked || state == StateRunning || state == StateReady || state == StateAvailable;
}

// Brings a stored flower's state, level and stars into the ranges its table allows: a level from
// 0 (not planted) to its top level, a state that fits the level, no negative stars. Answers
// whether anything changed.
bool repairFlower(zone::Flower& flower) {
    const zone::Flower held = flower;
    flower.lvl = std::clamp<int32_t>(flower.lvl, 0, flower.max_lvl);
    flower.star = std::max<int32_t>(flower.star, 0);
    int32_t fitting = flower.state;
    if (flower.lvl == 0) {
        fitting = StateLocked;
    } else if (flower.lvl == flower.max_lvl) {
        fitting = StateAvailable;
    } else if (fitting != StateRunning && fitting != StateReady) {
        fitting = StateRunning;
    }
    if (!isFlowerState(flower.state) || fitting != flower.state) flower.state = fitting;
    if (flower.state == StateLocked) {
        flower.star = 0;
        flower.timer = zone::Timer();
    } else if (flower.state == StateAvailable) {
        flower.star = 0;
        // A producing flower whose countdown is neither running nor ready would never pay.
        if (flower.timer.state != StateRunning && flower.timer.state != StateReady) flower.timer.state = StateReady;
    } else {
        // The stars decide between growing and ready: a growing flower that holds its level's
        // stars could take none and would never be upgraded.
        const int32_t need = flower.grow_star[static_cast<size_t>(flower.lvl)];
        if (flower.star >= need) {
            flower.state = StateReady;
            flower.star = need;
        } else {
            flower.state = StateRunning;
        }
    }
    return flower.state != held.state || flower.lvl != held.lvl || flower.star != held.star ||
           flower.timer.state != held.timer.state;
}

bool isRoomState(int32_t state) {
    return state == StateUnset || state == StateRunning || state == StateLocked || state == StateUnlocked ||
           state == StateWaiting;
}

// The production countdown of a flower whose gold is due.
bool producing(const zone::Flower& flower) {
    return flower.state == StateAvailable && flower.timer.state == StateRunning;
}

}  // namespace

// --- loading ---------------------------------------------------------------------------------

void StorageData::loadFlowers() {
    flowerRoom.flowers.clear();
    const rapidjson::Value& entries = member(LocalData::getInstance()->getFlowersInfoDoc(), "flowers");
    if (!entries.IsArray()) {
        engine::log("storage: data/flowerRoom.json lists no flowers; the room has none");
        return;
    }
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        if (const char* fault = entryFault(entries[i])) {
            // Stored flowers stay as they are until a table that fits comes back.
            engine::log("storage: error: data/flowerRoom.json flower %u %s; the flower table is rejected", i, fault);
            return;
        }
    }
    flowerRoom.flowers.reserve(entries.Size());
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        const rapidjson::Value& entry = entries[i];
        zone::Flower flower;
        flower.id = static_cast<int32_t>(i);
        flower.max_lvl = JsonTool::GetInt(entry, "max_lvl", 0);
        flower.produce = JsonTool::GetInt(entry, "produce", 0);
        for (const rapidjson::Value& stars : member(entry, "grow_star").GetArray())
            flower.grow_star.push_back(stars.GetInt());
        clearCountdown(flower.timer);
        startOver(flower);

        const std::string key = flowerKey(flower.id);
        const std::string text = storedText(key);
        if (!text.empty()) {
            zone::Flower read = flower;
            if (!readRecord(JsonTool::formatFlower(read, text), text)) {
                engine::log("storage: %s does not read; the flower is not planted", key.c_str());
            } else if (!upgraded) {
                flower = std::move(read);
                const zone::Flower held = flower;
                if (repairFlower(flower)) {
                    engine::log("storage: %s holds the state %d at level %d with %d stars; it becomes %d at level %d",
                                key.c_str(), held.state, held.lvl, held.star, flower.state, flower.lvl);
                }
            }
        }
        flowerRoom.flowers.push_back(std::move(flower));
        storeFlower(flowerRoom.flowers.back());
    }
}

void StorageData::loadFlowerRoom() {
    const std::string text = getStringStorage(FlowerRoomSection);
    zone::FlowerRoom read;
    if (!text.empty() && readRecord(JsonTool::formatFlowerRoom(read, text), text)) {
        flowerRoom.state = read.state;
        flowerRoom.index = read.index;
        flowerRoom.star = read.star;
    } else if (text.empty()) {
        flowerRoom.index = 0;
        flowerRoom.star = 0;
        flowerRoom.state = StateLocked;
    } else {
        // Nothing opens a locked room again, so a room whose text broke stays open at the first
        // flower that has not reached its top level; the stars of its pool are lost.
        engine::log("storage: the flower room does not read; it opens at the first flower still growing");
        flowerRoom.star = 0;
        flowerRoom.index = 0;
        while (zone::Flower* flower = getFlower(flowerRoom.index)) {
            if (flower->state != StateAvailable) break;
            ++flowerRoom.index;
        }
        flowerRoom.state = getFlower(flowerRoom.index) ? StateUnlocked : StateWaiting;
    }
    if (upgraded) {
        // The flowers started over; the level load fills the pool with the stars of every win.
        flowerRoom.index = 0;
        flowerRoom.star = 0;
        flowerRoom.state = StateUnlocked;
    }
    if (flowerRoom.star < 0) {
        engine::log("storage: the star pool holds %d; it holds none", flowerRoom.star);
        flowerRoom.star = 0;
    }
    // Flowers are raised one at a time, so every flower before the current one produces: an
    // index before the first or past the first flower still to raise would leave flowers that
    // nothing ever plants or grows.
    int32_t first = 0;
    while (zone::Flower* flower = getFlower(first)) {
        if (flower->state != StateAvailable) break;
        ++first;
    }
    if (flowerRoom.index < 0 || flowerRoom.index > first) {
        engine::log("storage: the flower room's current flower is %d; it becomes %d", flowerRoom.index, first);
        flowerRoom.index = first;
    }
    if (!isRoomState(flowerRoom.state)) {
        engine::log("storage: the flower room holds the state %d; it opens", flowerRoom.state);
        flowerRoom.state = getFlower(flowerRoom.index) ? StateUnlocked : StateWaiting;
    }
    saveFlowerRoom();
}

// --- lookups and saving ----------------------------------------------------------------------

zone::Flower* StorageData::getFlower(int i) {
    if (i < 0 || static_cast<size_t>(i) >= flowerRoom.flowers.size()) return nullptr;
    return &flowerRoom.flowers[static_cast<size_t>(i)];
}

void StorageData::storeFlower(zone::Flower& flower) {
    static const std::string kWrite;
    storeText(flowerKey(flower.id), JsonTool::formatFlower(flower, kWrite));
}

void StorageData::saveFlower(zone::Flower* flower) {
    if (!flower) return;
    storeFlower(*flower);
    flushStore();
}

void StorageData::saveFlower(int i) { saveFlower(getFlower(i)); }

// --- the star pool ---------------------------------------------------------------------------

void StorageData::addToStarPool(int n) {
    if (n <= 0) return;
    const int64_t sum = static_cast<int64_t>(flowerRoom.star) + n;
    flowerRoom.star = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void StorageData::useStar(int n) {
    if (n <= 0) return;
    if (flowerRoom.star < n) {
        engine::log("storage: taking %d stars from a pool of %d refused", n, flowerRoom.star);
        return;
    }
    flowerRoom.star -= n;
    saveFlowerRoom();
}

void StorageData::addStar(int n) {
    if (n <= 0) return;
    addToStarPool(n);
    saveFlowerRoom();
}

// --- planting, growing, producing ------------------------------------------------------------

bool StorageData::canUnlockFlower(const zone::Flower* flower) const {
    return flower && flower->state == StateLocked && !flower->grow_star.empty() &&
           flowerRoom.star >= flower->grow_star.front();
}

bool StorageData::unlockFlower(zone::Flower* flower) {
    if (!canUnlockFlower(flower)) return false;
    flowerRoom.star -= flower->grow_star.front();
    flower->state = StateRunning;
    flower->lvl += 1;
    StoreServices::reports()->statsFlower(*flower);
    saveFlower(flower);
    saveFlowerRoom();
    return true;
}

int StorageData::canGrowStar(const zone::Flower* flower) const {
    if (!flower || flower->state != StateRunning) return 0;
    if (flower->lvl < 0 || static_cast<size_t>(flower->lvl) >= flower->grow_star.size()) return 0;
    const int64_t wanted = static_cast<int64_t>(flower->grow_star[static_cast<size_t>(flower->lvl)]) - flower->star;
    return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(flowerRoom.star, wanted)));
}

int StorageData::growFlower(zone::Flower* flower, int n) {
    if (!flower) return StateUnset;
    if (flower->state != StateRunning) return flower->state;
    if (flower->lvl < 0 || static_cast<size_t>(flower->lvl) >= flower->grow_star.size()) {
        engine::log("storage: flower %d at level %d has no star price; it cannot grow", flower->id, flower->lvl);
        return flower->state;
    }
    // What the pool holds, no more: the pool never goes below 0.
    n = std::clamp(n, 0, std::max(flowerRoom.star, 0));
    flowerRoom.star -= n;
    saveFlowerRoom();
    flower->star = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(flower->star) + n, std::numeric_limits<int32_t>::max()));
    if (flower->star >= flower->grow_star[static_cast<size_t>(flower->lvl)]) flower->state = StateReady;
    saveFlower(flower);
    return flower->state;
}

void StorageData::upgradeFlower(zone::Flower* flower) {
    if (!flower) return;
    if (flower->state == StateReady) {
        flower->lvl += 1;
        flower->star = 0;
        if (flower->lvl < flower->max_lvl) {
            flower->state = StateRunning;
        } else {
            // The first gold is ready at once.
            flower->lvl = flower->max_lvl;
            flower->state = StateAvailable;
            resetTimer(flower->timer, StateReady, kFlowerFirstGoldSeconds, 0);
        }
        StoreServices::reports()->statsFlower(*flower);
    }
    saveFlower(flower);
}

void StorageData::collectFlowerGold(zone::Flower* flower) {
    if (!flower) return;
    resetTimer(flower->timer, StateRunning, kFlowerProduceSeconds, 0);
    saveFlower(flower);
}

zone::Flower* StorageData::gotoNextFlower() {
    flowerRoom.index += 1;
    zone::Flower* next = getFlower(flowerRoom.index);
    if (!next) flowerRoom.state = StateWaiting;
    saveFlowerRoom();
    return next;
}

void StorageData::unlockFlowerRoom() {
    if (flowerRoom.state != StateLocked && flowerRoom.state != StateUnset) return;
    flowerRoom.state = StateUnlocked;
    flowerRoom.index = 0;
    saveFlowerRoom();
}

bool StorageData::canSpeedFlower(const zone::Flower* flower) const {
    return flower && producing(*flower) && countdown::remaining(flower->timer) > 0;
}

bool StorageData::speedFlower(zone::Flower* flower, int seconds) {
    if (!canSpeedFlower(flower) || seconds <= 0) return false;
    flower->timer.end -= seconds;
    if (countdown::remaining(flower->timer) <= 0) {
        // The gold is ready; the flower goes on producing, so its harvest shows.
        flower->timer.current = flower->timer.end;
        flower->timer.state = StateReady;
    }
    saveFlower(flower);
    return true;
}

// --- tick and catch-up -----------------------------------------------------------------------

void StorageData::tickFlowerGold(float dt) {
    for (zone::Flower& flower : flowerRoom.flowers) {
        if (!producing(flower)) continue;
        flower.timer.current += dt;
        if (countdown::remaining(flower.timer) > 0) continue;
        resetTimer(flower.timer, StateReady, kFlowerProduceSeconds, 0);
        saveFlower(&flower);
    }
}

void StorageData::updateFlowerRoom(int64_t now) {
    bool saved = false;
    for (zone::Flower& flower : flowerRoom.flowers) {
        if (!producing(flower)) continue;
        countdown::moveTo(flower.timer, now, kFlowerProduceSeconds);
        if (countdown::remaining(flower.timer) < 1) flower.timer.state = StateReady;
        storeFlower(flower);
        saved = true;
    }
    if (saved) flushStore();
}

}  // namespace quorvane
