#pragma once

#include <cstdint>
#include <string>

namespace quorvane {
namespace zone {

// A tutorial guide's save record; only state and step are stored.
struct Guide {
    int32_t id = 0;  // 0 to 7, carried by the key "guide_%d"
    std::string key;
    int32_t state = -1;  // 12 locked, 13 armed, 1 running, 10 finished
    int32_t level = 0;
    int32_t step = 0;
    int32_t steps = 0;
};

}  // namespace zone
}  // namespace quorvane
