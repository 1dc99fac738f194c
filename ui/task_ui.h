#pragma once

#include <string>

#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class Text;
}
}  // namespace engine

namespace quorvane {

// The task board (32): the running task's type, a row per goal with its target, progress bar and
// reward, the time the task still runs, and one button that either sends the player to the level
// start screen ("Continue") or takes the rewards of the completed goals ("Get"). Nothing in the
// game opens it.
class TaskUI : public BaseUI {
public:
    static constexpr int kSource = 7;
    static constexpr int kItemsZ = 1003;
    // The action button's tag says what it does.
    static constexpr int kContinueTag = 1;
    static constexpr int kGetTag = 8;

    static TaskUI* create(const std::string& name) { return createScreen<TaskUI>(name); }

    // The name of a task type (text key and picture name); empty for a number that is no type.
    static std::string typeName(int type);

    void initWidgets() override;
    // Every 0.1 s: the time left of a running task; a waiting task closes the board.
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;

    // The button as "Get" while a goal can be claimed, else "Continue".
    void updateOperaText();
    // Claims every completed goal: rewards granted, the task saved with them, the item pop-up
    // opened (the board closes with it once no goal runs). Nothing when no goal is completed.
    void getCompletedTask();

    engine::Node* getOperaButton() const { return operaBtn_; }

    TaskUI() = default;

private:
    engine::Node* rowOf(int goal) const;

    engine::ui::Text* timer_ = nullptr;
    engine::Node* operaBtn_ = nullptr;
    engine::ui::Text* operaText_ = nullptr;
};

// A timed-task screen that nothing creates: it has no screen code, and a press on "Start" does
// nothing.
class TimeTaskUI : public BaseUI {
public:
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
};

}  // namespace quorvane
