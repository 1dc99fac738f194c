// What the board's scoring and docking ask of the level's counters: points and stars, the
// goal counts, the missed-shot count behind the prop hint.
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"

namespace quorvane {

void GameManager::addScoreEffect(int points, float scale, const engine::Vec2& position, const std::string& clip,
                                 const std::string& font) {
    if (!gameModel_) return;
    if (static_cast<int>(randomFraction() * 100.0) <= 19) SoundManager::getInstance()->playSound(21);
    gameModel_->addScoreEffect(points, scale, position, clip, font);
    addScore(points);
}

void GameManager::addScore(int points) {
    gameInfo.score += points;
    // The thresholds are passed in order, so one large score may award all three stars.
    // TODO(level-flow): the display flies each new star and redraws the score and its bar.
    if (gameInfo.score >= gameInfo.one_star && gameInfo.stars < 1) gameInfo.stars = 1;
    if (gameInfo.score >= gameInfo.two_star && gameInfo.stars <= 1) gameInfo.stars = 2;
    if (gameInfo.score >= gameInfo.three_star && gameInfo.stars <= 2) gameInfo.stars = 3;
}

void GameManager::updateTarget(bool up, int n) {
    if (up) {
        gameInfo.found += n;
        return;
    }
    gameInfo.shown -= n;
    gameInfo.found -= n;
    updateTargetText();
}

void GameManager::updateShowTarget(bool up, int n) {
    if (up) {
        gameInfo.shown += n;
        SoundManager::getInstance()->playSound(61);
    } else {
        gameInfo.shown -= n;
        gameInfo.found -= n;
    }
    updateTargetText();
}

void GameManager::updateTipProp(int n) {
    if (n == 0) {
        tipProp_ = 0;
        return;
    }
    tipProp_ += n;
    // TODO(level-flow): above 1 the display suggests a prop (GameUI::tipPropAI) and the count
    // starts again.
}

void GameManager::doDropFloorEft(Bubble* bubble) {
    if (gameModel_) gameModel_->doDropFloorEft(bubble);
}

}  // namespace quorvane
