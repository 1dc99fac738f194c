#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// One level's save record.
struct Level {
    Level() = default;
    Level(const Level&) = default;
    Level(Level&&) = default;
    Level& operator=(const Level&) = default;
    Level& operator=(Level&&) = default;
    virtual ~Level() = default;

    virtual void reset() {
        id = 0;
        state = -1;
        star = 0;
        real_star = 0;
        shoot = 0;
        type.clear();
        score = 0;
    }

    int32_t id = 0;         // 1 to 340, carried by the key "level_%d"
    int32_t state = -1;     // 12 locked, 13 unlocked, 19/18 crown earned, 10 crown collected
    int32_t star = 0;       // stars of the first win
    int32_t real_star = 0;  // stars of the latest win
    int32_t shoot = 0;
    std::string type;  // the level kind from the level index; not saved
    int32_t score = 0;
};

}  // namespace quorvane
