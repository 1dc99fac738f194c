// What the in-level display asks of the level in play: whether a prop can be armed now, the
// video prop, the balloon's supply, the score shown at a reset and the level's start.
#include <string>

#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "platform/ads_manager.h"
#include "platform/stats_manager.h"
#include "ui/game_ui.h"

namespace quorvane {

namespace {
constexpr int kLevelRewardSource = 2;
}

bool GameManager::isCanUseProp() const { return gameModel_ != nullptr && gameState_ == game::Ready; }

bool GameManager::isVideoItem(ItemID id) const {
    if (id != RainbowBall && id != FireBall && id != LightningBall) return false;
    return id == gameVideoItem_ && AdsManager::getInstance()->isVideoReceived();
}

void GameManager::randomSupply() {
    const int gold = static_cast<int>(randomFraction() * 30.0 + 20.0);
    addItem(Gold, gold, kLevelRewardSource);
    const auto prop = static_cast<ItemID>(static_cast<int>(randomFraction() * 3.0 + 7.0));
    addItem(prop, 1, kLevelRewardSource);
}

void GameManager::updateScore() {
    if (!gameUI_) return;
    gameUI_->updateScore(gameInfo.score);
    if (gameInfo.max_star != 0) gameUI_->updateScoreBar(static_cast<float>(gameInfo.score * 100 / gameInfo.max_star));
}

const char* GameManager::tutorialOf(int level) {
    switch (level) {
        case 1:
            return "free_bird";
        case 4:
            return "collect_star";
        case 9:
            return "save_elf";
        case 14:
            return "defeat_devil";
        default:
            return "";
    }
}

void GameManager::showTutorial() {
    tipLucky_ += 1;
    const std::string clip = tutorialOf(currentLevel_);
    if (!clip.empty() && gameUI_) {
        gameUI_->showTutorial(clip);
    } else {
        gotoPlay();
    }
}

void GameManager::giveUpGame() {
    // TODO(level flow): the give-up screen's answer decides; until it exists nothing opens and
    // the display takes touches again.
    if (gameUI_) {
        gameUI_->pushUI(UiIntent(std::string(), std::string(), std::string(), 1000, 0, GiveUpFlag, PushAtStart),
                        OpenState);
    }
}

void GameManager::onFailRetry() {
    StatsManager::getInstance()->statsLevelState(0, currentLevel_);
    AdsManager::getInstance()->recordCount(0);
    // TODO(level flow): gotoLevel(true) resets the board and reopens the level start screen.
    if (gameUI_) {
        gameUI_->pushUI(
            UiIntent(std::string(), std::string(), std::to_string(currentLevel_), 1000, 0, LevelFlag, PushAtStart),
            OpenState);
    }
}

}  // namespace quorvane
