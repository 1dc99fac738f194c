// The magic school, the task and the undone levels: records that no stage loads, their loaders,
// brewing checks, task draws and progress.
#include <set>
#include <string>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/magic_school.h"
#include "data/storage_data.h"
#include "data/task.h"
#include "engine/clock.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// Unlike the helper of the same name in the level tests, this one varies the day, because the type
// of the next task depends on both level and day.
std::string playerAt(int level, int day) {
    return R"({"day":)" + std::to_string(day) +
           R"(,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
           R"("pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})";
}

// Relies on the enum placing the brewable props in one unbroken run from MagicArray to
// LightningBall, both included. A prop added inside that run counts as brewable here.
bool isBrewable(const std::string& name) {
    for (int id = MagicArray; id <= LightningBall; ++id) {
        if (name == kItemNames[id]) return true;
    }
    return false;
}

class Magic : public StorageFixture {
protected:
    zone::MagicSchool& school() { return *storage()->getMagicSchool(); }
    // Checks the state of freshly drawn slots, so call it only when no slot is brewing or ready.
    // The set drops repeats, and a size of 4 therefore proves that the names differ. A failed
    // ASSERT leaves only this helper, not the calling test.
    void expectFourDistinctSlots() {
        ASSERT_EQ(school().infos.size(), 4u);
        std::set<std::string> names;
        for (const zone::MagicInfo& slot : school().infos) {
            EXPECT_TRUE(isBrewable(slot.name)) << slot.name;
            EXPECT_EQ(slot.state, StateUnset);
            EXPECT_EQ(slot.timer.state, StateUnset);
            names.insert(slot.name);
        }
        EXPECT_EQ(names.size(), 4u);
    }
};

TEST_F(Magic, NoStageLoadsTheSchoolOrTheTask) {
    loadStorage();
    EXPECT_EQ(school().state, StateUnset);
    EXPECT_TRUE(school().infos.empty());
    EXPECT_EQ(storage()->getTask()->state, StateUnset);
    EXPECT_FALSE(has("magic_school"));
    EXPECT_FALSE(has("task"));
    EXPECT_FALSE(storage()->haveMagic());
    EXPECT_FALSE(storage()->haveTask());
    // The formula and task tables stay unloaded with them.
    EXPECT_EQ(LocalData::getInstance()->getFormula("FireBall"), nullptr);
    EXPECT_TRUE(LocalData::getInstance()->getTaskInfo(0).IsNull());
}

TEST_F(Magic, MissingSchoolLoadsLockedWithFourDistinctProps) {
    loadStorage();
    storage()->initMagicSchool();
    EXPECT_EQ(school().state, StateLocked);
    expectFourDistinctSlots();
    // The props are drawn at random, so there is no fixed text to expect. The record in memory is
    // formatted and compared with what was saved.
    EXPECT_EQ(stored("magic_school"), JsonTool::formatMagicSchool(school(), ""));
    EXPECT_NE(LocalData::getInstance()->getFormula("FireBall"), nullptr);
    storage()->unlockMagicSchool();
    EXPECT_TRUE(storage()->isUnlockMagicSchool());
    EXPECT_EQ(stored("magic_school"), JsonTool::formatMagicSchool(school(), ""));
}

TEST_F(Magic, UnreadableSchoolOpensWithFreshSlotsAndAShortListIsRefilled) {
    loadStorage();
    // Damaged text gives an open school, whereas a missing record gives a locked one. A player who
    // had already opened the school is not shut out by a bad record.
    preset("magic_school", "{\"state\":12,\"infos\":[");
    storage()->initMagicSchool();
    EXPECT_EQ(school().state, StateUnlocked);
    expectFourDistinctSlots();

    // Readable text with one slot keeps its state 12, but the list is drawn anew to four. The
    // stored slot in state 1 does not survive, since all four must be unset.
    preset("magic_school", R"({"state":12,"infos":[{"name":"FireBall","state":1}]})");
    storage()->initMagicSchool();
    EXPECT_EQ(school().state, StateLocked);
    expectFourDistinctSlots();
}

