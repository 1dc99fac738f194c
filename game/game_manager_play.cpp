// The start of play once a level's intro has ended.
#include "data/storage_data.h"
#include "game/game_display.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "platform/ads_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"

namespace quorvane {

void GameManager::gotoPlay() {
    AdsManager::getInstance()->showBannerAds();
    // Stored without its entry action: the first shot is loaded here.
    gameState_ = game::LoadShot;
    if (gameModel_) gameModel_->initShootBubble();
    StatsManager::getInstance()->statsLevelState(9, currentLevel_);
    // The guide the save names for this level, if any; only the play guides (0 to 5) start
    // here, and a prop guide (3 to 5) readies its prop's slot.
    const zone::Guide* guide = StorageData::getInstance()->findGuide(currentLevel_);
    if (!guide) return;
    const int id = guide->id;
    GuideManager* guides = GuideManager::getInstance();
    if (id >= 3 && id <= 5) {
        if (guides->checkGuide(currentLevel_, -1) && gameUI_) gameUI_->updateProp(guides->getPropGuideID(), false);
    } else if (id >= 0 && id <= 2) {
        guides->checkGuide(currentLevel_, -1);
    }
}

}  // namespace quorvane
