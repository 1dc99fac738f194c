#pragma once

#include <functional>
#include <string>

#include "engine/math.h"

#include "scene/base_ui.h"

namespace quorvane {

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

protected:
    GameUI() = default;

    engine::Vec2 goalPoint_;
};

}  // namespace quorvane
