#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/item.h"
#include "data/timer.h"

namespace quorvane {
namespace zone {

// A goal of the task.
struct TaskInfo {
    int32_t target = 0;
    int32_t state = -1;  // 1 running, 7 completed, 8 claimed
    Item item;           // the reward
};

struct Task {
    std::string name;
    int32_t state = -1;  // 12 locked, 1 running, 15 waiting, 16 ended
    int32_t type = -1;   // stored as "id"
    int32_t amount = 0;  // progress
    std::vector<TaskInfo> infos;
    Timer timer;
};

}  // namespace zone
}  // namespace quorvane