TEST_F(Magic, DrawGivesAPropThatNoSlotHolds) {
    loadStorage();
    storage()->initMagicSchool();
    // Twenty rounds visit each slot five times. The slot is marked ready before each draw, so the
    // helper's unset check also proves that drawing resets the state.
    for (int round = 0; round < 20; ++round) {
        const int slot = round % 4;
        const std::string before = school().infos[slot].name;
        school().infos[slot].state = StateReady;
        storage()->randomMagicMake(slot);
        EXPECT_NE(school().infos[slot].name, before);
        expectFourDistinctSlots();
    }
    storage()->randomMagicMake(school().infos[2], true);
    EXPECT_EQ(school().infos[2].name, "SightBall");
    // Slots run from 0 to 3, so 4 and -1 are the nearest numbers outside and must be ignored.
    storage()->randomMagicMake(4);
    storage()->randomMagicMake(-1);
    storage()->initMagicInfo(true);
    expectFourDistinctSlots();
}

TEST_F(Magic, BrewingNeedsEveryIngredientOfItsFormula) {
    loadStorage();
    storage()->initMagicSchool();
    // MagicArray: two StarPotion and one BirdPotion, 1800 s.
    EXPECT_FALSE(storage()->canMake("MagicArray", false));
    // tryMake answers the brewing time in seconds, and 0 means that nothing was started. The free
    // form skips the ingredient check but still answers the formula's 1800.
    EXPECT_EQ(storage()->tryMake("MagicArray", false), 0);
    EXPECT_TRUE(storage()->canMake("MagicArray", true));
    EXPECT_EQ(storage()->tryMake("MagicArray", true), 1800);
    // Exactly one brew's worth is added. The paid brew must then bring both amounts to 0, which
    // shows that it consumes the ingredients and does not merely check for them.
    storage()->addItem(StarPotion, 2);
    storage()->addItem(BirdPotion, 1);
    EXPECT_TRUE(storage()->canMake(MagicArray, false));
    EXPECT_EQ(storage()->tryMake("MagicArray", false), 1800);
    EXPECT_EQ(storage()->getItemAmount(StarPotion), 0);
    EXPECT_EQ(storage()->getItemAmount(BirdPotion), 0);
    EXPECT_FALSE(storage()->canMake(MagicArray, true));  // the id form never brews for free
    // Without a formula nothing brews, free or not.
    EXPECT_FALSE(storage()->canMake("Gold", true));
    EXPECT_EQ(storage()->tryMake("Gold", true), 0);
    EXPECT_FALSE(storage()->canMake(-1, false));
}

TEST_F(Magic, HaveMagicWantsAnOpenSchoolWithABrewToStartOrCollect) {
    loadStorage();
    storage()->initMagicSchool();
    EXPECT_FALSE(storage()->haveMagic());
    // Opening the school is not enough: with no ingredients and no finished brew there is nothing
    // to do. A slot in StateNew counts as something to collect, a running one does not.
    storage()->unlockMagicSchool();
    EXPECT_FALSE(storage()->haveMagic());
    school().infos[1].state = StateNew;
    EXPECT_TRUE(storage()->haveMagic());
    school().infos[1].state = StateRunning;
    EXPECT_FALSE(storage()->haveMagic());
    // With every ingredient in stock, the slots that are not running can start a brew, so the
    // answer turns true although slot 1 is still busy.
    for (int id = StarPotion; id <= WitchPotion; ++id) storage()->addItem(static_cast<ItemID>(id), 5);
    EXPECT_TRUE(storage()->haveMagic());
}

TEST_F(Magic, CatchUpMovesBrewingSlotsOfAnOpenSchoolOnly) {
    loadStorage();
    storage()->initMagicSchool();
    zone::MagicInfo& slot = school().infos[0];
    slot.state = StateRunning;
    // The timer is set for 600 seconds from now. After 100 seconds a locked school must leave it
    // alone, and an open one moves it to kNow + 100, which is short of the end, so the slot keeps
    // running.
    storage()->resetTimer(slot.timer, StateRunning, 600, 0);
    engine::WallClock::advance(100);
    storage()->onResume();
    EXPECT_EQ(slot.timer.current, static_cast<double>(kNow));  // locked
    storage()->unlockMagicSchool();
    storage()->onResume();
    EXPECT_EQ(slot.timer.current, static_cast<double>(kNow + 100));
    EXPECT_EQ(slot.state, StateRunning);
}

