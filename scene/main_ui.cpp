#include "scene/main_ui.h"

#include "data/storage_data.h"
#include "engine/ui_layout.h"
#include "engine/log.h"
#include "game/game_manager.h"
#include "platform/remote_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

MainUI* MainUI::create(const std::string& name) { return createScreen<MainUI>(name); }

void MainUI::initWidgets() {
    BaseUI::initWidgets();
    SceneManager::getInstance()->hideCommonUI();
    engine::Node* name = uiPanel ? uiPanel->findChildByNameDepthFirst("Name") : nullptr;
    UITool::playAnimation(kGameNameFile, "idle", name, nullptr, true);
}

void MainUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    if (root) UITool::playAnimation(csbPath, "idle", root, nullptr, true);
    SoundManager::getInstance()->playMusic(kMenuMusic);
    RemoteManager::getInstance()->fetchRemoteConfig(kRemoteKey);
}

void MainUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (!UITool::isEqualString(name, "StartBtn") && !UITool::isEqualString(name, "CenterPanel")) return;
    if (root) root->stopAllActions();
    startPlay();
}

void MainUI::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    BaseUI::onTouchEnded(touch, event);
    // Once play has started the screen is busy: a second tap must not start another change.
    if (!isTouchAvailable()) return;
    startPlay();
}

void MainUI::onTouchKeyBack() {
    if (!isTouchAvailable()) return;
    pushUI(UiIntent(std::string(), std::string(), std::string(), UiIntent::kDefaultZ, 0, ExitFlag, PushAtStart),
           OpenState);
}

void MainUI::startPlay() {
    // The change of place takes a moment to start; a second tap meanwhile must not start
    // another (state 11 takes no touches).
    setUIState(BusyState);
    SceneManager* screens = SceneManager::getInstance();
    if (StorageData::getInstance()->getUnlockLevel() == 1) {
        if (!GameManager::getInstance()->gotoGame(1)) {
            // No playable level 1: stay on the title rather than enter an empty level.
            engine::log("title: level 1 cannot be loaded");
            setUIState(ReadyState);
            return;
        }
        screens->changeUI(TransitionFlag, MainFlag, GameFlag);
    } else {
        screens->changeUI(LoadFlag, MainFlag, screens->getHomeFlag());
    }
}

}  // namespace quorvane
