// The task board: goal rows with the largest target so far and their progress, the claim of the
// completed goals (each reward once, saved with the goals), the wait after the last, "Continue"
// to the level start screen, the countdown that follows the clock and a translated "End" that is
// never a format.
#include "ui/task_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/text.h"
#include "tests/ui_screens/side_screens_fixture.h"

namespace quorvane::test {
namespace {

// One goal in the short form the cases write; runTask copies it into a zone::TaskInfo. A case that
// names only target and state gets a reward of 100 Gold.
struct Goal {
    int target;
    int state;
    const char* reward = "Gold";
    int amount = 100;
};

class TaskBoard : public SideScreensFixture {
protected:
    void SetUp() override {
        SideScreensFixture::SetUp();
        setGold(100);
    }
    // A running task of the type with that progress and those goals, an hour left.
    void runTask(int type, int amount, const std::vector<Goal>& goals, int state = StateRunning) {
        // The task is changed in place through the storage's pointer and no save is made here, so
        // a case that reads the disk afterwards checks what the board wrote.
        zone::Task* task = storage->getTask();
        task->state = state;
        task->type = type;
        task->amount = amount;
        task->infos.clear();
        for (const Goal& g : goals) {
            zone::TaskInfo info;
            info.target = g.target;
            info.state = g.state;
            info.item.id = g.reward;
            info.item.amount = g.amount;
            task->infos.push_back(info);
        }
        // Both ends of the timer come from the same clock, 3600 seconds apart, so a fresh board
        // counts down from 60:00.
        task->timer.current = static_cast<double>(now());
        task->timer.end = static_cast<double>(now() + 3600);
    }
    TaskUI* openBoard() {
        TaskUI* ui = openAs<TaskUI>(TaskFlag);
        step(0.5f);
        return ui;
    }
    // Looks for the part inside its own row, because the part names repeat from row to row. Null
    // when the row or the part is missing, which is how a case proves that a goal has no row.
    engine::Node* row(TaskUI* ui, int i, const char* part) {
        engine::Node* r = ui->getInfoPanel()->findChildByNameDepthFirst("TaskInfo_" + std::to_string(i));
        return r ? r->findChildByNameDepthFirst(part) : nullptr;
    }
    // A null node or one that is not a Text gives "?", so a missing label fails the comparison
    // instead of crashing the test.
    std::string textOf(engine::Node* node) {
        auto* text = dynamic_cast<engine::ui::Text*>(node);
        return text ? text->getString() : "?";
    }
    std::string timerText(TaskUI* ui) { return textOf(ui->getInfoPanel()->findChildByNameDepthFirst("TaskTimer")); }
    std::string operaText(TaskUI* ui) { return textOf(ui->getOperaButton()->findChildByNameDepthFirst("Text")); }
    std::string operaFrame(TaskUI* ui) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(ui->getOperaButton());
        return image ? image->getPictureName() : "?";
    }
    // The goals' states as the disk holds them.
    std::vector<int> goalStatesOnDisk() {
        // An absent or malformed task gives an empty list, which differs from each list the cases
        // expect.
        const rapidjson::Document doc = onDiskJson(sectionKey(TaskSection));
        std::vector<int> out;
        if (!doc.IsObject() || !doc.HasMember("infos") || !doc["infos"].IsArray()) return out;
        for (const auto& goal : doc["infos"].GetArray()) out.push_back(goal["state"].GetInt());
        return out;
    }
    int stateOnDisk() {
        const rapidjson::Document doc = onDiskJson(sectionKey(TaskSection));
        // -99 stands for "no state saved" and cannot be mistaken for a state the cases look for.
        return doc.IsObject() && doc.HasMember("state") ? doc["state"].GetInt() : -99;
    }
};

TEST_F(TaskBoard, RowsShowTheLargestTargetSoFarAndTheProgressOfRunningGoals) {
    // amount is the task's progress; numbers, bars and bright hold one entry for each goal, in the
    // goals' order.
    struct Case {
        int amount;
        std::vector<Goal> goals;
        std::vector<std::string> numbers;
        std::vector<float> bars;
        std::vector<bool> bright;
    };
    // Targets 10, 5, 20 show as 10, 10, 20, because a row never shows less than an earlier one.
    // Progress 3 then fills 3/10 = 30 and 3/20 = 15 percent, and 3/8 = 37.5 is cut to 37. With
    // progress 12 the completed rows stop at 10/10, while the running one shows 12/20 = 60
    // percent.
    const Case cases[] = {
        {3,
         {{10, StateRunning}, {5, StateRunning}, {20, StateRunning}},
         {"3/10", "3/10", "3/20"},
         {30, 30, 15},
         {false, false, false}},
        {3, {{8, StateRunning}}, {"3/8"}, {37}, {false}},
        {12,
         {{10, StateReady}, {5, StateNew}, {20, StateRunning}},
         {"10/10", "10/10", "12/20"},
         {100, 100, 60},
         {true, true, false}},
        {0, {{0, StateRunning}}, {"0/1"}, {0}, {false}},  // a target of nothing still divides by 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.front());
        // Type 1 is the star task: the title and the icons below must both be those of
        // collect_star.
        runTask(1, c.amount, c.goals);
        TaskUI* ui = openBoard();
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(textOf(ui->getInfoPanel()->findChildByNameDepthFirst("TaskInfo")),
                  LocalData::getInstance()->getText("collect_star"));
        for (size_t i = 0; i < c.goals.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(textOf(row(ui, static_cast<int>(i), "TaskNum")), c.numbers[i]);
            auto* bar = dynamic_cast<engine::ui::LoadingBar*>(row(ui, static_cast<int>(i), "Bar"));
            ASSERT_NE(bar, nullptr);
            EXPECT_FLOAT_EQ(bar->getPercent(), c.bars[i]);
            // The mark is bright for a goal in StateReady or StateNew and dark for a running one.
            auto* complete = dynamic_cast<engine::ui::Widget*>(row(ui, static_cast<int>(i), "Complete"));
            ASSERT_NE(complete, nullptr);
            EXPECT_EQ(complete->isBright(), c.bright[i]);
            auto* icon = dynamic_cast<engine::ui::ImageView*>(row(ui, static_cast<int>(i), "TaskIcon"));
            EXPECT_EQ(icon->getPictureName(), "collect_star.png");
            EXPECT_EQ(textOf(row(ui, static_cast<int>(i), "RewardNum")), "100");
        }
        // The board goes before the next round, so that openBoard builds new rows from the next
        // case's goals.
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(TaskBoard, ClaimingTwoCompletedGoalsWhileOneRunsGrantsBothOnceAndKeepsTheBoard) {
    runTask(0, 25, {{10, StateReady, "Gold", 100}, {20, StateReady, "FireBall", 2}, {30, StateRunning, "Gold", 300}});
    // Read before the claim, so that the checks hold whatever number of fireballs the fixture
    // starts with.
    const int fire = storage->getItemAmount(FireBall);
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getOperaButton()->getTag(), TaskUI::kGetTag);
    EXPECT_EQ(operaText(ui), LocalData::getInstance()->getText("Get"));
    EXPECT_EQ(operaFrame(ui), "commonBtn(1).png");
    clearRecords();

    ASSERT_TRUE(press("OperaBtn"));
    // 100 at the start plus the first goal's 100; the 300 of the goal still running is not paid.
    EXPECT_EQ(gold(), 200);
    EXPECT_EQ(storage->getItemAmount(FireBall), fire + 2);
    // A claimed goal moves from StateReady to StateNew, which is what keeps a later press or a
    // reload from paying it again.
    EXPECT_EQ(goalStatesOnDisk(), (std::vector<int>{StateNew, StateNew, StateRunning}));
    EXPECT_EQ(itemOnDisk("Gold"), 200);
    EXPECT_EQ(itemOnDisk("FireBall"), fire + 2);
    EXPECT_EQ(storage->getTask()->state, StateRunning);
    // The pop-up over the board, which stays below it; the button is back on "Continue".
    EXPECT_EQ(pushes(GetItemFlag), 1u);
    EXPECT_EQ(ui->getUIState(), OpenState);
    EXPECT_NE(ui->getParent(), nullptr);
    EXPECT_EQ(ui->getOperaButton()->getTag(), TaskUI::kContinueTag);
    EXPECT_EQ(operaText(ui), LocalData::getInstance()->getText("Continue"));
    EXPECT_EQ(operaFrame(ui), "commonBtn(4).png");
    // The claimed rows stay marked as complete although their state has changed.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(dynamic_cast<engine::ui::Widget*>(row(ui, i, "Complete"))->isBright());

    // Once the pop-up has gone, the board is back, and a press on "Continue" claims nothing more.
    step(5.0f);
    ASSERT_EQ(ui->getUIState(), ReadyState);
    // The button now carries kContinueTag, so the same press takes the other path and the gold
    // stays at 200.
    ASSERT_TRUE(press("OperaBtn"));
    EXPECT_EQ(gold(), 200);
    EXPECT_EQ(pushes(GetItemFlag), 1u);
}

// The first goal is already claimed, so taking the second leaves neither a ready nor a running
// one. That is what moves the whole task to StateWaiting, where the claim with a goal still
// running left it in StateRunning.
TEST_F(TaskBoard, ClaimingTheLastCompletedGoalStartsTheDaysWaitAndClosesTheBoard) {
    runTask(0, 25, {{10, StateNew}, {20, StateReady, "Gold", 50}});
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    clearRecords();
    ASSERT_TRUE(press("OperaBtn"));
    EXPECT_EQ(gold(), 150);
    const zone::Task* task = storage->getTask();
    EXPECT_EQ(task->state, StateWaiting);
    // The wait is 86400 seconds from the moment of the claim and replaces the hour that runTask
    // had set.
    EXPECT_EQ(task->timer.end, static_cast<double>(now() + 86400));
    EXPECT_EQ(stateOnDisk(), StateWaiting);
    EXPECT_EQ(goalStatesOnDisk(), (std::vector<int>{StateNew, StateNew}));
    // The exit takes time: the state changes with the press, but the board leaves its parent only
    // during the second that follows.
    EXPECT_EQ(ui->getUIState(), ExitState);
    EXPECT_EQ(pushes(GetItemFlag), 1u);
    step(1.0f);
    EXPECT_EQ(ui->getParent(), nullptr);
}

TEST_F(TaskBoard, ContinueQueuesTheStartScreenOfTheHighestUnlockedLevel) {
    // The level number travels as text in the intent's param, so 17 must come back as "17".
    storage->getPlayer()->level = 17;
    runTask(0, 0, {{10, StateRunning}});
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(press("OperaBtn"));
    // The start screen is looked up in the manager's queue, since the press only leaves an intent
    // there while the board exits.
    const UiIntent* queued = manager->findUiItent();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->flag, LevelFlag);
    EXPECT_EQ(queued->param, "17");
    EXPECT_EQ(queued->mode, PushAtStart);
    EXPECT_EQ(ui->getUIState(), ExitState);
}

TEST_F(TaskBoard, AHostileEndTextShowsLiterallyAndTheCountdownFollowsTheClock) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/side_texts");
    LocalData::getInstance()->changeLanguage("en");
    // Makes sure that the fixture folder's text is the one in use; with the ordinary text the
    // checks below would prove nothing. In this one %s takes the time, %n, %x and %d vanish, and
    // %% becomes a single percent sign. The removed %d leaves two spaces before 100%.
    ASSERT_EQ(LocalData::getInstance()->getText("End"), "%n%s%x left %d 100%%");
    runTask(0, 0, {{10, StateRunning}});
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    // Only the time goes in, once; no other conversion reads anything.
    EXPECT_EQ(timerText(ui), "60:00 left  100%");
    // Half of the 3600 seconds has gone, so the next update must show 30:00.
    advanceClock(1800);
    step(0.2f);
    EXPECT_EQ(timerText(ui), "30:00 left  100%");
    advanceClock(7200);  // past the end: nothing below zero
    step(0.2f);
    EXPECT_EQ(timerText(ui), "0s left  100%");
}

