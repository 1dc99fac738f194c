#pragma once

#include <functional>
#include <string>

#include "data/storage_types.h"
#include "engine/math.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
}  // namespace engine

namespace quorvane {

class GameBackground;

// The in-level display: it builds the background and the board and registers them with the
// game manager, which calls back into it at the level's turning points.
class GameUI : public BaseUI {
public:
    // Without a layout (the board's tests use it so).
    static GameUI* create();
    // The screen factory's form: loads "ui/<name>.csb"; null when that fails.
    static GameUI* create(const std::string& name);
    using BaseUI::init;
    bool init() override;

    // The scene's per-frame tick: the board's passes run from here.
    void onUpdate(float dt) override;

    virtual GameBackground* getGameBg() const { return gameBg_; }
    virtual void setGameBg(GameBackground* background) { gameBg_ = background; }

    // The display's own work lands with the screen; until then these only mark where the
    // game states hand over to it.
    virtual void onInit();          // state 0, before the board fills itself
    virtual void doEnter();         // state 1: the display's entry
    virtual void showTarget();      // state 7: the level-goal intro
    virtual void completeTarget();  // the goal is met
    // Flies a goal item (added at z 80002) to the goal point, then runs the call.
    virtual void flyTargetEffect(engine::Node* node, std::function<void()> call);
    // TODO(level flow): recorded from "TargetIcon" once the display has its layout.
    void setGoalPoint(const engine::Vec2& point) { goalPoint_ = point; }
    const engine::Vec2& getGoalPoint() const { return goalPoint_; }

    // What the level's counters and hand-offs ask of the display. The looks (score roll and
    // bar, star flights, goal text, prop slots, top-bar fade) land with the screen.
    // TODO(in-level display): the looks of these hooks.
    virtual void updateScore(int /*score*/) {}
    virtual void updateScoreBar(float /*percent*/) {}
    virtual void flyStarEffect(int /*star*/) {}
    virtual void updateTarget(const std::string& /*text*/) {}
    virtual void changeGameTopOpacity(bool /*opaque*/) {}
    virtual void preuseProp(ItemID /*id*/) {}
    virtual void giveupProp(ItemID /*id*/) {}
    // One of the prop is spent unless the level's prop guide teaches it for free.
    virtual void useProp(ItemID id);
    virtual void updateProp(int /*id*/, bool /*unused*/) {}
    virtual void tipPropAI() {}

    // The tutorial screen (46) with the clip name, over the display, which stays below.
    virtual void showTutorial(const std::string& name);
    // The level restarts on this display (state 0).
    virtual void onRetry();
    virtual void onReplay();
    // The background slides down as the win is recorded.
    virtual void gotoSuc();
    // With `hide` the display hides with "exit" before a screen is pushed over it.
    virtual void onReset(bool hide);

    GameUI() = default;

    engine::Vec2 goalPoint_;

private:
    GameBackground* gameBg_ = nullptr;  // a child of the display, not owned
};

}  // namespace quorvane
