// The board's end of a level: the win animation that turns the shots left into points and
// drops the whole board, the slide as the win is recorded, and the hooks of the level's end
// that nothing in the game calls.
#include <algorithm>

#include "engine/actions.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/scene_manager.h"

namespace quorvane {

void GameModel::gotoWinAni() {
    GameManager* gm = GameManager::getInstance();
    // The stars follow from the score once the tally opens.
    gm->gameInfo.score += std::max(0, gm->haveShoot()) * 500;
    SceneManager::getInstance()->screenRibbon(static_cast<int>(allBubbles.size()));
    // The lowest row falls first, each row above 0.1 s later.
    float largest = 0.0f;
    const int lowest = lowestY;
    for (auto it = allBubbles.begin(); it != allBubbles.end();) {
        Bubble* b = it->second;
        const int row = it->first.y;
        removeBubbleFromMap(it);
        const float delay = static_cast<float>(randomFraction()) * 0.1f + static_cast<float>(lowest - row) * 0.1f;
        largest = std::max(largest, delay);
        b->doDrop(delay, this);
        addBubbleToVector(b, dropBubbles);
    }
    // Nothing is left within the launcher's reach.
    updateActiveBubbles();
    winWait_ = std::max(1.5f, largest) + 0.2f;
    doCallFunc([] { GameManager::getInstance()->gotoStatsScore(); }, winWait_);
}

void GameModel::gotoSuc() {
    // The list is emptied before the bubbles go back: a reset that already gave them back
    // leaves nothing to return twice.
    returnAll(starBubbles);
    runAction(engine::MoveBy::create(0.5f, engine::Vec2(0.0f, -300.0f)));
}

void GameModel::statsScore() {
    GameManager* gm = GameManager::getInstance();
    gm->gameInfo.score += std::max(0, gm->haveShoot()) * 200;
    for (auto it = allBubbles.begin(); it != allBubbles.end();) {
        Bubble* b = it->second;
        removeBubbleFromMap(it);
        removeBubbleFromVector(b, activeBubbles);
        b->returnToPool();
        gm->gameInfo.score += 50;
    }
}

void GameModel::replayGame() {
    if (box2dLayer) box2dLayer->replayGame();
    runAction(engine::MoveTo::create(0.3f, engine::Vec2(0.0f, 0.0f)));
}

void GameModel::dropAllBubbles() {
    if (topLine) topLine->setVisible(false);
    for (auto it = allBubbles.begin(); it != allBubbles.end();) {
        Bubble* b = it->second;
        if (b->isCloudOn()) b->removeOn(true);
        removeBubbleFromMap(it);
        removeBubbleFromVector(b, activeBubbles);
        if (box2dLayer) {
            box2dLayer->addBubble(b, b->getWorldPosition());
        } else {
            // Nothing would ever take it: it goes back rather than hang where it was.
            b->returnToPool();
        }
    }
    if (shotParticle_) shotParticle_->setVisible(false);
    GameManager::getInstance()->setGameState(game::ClearRemain, 0.5f);
}

Grid2D GameModel::getGrid2D(const Grid2D& cell, ZDirection d, int n) const {
    static const int kColumn[] = {-1, 0, 1, 1, 1, 0};
    static const int kRow[] = {0, -1, -1, 0, 1, 1};
    const int i = static_cast<int>(d);
    if (i < 0 || i > 5) return cell;
    return Grid2D(cell.x + kColumn[i] * n, cell.y + kRow[i] * n);
}

}  // namespace quorvane
