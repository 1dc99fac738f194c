#pragma once

#include <cstdint>
#include <vector>

#include "data/timer.h"

namespace quorvane {
namespace zone {

struct Online {
    int32_t state = -1;               // 1 counting, 7 all four rewards taken today
    int32_t index = -1;               // rewards taken today, 0 to 4
    Timer timer;                      // start: when today's count began; current: seconds played today
    std::vector<int32_t> thresholds;  // filled at load, not saved
};

}  // namespace zone
}  // namespace quorvane
