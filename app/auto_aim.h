// How the automatic player rates the cells its aim line can reach: by the group of the shot's
// colour each would join, what would fall with it and the goals it would free, the hazards
// beside it, and on a witch level by the witch the devil sits on.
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

// The worth of a landing cell, from worst to best: a shot that is lost (a thorn pops it, a
// chomper eats it, a virus takes it over without making five), a shot that docks and touches
// nothing of its colour, a shot that builds on a bubble of its colour, a shot that pops a group
// (more for a bigger group, for what falls with it and for the goals it frees), and on a witch
// level a hit on the devil.
constexpr int kLostScore = 0;
constexpr int kDockScore = 1;
constexpr int kPopScore = 20;
// A cell next to the devil's witch in the witch's colour: the hit outweighs any group.
constexpr int kHitScore = 1000;
// A cell next to the devil's witch in another colour turns the witch to the shot's colour;
// worth it when the shot after this one has that colour too.
constexpr int kTurnScore = 60;

// The witch cover the devil sits on, or null (no devil, or it is in the air).
const Bubble* devilWitch(const GameModel* board);

// Whether a shot docking in the cell would touch a bubble the witch claims.
bool touchesWitch(const GameModel* board, const Grid2D& cell, const Bubble* witch);

// The colour under which a board bubble joins a group, its cover counted (ice and a closed
// shell join nothing, a half cover lends its colour); -1 for none.
int joinColour(const Bubble* bubble);

// The bubbles of `colour` a shot docking in `cell` would join, the shot not counted.
int groupAround(const GameModel* board, const Grid2D& cell, int colour);

// The worth of docking a shot of `colour` in `cell`, with `after` the colour of the shot that
// follows (-1 when unknown).
int aimScore(const GameModel* board, const Grid2D& cell, int colour, int after);

// Whether the other bubble of the launcher, worth `next` at its best aim, is worth a swap from
// the one held, worth `held`.
bool worthSwapping(int held, int next);

// The aim of the sweep with the best worth (ties: the steeper), or `fallback` when the sweep is
// empty; `bestScore` takes the worth found (it stays as given for an empty sweep).
float bestAim(const GameModel* board, const std::vector<AimCell>& sweep, int colour, int after, int& bestScore,
              float fallback);

}  // namespace quorvane::play