// Five completed goals with targets 10 to 50 meet a layout that has rows for three. The claim has
// to walk the task's goals and not the rows, or the last two rewards would be lost.
TEST_F(TaskBoard, GoalsBeyondTheLayoutsRowsAreClaimedWithoutARow) {
    std::vector<Goal> goals;
    for (int i = 0; i < 5; ++i) goals.push_back({10 * (i + 1), StateReady, "Gold", 10});
    runTask(0, 60, goals);
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    // The progress of 60 is capped at the row's own target of 30.
    EXPECT_EQ(textOf(row(ui, 2, "TaskNum")), "30/30");
    EXPECT_EQ(row(ui, 3, "TaskNum"), nullptr);
    ASSERT_TRUE(press("OperaBtn"));
    // 100 at the start plus five rewards of 10.
    EXPECT_EQ(gold(), 150);
    EXPECT_EQ(goalStatesOnDisk(), std::vector<int>(5, StateNew));
}

TEST_F(TaskBoard, AnEndedTaskIsRenewedAndRunsAlsoAfterARestart) {
    runTask(0, 40, {{10, StateNew}}, StateOffer);
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    const zone::Task* task = storage->getTask();
    // Opening the board is enough to replace the ended task: the old progress of 40 is dropped and
    // the new task runs at once.
    EXPECT_EQ(task->state, StateRunning);
    EXPECT_EQ(task->amount, 0);
    EXPECT_EQ(task->infos.size(), 3u);  // a bubble task of the table
    EXPECT_EQ(stateOnDisk(), StateRunning);
    // Only the progress is compared, because the targets depend on which task was drawn.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(textOf(row(ui, i, "TaskNum")).substr(0, 2), "0/") << i;
    killAndRestart();
    // The task is fetched anew after the restart instead of through the pointer taken before it.
    // Three goals here show that the renewed task had been saved.
    EXPECT_EQ(storage->getTask()->state, StateRunning);
    EXPECT_EQ(storage->getTask()->infos.size(), 3u);
}

