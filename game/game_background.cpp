/*
 * Shows the level's background picture and slides it with relative moves. initPrefab() has to come
 * first, since the moves do nothing without the layout. playFireworks() keeps the id of its sound,
 * which onExit() uses to stop it.
 */
#include "game/game_background.h"

#include <new>

#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/widget.h"
#include "game/game_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

GameBackground* GameBackground::create() {
    auto* background = new (std::nothrow) GameBackground();
    if (background && background->init()) {
        background->autorelease();
        return background;
    }
    delete background;
    return nullptr;
}

void GameBackground::initPrefab() {
    prefab_ = UITool::loadCsb(kLayout);
    if (!prefab_) return;
    const int level = GameManager::getInstance()->getCurrentLevel();
    picturePath_ = "res/gameBg/Bg_" + StorageData::getInstance()->getLevel(level).type + ".jpg";
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab_, "Bg"))) {
        image->loadPicture(picturePath_);
    }
    addChild(prefab_);
}

void GameBackground::onInit() {
    if (!prefab_) return;
    // Starts 600 below its place, so that the move by +600 over 1.5 s ends at (0, 0).
    prefab_->setPosition(engine::Vec2(0.0f, -600.0f));
    prefab_->runAction(engine::MoveBy::create(1.5f, engine::Vec2(0.0f, 600.0f)));
}

void GameBackground::onReplay() {
    // Undoes the 300 that gotoSuc() moves down. Both moves are relative, so they have to come in
    // pairs or the picture drifts.
    if (prefab_) prefab_->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0.0f, 300.0f)));
}

void GameBackground::gotoSuc() {
    if (prefab_) prefab_->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0.0f, -300.0f)));
}

void GameBackground::playFireworks(float) { fireworksSound_ = SoundManager::getInstance()->playSound(7); }

void GameBackground::onExit() {
    engine::Node::onExit();
    // Nothing schedules the fireworks; a sound still playing stops with the background.
    if (fireworksSound_ != -1) {
        // -1 stands for no sound, and resetting to it keeps a second exit from stopping the same
        // id again.
        SoundManager::getInstance()->stopSound(fireworksSound_);
        fireworksSound_ = -1;
    }
}

}  // namespace quorvane