// --- task ------------------------------------------------------------------------------------

class Tasks : public StorageFixture {
protected:
    zone::Task& task() { return *storage()->getTask(); }
};

TEST_F(Tasks, MissingTaskLoadsLockedWithoutSaving) {
    loadStorage();
    // Unlike the school, a missing task is not saved when it loads, so the key stays absent until
    // a task is drawn.
    storage()->initTask();
    EXPECT_EQ(task().state, StateLocked);
    EXPECT_FALSE(has("task"));
}

TEST_F(Tasks, DrawBelowLevelFortyIsABubbleTaskWithItsGoalsAndRewards) {
    loadStorage();
    storage()->initTask();
    // The previous type 3 has no effect below level 40, where the draw gives type 0. The offer
    // lasts 86400 seconds, one day, from now.
    ASSERT_TRUE(storage()->randomTask(3));
    EXPECT_EQ(task().type, 0);
    EXPECT_EQ(task().state, StateOffer);
    EXPECT_EQ(task().amount, 0);
    EXPECT_EQ(task().timer.start, static_cast<double>(kNow));
    EXPECT_EQ(task().timer.end, static_cast<double>(kNow + 86400));
    ASSERT_EQ(task().infos.size(), 3u);
    for (const zone::TaskInfo& goal : task().infos) {
        EXPECT_EQ(goal.state, StateRunning);
        EXPECT_GT(goal.target, 0);
        EXPECT_FALSE(goal.item.id.empty());
        EXPECT_GT(goal.item.amount, 0);
    }
    EXPECT_EQ(stored("task"), JsonTool::formatTask(task(), ""));
}

// The first row shows that level 39 gives type 0 even on day 30. At level 40 on day 3 there is one
// fixed successor, such as 4 to 5. On day 7 after type 1 the draw is random among 0 and 2, so it
// does not repeat the last type.
TEST_F(Tasks, TypeOfTheNextTask) {
    struct Case {
        int level, day, type;
        std::set<int> next;
    };
    const Case cases[] = {
        {39, 30, 4, {0}}, {40, 3, 4, {5}}, {40, 3, 6, {0}}, {40, 3, -1, {0}}, {40, 7, 1, {0, 2}}, {80, 9, 5, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.day) + " " + std::to_string(c.type));
        TearDown();
        SetUp();
        preset("player", playerAt(c.level, c.day));
        loadStorage();
        storage()->initTask();
        std::set<int> seen;
        // Comparing sets demands that no other type appears and that each listed one does. If
        // three types are equally likely, 30 draws miss one of them about once in 64000 runs.
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(storage()->randomTask(c.type));
            seen.insert(task().type);
        }
        EXPECT_EQ(seen, c.next);
    }
}

TEST_F(Tasks, WithoutATaskTableNothingIsDrawn) {
    overrideAssets({{"data/taskInfo.json", R"({"break_bubble":[]})"}});
    loadStorage();
    storage()->initTask();
    // A state other than locked is set so that the check can tell an untouched task from a reset
    // one. When the draw fails, updateTask must not move it to running with an empty goal list.
    task().state = StateWaiting;
    EXPECT_FALSE(storage()->randomTask(0));
    storage()->updateTask(StateRunning, 0);
    EXPECT_EQ(task().state, StateWaiting);
    EXPECT_TRUE(task().infos.empty());
    EXPECT_FALSE(has("task"));
}

