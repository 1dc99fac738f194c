#pragma once

#include <cstdint>

#include "data/timer.h"

namespace quorvane {
namespace zone {

struct Heart {
    int32_t state = -1;   // 1 refilling, 10 full, 11 unlimited
    int32_t amount = 10;  // 0 to 10
    Timer timer;          // the refill period, or the unlimited period
};

}  // namespace zone
}  // namespace quorvane
