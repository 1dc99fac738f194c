#include "game/game_model.h"

#include <new>

namespace quorvane {

GameModel* GameModel::create() {
    auto* model = new (std::nothrow) GameModel();
    if (model && model->init()) {
        model->autorelease();
        return model;
    }
    delete model;
    return nullptr;
}

bool GameModel::init() {
    setName("GameModel");
    return engine::Layer::init();
}

void GameModel::onInit() {}
void GameModel::initBox2dLayer() {}
void GameModel::initCat() {}
void GameModel::initShootBubble() {}
void GameModel::doAdjustBubbleParent(float) {}
void GameModel::initEmitter() {}
void GameModel::useLevelProp() {}
void GameModel::initDevil() {}
void GameModel::flyDevil() {}
void GameModel::doWork() {}
void GameModel::gotoWinAni() {}
void GameModel::dropAllBubbles() {}

Bubble* GameModel::findBubbleFromMap(int x, int y) const {
    const auto it = allBubbles.find(Grid2D(x, y));
    return it == allBubbles.end() ? nullptr : it->second;
}

}  // namespace quorvane
