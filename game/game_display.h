#pragma once

#include <functional>
#include <string>

#include "data/storage_types.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class Widget;
}
}  // namespace engine

namespace quorvane {

class GameBackground;

// The in-level display as the game manager sees it: the screen the level plays on, which the
// manager calls at the level's turning points and opens the end-of-level screens over. The
// display itself lives above the game (ui/game_ui.h); this is all the game knows of it.
class GameDisplay : public BaseUI {
public:
    virtual GameBackground* getGameBg() const = 0;

    virtual void onInit() = 0;          // state 0: reset for a new run
    virtual void doEnter() = 0;         // state 1: the "init" clip, then touchable and play
    virtual void showTarget() = 0;      // state 7: the level-goal intro
    virtual void completeTarget() = 0;  // the goal is met
    virtual void showTutorial(const std::string& clip) = 0;
    // v other than -1: a new roll target; then one roll step.
    virtual void updateScore(int value) = 0;
    // p other than -1: the bar climbs toward its whole part; then one bar step.
    virtual void updateScoreBar(float percent) = 0;
    virtual void flyStarEffect(int star) = 0;
    virtual void updateTarget(const std::string& text) = 0;
    // Flies a goal item to the goal point, then runs the call.
    virtual void flyTargetEffect(engine::Node* node, std::function<void()> call) = 0;
    virtual void changeGameTopOpacity(bool restore) = 0;
    virtual void onRetry() = 0;
    virtual void onReplay() = 0;
    virtual void gotoSuc() = 0;
    virtual void onReset(bool hide) = 0;

    // --- prop slots ----------------------------------------------------------------------
    virtual engine::ui::Widget* updateProp(int id, bool unused) = 0;
    virtual void preuseProp(ItemID id) = 0;
    virtual void giveupProp(ItemID id) = 0;
    virtual void useProp(ItemID id) = 0;
    virtual void tipPropAI() = 0;

protected:
    GameDisplay() = default;
};

}  // namespace quorvane
