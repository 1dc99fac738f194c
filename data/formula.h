#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {
namespace zone {

// An ingredient of a brewing formula.
struct Potion {
    std::string name;
    int32_t id = 0;
    int32_t amount = 0;
};

// How the magic school brews one prop.
struct Formula {
    std::string name;
    int32_t time = 0;  // brewing seconds
    std::vector<Potion> potions;
};

}  // namespace zone
}  // namespace quorvane
