#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/timer.h"

namespace quorvane {
namespace zone {

// A brewing slot.
struct MagicInfo {
    std::string name;    // the prop being brewed
    int32_t state = -1;  // -1 idle, 1 brewing, 7 or 8 ready
    Timer timer;
};

struct MagicSchool {
    int32_t state = -1;  // 12 locked, 13 open
    std::vector<MagicInfo> infos;
};

}  // namespace zone
}  // namespace quorvane
