// The level's turning points: the tutorial, the revive offer, failure, the win and its record
// in the save store, the score tally, and the ways back to the hub or into another attempt.
#include <algorithm>
#include <string>

#include "data/storage_data.h"
#include "game/cat.h"
#include "game/game_display.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "platform/ads_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

// The end-of-level screens open over the display, which stays below as their opener. A code
// whose screen does not exist yet creates nothing and the display stays as it was.
void openOverDisplay(GameDisplay* display, UIFlag flag, const std::string& param = std::string()) {
    if (!display) return;
    display->pushUI(UiIntent("", "", param, UiIntent::kDefaultZ, 0, flag, PushAtStart), OpenState);
}

}  // namespace

const char* GameManager::tutorialName(int level) {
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

int GameManager::taskKind(GameType type) {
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

int GameManager::finalStars(const GameInfo& info, int score) {
    if (score >= info.three_star) return 3;
    if (score >= info.two_star) return 2;
    if (score >= info.one_star) return 1;
    return info.stars;
}

void GameManager::showTutorial() {
    ++tipLucky_;
    const std::string name = tutorialName(currentLevel_);
    if (!name.empty() && gameUI_) {
        gameUI_->showTutorial(name);
        return;
    }
    gotoPlay();
}

void GameManager::gotoRevive() {
    if (gameModel_) {
        if (Cat* cat = gameModel_->getCat()) cat->playCry();
    }
    openOverDisplay(gameUI_, RelifeFlag);
}

void GameManager::gotoFail() {
    AdsManager::getInstance()->hideBannerAds();
    if (gameModel_) gameModel_->gotoFailed();
    setFailNum(failNum_ + 1);
    openOverDisplay(gameUI_, FailFlag);
    SoundManager* sound = SoundManager::getInstance();
    sound->playSound(34);
    sound->pausePlayingMusic();
    StatsManager::getInstance()->statsLevelState(0, currentLevel_);
    AdsManager::getInstance()->recordCount(0);
}

bool GameManager::recordWin(bool withShotBonus) {
    StorageData* storage = StorageData::getInstance();
    const int bonus = withShotBonus ? std::max(0, haveShoot()) * 500 : 0;
    const int score = gameInfo.score + bonus;
    const int stars = finalStars(gameInfo, score);
    const bool crown = score >= gameInfo.max_star;
    if (!winRecorded_) {
        winFirstClear_ = currentLevel_ == storage->getUnlockLevel() && !storage->isMaxLevel();
        storage->successLevel(currentLevel_, crown, stars);
        winRecorded_ = true;
        winStars_ = stars;
        winCrown_ = crown;
        recordSuc();
        return true;
    }
    // Points that came after the first record (falling bubbles, a crown bought in the tally)
    // may raise it; nothing the record granted is granted again.
    const bool moreStars = stars > winStars_;
    const bool newCrown = crown && !winCrown_;
    if (!moreStars && !newCrown) return false;
    const int best = std::max(stars, winStars_);
    if (winFirstClear_) {
        Level& record = storage->getLevel(currentLevel_);
        if (moreStars) {
            storage->addStar(best - winStars_);
            record.star = best;
            record.real_star = best;
        }
        if (newCrown && record.state == StateUnlocked) record.state = StateFirstCrown;
        storage->saveLevel(record);
    } else {
        storage->successLevel(currentLevel_, winCrown_ || crown, best);
    }
    winStars_ = best;
    winCrown_ = winCrown_ || crown;
    return true;
}

bool GameManager::grantCrown(int level) {
    if (level != currentLevel_ || !winRecorded_) return false;
    gameInfo.score = std::max(gameInfo.score, gameInfo.max_star);
    gameInfo.stars = 3;
    recordWin(false);
    return true;
}

void GameManager::gotoSuc() {
    // The success screen and its grants come once per attempt.
    if (sucDone_) return;
    sucDone_ = true;
    SoundManager* sound = SoundManager::getInstance();
    sound->pausePlayingMusic();
    sound->playSound(51);
    SocialManager::getInstance()->addRateAmount(1);
    // The tally may have added a crown bought by video: in the save before anything moves.
    recordWin(false);
    if (gameModel_) gameModel_->gotoSuc();
    if (gameUI_) gameUI_->gotoSuc();
    AdsManager::getInstance()->recordCount(1);
    setFailNum(0);
    StatsManager::getInstance()->statsGameInfo(currentLevel_, gameInfo);
    openOverDisplay(gameUI_, SuccessFlag);
    StatsManager::getInstance()->statsLevelState(1, currentLevel_);
}

void GameManager::recordSuc() { StorageData::getInstance()->recordTask(taskKind(gameType_), gameInfo.target); }

void GameManager::gotoStatsScore() {
    if (gameModel_) gameModel_->onReset();
    if (gameUI_) gameUI_->onReset(true);
    gameInfo.stars = finalStars(gameInfo, gameInfo.score);
    // The points of the falling bubbles are in: the record follows before the tally shows.
    recordWin(false);
    openOverDisplay(gameUI_, StatsScoreFlag);
    if (gameModel_) gameModel_->initWinAni();
}

void GameManager::gotoWinAni() {
    // Once per attempt: a second request would count the shots left again (the animation has
    // added them to the score by then) and raise the stars they bring.
    if (winAnimated_) return;
    winAnimated_ = true;
    // The win is in the save before anything of it shows: a crash during the animation keeps
    // the level's stars and unlocks.
    recordWin(true);
    if (gameModel_) gameModel_->gotoWinAni();
    AdsManager::getInstance()->hideBannerAds();
}

void GameManager::gotoMap(bool next) {
    AdsManager::getInstance()->hideBannerAds();
    resetLevelCounters();
    continue_ = next;
    SceneManager* screens = SceneManager::getInstance();
    screens->changeUI(LoadFlag, GameFlag, screens->getHomeFlag());
}

void GameManager::gotoLevel(bool hideDisplay) {
    resetLevelCounters();
    if (gameModel_) gameModel_->onReset();
    if (gameUI_) gameUI_->onReset(hideDisplay);
    if (gameModel_) cat_ = gameModel_->getCat();
    openOverDisplay(gameUI_, LevelFlag, std::to_string(currentLevel_));
}

void GameManager::onRetry() {
    if (gameModel_) gameModel_->onRetry();
    if (gameUI_) gameUI_->onRetry();
}

void GameManager::onFailRetry() {
    StatsManager::getInstance()->statsLevelState(0, currentLevel_);
    AdsManager::getInstance()->recordCount(0);
    gotoLevel(true);
}

void GameManager::onReplay() {
    if (gameModel_) gameModel_->onReplay();
    if (gameUI_) gameUI_->onReplay();
    gotoLevel(false);
}

void GameManager::giveUpGame() { openOverDisplay(gameUI_, GiveUpFlag); }

}  // namespace quorvane
