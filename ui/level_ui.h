#pragma once

#include <string>

#include "data/storage_types.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace quorvane {

class Bubble;
class Cat;

// The level start screen (15): the level number, the cat on the panel, the two pre-level
// props of the run (chosen by their tagged widgets; one not owned opens the prop offer), a
// bonus box that sets one of them for this run, and Play, which spends a heart and starts the
// level (from the hub or the island map through the transition screen, inside a level by
// restarting the board).
class LevelUI : public BaseUI {
public:
    static constexpr int kPlaySound = 65;
    static constexpr float kStartDelay = 0.5f;  // after the heart has arrived
    static constexpr int kBoxFreeBelow = 11;    // the box opens without a video below this unlock level
    static constexpr int kFingerFrom = 5;

    static LevelUI* create(const std::string& name);
    ~LevelUI() override;

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    void onEnterTransitionCallback() override;
    void onEnterUICallback() override;
    using BaseUI::onShowUI;
    void onShowUI(const UiIntent& intent) override;
    void onShowUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void onExit() override;

    // fromTouch: the choice comes from a touch (only then may the prop offer open).
    void selectProp(int id, bool fromTouch);
    // `free`: the choice came from the bonus box or the prop's guide, so the level spends nothing.
    void changeSelected(int id, bool selected, bool free = false);
    bool isSelected(int id) const;
    void openBox();
    void animationListener(const engine::skeletal::EventObject& event);
    void gotoGame(int level);
    void updateCat(bool onStage);
    void tipPropAI();
    bool isNeedVideo() const;
    void hideFinger() {}
    void updateProp(int, bool) {}
    void updateAllProps(bool) {}

    int getLevel() const { return level_; }
    int getPendingProp() const { return pending_; }
    engine::skeletal::ArmatureDisplay* getBox() const { return box_; }
    engine::skeletal::ArmatureDisplay* getFinger() const { return finger_; }
    Bubble* getBoxBubble() const { return boxBubble_; }

    LevelUI() = default;

private:
    void play();
    void releaseOwned();
    // The heart that Play spent, when it spent one.
    void giveHeartBack();

    int level_ = 0;
    int pending_ = NoItem;
    bool heartSpent_ = false;
    // Play was pressed and the level has not been asked for yet.
    bool startPending_ = false;
    Cat* cat_ = nullptr;
    engine::skeletal::ArmatureDisplay* box_ = nullptr;     // retained
    engine::skeletal::ArmatureDisplay* finger_ = nullptr;  // retained
    engine::Node* boxBtn_ = nullptr;
    engine::Node* badge_ = nullptr;
    engine::Node* playBtn_ = nullptr;
    Bubble* boxBubble_ = nullptr;  // from the bubble pool
};

}  // namespace quorvane
