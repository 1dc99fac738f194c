#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "data/guide.h"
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

// The guide overlay (code 47): a full-screen layer above every screen (z 1006, outside the
// stack) that shows a guide's steps: a pointing finger, a highlight mark and a dialog whose
// clips "<ani>Out" bring it in and "<ani>In" take it away. Each advance reads the next step of
// the guide's member of data/guide.json, plays the transitions, then waits (state 16) while
// the guide manager's gate decides which touches reach the game.
//
// States: -1 idle, 1 a step is being shown, 16 waiting for the player.
class GuideUI : public BaseUI {
public:
    static constexpr const char* kDialogFile = "prefabs/GuideDialog.csb";
    static constexpr const char* kMarkFile = "prefabs/GuideMark.csb";
    static constexpr const char* kFingerArmature = "Finger";
    static constexpr int kIdle = -1;
    static constexpr int kShowing = 1;
    static constexpr int kWaiting = 16;
    static constexpr float kFingerFade = 0.1f;
    static constexpr float kDefaultTimeScale = 0.3f;

    // Null when the layout is missing or broken.
    static GuideUI* create(const std::string& name);
    ~GuideUI() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void initWidgets() override;
    void onEnterUICallback() override;
    void onUpdate(float) override {}
    void onUpdateB(float) override {}
    void onTouchKeyBack() override {}
    virtual int getState() const { return state_; }
    virtual void setState(int state) { state_ = state; }

    // Shows the overlay, makes the finger, mark and dialog on first use, shows the first step.
    void startGuide(zone::Guide* guide, const rapidjson::Value& doc);
    // The step machine: ignored unless idle or waiting.
    void stepGuide(zone::Guide* guide, const rapidjson::Value& doc, std::function<void()> callback);
    // Forgets the dialog shown: the next dialog enters without an exit of this one.
    void reset() { dialogClip_.clear(); }

    engine::Node* getDialog() const { return dialog_; }
    engine::Node* getMark() const { return mark_; }
    engine::skeletal::ArmatureDisplay* getFinger() const { return finger_; }
    const std::string& getDialogClip() const { return dialogClip_; }
    // The dialog's "Text" widget; null when the dialog has none.
    engine::ui::Text* getDialogText() const;

private:
    // The base position of a position object; a "node" target also becomes the opera node.
    engine::Vec2 basePosition(const rapidjson::Value* pos) const;
    void endGuide();
    void hideStep(zone::Guide* guide, std::function<void()> callback);
    void playDialog(const std::string& clip, std::function<void()> callback);
    void playMark(const char* clip);
    void saveGuide(zone::Guide* guide);

    engine::Node* dialog_ = nullptr;
    engine::Node* mark_ = nullptr;
    engine::skeletal::ArmatureDisplay* finger_ = nullptr;  // retained
    std::string dialogClip_;
    int state_ = kIdle;
};

}  // namespace quorvane
