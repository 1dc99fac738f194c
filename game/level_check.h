#pragma once

#include <rapidjson/document.h>

#include <string>

namespace quorvane {

// Why a level file's document cannot be played, or empty when the game would load it: the
// members the loader reads and the claims of the cells (findClaimFault).
std::string findLevelFileFault(const rapidjson::Value& level);

// The members' part of that check: null when sound.
const char* findLevelFault(const rapidjson::Value& doc);

}  // namespace quorvane
