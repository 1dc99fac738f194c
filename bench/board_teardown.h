#pragma once

#include "core/root_object.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/skeletal_factory.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace bench {

// Takes down what a board benchmark set up, board first: its bubbles go back to the pool
// before the pool and the managers they talk to are gone.
inline void tearDownBoard(quorvane::GameModel* board) {
    board->removeFromParentAndCleanup(true);
    delete quorvane::GameManager::_gInstance;
    quorvane::StorageData::destroyInstance();
    quorvane::RootObject::clearPool(0);
    engine::Director::destroyInstance();
    engine::skeletal::Factory::destroyInstance();
}

}  // namespace bench
