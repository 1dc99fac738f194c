#pragma once

#include <rapidjson/document.h>

#include <string>

namespace quorvane {

// Why the cells of a level document cannot make a board, or empty when they can: a second
// record for a cell, or a cover that claims cells of its neighbours (an animal the two cells
// below it, a witch all six around it) where a claimed cell holds no bubble, has a cover of
// its own or is claimed twice. The message names the cell.
std::string findClaimFault(const rapidjson::Value& level);

}  // namespace quorvane
