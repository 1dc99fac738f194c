#pragma once

#include <cstdint>
#include <vector>

#include "data/flower.h"

namespace quorvane {
namespace zone {

struct FlowerRoom {
    int32_t index = 0;            // the current flower
    int32_t star = 0;             // the star pool
    int32_t state = -1;           // 12 locked, 13 open, 15 every flower planted
    std::vector<Flower> flowers;  // not part of the room's text
};

}  // namespace zone
}  // namespace quorvane
