#pragma once

#include <cstdint>
#include <string>

namespace quorvane {
namespace zone {

struct Player {
    int32_t day = 0;  // play days
    std::string version;
    bool music = false;
    bool sound = false;
    bool rate = false;
    bool no_ads = false;
    bool vip = false;
    bool pay_user = false;
    int32_t level = 0;  // the unlock level, 1 to 341
    int32_t pass_level = 0;
    bool stats = false;
    bool reward_rate = false;
    int32_t attr = 0;             // player class 0 to 6
    std::string language = "en";  // neither saved nor read
};

}  // namespace zone
}  // namespace quorvane
