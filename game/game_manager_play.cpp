// The start of play once a level's intro has ended.
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"

namespace quorvane {

void GameManager::gotoPlay() {
    AdsManager::getInstance()->showBannerAds();
    setGameState(game::LoadShot);
    StatsManager::getInstance()->statsLevelState(9, currentLevel_);
    // The guide the save names for this level, if any. Arming the prop of a prop guide needs
    // the board's prop handling, which comes with the level's props.
    GuideManager::getInstance()->checkGuide(currentLevel_, -1);
}

}  // namespace quorvane
