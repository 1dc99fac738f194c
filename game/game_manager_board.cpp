// What the board asks of the level's counters: shots, the prop balls and the goal counts.
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"

namespace quorvane {

void GameManager::useShoot(int n) {
    gameInfo.used += n;
    updateShootText();
}

void GameManager::supplyVirtualShoot(int n) {
    gameInfo.virtual_shoot += n;
    updateShootText();
}

void GameManager::updateShootText() {
    if (gameModel_) gameModel_->updateShoot(gameInfo.virtual_shoot - gameInfo.used);
}

bool GameManager::preuseProp(ItemID id) {
    // TODO(level-flow): the display shows the armed prop (GameUI::preuseProp).
    return gameModel_ && gameModel_->preuseProp(id);
}

bool GameManager::giveupProp(ItemID id) {
    if (gameModel_ && gameModel_->giveupProp(id)) {
        gameInfo.shoot -= 1;
        gameInfo.virtual_shoot -= 1;
        updateShootText();
        gameState_ = game::PropGivenUp;
        // TODO(level-flow): the display takes the prop back (GameUI::giveupProp).
    }
    return true;
}

void GameManager::useProp(ItemID id) {
    switch (id) {
        case RainbowBall:
            ++gameInfo.rainbow_used;
            break;
        case FireBall:
            ++gameInfo.fire_used;
            break;
        case LightningBall:
            ++gameInfo.lightning_used;
            break;
        default:
            return;
    }
    // TODO(level-flow): the display hears that the prop was used.
}

void GameManager::changeGameTopOpacity(bool) {
    // TODO(level-flow): the display dims its top bar while the player aims.
}

void GameManager::updateAllTarget(bool up, int n) {
    if (up) {
        gameInfo.shown += n;
        gameInfo.found += n;
        SoundManager::getInstance()->playSound(61);
    } else {
        gameInfo.shown -= n;
        gameInfo.found -= n;
    }
    updateTargetText();
}

void GameManager::updateTargetText() {
    // TODO(level-flow): the display's goal text "%d/%d".
}

}  // namespace quorvane
