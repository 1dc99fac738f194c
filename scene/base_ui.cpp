/*
 * Drives a screen from loading its layout through entering, hiding, showing again and exiting.
 * init builds and wires the widgets, and the end of the scene transition then starts the entry.
 * Later steps set uiState, play a clip through playAnimation and go on in a callback, which runs
 * at once when the clip is missing. pushUI stores the request in toIntent, and the exit and hide
 * steps hand it on through realPushUI at the start or the end of the clip, as its mode says.
 * uiState also gates input: onTouch and the back key act only in ReadyState.
 */
#include "scene/base_ui.h"

#include <vector>

#include "core/message.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/timeline.h"
#include "engine/ui_layout.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Holds a screen through a protocol step. The reference goes to the autorelease pool, so a
// screen that takes itself off the scene during the step lives on until the frame ends.
class KeepAlive {
public:
    // The screen must not be null: it is dereferenced here and again in the destructor.
    explicit KeepAlive(BaseUI* ui) : ui_(ui) { ui_->retain(); }
    ~KeepAlive() { ui_->autorelease(); }
    // A copy would autorelease a second time for a single retain.
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    BaseUI* ui_;
};

// Default clips. A non-empty exitClip in the intent replaces the exit or hide one; there is no
// default show clip, because the name comes from the intent's showClip.
const char* const kEnterClip = "enter";
const char* const kExitClip = "exit";
const char* const kHideClip = "hide";

}  // namespace

// Virtual calls made here and in the destructor reach BaseUI::onClear, not a subclass's override.
// Nothing is cached yet, so there is no timeline to release.
BaseUI::BaseUI() { onClear(true); }

BaseUI::~BaseUI() { onClear(false); }

bool BaseUI::init() { return engine::Layer::init(); }

// The loader calls initCallback while load is still running, before root is assigned, so an
// override must work from the node it is given and not from root or the panels.
bool BaseUI::init(const std::string& name) {
    csbPath = "ui/" + name + ".csb";
    setName(name);
    engine::LayoutOptions options;
    options.fitVisibleSize = true;
    options.onNodeCreated = [this](engine::Node* node) { initCallback(node); };
    root = engine::LayoutLoader::load(csbPath, options);
    if (!root) {
        engine::log("screen %s: %s", name.c_str(), engine::LayoutLoader::lastError().c_str());
        return false;
    }
    // root is a borrowed pointer: the child list holds the layout, which is why onClear only nulls
    // it.
    addChild(root);
    foreachAddTouchEventListener(root);
    initWidgets();
    // Set only once everything is built, so a screen whose layout failed to load never starts its
    // entry from onEnterTransitionDidFinish.
    enterCallbackRegistered_ = true;
    setUIState(BuiltState);
    return true;
}

void BaseUI::initCallback(engine::Node*) {}

// The pointers are nulled first so that a repeated call cannot keep panels of an earlier layout. A
// node with the right name but another type also gives null, and InfoPanel is looked for only
// below CenterPanel.
void BaseUI::initWidgets() {
    centerPanel = nullptr;
    uiPanel = nullptr;
    infoPanel = nullptr;
    if (!root) return;
    centerPanel = dynamic_cast<engine::ui::Layout*>(root->findChildByNameDepthFirst("CenterPanel"));
    uiPanel = dynamic_cast<engine::ui::Layout*>(root->findChildByNameDepthFirst("UIPanel"));
    if (centerPanel) infoPanel = centerPanel->findChildByNameDepthFirst("InfoPanel");
}

// Of the pointers dropped here only opener and timeline hold references; the others belong to the
// node tree.
void BaseUI::onClear(bool keepTimeline) {
    csbPath.clear();
    root = nullptr;
    centerPanel = nullptr;
    uiPanel = nullptr;
    infoPanel = nullptr;
    engine::releaseAndNull(opener);
    loaded = false;
    uiFlag = NoneFlag;
    uiState = ClearedState;
    // A kept timeline stays cached: forgetting it without a release would leak it.
    if (!keepTimeline) engine::releaseAndNull(timeline);
}

void BaseUI::setOpener(BaseUI* screen) { engine::assignRetained(opener, screen); }

// --- clips -----------------------------------------------------------------------------------

bool BaseUI::hasAnimation(const std::string& name) {
    // A failed load leaves timeline null, so the next call tries again.
    if (!timeline) {
        timeline = engine::LayoutLoader::loadTimeline(csbPath);
        if (timeline) timeline->retain();
    }
    return timeline && timeline->hasClip(name);
}

// The callback may run before this method returns, so callers set their state first. If onEnterUI
// set EnterState after this call, a screen without an enter clip would overwrite the ReadyState
// from its callback and ignore touches from then on.
void BaseUI::playAnimation(const std::string& name, bool loop, std::function<void()> callback) {
    if (timeline) {
        // One timeline serves all clips of the screen, so the running one is taken off before
        // another starts; the reference held here keeps it alive in between.
        stopAction(timeline);
    } else {
        timeline = engine::LayoutLoader::loadTimeline(csbPath);
        if (timeline) timeline->retain();
    }
    if (timeline && timeline->play(name, loop)) {
        timeline->setClipEndCallback(name, std::move(callback));
        runAction(timeline);
        return;
    }
    if (callback) callback();
}