TEST_F(Tasks, ProgressCompletesGoalsOfTheRunningTaskOfItsType) {
    loadStorage();
    storage()->initTask();
    storage()->updateTask(StateRunning, 0);
    ASSERT_EQ(task().state, StateRunning);
    const int first = task().infos[0].target;
    const int second = task().infos[1].target;
    storage()->recordTask(1, first);  // another type
    EXPECT_EQ(task().amount, 0);
    EXPECT_FALSE(storage()->haveTask());
    // Goals share the single total in amount. Reaching the first target leaves goal 1 running, so
    // the table must give the second goal a higher target. The next record brings the total to
    // first + second, which covers the second goal.
    storage()->recordTask(0, first);
    EXPECT_EQ(task().amount, first);
    EXPECT_EQ(task().infos[0].state, StateReady);
    EXPECT_EQ(task().infos[1].state, StateRunning);
    EXPECT_TRUE(storage()->haveTask());
    EXPECT_TRUE(storage()->isTaskCompleted(task().infos[0]));
    EXPECT_EQ(stored("task"), JsonTool::formatTask(task(), ""));
    storage()->recordTask(0, second);
    EXPECT_EQ(task().infos[1].state, StateReady);

    // A nonzero second argument is the time to count from, so the wait ends at 5000 + 86400 =
    // 91400. While waiting, recordTask adds nothing to the amount.
    storage()->updateTask(StateWaiting, 5000);
    EXPECT_EQ(task().state, StateWaiting);
    EXPECT_EQ(task().timer.state, StateUnset);
    EXPECT_EQ(task().timer.end, 5000.0 + 86400);
    storage()->recordTask(0, 100);
    EXPECT_EQ(task().amount, first + second);
    // StateUnset changes no state and only passes the time on. A waiting task takes the 7000,
    // while an offered one ignores the later 9000.
    storage()->updateTask(StateUnset, 7000);
    EXPECT_EQ(task().timer.current, 7000.0);
    storage()->updateTask(StateOffer, 0);
    EXPECT_EQ(task().state, StateOffer);
    storage()->updateTask(StateUnset, 9000);
    EXPECT_EQ(task().timer.current, 7000.0);
    // This wait is 600 seconds from the present clock, not the full day that updateTask sets.
    storage()->doTaskWait();
    EXPECT_EQ(task().state, StateWaiting);
    EXPECT_EQ(task().timer.end, static_cast<double>(kNow + 600));
}

TEST_F(Tasks, StoredTaskIsReadAndAnUnreadableOneIsDrawnAgain) {
    loadStorage();
    // The stored id is read into type. The load moves the timer's current time to now, well past
    // the stored end of 90, yet keeps the progress and the goals.
    preset("task",
           R"({"state":1,"id":2,"amount":4,"name":"x","timer":{"state":1,"start":1.0,"current":2.0,"end":90.0},)"
           R"("infos":[{"target":5,"state":1,"item":{"amount":10,"state":0,"id":"Gold"}}]})");
    engine::WallClock::advance(30);
    storage()->initTask();
    EXPECT_EQ(task().type, 2);
    EXPECT_EQ(task().amount, 4);
    EXPECT_EQ(task().timer.current, static_cast<double>(kNow + 30));
    ASSERT_EQ(task().infos.size(), 1u);
    EXPECT_EQ(task().infos[0].item.id, "Gold");

    // Unreadable text leads straight to a new offer that is saved at once, unlike a missing
    // record, which stays locked and unsaved.
    preset("task", "{\"state\":1");
    storage()->initTask();
    EXPECT_EQ(task().state, StateOffer);
    EXPECT_EQ(task().type, 0);
    EXPECT_EQ(stored("task"), JsonTool::formatTask(task(), ""));
}

class UndoneLevels : public StorageFixture {};

TEST_F(UndoneLevels, ListsByKeyWithoutRepeats) {
    StorageData* store = storage();
    store->setCurrentLevel(17);
    // Without an entry under the key, the answer falls back to the current level.
    EXPECT_EQ(store->findUndoneLevel("witch"), 17);
    store->addUndoneLevel("witch", 5);
    store->addUndoneLevel("witch", 9);
    // The repeated 5 is neither stored twice nor moved ahead of 9. That is why 9 is still found
    // next, and why erasing 5 once empties the list.
    store->addUndoneLevel("witch", 5);
    EXPECT_EQ(store->findUndoneLevel("witch"), 9);
    store->eraseUndoneLevel("witch", 9);
    EXPECT_EQ(store->findUndoneLevel("witch"), 5);
    store->eraseUndoneLevel("witch", 5);
    // Erasing under a key that was never added must be harmless.
    store->eraseUndoneLevel("bird", 5);
    EXPECT_EQ(store->findUndoneLevel("witch"), 17);
}

}  // namespace
}  // namespace quorvane
