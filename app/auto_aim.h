// How the automatic player rates the cells its aim line can reach: by the bubbles of the shot's
// colour around each, and on a witch level by the witch the devil sits on.
#pragma once

#include <vector>

#include "game/grid2d.h"

namespace quorvane {
class Bubble;
class GameModel;
}  // namespace quorvane

namespace quorvane::play {

// One aim of a sweep across the fan and the cell the aim line marked for it.
struct AimCell {
    float degrees;
    Grid2D cell;
};

// A cell next to the devil's witch in the witch's colour: the hit outweighs any group.
constexpr int kHitScore = 100;
// A cell next to the devil's witch in another colour turns the witch to the shot's colour;
// worth it when the shot after this one has that colour too.
constexpr int kTurnScore = 50;

// How many bubbles of a colour lie around a cell of the board.
int sameColourAround(const GameModel* board, const Grid2D& cell, int colour);

// The witch cover the devil sits on, or null (no devil, or it is in the air).
const Bubble* devilWitch(const GameModel* board);

// Whether a shot docking in the cell would touch a bubble the witch claims.
bool touchesWitch(const GameModel* board, const Grid2D& cell, const Bubble* witch);

// The worth of docking a shot of `colour` in `cell`, with `after` the colour of the shot that
// follows (-1 when unknown).
int aimScore(const GameModel* board, const Grid2D& cell, int colour, int after);

// The aim of the sweep with the best worth (ties: the steeper), or `fallback` when the sweep is
// empty; `bestScore` takes the worth found (it stays as given for an empty sweep).
float bestAim(const GameModel* board, const std::vector<AimCell>& sweep, int colour, int after, int& bestScore,
              float fallback);

}  // namespace quorvane::play
