/*
 * Runs the pop-ups for waiting, purchase messages, plain messages and the level tutorial. The
 * waiting one is driven from outside through updateInfo, whose time decides whether it leaves at
 * once, stays, or closes later through delayExit. The two message dialogs close on their buttons.
 * The tutorial keeps an armature from onEnterUI until its destructor and starts play from its exit
 * callback.
 */
#include "scene/message_dialogs.h"

#include "engine/ui_layout.h"
#include "engine/director.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Scheduling and cancelling must use the same key, or an open-ended wait could not stop an earlier
// timed close.
const char* const kDelayExitKey = "RequestUI.delayExit";

engine::Node* below(engine::Node* panel, const char* name) {
    return panel ? panel->findChildByNameDepthFirst(name) : nullptr;
}

bool is(const engine::ui::Widget* widget, const char* name) { return UITool::isEqualString(widget->getName(), name); }

}  // namespace

// --- RequestUI ---------------------------------------------------------------------------------

void RequestUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* panel = below(centerPanel, "InfoPanel");
    loadNode = below(panel, "LoadNode");
    infoText = dynamic_cast<engine::ui::Text*>(below(panel, "Info"));
    UITool::playAnimation(kPayLoadFile, "load", loadNode, nullptr, true);
}

void RequestUI::updateInfo(const std::string& text, float time) {
    if (time == 0.0f) {
        waiting_ = false;
        SceneManager::getInstance()->popUI(this);
        return;
    }
    if (infoText) infoText->setString(text);
    // Any negative time means an open wait, not just -1. A time of 2 leaves waiting_ false and
    // runs delayExit two seconds later.
    waiting_ = time < 0.0f;
    if (waiting_) {
        // An earlier timed message's close no longer applies: this wait lasts until told.
        unschedule(kDelayExitKey);
        return;
    }
    scheduleOnce([this](float dt) { delayExit(dt); }, time, kDelayExitKey);
}

void RequestUI::delayExit(float) {
    waiting_ = false;
    // A pop-up already on its way out must neither close twice nor open the item pop-up.
    if (getUIState() == ExitState) return;
    if (GameManager::getInstance()->getItems().empty()) {
        onExitUI("exit");
        return;
    }
    // Passing "exit" and ExitState lets this pop-up leave while the item pop-up takes over.
    pushUI(UiIntent("exit", std::string(), std::string(), kGetItemZ, 0, GetItemFlag, PushAtStart), ExitState);
}

// --- IapMsgUI ----------------------------------------------------------------------------------

void IapMsgUI::initWidgets() {
    BaseUI::initWidgets();
    infoText = dynamic_cast<engine::ui::Text*>(below(below(centerPanel, "InfoPanel"), "Info"));
}

// Needs initWidgets to have run: until then infoText is null and the text is dropped.
void IapMsgUI::updateInfo(const std::string& text) {
    if (infoText) infoText->setString(text);
}

void IapMsgUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ExitBtn") || is(widget, "ConfirmBtn")) onExitUI("exit");
}

// --- MessageUI ---------------------------------------------------------------------------------

void MessageUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ConfirmBtn")) onExitUI("exit");
}

// --- TutorialUI --------------------------------------------------------------------------------

TutorialUI::~TutorialUI() {
    // The reference taken in onEnterUI keeps the display valid through removal and disposal, so
    // release has to come last.
    if (!tutorialDisplay) return;
    tutorialDisplay->removeFromParent();
    tutorialDisplay->dispose();
    tutorialDisplay->release();
    tutorialDisplay = nullptr;
}

void TutorialUI::initWidgets() {
    BaseUI::initWidgets();
    if (engine::Node* confirm = below(infoPanel, "ConfirmBtn")) UITool::playJellyEffectA(confirm, 1.5f, 0.05f);
}

void TutorialUI::onEnterUI(const std::string& name) {
    BaseUI::onEnterUI(name);
    // Entering again keeps the existing display instead of building and retaining a second one.
    if (tutorialDisplay) return;
    engine::skeletal::ArmatureDisplay* display = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Tutorial");
    // Without the "Tutorial" armature the dialog still opens and its button still closes it.
    if (!display) return;
    tutorialDisplay = display;
    tutorialDisplay->retain();
    tutorialDisplay->getAnimation()->play(fromIntent.param, -1);
    // At 0.8 speed, a clip of one second takes 1.25 seconds.
    tutorialDisplay->getAnimation()->setTimeScale(kTimeScale);
    tutorialDisplay->setPosition(engine::Vec2(338.0f, 248.0f));
    // Without an infoPanel the display stays unparented, and the destructor still releases it.
    if (infoPanel) infoPanel->addChild(tutorialDisplay, 100);
}

void TutorialUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ConfirmBtn")) onExitUI("exit");
}

// Starting play here, not in onTEnd, gives the button and the back key the same path.
void TutorialUI::onExitUICallback() {
    BaseUI::onExitUICallback();
    GameManager::getInstance()->gotoPlay();
}

}  // namespace quorvane