TEST_F(TaskBoard, AWaitingTaskClosesTheBoardOnceItIsReady) {
    // runTask's timer ends an hour ahead, so the wait is still running and the board has nothing
    // to offer.
    runTask(0, 40, {{10, StateNew}}, StateWaiting);
    TaskUI* ui = openBoard();
    ASSERT_NE(ui, nullptr);
    // Half a second in, the board is still on its way in; it closes itself within the next second.
    EXPECT_NE(ui->getUIState(), ReadyState);
    step(1.0f);
    EXPECT_EQ(ui->getParent(), nullptr);
}

// A stored task is read as hostile: a state or a type that nothing moves on or counts is drawn
// again, written back, and the board then offers the new task.
TEST_F(TaskBoard, AStoredTaskOfAnUnknownStateOrTypeIsDrawnAgainAtTheLoad) {
    const std::string goals = R"("infos":[{"target":10,"state":1,"item":{"id":"Gold","amount":100,"state":0}}]})";
    const std::string timer = R"("timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0},)";
    // The first head has a state of 4 with type 0, the second a valid state with type 42, which is
    // stored under "id". Each opens the JSON object that the goals string closes.
    for (const char* head :
         {R"({"state":4,"id":0,"amount":3,"name":"",)", R"({"state":1,"id":42,"amount":3,"name":"",)"}) {
        SCOPED_TRACE(head);
        settings().setStringForKey(sectionKey(TaskSection), head + timer + goals);
        // The text must be on disk before the restart, because the load is what examines the task.
        ASSERT_TRUE(settings().flush());
        killAndRestart();
        const zone::Task* task = storage->getTask();
        EXPECT_EQ(task->state, StateOffer);
        EXPECT_EQ(stateOnDisk(), StateOffer);
        EXPECT_EQ(task->amount, 0);
        TaskUI* ui = openBoard();
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(task->state, StateRunning);
        EXPECT_EQ(task->infos.size(), 3u);
        // The drawn type may vary, so the expected title is derived from the task itself.
        EXPECT_EQ(textOf(ui->getInfoPanel()->findChildByNameDepthFirst("TaskInfo")),
                  LocalData::getInstance()->getText(TaskUI::typeName(task->type)));
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// The day's wait after the last claim ends when its end has come, on the clock, whether the game
// runs through it or starts again after it: the board then draws the next task, instead of
// closing itself for good.
TEST_F(TaskBoard, AWaitThatHasRunOutEndsTheTaskAndTheBoardDrawsTheNext) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "while the game runs");
        runTask(0, 25, {{10, StateNew}, {20, StateReady, "Gold", 50}});
        TaskUI* ui = openBoard();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(press("OperaBtn"));  // the last claim: the day's wait starts
        step(1.0f);
        ASSERT_EQ(storage->getTask()->state, StateWaiting);
        // One second short of the wait. The steps do not count towards it: with them 86400.5
        // seconds would have passed and the task would no longer be waiting.
        advanceClock(86399);
        step(0.5f);
        EXPECT_EQ(storage->getTask()->state, StateWaiting);
        advanceClock(1);
        // After a restart no step is made here, so the load has to end the wait; otherwise a
        // running update does it.
        if (restart) {
            killAndRestart();
        } else {
            step(0.5f);
        }
        EXPECT_EQ(storage->getTask()->state, StateOffer);
        EXPECT_EQ(stateOnDisk(), StateOffer);
        ui = openBoard();
        ASSERT_NE(ui, nullptr);
        // The board stays attached and ready, unlike one opened during the wait.
        EXPECT_NE(ui->getParent(), nullptr);
        EXPECT_EQ(ui->getUIState(), ReadyState);
        EXPECT_EQ(storage->getTask()->state, StateRunning);
        EXPECT_EQ(stateOnDisk(), StateRunning);
        EXPECT_EQ(storage->getTask()->infos.size(), 3u);
        EXPECT_EQ(textOf(row(ui, 0, "TaskNum")).substr(0, 2), "0/");
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

}  // namespace
}  // namespace quorvane::test
