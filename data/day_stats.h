#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/item.h"

namespace quorvane {
namespace zone {

// The day report sent to analytics; written, never stored.
struct DayStats {
    int32_t pass_level = 0;
    int32_t unlock_level = 0;
    int32_t day = 0;
    bool pay_user = false;
    std::vector<Item> items;
    std::vector<std::string> bins;  // one amount label per item
};

}  // namespace zone
}  // namespace quorvane
