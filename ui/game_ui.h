#pragma once

#include <string>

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

    GameUI() = default;
};

}  // namespace quorvane
