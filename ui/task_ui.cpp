/*
 * Fills the task board from the stored task and lets the player claim its completed goals. The
 * task belongs to StorageData; the screen keeps only pointers to its button and texts and reads
 * the task afresh in each method. initWidgets builds the rows once, after which getCompletedTask
 * only brightens the marks of goals it claims. The action button's tag links display to action:
 * updateOperaText sets it and onTEnd branches on it. Claiming the last open goal puts the task in
 * StateWaiting, which onUpdateA answers by closing the board.
 */
#include "ui/task_ui.h"

#include <algorithm>
#include <vector>

#include "core/date_time.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/button.h"
#include "engine/loading_bar.h"
#include "engine/log.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "TaskUI";
// LocalData::kNames holds the kItemCount item names first and the task type names after them, so a
// type is an offset past the items.
constexpr int kTypes = LocalData::kNameCount - kItemCount;

// StateReady is completed but unclaimed; StateNew is what getCompletedTask sets once the reward is
// claimed. Both count as done for display.
bool isDone(const zone::TaskInfo& goal) { return goal.state == StateReady || goal.state == StateNew; }

void setBright(engine::Node* node, bool bright) {
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) widget->setBright(bright);
}

}  // namespace

std::string TaskUI::typeName(int type) {
    // Guards the table index: type 0 reads kNames[kItemCount], and kTypes - 1 reads the last
    // entry.
    if (type < 0 || type >= kTypes) return std::string();
    return LocalData::kNames[kItemCount + type];
}

engine::Node* TaskUI::rowOf(int goal) const {
    // Rows are numbered from 0, matching the index in task->infos. Callers must handle null, which
    // a missing panel gives as well.
    return infoPanel ? infoPanel->findChildByNameDepthFirst("TaskInfo_" + std::to_string(goal)) : nullptr;
}

void TaskUI::initWidgets() {
    BaseUI::initWidgets();
    StorageData* storage = StorageData::getInstance();
    zone::Task* task = storage->getTask();
    // Opening the board is what starts an offered task. This comes before the rows and button are
    // filled, so they show the started task.
    if (task->state == StateOffer) {
        storage->updateTask(StateRunning, 0);
        // The new task runs from now on, also after a restart.
        storage->saveTask();
    }
    const std::string type = typeName(task->type);
    if (auto* info = screens::find<engine::ui::Text>(infoPanel, "TaskInfo", kName)) {
        info->setString(LocalData::getInstance()->getText(type));
    }
    operaBtn_ = screens::findNode(infoPanel, "OperaBtn", kName);
    operaText_ = screens::find<engine::ui::Text>(operaBtn_, "Text", kName);
    if (operaBtn_) UITool::playJellyEffectA(operaBtn_, 2.0f, 0.05f);

    int shown = 1;  // the largest target so far, at least 1
    for (size_t i = 0; i < task->infos.size(); ++i) {
        const zone::TaskInfo& goal = task->infos[i];
        // Raised before the row lookup, so a goal without a row still counts for later ones.
        // Targets 10, 5, 20 are shown as 10, 10, 20.
        shown = std::max(shown, goal.target);
        engine::Node* row = rowOf(static_cast<int>(i));
        if (!row) {
            engine::log("%s: no row for goal %zu; it is not shown", kName, i);
            continue;
        }
        UITool::loadImageView(row->findChildByNameDepthFirst("TaskIcon"), type + ".png", true,
                              engine::ui::PictureSource::SpriteFrame);
        UITool::loadImageView(row->findChildByNameDepthFirst("RewardIcon"), goal.item.id + ".png", false,
                              engine::ui::PictureSource::SpriteFrame);
        if (auto* num = dynamic_cast<engine::ui::Text*>(row->findChildByNameDepthFirst("RewardNum"))) {
            num->setString(std::to_string(goal.item.amount));
        }
        // A done goal shows a full count, such as 20/20, whatever the task's amount is. Open goals
        // all share that one amount.
        const int progress = isDone(goal) ? shown : task->amount;
        // With amount 7 and target 20 this gives 35. The 64-bit product can't overflow, and shown
        // is at least 1, so the division is defined. An amount past the target is clamped for the
        // bar only; the text keeps the real number.
        const int64_t percent = isDone(goal) ? 100 : int64_t{progress} * 100 / shown;
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(row->findChildByNameDepthFirst("Bar"))) {
            bar->setPercent(static_cast<float>(std::clamp<int64_t>(percent, 0, 100)));
        }
        if (auto* num = dynamic_cast<engine::ui::Text*>(row->findChildByNameDepthFirst("TaskNum"))) {
            num->setString(std::to_string(progress) + "/" + std::to_string(shown));
        }
        setBright(row->findChildByNameDepthFirst("Complete"), isDone(goal));
    }
    timer_ = screens::find<engine::ui::Text>(infoPanel, "TaskTimer", kName);
    updateOperaText();
}

