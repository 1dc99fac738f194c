#pragma once

#include <string>

#include "scene/base_ui.h"

namespace engine {
namespace skeletal {
class ArmatureDisplay;
}
namespace ui {
class Text;
}
}  // namespace engine

namespace quorvane {

// The waiting pop-up, shown while the host works on a video or a purchase and for short
// notices. Only the screen manager shows it (SceneManager::showRequestUI), one for everyone.
// The back key cannot close it. An open-ended wait is the bridge's to end: it covers its
// request for as long as the bridge waits (which has a timeout of its own), also after a trip
// to the background, so that the screen behind is never busy with nothing on it.
class RequestUI : public BaseUI {
public:
    static constexpr const char* kPayLoadFile = "prefabs/PayLoadNode.csb";
    static constexpr int kGetItemZ = 1000;

    void initWidgets() override;
    void onTouchKeyBack() override {}

    // time -1: shows the text until told otherwise; 0: off the stack at once, no clip, the
    // text unset; above 0: shows the text and closes after that many seconds.
    void updateInfo(const std::string& text, float time);
    // Closes, or hands over to the item pop-up when the game manager has items to show.
    void delayExit(float dt);

    engine::ui::Text* getInfoText() const { return infoText; }
    bool isWaiting() const { return waiting_; }

protected:
    engine::Node* loadNode = nullptr;
    engine::ui::Text* infoText = nullptr;

private:
    bool waiting_ = false;  // shown with time -1
};

// The purchase message: the host's text with a confirm and an exit button.
class IapMsgUI : public BaseUI {
public:
    void initWidgets() override;
    void updateInfo(const std::string& text);
    void onTEnd(engine::ui::Widget* widget) override;

    engine::ui::Text* getInfoText() const { return infoText; }

protected:
    engine::ui::Text* infoText = nullptr;
};

// A plain message with a confirm button.
class MessageUI : public BaseUI {
public:
    void onTEnd(engine::ui::Widget* widget) override;
};

// The level tutorial: plays the tutorial animation named by the opening intent's parameter;
// play begins when it has closed, by its button or the back key.
class TutorialUI : public BaseUI {
public:
    static constexpr float kTimeScale = 0.8f;

    ~TutorialUI() override;
    void initWidgets() override;
    void onEnterUI(const std::string& name) override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onExitUICallback() override;

    engine::skeletal::ArmatureDisplay* getTutorialDisplay() const { return tutorialDisplay; }

protected:
    engine::skeletal::ArmatureDisplay* tutorialDisplay = nullptr;  // retained
};

}  // namespace quorvane
