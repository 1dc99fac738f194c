#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// The state codes that the save records share. A record uses the codes listed for it.
enum RecordState : int32_t {
    StateUnset = -1,      // every record before it loads; a countdown that is not running
    StateNoLock = 0,      // Gold and Heart items
    StateRunning = 1,     // refilling, counting, cooling down, growing, collecting, guide in progress
    StateReady = 7,       // ready to use, to upgrade or to collect; goal completed
    StateNew = 8,         // item unlocked but not yet announced; starter package bought
    StateTaken = 9,       // daily reward taken today
    StateDone = 10,       // hearts full; guide finished; level crown collected
    StateUnlimited = 11,  // hearts
    StateLocked = 12,
    StateUnlocked = 13,     // item usable; level unlocked or cleared; guide armed; room or school open
    StateAvailable = 14,    // daily reward to be taken; flower producing gold
    StateWaiting = 15,      // starter package between offers; every flower planted; task waiting
    StateOffer = 16,        // starter package ready to offer; task ended
    StateFree = 17,         // lucky draw free today
    StateReplayCrown = 18,  // level crown earned on a replay
    StateFirstCrown = 19,   // level crown earned on the first clear
};

// The twelve save sections; section i is stored under entry i of the template's "key" array.
enum StorageSection : int32_t {
    MagicSchoolSection = 0,
    TaskSection = 1,
    DailyRewardSection = 2,
    HeartSection = 3,
    OnlineSection = 4,
    LuckyDrawSection = 5,
    StarBoxSection = 6,
    CrownBoxSection = 7,
    PlayerSection = 8,
    StarterPackSection = 9,
    BalloonSection = 10,
    FlowerRoomSection = 11,
};
constexpr int kSectionCount = 12;

// The item kinds; the name of a kind keys its record and its settings entry.
enum ItemID : int32_t {
    NoItem = -1,
    Gold = 0,
    Heart = 1,
    MagicArray = 2,
    AddFive = 3,
    IceBall = 4,
    GuardElf = 5,
    SightBall = 6,
    RainbowBall = 7,
    FireBall = 8,
    LightningBall = 9,
    StarPotion = 10,
    BirdPotion = 11,
    SpritePotion = 12,
    AnimalPotion = 13,
    WitchPotion = 14,
};
constexpr int kItemCount = 15;

// The item names by ItemID.
extern const char* const kItemNames[kItemCount];

inline bool isItemID(int id) { return id >= 0 && id < kItemCount; }
// The name of a kind; empty for a number that is no kind.
inline std::string itemName(int id) { return isItemID(id) ? std::string(kItemNames[id]) : std::string(); }
// The kind of a name; false for a name that is no kind.
bool findItemID(const std::string& name, ItemID& id);

enum BoxId : int32_t {
    StarBox = 0,   // section 6
    CrownBox = 1,  // section 7
};

}  // namespace quorvane
