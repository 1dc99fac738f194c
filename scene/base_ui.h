#pragma once

#include <functional>
#include <new>
#include <string>

#include "engine/scene.h"
#include "engine/widget.h"
#include "scene/ui_intent.h"

namespace engine {
class Timeline;
namespace ui {
class Layout;
}
}  // namespace engine

namespace quorvane {

class Message;

// Base of every screen: an engine layer that loads one layout ("ui/<name>.csb"), plays its
// named timeline clips, walks the UIState machine as it enters, hides, shows and exits, opens
// other screens by intent, hands results back to its opener and dispatches widget touches and
// the back key.
//
// Opening B over this screen A with intent I (pushUI(I, state)):
//   - states 1 and 9 create B at once with A as its opener (9 also hides A once B has entered);
//     state 2 creates B at once without an opener;
//   - state 5 hides A: I.mode 1 creates B first, I.mode 2 at the end of the hide clip;
//   - state 4 closes A: I.mode 1 creates B as the exit starts, I.mode 2 at its end, never
//     with an opener.
// Closing B (onExitUI): its opener is shown again with B's fromIntent (param included) as the
// exit starts (fromIntent.mode 0 or 1) or as it ends (2); then B leaves the stack and the scene.
//
// A screen is kept alive through each protocol step it runs, so a screen that closes itself
// (its clips missing, or inside its own callback) is freed only once the step is over and, in a
// frame, once the frame has ended.
class BaseUI : public engine::Layer {
public:
    using TouchType = engine::ui::Widget::TouchEventType;
    using TouchCallback = engine::ui::Widget::TouchCallback;
    static constexpr int kClickSound = 0;

    BaseUI();
    ~BaseUI() override;

    // The engine's plain initialisation.
    bool init() override;

    virtual UIFlag getUIFlag() const { return uiFlag; }
    virtual void setUIFlag(UIFlag flag) { uiFlag = flag; }
    virtual UIState getUIState() const { return uiState; }
    virtual void setUIState(UIState state) { uiState = state; }
    virtual engine::ui::Layout* getCenterPanel() const { return centerPanel; }
    virtual void setCenterPanel(engine::ui::Layout* panel) { centerPanel = panel; }

    // Loads "ui/<name>.csb" sized to the visible area and names the node after the layout.
    // False when the layout is missing or broken.
    virtual bool init(const std::string& name);
    // Called for every node of the layout as the loader makes it.
    virtual void initCallback(engine::Node* node);
    // Finds "CenterPanel", "UIPanel" and "InfoPanel"; subclasses call it first.
    virtual void initWidgets();
    // keepTimeline: keep the cached timeline (false releases it).
    virtual void onClear(bool keepTimeline);

    virtual void onEnterUI(const std::string& name);
    virtual void onEnterTransitionCallback();
    virtual void onEnterUICallback();
    // These three only set the state and play the clip with the callback: no protocol step.
    virtual void onExitUI(const std::string& name, std::function<void()> callback);
    virtual void onExitUI(const std::string& name);
    virtual void onRealExitUI();
    virtual void onExitUICallback();
    virtual void onHideUI(const std::string& name, std::function<void()> callback);
    virtual void onHideUI(const std::string& name);
    virtual void onHideUICallback();
    virtual void pushUI(const UiIntent& intent, UIState state);
    virtual void pushUI(UIFlag flag, PushMode mode, UIState state, const std::string& param,
                        const std::string& exitClip, const std::string& showClip);
    // Hands toIntent to the screen manager with that opener (or none), then resets toIntent.
    // False when the code created no screen.
    virtual bool realPushUI(BaseUI* opener);
    virtual void onShowUI(const std::string& name, std::function<void()> callback);
    virtual void onShowUI(const std::string& name);
    // A closing screen hands its fromIntent back here; screens read a result from intent.param.
    virtual void onShowUI(const UiIntent& intent);
    virtual void onUpdate(float dt);
    virtual void onUpdateA(float dt);
    virtual void onUpdateB(float dt);
    virtual void onShowUICallback();
    virtual bool isTouchAvailable() const;
    virtual void onTouch(engine::ui::Widget* sender, TouchType type);
    virtual void onTEnd(engine::ui::Widget* widget);
    virtual void onTBegin(engine::ui::Widget* widget);
    virtual void onTMove(engine::ui::Widget* widget);
    virtual void onTCancle(engine::ui::Widget* widget);
    virtual void onTouchKeyBack();

    // Plays a clip of the layout's timeline (made on the first call and kept). A clip the
    // layout lacks, an empty name included, runs the callback at once.
    void playAnimation(const std::string& name, bool loop, std::function<void()> callback);
    // Whether the layout's timeline has that clip.
    bool hasAnimation(const std::string& name);
    // Applies the name markers to every node below node and attaches the touch handler to its
    // widgets (node itself gets the handler, not the markers).
    void foreachAddTouchEventListener(engine::Node* node);
    // Only touch-enabled buttons, image views and layouts; an empty callback means onTouch.
    void addTouchListener(engine::ui::Widget* widget, TouchCallback callback);
    void setToUiIntent(const UiIntent& intent) { toIntent = intent; }
    void setFromUiIntent(const UiIntent& intent) { fromIntent = intent; }
    const UiIntent& getToUiIntent() const { return toIntent; }
    const UiIntent& getFromUiIntent() const { return fromIntent; }
    // The screen to show again when this one closes; kept alive while linked.
    void setOpener(BaseUI* screen);
    BaseUI* getOpener() const { return opener; }
    bool isLoaded() const { return loaded; }
    bool receiveMessage(Message* message);
    void pushUICallback() {}

    engine::Node* getRoot() const { return root; }
    engine::Node* getInfoPanel() const { return infoPanel; }
    engine::ui::Layout* getUIPanel() const { return uiPanel; }
    const std::string& getCsbPath() const { return csbPath; }

    void onEnterTransitionDidFinish() override;

protected:
    // Back to ready and visible when a push that named this screen as opener created nothing.
    void regainAfterEmptyPush();

    UIFlag uiFlag = NoneFlag;
    UIState uiState = ClearedState;
    engine::ui::Layout* centerPanel = nullptr;
    engine::Node* root = nullptr;
    std::string csbPath;
    engine::Timeline* timeline = nullptr;  // retained
    engine::ui::Layout* uiPanel = nullptr;
    engine::Node* infoPanel = nullptr;
    UiIntent toIntent;
    UiIntent fromIntent;
    BaseUI* opener = nullptr;  // retained while linked
    bool loaded = false;

private:
    void runExitStartSteps();
    bool enterCallbackRegistered_ = false;
};

// The screens' common factory: allocate without throwing, construct, the plain initialisation,
// init with the layout name, hand to the autorelease pool; null when any step fails.
template <class T>
T* createScreen(const std::string& layout) {
    T* ui = new (std::nothrow) T();
    BaseUI* base = ui;  // through the base: a subclass's own init overloads would hide these
    if (ui && base->init() && base->init(layout)) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

}  // namespace quorvane
