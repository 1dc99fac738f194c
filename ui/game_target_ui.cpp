#include "ui/game_target_ui.h"

#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"

namespace quorvane {

namespace {

const engine::Vec2 kAnimPosition(540.0f, 1000.0f);
constexpr float kAnimScale = 1.5f;

}  // namespace

GameTargetUI* GameTargetUI::create(const std::string& name) { return createScreen<GameTargetUI>(name); }

GameTargetUI::~GameTargetUI() {
    if (!anim_) return;
    engine::skeletal::ArmatureDisplay* anim = anim_;
    anim_ = nullptr;
    anim->dispose();
    anim->removeFromParent();
    anim->release();
}

const char* GameTargetUI::clipOf(GameType type) {
    switch (type) {
        case GameType::Star:
            return "StarShow";
        case GameType::Bird:
            return "BirdShow";
        case GameType::Sprite:
            return "SpriteShow";
        case GameType::Animal:
            return "AnimalShow";
        case GameType::Witch:
            return "WitchShow";
    }
    return nullptr;
}

void GameTargetUI::initWidgets() {
    BaseUI::initWidgets();
    initAnim();
}

void GameTargetUI::initAnim() {
    anim_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(kArmature);
    if (!anim_) {
        engine::log("goal intro: no armature %s", kArmature);
        return;
    }
    anim_->retain();
    anim_->setPosition(kAnimPosition);
    anim_->setScale(kAnimScale);
    anim_->getEventDispatcher()->setEnabled(true);
    anim_->addEventListener(engine::skeletal::EventObject::kLoopComplete,
                            [this](const engine::skeletal::EventObject& event) { animEventHandler(event); });
    engine::Node* holder = centerPanel ? static_cast<engine::Node*>(centerPanel) : this;
    holder->addChild(anim_);
    anim_->getAnimation()->setTimeScale(kTimeScale);
    const char* clip = clipOf(GameManager::getInstance()->getGameType());
    playing_ = clip && anim_->getAnimation()->play(clip, 1);
}

void GameTargetUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    // Nothing to wait for (no clip, no armature), or the clip was shorter than the entry.
    if (!playing_ || clipEnded_) close();
}

void GameTargetUI::animEventHandler(const engine::skeletal::EventObject&) {
    if (isTouchAvailable()) {
        close();
    } else if (getUIState() < ReadyState) {
        clipEnded_ = true;  // still entering: closed once it has entered
    }
}

void GameTargetUI::close() {
    if (getUIState() == ExitState) return;
    onExitUI("exit");
}

void GameTargetUI::onExitUICallback() {
    // Read before the screen leaves: nothing of it is touched after that.
    const bool handOver = !handedOver_;
    handedOver_ = true;
    BaseUI::onExitUICallback();
    if (!handOver) return;
    GameManager* manager = GameManager::getInstance();
    if (!manager->getGameUI() || !manager->getGameModel()) return;
    manager->setGameState(manager->isWitchLevel() ? game::Devil : game::LevelProp, 0.0f);
    // States 8 and 10 load no shot: from here the level goes on as the display's entry does
    // when its clip ends, with its tutorial or its first shot.
    manager->showTutorial();
}

}  // namespace quorvane
