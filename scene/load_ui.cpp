/*
 * Covers a change of scene with a cat animation and then removes itself. Entering clears away the
 * other screens and starts a timer to onEnd, which reports the transition complete and starts the
 * exit; the "exit" event then disposes of the cat and pops the screen. An "enter" event instead
 * leads through onIdle, which pushes the stored intent itself and reaches the same onEnd 0.05 s
 * later.
 */
#include "scene/load_ui.h"

#include "engine/ui_layout.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {
const char* const kEndKey = "LoadUI.onEnd";
}

LoadUI* LoadUI::create(const std::string& name) { return createScreen<LoadUI>(name); }

LoadUI::~LoadUI() { disposeCat(); }

void LoadUI::initWidgets() {
    BaseUI::initWidgets();
    // A repeated call would otherwise overwrite the pointer and leak the former cat's reference.
    disposeCat();
    engine::skeletal::ArmatureDisplay* cat = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Cat");
    if (!cat) return;
    catDisplay = cat;
    catDisplay->retain();
    catDisplay->getAnimation()->play("idle", -1);
    catDisplay->setScale(1.3f);
    catDisplay->setPosition(engine::Vec2(0.0f, -200.0f));
    // Without a holder the cat is never shown, yet stays retained until disposeCat.
    if (engine::Node* holder = centerPanel ? centerPanel->findChildByNameDepthFirst("Cat") : nullptr) {
        holder->addChild(catDisplay);
    }
}

void LoadUI::onClear(bool constructing) {
    BaseUI::onClear(constructing);
    if (!constructing) disposeCat();
    catDisplay = nullptr;
}

// The field is cleared first, so a nested or second call finds nothing to do. Our reference keeps
// the cat alive through removal and disposal, hence the release at the end.
void LoadUI::disposeCat() {
    if (!catDisplay) return;
    engine::skeletal::ArmatureDisplay* cat = catDisplay;
    catDisplay = nullptr;
    cat->removeFromParent();
    cat->dispose();
    cat->release();
}

void LoadUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    SceneManager::getInstance()->removeAllUI(this);
    // A wait on the action clock: started by the clip's end, it counts from the next frame, so
    // the second is whole.
    UITool::doCallFunc(this, std::function<void()>([this] { onEnd(kWait); }), kWait);
}

void LoadUI::onEnd(float) {
    SceneManager::getInstance()->transitionComplete(this);
    onExitUI("exit");
}

void LoadUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "Start")) {
        pushUI(UiIntent("exit", "enter", std::string(), UiIntent::kDefaultZ, 0, LogoFlag, PushAtStart), HideState);
    } else if (UITool::isEqualString(name, "Exit")) {
        onExitUI("exit");
    }
}

void LoadUI::onIdle() {
    if (catDisplay) catDisplay->getAnimation()->fadeIn("idle", 0.1f, -1, 0, std::string(), engine::skeletal::FadeOutMode::SameLayerAndGroup);
    // The flag is set before the push, so the destination opens under its own scene flag.
    SceneManager::getInstance()->setSceneFlag(toIntent.flag);
    pushUI(toIntent, OpenAloneState);
    scheduleOnce([this](float dt) { onEnd(dt); }, 0.05f, kEndKey);
}

void LoadUI::dragonListener(const engine::skeletal::EventObject& event) {
    if (event.animationName == "enter") {
        onIdle();
    } else if (event.animationName == "exit") {
        disposeCat();
        SceneManager::getInstance()->popUI(this);
    }
}

}  // namespace quorvane
