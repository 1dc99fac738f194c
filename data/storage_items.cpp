// Items and props: loading, counting, granting, spending and the prop picks of the hints.
#include <algorithm>
#include <limits>
#include <string_view>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/log.h"

namespace quorvane {

namespace {

// Keeps the owned items in one map, filled from stored text with template amounts as the fallback,
// and writes an ordinary item back as soon as its amount or state changes. Grants by name, by id
// or as a bonus all end in addItem(ItemID, int), which checks the new sum through addAmount before
// saving. Spending by id checks the amount and hands over to spending by name, which reports,
// plays the sound and saves. Hearts are the exception: the id calls read and spend a separate
// heart record. loadItems has to fill the map first, because grants and spending do nothing for an
// item that is not in it.
constexpr int kSpendGoldSound = 53;

bool isLockFree(int id) { return id == Gold || id == Heart; }

// The lock state of an item that the store lacks: the unlock rules move it on from there.
int32_t startState(int id) { return isLockFree(id) ? StateNoLock : StateLocked; }

// The stored text holds an integer "amount" (a record without one would read as none owned).
bool holdsAmount(const std::string& text) {
    rapidjson::Document doc;
    // Iterative parsing keeps deep nesting off the call stack. IsInt below accepts only whole
    // numbers that fit 32 bits: 12 passes, while 12.5, a quoted "12" or 3000000000 count as no
    // amount.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    auto it = doc.FindMember("amount");
    return it != doc.MemberEnd() && it->value.IsInt();
}

// Gold and hearts accept only StateNoLock and other items never do, so a state that is valid for
// one kind is still rejected for the other.
bool isItemState(int id, int32_t state) {
    if (isLockFree(id)) return state == StateNoLock;
    return state == StateLocked || state == StateNew || state == StateUnlocked;
}

}  // namespace

void StorageData::loadItems(const rapidjson::Value& templ) {
    items.clear();
    for (int i = 0; i < kItemCount; ++i) {
        const char* name = kItemNames[i];
        Item item;
        item.id = name;
        const std::string text = storedText(name);
        bool readable = false;
        if (!text.empty()) {
            readable = readRecord(JsonTool::formatStringToItem(text, item), text);
            if (!readable) engine::log("storage: item %s does not read; it starts over", name);
        }
        bool repaired = false;
        // Only the amount falls back to the template here; the state that was read is kept if it
        // passes the next check.
        if (readable && !holdsAmount(text)) {
            engine::log("storage: item %s holds no amount; it takes its starting amount", name);
            item.amount = JsonTool::GetInt(templ, name, 0);
            repaired = true;
        }
        if (readable) {
            if (!isItemState(i, item.state)) {
                engine::log("storage: item %s holds the state %d; it takes its lock state again", name, item.state);
                item.state = startState(i);
                repaired = true;
            }
            if (item.amount < 0) {
                engine::log("storage: item %s holds %d; it holds 0 again", name, item.amount);
                item.amount = 0;
                repaired = true;
            }
        } else {
            // A failed read may have filled part of the item, so amount, state and free_amount are
            // all set again.
            item.amount = JsonTool::GetInt(templ, name, 0);
            item.state = startState(i);
            item.free_amount = 0;
        }
        // The item must be in the map before saveItem runs, because saveItem looks it up by name
        // and does nothing when it is absent. Records that read cleanly are not rewritten.
        items.emplace(name, std::move(item));
        if (!readable || repaired) saveItem(std::string(name));
    }
}

// --- lookups ---------------------------------------------------------------------------------

Item* StorageData::getItem(const std::string& name) {
    auto it = items.find(name);
    return it == items.end() ? nullptr : &it->second;
}

Item* StorageData::getItem(ItemID id) {
    if (!isItemID(id)) return nullptr;
    auto it = items.find(std::string_view(kItemNames[id]));
    return it == items.end() ? nullptr : &it->second;
}

// The bound is checked on the unsigned index, before the cast to ItemID could turn a large value
// into a different id.
Item* StorageData::getItem(unsigned long index) {
    return index < static_cast<unsigned long>(kItemCount) ? getItem(static_cast<ItemID>(index)) : nullptr;
}

// An unknown name comes back as Gold, so this cannot tell a bad name from gold. The grants use
// findItemID instead, so that a misspelt name does not pay out gold.
ItemID StorageData::getItemID(const std::string& name) const {
    ItemID id = Gold;
    return findItemID(name, id) ? id : Gold;
}

int StorageData::getItemAmount(ItemID id) {
    if (id == Heart) return heart.amount;
    const Item* item = getItem(id);
    return item ? item->amount : 0;
}

bool StorageData::enoughItem(ItemID id, int n) {
    if (id == Heart) return isHeartEndless() || heart.amount >= n;
    const Item* item = getItem(id);
    // Asking for zero or less of an absent item succeeds here, whereas the overload by name fails
    // for an absent item whatever n is.
    return item ? item->amount >= n : n <= 0;
}

bool StorageData::enoughItem(const std::string& name, int n) {
    const Item* item = getItem(name);
    return item && item->amount >= n;
}

bool StorageData::isLackOfGold() { return getItemAmount(Gold) < 1000; }

// --- grants ----------------------------------------------------------------------------------

bool StorageData::addAmount(int32_t& amount, int n) {
    // The sum is taken in 64 bits so that it cannot overflow. 2147483600 plus 100 is held at
    // 2147483647; 5 plus -8 gives -3, so the call returns false and the amount stays 5.
    const int64_t sum = static_cast<int64_t>(amount) + n;
    if (sum < 0) return false;
    amount = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    return true;
}

void StorageData::addItem(ItemID id, int n) {
    // A grant of nothing returns early and costs no store write.
    if (n == 0) return;
    Item* item = getItem(id);
    if (!item) return;
    if (id == Heart) {
        // A heart grant of kEndlessHeartGrant or more goes to addHeartEndless and leaves the
        // item's amount alone. A smaller one must first be accepted by grantHearts, and is then
        // added to the item's amount as well.
        if (n >= kEndlessHeartGrant) {
            addHeartEndless(n);
            return;
        }
        if (!grantHearts(n)) return;
    }
    if (!addAmount(item->amount, n)) {
        engine::log("storage: taking %d %s from %d would leave fewer than none; refused", -n, item->id.c_str(),
                    item->amount);
        return;
    }
    saveItem(id);
}

void StorageData::addItem(const Item& item) { addItem(item.id, item.amount); }

void StorageData::addItem(const std::string& name, int n) {
    ItemID id = NoItem;
    if (!findItemID(name, id)) {
        engine::log("storage: \"%s\" is no item kind; nothing granted", name.c_str());
        return;
    }
    addItem(id, n);
}

void StorageData::bonusItem(ItemID id, int n, int source) {
    // The id is checked before it indexes kItemNames for the report.
    if (!isItemID(id)) return;
    StoreServices::reports()->statsItem(kItemNames[id], n, source);
    addItem(id, n);
}

void StorageData::bonusItem(const std::string& name, int n, int source) {
    ItemID id = NoItem;
    if (!findItemID(name, id)) {
        engine::log("storage: \"%s\" is no item kind; nothing granted", name.c_str());
        return;
    }
    bonusItem(id, n, source);
}

void StorageData::bonusItem(const Item& item, int source) { bonusItem(item.id, item.amount, source); }

// --- spending --------------------------------------------------------------------------------

void StorageData::useItem(const std::string& name, int n) {
    Item* item = getItem(name);
    // A negative n would raise the amount when subtracted, so it is refused. Zero passes and still
    // reports and saves.
    if (!item || n < 0) return;
    if (item->amount < n) {
        engine::log("storage: spending %d %s of %d refused", n, name.c_str(), item->amount);
        return;
    }
    item->amount -= n;
    const ItemID id = getItemID(name);
    // The range test relies on the enum order: an item kind placed between MagicArray and
    // LightningBall is reported as well.
    if (id >= MagicArray && id <= LightningBall) StoreServices::reports()->statsUseItem(name, n);
    if (id == Gold) StoreServices::sound()->playSound(kSpendGoldSound);
    saveItem(name);
}

bool StorageData::useItem(ItemID id, int n) {
    if (n < 0) return false;
    if (id == Heart) {
        // The heart count, saved with the next full save.
        if (heart.amount < n) return false;
        heart.amount -= n;
        // With hearts at the maximum, spending one drops below kHeartMax and starts a full refill
        // period. If the count is still at or above the maximum after spending, the record stays
        // StateDone.
        if (heart.state == StateDone && heart.amount < kHeartMax) {
            // A full record would never refill the hearts just spent.
            resetTimer(heart.timer, heart.timer.state, kHeartRefillSeconds, 0);
            heart.state = StateRunning;
        }
        return true;
    }
    const Item* item = getItem(id);
    if (!item) return n == 0;
    // The overload by name returns nothing, so the amount is tested here first and true means that
    // the items were really taken.
    if (item->amount < n) return false;
    useItem(item->id, n);
    return true;
}

// --- saving ----------------------------------------------------------------------------------

void StorageData::saveItem(const std::string& name) {
    const Item* item = getItem(name);
    if (!item) return;
    // The text goes into the store first and is then flushed, so each saved change costs one
    // flush.
    storeText(name, JsonTool::formatItemToString(*item));
    flushStore();
}

void StorageData::saveItem(ItemID id) {
    if (isItemID(id)) saveItem(std::string(kItemNames[id]));
}

void StorageData::saveItem(unsigned long index) {
    if (index < static_cast<unsigned long>(kItemCount)) saveItem(static_cast<ItemID>(index));
}

// --- props -----------------------------------------------------------------------------------

namespace {

// Picks at random among the unlocked props that are in stock. With AddFive at 2, IceBall at 0,
// GuardElf at 1 and MagicArray locked, usable holds AddFive and GuardElf and count is 2. An empty
// list returns NoItem before an index is drawn.
template <size_t N>
ItemID randomUsable(StorageData& store, const ItemID (&ids)[N]) {
    ItemID usable[N];
    int count = 0;
    for (ItemID id : ids) {
        const Item* item = store.getItem(id);
        if (item && item->state == StateUnlocked && item->amount > 0) usable[count++] = id;
    }
    return count == 0 ? NoItem : usable[countdown::randomIndex(count)];
}

// The order of the table decides: the first unlocked prop with none left is returned, and locked
// props are passed over.
template <size_t N>
ItemID firstEmpty(StorageData& store, const ItemID (&ids)[N]) {
    for (ItemID id : ids) {
        const Item* item = store.getItem(id);
        if (item && item->state == StateUnlocked && item->amount <= 0) return id;
    }
    return NoItem;
}

constexpr ItemID kLevelProps[] = {MagicArray, AddFive, IceBall, GuardElf};
constexpr ItemID kGameProps[] = {RainbowBall, FireBall, LightningBall};

}  // namespace

ItemID StorageData::findLevelProp() { return randomUsable(*this, kLevelProps); }
ItemID StorageData::findGameProp() { return randomUsable(*this, kGameProps); }
ItemID StorageData::findEmptyLevelProp() { return firstEmpty(*this, kLevelProps); }
ItemID StorageData::findEmptyGameProp() { return firstEmpty(*this, kGameProps); }

// Moves at most one item per call from StateNew to StateUnlocked, lowest id first, and saves it so
// that it is not returned again after a restart. When two items are new, the second needs another
// call.
ItemID StorageData::haveUnlockBooster() {
    for (int i = 0; i < kItemCount; ++i) {
        Item* item = getItem(static_cast<ItemID>(i));
        if (item && item->state == StateNew) {
            item->state = StateUnlocked;
            saveItem(static_cast<ItemID>(i));
            return static_cast<ItemID>(i);
        }
    }
    return NoItem;
}

void StorageData::unlockItem(int level, int threshold, ItemID id) {
    Item* item = getItem(id);
    // Only StateLocked moves on, so the unlock rules can run again at each load without making an
    // opened item new again.
    if (!item || level < threshold || item->state != StateLocked) return;
    item->state = StateNew;
    saveItem(id);
}

}  // namespace quorvane
