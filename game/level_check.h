#pragma once

#include <rapidjson/document.h>

#include <string>

#include "game/game_types.h"

namespace quorvane {

// What a level file may hold. The game reads every member below; each has a type and a range.
namespace level_limits {
constexpr int kMaxShots = 999;       // "shoot", and the length of "preset_bubble"
constexpr int kMaxTarget = 999;      // "target"
constexpr int kMaxFullScore = 200000;  // "max_star": its star thresholds are exact shares up to here
constexpr int kMaxCells = 3000;      // records of "data"; the largest test level has 189
// On a normal level the grid has columns 0 to 10 and rows from 0 down; a witch claims the six
// cells around it, one cell off the grid at its edges (row -1 above row 0). A turning board is
// centred on cell (0, 0) and reaches a cell past its play rectangle, turned any way.
constexpr int kMaxRow = 299;
constexpr int kSpriteReach = 20;
// How far the board's own rules place a bubble from a cell of the file: a wheel moves its
// neighbours one cell, and a maker that a wheel has moved fills cells two rings around it.
constexpr int kBoardReach = 3;
constexpr float kMaxArrowAngle = 3600.0f;  // degrees either way
}  // namespace level_limits

// A box of cells, bounds included.
struct CellBounds {
    int minX = 0;
    int maxX = -1;
    int minY = 0;
    int maxY = -1;

    bool contains(int x, int y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
    CellBounds grown(int n) const { return CellBounds{minX - n, maxX + n, minY - n, maxY + n}; }
};

// The cells a level file may name on a level of this kind.
CellBounds levelCellBounds(GameType mode);
// The cells the board's map covers on a level of this kind: the file's cells and every cell
// the board's rules place next to them.
CellBounds boardCellBounds(GameType mode);

// Why a level document cannot be played, or empty when it can. Every member the game reads is
// checked for its type and range ("shoot", "target" and "max_star" present and positive, a
// known "mode", colour counts and preset colours the colour list holds, at most kMaxCells cell
// records, each an object with its cell inside levelCellBounds and known kinds), then the
// claims of the covers over several cells (findClaimFault). The message names the member, or
// the cell record and its member.
std::string findLevelFileFault(const rapidjson::Value& level);

}  // namespace quorvane
