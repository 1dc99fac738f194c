// The board's per-frame tick: the passes of a shot's cycle in their fixed order, then the
// hand-offs of the game state once everything has settled.
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/scene_manager.h"

namespace quorvane {

void GameModel::onUpdate(float dt) {
    GameManager* gm = GameManager::getInstance();
    if (cat) cat->onUpdate(dt);
    onRunUpdate(dt);
    onDockUpdate(dt);
    onDelayPopUpdate(dt);
    onPopUpdate(dt);
    onCopyUpdate(dt);
    onFlyUpdate(dt);
    // These passes run before the state switch below, so the switch judges the lists as this frame
    // left them. The shot can therefore move on in the same frame in which its last bubble is
    // dealt with.
    findDropBubbles();
    const bool kittensOnTheirWay = onDropUpdate(dt);
    if (box2dLayer) box2dLayer->onUpdate(dt);

    switch (gm->getGameState()) {
        case game::Flying:
            // Bubbles still bouncing in the physics world do not hold the turn up.
            if (!kittensOnTheirWay && isAllVectorEmpty()) gm->setGameState(game::Work);
            break;
        case game::Readjust:
            // Readjust holds until adjustParent is unset and checkDrop is back at 0. The board's
            // work raises that counter again just before it asks for WorkDone.
            if (!adjustParent && checkDrop == 0) changeToPlay();
            break;
        case game::ClearRemain:
            autoShootBubble();
            break;
        default:
            break;
    }

    if (rotating && spriteBubble && bubbleParent) spriteBubble->setRotation(-bubbleParent->getRotation());
    // Clearing the flag here gives one ribbon call per shot. It is sized by the bubbles waiting in
    // delayPopBubbles at that moment.
    if (shooting && dockBubbles.empty() && runBubbles.empty()) {
        SceneManager::getInstance()->screenRibbon(static_cast<int>(delayPopBubbles.size()));
        shooting = false;
    }
    if (gm->isGaming()) {
        // With 0.01 left and a dt of 0.016 the timer reaches -0.006, so it is set to 0 and both
        // counts restart.
        if (comboTime > 0.0f) {
            comboTime -= dt;
            if (comboTime <= 0.0f) {
                comboTime = 0.0f;
                doubleCount = 0;
                combo = 0;
            }
        }
        if (emitter) emitter->onUpdate(dt);
    }
}

bool GameModel::isAllVectorEmpty() const {
    return runBubbles.empty() && dockBubbles.empty() && delayPopBubbles.empty() && popBubbles.empty() &&
           copyBubbles.empty() && flyBubbles.empty();
}

void GameModel::changeToPlay() {
    GameManager* gm = GameManager::getInstance();
    const int state = gm->getGameState();
    if (state != game::Readjust && state != game::WorkDone) return;
    const game::State next = gm->checkGameOver();
    // Ready becomes LoadShot, so the next shot is loaded first; other answers are requested
    // unchanged.
    gm->setGameState(next == game::Ready ? game::LoadShot : next);
}

}  // namespace quorvane
