#include "game/level_check.h"

#include "game/level_claims.h"

namespace quorvane {

std::string findLevelFileFault(const rapidjson::Value& level) {
    if (const char* fault = findLevelFault(level)) return fault;
    return findClaimFault(level);
}

}  // namespace quorvane
