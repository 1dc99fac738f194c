/*
 * Holds the item names in ItemID order and searches them to turn a name back into its kind.
 */
#include "data/storage_types.h"

namespace quorvane {

const char* const kItemNames[kItemCount] = {
    "Gold",       "Heart",      "MagicArray",   "AddFive",      "IceBall",
    "GuardElf",   "SightBall",  "RainbowBall",  "FireBall",     "LightningBall",
    "StarPotion", "BirdPotion", "SpritePotion", "AnimalPotion", "WitchPotion",
};

bool findItemID(const std::string& name, ItemID& id) {
    for (int i = 0; i < kItemCount; ++i) {
        if (name == kItemNames[i]) {
            id = static_cast<ItemID>(i);
            return true;
        }
    }
    // The id is left untouched here, so callers must check the result.
    return false;
}

}  // namespace quorvane
