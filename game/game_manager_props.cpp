// Shots and props beyond what the board asks each shot: the pre-level props a level spends,
// the props offered for a video, revive, the balloon's gift, grants by name and list, the
// lucky-draw hint and the hot time.
#include "data/storage_data.h"
#include "game/game_background.h"
#include "game/game_display.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"

namespace quorvane {

namespace {

bool isGameProp(ItemID id) { return id == RainbowBall || id == FireBall || id == LightningBall; }

}  // namespace

bool GameManager::isCanUseProp() const { return gameModel_ && gameState_ == game::Ready; }

bool GameManager::useItem(ItemID id) {
    bool free = false;
    if (id == MagicArray && gameInfo.magic_array) {
        free = gameInfo.magic_array_free;
    } else if (id == AddFive && gameInfo.add_five) {
        free = gameInfo.add_five_free;
    } else {
        return false;
    }
    // One owned prop pays for one level; the start screen's bonus box and its guide give theirs.
    if (!free && !GuideManager::getInstance()->isPropGuide(id, currentLevel_)) {
        StorageData::getInstance()->useItem(id, 1);
    }
    return true;
}

bool GameManager::isVideoItem(ItemID id) {
    return isGameProp(id) && id == gameVideoItem_ && AdsManager::getInstance()->isVideoReceived();
}

void GameManager::findLevelEmptyItem() {
    if (levelVideoItem_ == NoItem) levelVideoItem_ = StorageData::getInstance()->findEmptyLevelProp();
}

void GameManager::doRevive(bool revive, int shots) {
    if (revive) {
        ++reviveAmout_;
        if (gameModel_) gameModel_->reviveGame(shots);
        return;
    }
    gameState_ = game::Failed;
    gotoFail();
}

void GameManager::randomSupply() {
    addItem(Gold, static_cast<int>(randomFraction() * 30.0 + 20.0), 2);
    addItem(static_cast<ItemID>(static_cast<int>(randomFraction() * 3.0 + 7.0)), 1, 2);
}

void GameManager::addItem(const std::string& name, int amount, int source) {
    Item item;
    item.id = name;
    item.amount = amount;
    addItem(item, source);
}

void GameManager::addItem(const std::vector<Item>& items, int source) {
    for (const Item& item : items) addItem(item, source);
}

void GameManager::resetTipLucky(bool drawn) {
    tipLucky_ = 0;
    tipLuckyLimit_ = drawn ? 0 : tipLuckyLimit_ + 2;
}

bool GameManager::isDoubleTime() const { return gameModel_ && gameModel_->isDoubleTime(); }

void GameManager::updateHotTime(bool on) {
    if (!gameUI_) return;
    if (GameBackground* background = gameUI_->getGameBg()) background->updateHot(on);
}

}  // namespace quorvane
