// The game manager's items waiting for the item pop-up, and the start of play.
#include "data/storage_data.h"
#include "game/game_manager.h"
#include "platform/stats_manager.h"

namespace quorvane {

void GameManager::addItem(ItemID id, int amount, int source) {
    const std::string name = itemName(id);
    if (name.empty()) return;
    StorageData::getInstance()->bonusItem(id, amount, source);
    for (Item& item : items_) {
        if (item.id == name) {
            item.amount += amount;
            return;
        }
    }
    Item item;
    item.id = name;
    item.amount = amount;
    items_.push_back(item);
}

void GameManager::addItem(const Item& item, int source) {
    // A name that is no item kind grants nothing (never gold in its place).
    ItemID id = Gold;
    if (findItemID(item.id, id)) addItem(id, item.amount, source);
}

void GameManager::gotoPlay() {
    setGameState(game::LoadShot);
    StatsManager::getInstance()->statsLevelState(9, currentLevel_);
}

}  // namespace quorvane
