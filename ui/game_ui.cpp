#include "ui/game_ui.h"

#include <algorithm>
#include <new>

#include "engine/actions.h"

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

}  // namespace quorvane
