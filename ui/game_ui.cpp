#include "ui/game_ui.h"

#include <new>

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

}  // namespace quorvane
