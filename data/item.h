#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// The player's holding of one item kind, copied by value.
struct Item {
    Item() = default;
    Item(const Item&) = default;
    Item(Item&&) = default;
    Item& operator=(const Item&) = default;
    Item& operator=(Item&&) = default;
    virtual ~Item() = default;

    virtual void reset() {
        amount = 0;
        state = 0;
        id.clear();
        free_amount = 0;
    }

    int32_t amount = 0;
    int32_t state = 0;  // 0 no lock (Gold, Heart), 12 locked, 8 unlocked not yet announced, 13 usable
    std::string id;     // the item name, also its settings key
    int32_t free_amount = 0;
};

}  // namespace quorvane
