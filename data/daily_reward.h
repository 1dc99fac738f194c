#pragma once

#include <cstdint>
#include <vector>

#include "data/item.h"
#include "data/timer.h"

namespace quorvane {
namespace zone {

struct DailyReward {
    int32_t state = -1;         // 12 locked, 14 today's gift can be taken, 9 taken today
    int32_t day = -1;           // 0 to 6, the gift to take next
    std::vector<Item> rewards;  // the seven gifts in day order
    Timer timer;                // current: when last taken; end: when the day change was last tested
};

}  // namespace zone
}  // namespace quorvane