// --- protocol --------------------------------------------------------------------------------

void BaseUI::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (enterCallbackRegistered_) onEnterTransitionCallback();
}

void BaseUI::onEnterTransitionCallback() {
    loaded = true;
    onEnterUI(kEnterClip);
}

void BaseUI::onEnterUI(const std::string&) {
    KeepAlive alive(this);
    setUIState(EnterState);
    playAnimation(kEnterClip, false, [this] { onEnterUICallback(); });
}

void BaseUI::onEnterUICallback() {
    setUIState(ReadyState);
    // The opener is hidden only now, so it stays visible behind this screen while the enter clip
    // plays. Its OpenHiddenState was set by its own pushUI.
    if (opener && opener->getUIState() == OpenHiddenState) opener->setVisible(false);
}

// The state is set before the switch because the new screen may finish entering inside realPushUI
// and then reads its opener's state.
void BaseUI::pushUI(const UiIntent& intent, UIState state) {
    KeepAlive alive(this);
    // A copy: the caller's intent may be this screen's own or a queued one that goes away.
    const UiIntent request = intent;
    toIntent = request;
    setUIState(state);
    switch (state) {
        case OpenState:
        case OpenHiddenState:
            // Without this the screen would keep its opening state, with no closing screen to
            // bring it back, and would take no more touches.
            if (!realPushUI(this)) regainAfterEmptyPush();
            break;
        case OpenAloneState:
            realPushUI(nullptr);
            break;
        case ExitState:
            onExitUI(request.exitClip.empty() ? kExitClip : request.exitClip);
            break;
        case HideState:
            onHideUI(request.exitClip.empty() ? kHideClip : request.exitClip);
            break;
        default:
            break;  // the intent waits in toIntent
    }
}

void BaseUI::pushUI(UIFlag flag, PushMode mode, UIState state, const std::string& param, const std::string& exitClip,
                    const std::string& showClip) {
    pushUI(UiIntent(exitClip, showClip, param, UiIntent::kDefaultZ, 0, flag, mode), state);
}

// toIntent is copied and reset before the manager runs, so an intent stored during the call is not
// wiped afterwards, and the same request is not pushed again by a later step.
bool BaseUI::realPushUI(BaseUI* openerScreen) {
    KeepAlive alive(this);
    const UiIntent request = toIntent;
    toIntent.reset();
    return SceneManager::getInstance()->pushUI(request, openerScreen) != nullptr;
}

void BaseUI::regainAfterEmptyPush() {
    setVisible(true);
    setUIState(ReadyState);
}

// The opener comes back before the next screen is created. Both calls reset the intent they use,
// so the steps at the end of the exit cannot repeat them.
void BaseUI::runExitStartSteps() {
    if (fromIntent.mode == PushOnState || fromIntent.mode == PushAtStart) onRealExitUI();
    if (toIntent.mode == PushAtStart) realPushUI(nullptr);
}

void BaseUI::onExitUI(const std::string& name) {
    KeepAlive alive(this);
    setUIState(ExitState);
    // A missing clip needs its own path: playAnimation would run onExitUICallback at once, popping
    // the screen before the steps due at the start of the exit.
    if (hasAnimation(name)) {
        playAnimation(name, false, [this] { onExitUICallback(); });
        runExitStartSteps();
        return;
    }
    // No clip: the steps due as the exit starts, then those due at its end, the pop last.
    playAnimation(name, false, nullptr);
    runExitStartSteps();
    onExitUICallback();
}

void BaseUI::onExitUICallback() {
    KeepAlive alive(this);
    if (fromIntent.mode == PushAtEnd) onRealExitUI();
    if (toIntent.mode == PushAtEnd) realPushUI(nullptr);
    // Popping comes last because the steps above still work with this screen's intents and opener.
    SceneManager::getInstance()->popUI(this);
}

void BaseUI::onRealExitUI() {
    if (!opener) return;
    // Unlinked before the opener runs, so nothing it does can show it twice.
    BaseUI* shown = opener;
    // There is no release here: the reference taken by setOpener passes to shown and is given back
    // by the autorelease below, so the opener outlives its own onShowUI.
    opener = nullptr;
    const UiIntent intent = fromIntent;
    fromIntent.reset();
    // An opener that has left the scene meanwhile has nothing to show.
    if (shown->getParent()) shown->onShowUI(intent);
    shown->autorelease();
}

void BaseUI::onHideUI(const std::string& name) {
    KeepAlive alive(this);
    // The new screen is created before the hide clip starts, so a failed push can return to
    // ReadyState without any clip having played.
    if (toIntent.mode == PushAtStart && !realPushUI(this)) {
        regainAfterEmptyPush();
        return;
    }
    setUIState(HideState);
    playAnimation(name, false, [this] { onHideUICallback(); });
}

