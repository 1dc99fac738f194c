// The start of play once a level's intro has ended.
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "platform/stats_manager.h"

namespace quorvane {

void GameManager::gotoPlay() {
    AdsManager::getInstance()->showBannerAds();
    setGameState(game::LoadShot);
    StatsManager::getInstance()->statsLevelState(9, currentLevel_);
    // The level's tutorial guide starts here once the guide manager is built.
}

}  // namespace quorvane