void TaskUI::updateOperaText() {
    // Tag, label and picture all come from this one answer, so what the button says matches what
    // onTEnd will do.
    const bool claim = StorageData::getInstance()->haveTask();
    if (operaBtn_) operaBtn_->setTag(claim ? kGetTag : kContinueTag);
    if (operaText_) operaText_->setString(LocalData::getInstance()->getText(claim ? "Get" : "Continue"));
    UITool::loadImageView(operaBtn_, claim ? "commonBtn(1).png" : "commonBtn(4).png", false,
                          engine::ui::PictureSource::SpriteFrame);
}

void TaskUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "OperaBtn")) {
        if (widget->getTag() == kContinueTag) {
            // The level screen's intent is queued before the board is told to close; the level
            // number travels as text.
            SceneManager::getInstance()->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ,
                                                       std::to_string(StorageData::getInstance()->getUnlockLevel()));
            onTouchKeyBack();
        } else if (widget->getTag() == kGetTag) {
            getCompletedTask();
        }
    }
}

void TaskUI::getCompletedTask() {
    StorageData* storage = StorageData::getInstance();
    zone::Task* task = storage->getTask();
    // Holds copies, so the rewards to pay don't depend on the task after updateTask has run.
    std::vector<Item> rewards;
    bool running = false;
    int last = -1;
    for (size_t i = 0; i < task->infos.size(); ++i) {
        zone::TaskInfo& goal = task->infos[i];
        if (goal.state == StateReady) {
            // Changing the state here makes a claim count once: a second press finds no StateReady
            // goal and ends at the empty check.
            goal.state = StateNew;
            rewards.push_back(goal.item);
            last = static_cast<int>(i);
            if (engine::Node* row = rowOf(last)) setBright(row->findChildByNameDepthFirst("Complete"), true);
        } else if (goal.state == StateRunning) {
            running = true;
        }
    }
    if (rewards.empty()) {
        // Nothing was completed after all: no pop-up for nothing.
        updateOperaText();
        return;
    }
    // Goals are reported counting from 1: if indexes 0 and 1 were claimed, last is 1 and 2 is
    // sent.
    StatsManager::getInstance()->statsTask(typeName(task->type), task->amount, last + 1);
    // A goal still in StateRunning keeps the whole task alive, so its later completion can be
    // claimed too.
    if (!running) storage->updateTask(StateWaiting, 0);
    // The claimed goals and their rewards reach the disk in one write.
    storage->saveStorage(TaskSection, false);
    for (const Item& reward : rewards) GameManager::getInstance()->addItem(reward, kSource);
    storage->onFlush();
    updateOperaText();
    pushUI(UiIntent("exit", std::string(), std::string(), kItemsZ, 0, GetItemFlag, PushAtStart),
           running ? OpenState : ExitState);
}

void TaskUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    StorageData* storage = StorageData::getInstance();
    const zone::Task* task = storage->getTask();
    if (task->state == StateRunning) {
        // The countdown follows the clock; the store moves it only when it loads.
        storage->updateTask(StateUnset, 0);
        // Checked after the update, so the task's clock advances even when the layout has no timer
        // text.
        if (!timer_) return;
        // A task past its end shows 0 rather than a negative time; the upper bound keeps the cast
        // to int64_t in range.
        const double left = std::clamp(task->timer.end - task->timer.current, 0.0, 1e9);
        timer_->setString(
            screens::fill(LocalData::getInstance()->getText("End"), DateTime::FormatAuto(static_cast<int64_t>(left))));
    } else if (task->state == StateWaiting) {
        onTouchKeyBack();
    }
}

// --- TimeTaskUI ------------------------------------------------------------------------------

void TimeTaskUI::initWidgets() { BaseUI::initWidgets(); }

// A press on any widget, "Start" included, has nothing to start.
void TimeTaskUI::onTEnd(engine::ui::Widget* widget) { BaseUI::onTEnd(widget); }

}  // namespace quorvane
