// The start of play once a level's intro has ended.
#include "game/game_manager.h"
#include "platform/stats_manager.h"

namespace quorvane {

void GameManager::gotoPlay() {
    setGameState(game::LoadShot);
    StatsManager::getInstance()->statsLevelState(9, currentLevel_);
}

}  // namespace quorvane
