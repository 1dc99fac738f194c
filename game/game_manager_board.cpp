// What the board asks of the level's counters: shots, the prop balls and the goal counts.
#include <cstdio>

#include "game/game_display.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"

namespace quorvane {

// Only the used count rises; the totals stay, so the real shots left and the number shown fall
// together.
void GameManager::useShoot(int n) {
    gameInfo.used += n;
    updateShootText();
}

// Changes the displayed total alone; isRemainShoot and haveShoot read gameInfo.shoot and do not
// see it.
void GameManager::supplyVirtualShoot(int n) {
    gameInfo.virtual_shoot += n;
    updateShootText();
}

void GameManager::updateShootText() {
    // With a displayed total of 30 and 12 used, the board shows 18.
    if (gameModel_) gameModel_->updateShoot(gameInfo.virtual_shoot - gameInfo.used);
}

bool GameManager::preuseProp(ItemID id) {
    // The board decides first; the display hears of the prop only once the board has accepted it.
    if (!gameModel_ || !gameModel_->preuseProp(id)) return false;
    if (gameUI_) gameUI_->preuseProp(id);
    return true;
}

bool GameManager::giveupProp(ItemID id) {
    if (!gameModel_ || !gameModel_->giveupProp(id)) return false;
    // Both totals drop by one, so the real and displayed counts keep their difference.
    gameInfo.shoot -= 1;
    gameInfo.virtual_shoot -= 1;
    updateShootText();
    // Written directly rather than through setGameState, so no entry action runs.
    gameState_ = game::PropGivenUp;
    if (gameUI_) gameUI_->giveupProp(id);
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
            // Any other item leaves before the display is told.
            return;
    }
    if (gameUI_) gameUI_->useProp(id);
}

void GameManager::changeGameTopOpacity(bool opaque) {
    if (gameUI_) gameUI_->changeGameTopOpacity(opaque);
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
    if (!gameUI_) return;
    // A star counts as soon as it is found; other goals once they have reached the goal icon.
    char text[32];
    // Two 32-bit numbers, the slash and the terminator need at most 24 bytes.
    std::snprintf(text, sizeof text, "%d/%d", isStarLevel() ? gameInfo.found : gameInfo.shown, gameInfo.target);
    gameUI_->updateTarget(text);
}

}  // namespace quorvane
