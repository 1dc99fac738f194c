#include "app/auto_aim.h"

#include <cmath>

#include "game/bubble.h"
#include "game/devil.h"
#include "game/game_model.h"
#include "game/game_types.h"

namespace quorvane::play {

int sameColourAround(const GameModel* board, const Grid2D& cell, int colour) {
    if (!board) return 0;
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        const Bubble* near = board->findBubbleFromMap(cell, static_cast<ZDirection>(d), 1);
        if (near && near->getType() == colour) ++n;
    }
    return n;
}

const Bubble* devilWitch(const GameModel* board) {
    const Devil* devil = board ? board->getDevil() : nullptr;
    const Bubble* seat = devil ? devil->getOnBubble() : nullptr;
    const Bubble* witch = seat ? seat->getWhatOn() : nullptr;
    return witch && witch->getType() == Bubble::Witch ? witch : nullptr;
}

bool touchesWitch(const GameModel* board, const Grid2D& cell, const Bubble* witch) {
    if (!board || !witch) return false;
    for (int d = 0; d < 6; ++d) {
        const Bubble* near = board->findBubbleFromMap(cell, static_cast<ZDirection>(d), 1);
        if (near && near->getWhatOn() == witch) return true;
    }
    return false;
}

int aimScore(const GameModel* board, const Grid2D& cell, int colour, int after) {
    int score = sameColourAround(board, cell, colour);
    const Bubble* witch = devilWitch(board);
    if (touchesWitch(board, cell, witch)) {
        if (witch->getIndex() == colour) {
            score += kHitScore;
        } else if (after == colour) {
            score += kTurnScore;
        }
    }
    return score;
}

float bestAim(const GameModel* board, const std::vector<AimCell>& sweep, int colour, int after, int& bestScore,
              float fallback) {
    float best = fallback;
    float bestSteep = 1e9f;
    for (const AimCell& aim : sweep) {
        const int score = aimScore(board, aim.cell, colour, after);
        const float steep = std::fabs(aim.degrees - 90.0f);
        if (score > bestScore || (score == bestScore && steep < bestSteep)) {
            bestScore = score;
            bestSteep = steep;
            best = aim.degrees;
        }
    }
    return best;
}

}  // namespace quorvane::play
