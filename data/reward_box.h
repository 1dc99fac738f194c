#pragma once

#include <cstdint>
#include <vector>

#include "data/item.h"

namespace quorvane {
namespace zone {

// The star box or the crown box; only state and index are stored.
struct RewardBox {
    int32_t amount = 0;  // recounted from the levels at every load
    int32_t state = -1;  // 1 collecting, 7 full
    int32_t base_amount = 0;
    int32_t target_amount = 0;
    int32_t index = 0;  // the current tier
    std::vector<Item> rewards;
};

}  // namespace zone
}  // namespace quorvane
