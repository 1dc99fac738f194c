#pragma once

#include <initializer_list>
#include <string>

#include "core/root_object.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/skeletal_factory.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "ui/game_ui.h"

namespace bench {

// The largest test level (960, from tests/game/fixtures) loaded by the game manager, with a board
// and an in-level display registered in `scene`; the skeletal data of `armatures` is loaded first.
struct TestLevel {
    quorvane::GameManager* gm = nullptr;
    quorvane::GameModel* board = nullptr;
    quorvane::GameUI* ui = nullptr;
    bool loaded = false;
};
inline TestLevel openTestLevel(engine::Scene* scene, std::initializer_list<const char*> armatures) {
    engine::FileUtils::getInstance().addSearchPath(std::string(GLIMWICK_ASSET_DIR) + "/../tests/game/fixtures", true);
    auto* factory = engine::skeletal::Factory::getInstance();
    for (const char* base : armatures) factory->loadSkeletonData(std::string(base) + "_ske.json");
    TestLevel level;
    level.gm = quorvane::GameManager::getInstance();
    level.gm->onInit();
    level.loaded = level.gm->gotoGame(960);
    level.board = quorvane::GameModel::create();
    scene->addChild(level.board);
    level.ui = quorvane::GameUI::create();
    scene->addChild(level.ui);
    level.gm->setGameModel(level.board);
    level.gm->setGameUI(level.ui);
    return level;
}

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
