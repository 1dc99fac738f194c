// The level's turning points: the screens the game manager opens over the in-level display
// (revive offer, fail, score tally, success, level start, give-up) and the ways out of a level.
// Built with those screens as far as they need it; the display's own parts of these steps
// (its reset, retry, replay and success slides) and the board's success slide land with the
// display and the board.
#include <string>

#include "data/storage_data.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "platform/ads_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "ui/game_ui.h"

namespace quorvane {

namespace {
constexpr int kFailSound = 34;
constexpr int kWinSound = 51;

// The task kind a won level of each mode counts for.
int taskKind(GameType type) {
    switch (type) {
        case GameType::Star:
            return 1;
        case GameType::Bird:
            return 3;
        case GameType::Sprite:
            return 5;
        case GameType::Animal:
            return 4;
        case GameType::Witch:
            return 6;
    }
    return -1;
}
}  // namespace

void GameManager::openOverDisplay(int flag, const std::string& param) {
    if (!gameUI_) return;
    gameUI_->pushUI(UiIntent(std::string(), std::string(), param, UiIntent::kDefaultZ, 0, static_cast<UIFlag>(flag),
                             PushAtStart),
                    OpenState);
}

void GameManager::gotoRevive() {
    if (gameModel_) {
        if (Cat* cat = gameModel_->getCat()) cat->playCry();
    }
    openOverDisplay(RelifeFlag, std::string());
}

void GameManager::gotoFail() {
    AdsManager::getInstance()->hideBannerAds();
    if (gameModel_) gameModel_->gotoFailed();
    setFailNum(getFailNum() + 1);
    openOverDisplay(FailFlag, std::string());
    SoundManager::getInstance()->playSound(kFailSound);
    SoundManager::getInstance()->pausePlayingMusic();
    StatsManager::getInstance()->statsLevelState(0, currentLevel_);
    AdsManager::getInstance()->recordCount(0);
}

void GameManager::gotoSuc() {
    SoundManager::getInstance()->pausePlayingMusic();
    SoundManager::getInstance()->playSound(kWinSound);
    SocialManager::getInstance()->addRateAmount(1);
    // The board's and the display's slides of the win land with their own work.
    AdsManager::getInstance()->recordCount(1);
    setFailNum(0);
    StorageData::getInstance()->successLevel(currentLevel_, gameInfo.score >= gameInfo.max_star, gameInfo.stars);
    StatsManager::getInstance()->statsGameInfo(currentLevel_, gameInfo);
    openOverDisplay(SuccessFlag, std::string());
    StatsManager::getInstance()->statsLevelState(1, currentLevel_);
    recordSuc();
}

void GameManager::recordSuc() { StorageData::getInstance()->recordTask(taskKind(gameType_), gameInfo.target); }

void GameManager::gotoStatsScore() {
    if (gameModel_) gameModel_->onReset();
    if (gameInfo.score >= gameInfo.three_star) {
        gameInfo.stars = 3;
    } else if (gameInfo.score >= gameInfo.two_star) {
        gameInfo.stars = 2;
    } else if (gameInfo.score >= gameInfo.one_star) {
        gameInfo.stars = 1;
    }
    openOverDisplay(StatsScoreFlag, std::string());
    if (gameModel_) gameModel_->initWinAni();
}

void GameManager::doRevive(bool revive, int shots) {
    if (revive) {
        reviveAmout_ += 1;
        if (gameModel_) gameModel_->reviveGame(shots);
        return;
    }
    gameState_ = game::Failed;
    gotoFail();
}

void GameManager::gotoMap(bool next) {
    AdsManager::getInstance()->hideBannerAds();
    resetLevelCounters();
    continue_ = next;
    SceneManager::getInstance()->changeUI(LoadFlag, GameFlag, FarmFlag);
}

void GameManager::gotoLevel(bool) {
    resetLevelCounters();
    // The display's own reset (hiding it when asked) lands with the display.
    if (gameModel_) {
        gameModel_->onReset();
        cat_ = gameModel_->getCat();
    }
    openOverDisplay(LevelFlag, std::to_string(currentLevel_));
}

void GameManager::onRetry() {
    if (gameModel_) gameModel_->onRetry();
    // The display restarts the board in place.
    setGameState(game::SetUp);
}

void GameManager::onFailRetry() {
    StatsManager::getInstance()->statsLevelState(0, currentLevel_);
    AdsManager::getInstance()->recordCount(0);
    gotoLevel(true);
}

void GameManager::onReplay() {
    if (gameModel_) gameModel_->onReplay();
    // The display's replay slide lands with the display.
    gotoLevel(false);
}

void GameManager::giveUpGame() { openOverDisplay(GiveUpFlag, std::string()); }

}  // namespace quorvane
