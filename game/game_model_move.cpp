// Board movement: after a shot's turn the board node slides so that its lowest row comes
// back to the lowest-row line, never below its rest height. Turning boards do not move.
#include <cmath>

#include "engine/actions.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

constexpr int kMoveTag = 1000;  // a new move replaces a running one

}  // namespace

void GameModel::doAdjustBubbleParent(float speed) {
    GameManager* gm = GameManager::getInstance();
    if (gm->isSpriteLevel()) {
        updateActiveBubbles();
        if (gm->getGameState() == game::Adjust) gm->setGameState(game::Launcher);
        return;
    }
    if (!bubbleParent) return;
    bubbleParent->stopActionByTag(kMoveTag);
    const engine::Vec2 move = gm->adjustBubbleParent(bubbleParent, lowestY);
    adjustParent = true;
    const float seconds = speed > 0.0f ? std::fabs(move.y) / speed : 0.0f;
    engine::Action* slide = engine::Sequence::create({
        engine::MoveBy::create(seconds, move),
        engine::CallFunc::create([this] {
            updateActiveBubbles();
            adjustParent = false;
            GameManager* manager = GameManager::getInstance();
            if (manager->getGameState() == game::Adjust) manager->setGameState(game::Launcher);
        }),
    });
    slide->setTag(kMoveTag);
    bubbleParent->runAction(slide);
}

void GameModel::speedMoveBubble() {
    if (speeding || !bubbleParent || !bubbleParent->getActionByTag(kMoveTag)) return;
    speeding = true;
    doAdjustBubbleParent(4000.0f);
}

}  // namespace quorvane
