#include "ui/game_ui.h"

#include <algorithm>
#include <new>

#include "data/storage_data.h"
#include "engine/actions.h"
#include "game/game_background.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/guide_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

GameUI* GameUI::create() {
    auto* ui = new (std::nothrow) GameUI();
    if (ui && ui->init()) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

GameUI* GameUI::create(const std::string& name) {
    auto* ui = new (std::nothrow) GameUI();
    BaseUI* base = ui;
    if (ui && base->init() && base->init(name)) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

bool GameUI::init() {
    setName("GameUI");
    return BaseUI::init();
}

void GameUI::onUpdate(float dt) {
    // TODO(in-level display): the balloon's refresh and the score roll.
    if (GameModel* board = GameManager::getInstance()->getGameModel()) board->onUpdate(dt);
}

void GameUI::onInit() {}
void GameUI::doEnter() {}
void GameUI::showTarget() {}
void GameUI::completeTarget() {}

void GameUI::flyTargetEffect(engine::Node* node, std::function<void()> call) {
    if (!node) return;
    addChild(node, 80002);
    const float d = node->getPosition().distance(goalPoint_);
    const float seconds = std::max(3.0f * d / 1200.0f, 1.0f);
    node->runAction(engine::Sequence::create({
        engine::EaseSineInOut::create(engine::JumpTo::create(seconds, goalPoint_, -150.0f, 1)),
        engine::CallFunc::create([call = std::move(call)] {
            if (call) call();
        }),
    }));
}

void GameUI::useProp(ItemID id) {
    GameManager* gm = GameManager::getInstance();
    if (!GuideManager::getInstance()->isPropGuide(id, gm->getCurrentLevel())) {
        StorageData::getInstance()->useItem(id, 1);
    }
    giveupProp(id);
    updateProp(id, false);
}

void GameUI::showTutorial(const std::string& name) {
    pushUI(UiIntent("", "", name, UiIntent::kDefaultZ, 0, TutorialFlag, PushAtStart), OpenState);
}

void GameUI::onRetry() {
    if (gameBg_) gameBg_->onRetry();
    GameManager::getInstance()->setGameState(game::SetUp);
}

void GameUI::onReplay() {
    if (gameBg_) gameBg_->onReplay();
}

void GameUI::gotoSuc() {
    if (gameBg_) gameBg_->gotoSuc();
}

void GameUI::onReset(bool hide) {
    // TODO(in-level display): the prop slots' video badge goes.
    if (hide) onHideUI("exit");
}

}  // namespace quorvane