void BaseUI::onHideUICallback() {
    if (toIntent.mode != PushAtEnd) return;
    KeepAlive alive(this);
    // Copied first, since realPushUI resets toIntent.
    const std::string showClip = toIntent.showClip;
    // Nothing opened: come back, as the closing screen would have brought us back.
    if (!realPushUI(this)) onShowUI(showClip);
}

void BaseUI::onShowUI(const UiIntent& intent) { onShowUI(intent.showClip); }

void BaseUI::onShowUI(const std::string& name) {
    KeepAlive alive(this);
    // Needed for an opener that was made invisible after an OpenHiddenState push.
    setVisible(true);
    setUIState(ShowState);
    playAnimation(name, false, [this] { onShowUICallback(); });
}

void BaseUI::onShowUICallback() { setUIState(ReadyState); }

void BaseUI::onExitUI(const std::string& name, std::function<void()> callback) {
    KeepAlive alive(this);
    setUIState(ExitState);
    playAnimation(name, false, std::move(callback));
}

void BaseUI::onHideUI(const std::string& name, std::function<void()> callback) {
    KeepAlive alive(this);
    setUIState(HideState);
    playAnimation(name, false, std::move(callback));
}

// Unlike the overload without a callback, this neither makes the node visible nor returns to
// ReadyState. Touches stay ignored until the caller sets that state.
void BaseUI::onShowUI(const std::string& name, std::function<void()> callback) {
    KeepAlive alive(this);
    setUIState(ShowState);
    playAnimation(name, false, std::move(callback));
}

void BaseUI::onUpdate(float) {}
void BaseUI::onUpdateA(float) {}
void BaseUI::onUpdateB(float) {}

bool BaseUI::receiveMessage(Message* message) { return message && message->isAvailable(); }

// --- touch and back key ----------------------------------------------------------------------

void BaseUI::foreachAddTouchEventListener(engine::Node* node) {
    if (!node) return;
    // A copy, held: the marker treatment and the handlers must not lose a child under us.
    std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) child->retain();
    for (engine::Node* child : children) {
        UITool::analysisNode(child);
        // Children are handled before their parent. analysisNode runs before addTouchListener,
        // which therefore tests the widget as the marker treatment left it.
        if (child->getChildrenCount() > 0) foreachAddTouchEventListener(child);
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) addTouchListener(widget, nullptr);
    }
    for (engine::Node* child : children) child->release();
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) addTouchListener(widget, nullptr);
}

// Touch must already be enabled at the time of the call; a widget enabled later needs another
// call. A callback passed in replaces onTouch and so skips its state check, its feedback and its
// KeepAlive.
void BaseUI::addTouchListener(engine::ui::Widget* widget, TouchCallback callback) {
    if (!widget || !widget->isTouchEnabled()) return;
    if (!dynamic_cast<engine::ui::Button*>(widget) && !dynamic_cast<engine::ui::ImageView*>(widget) &&
        !dynamic_cast<engine::ui::Layout*>(widget)) {
        return;
    }
    if (!callback) callback = [this](engine::ui::Widget* sender, TouchType type) { onTouch(sender, type); };
    widget->setTouchCallback(std::move(callback));
}

bool BaseUI::isTouchAvailable() const { return uiState == ReadyState; }

// The state is tested anew for each phase, so a touch that began in ReadyState is dropped once the
// screen starts to leave. The screen is held because a handler may close it while sender is still
// needed for the feedback.
void BaseUI::onTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender || !isTouchAvailable()) return;
    KeepAlive alive(this);
    // Containers are told apart by name: "TopPanel" gets no press feedback, "AddGoldBtn" does.
    const bool feedback = !UITool::isContainsString(sender->getName(), "Panel");
    switch (type) {
        case TouchType::Began:
            onTBegin(sender);
            if (feedback) UITool::onTouchDown(sender);
            break;
        case TouchType::Moved:
            onTMove(sender);
            break;
        case TouchType::Ended:
            onTEnd(sender);
            if (feedback) UITool::onTouchUp(sender);
            break;
        case TouchType::Cancelled:
            onTCancle(sender);
            if (feedback) UITool::onTouchUp(sender);
            break;
    }
}

void BaseUI::onTBegin(engine::ui::Widget*) { SoundManager::getInstance()->playSound(kClickSound); }

void BaseUI::onTEnd(engine::ui::Widget*) {}
void BaseUI::onTMove(engine::ui::Widget*) {}
void BaseUI::onTCancle(engine::ui::Widget*) {}

// Repeated presses have no effect, since the first one leaves ReadyState. An intent already
// waiting in toIntent is still pushed during this exit if its mode asks for it.
void BaseUI::onTouchKeyBack() {
    if (isTouchAvailable()) onExitUI(kExitClip);
}

}  // namespace quorvane
