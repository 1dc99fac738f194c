#pragma once

#include <cstdint>
#include <vector>

#include "data/timer.h"

namespace quorvane {
namespace zone {

// One flower of the flower room; max_lvl, produce and grow_star come from the flower table.
struct Flower {
    int32_t id = 0;  // its position in the room, carried by the key "flower_%d"
    int32_t star = 0;
    int32_t state = -1;  // 12 not planted, 1 growing, 7 ready to upgrade, 14 producing
    int32_t lvl = 0;
    int32_t max_lvl = 0;
    int32_t produce = 0;
    std::vector<int32_t> grow_star;  // [0] the planting price, [k] the stars level k collects
    Timer timer;                     // production: 1 running, 7 gold ready
};

}  // namespace zone
}  // namespace quorvane
