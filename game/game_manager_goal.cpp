// What the board reports of goals and score.
// TODO(level counters): the score roll and bar, the stars' flights and the goal text belong to
// the level's counters and the in-level display; until they land these keep the counts only.
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"
#include "ui/game_ui.h"

namespace quorvane {

namespace {

constexpr int kGoalSound = 61;
constexpr int kScoreSound = 21;
constexpr int kScoreSoundChance = 19;  // out of 100, inclusive: a 20 % chance

}  // namespace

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
        SoundManager::getInstance()->playSound(kGoalSound);
    } else {
        gameInfo.shown -= n;
        gameInfo.found -= n;
    }
    updateTargetText();
}

void GameManager::flyTargetEffect(engine::Node* node, std::function<void()> call) {
    if (gameUI_) gameUI_->flyTargetEffect(node, std::move(call));
}

void GameManager::doDropFloorEft(Bubble* bubble) {
    if (gameModel_) gameModel_->doDropFloorEft(bubble);
}

void GameManager::addScoreEffect(int score, float, const engine::Vec2&, const std::string&, const std::string&) {
    if (!gameModel_) return;
    if (randomIndex(100) <= kScoreSoundChance) SoundManager::getInstance()->playSound(kScoreSound);
    // TODO(score numbers): the pooled score number on the board.
    addScore(score);
}

void GameManager::addScore(int points) {
    gameInfo.score += points;
    if (gameInfo.score >= gameInfo.one_star && gameInfo.stars < 1) gameInfo.stars = 1;
    if (gameInfo.score >= gameInfo.two_star && gameInfo.stars <= 1) gameInfo.stars = 2;
    if (gameInfo.score >= gameInfo.three_star && gameInfo.stars <= 2) gameInfo.stars = 3;
}

}  // namespace quorvane
