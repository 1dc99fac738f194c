// Hearts: the catch-up after a load or a resume, the tick's refill and end of unlimited hearts,
// spending and grants, and the repair of records that read but hold no usable state.
#include <string>

#include "data/heart.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

constexpr double kNowTime = 1700000000.0;

std::string heartText(int state, int amount, double start, double current, double end) {
    zone::Heart heart;
    heart.state = state;
    heart.amount = amount;
    heart.timer.state = -1;
    heart.timer.start = start;
    heart.timer.current = current;
    heart.timer.end = end;
    return JsonTool::formatHeart(heart, "");
}

class Hearts : public StorageFixture {
protected:
    zone::Heart& heart() { return *storage()->getHeart(); }
    // A store whose hearts are refilling with `amount` and the next heart `left` seconds away.
    void refilling(int amount, int left) {
        preset("heart", heartText(1, amount, kNowTime, kNowTime, kNowTime + left));
        loadStorage();
    }
};

struct CatchUpCase {
    const char* name;
    int state, amount;
    double current, end;  // relative to now
    // After the load:
    int stateAfter, amountAfter;
    double currentAfter, endAfter;  // relative to now
};

TEST_F(Hearts, LoadCatchesTheHeartsUpToNow) {
    const CatchUpCase cases[] = {
        {"3000 s overdue", 1, 3, -4000, -3000, 1, 6, 0, 600},
        {"2500 s overdue fills up", 1, 8, -2600, -2500, 10, 10, 0, -2500},
        {"10 s overdue", 1, 4, -100, -10, 1, 5, 0, 1190},
        {"days overdue fills up", 1, 0, -3 * 86400, -3 * 86400 + 1200, 10, 10, 0, -3 * 86400 + 1200},
        {"end still ahead", 1, 4, -100, 300, 1, 4, 0, 300},
        {"more than ten hearts", 1, 12, -10, 100, 10, 10, -10, 100},
        {"far more than ten hearts, full", 10, 2147483647, -10, 100, 10, 10, -10, 100},
        {"more than ten hearts, unlimited", 11, 12, -10, 3600, 11, 12, 0, 3600},
        {"unlimited time passed", 11, 6, -5000, -100, 11, 6, 0, -100},
        {"unlimited still ahead", 11, 10, -10, 3600, 11, 10, 0, 3600},
        // The clock went back: the stored current time lies ahead of now.
        {"unlimited, clock back", 11, 10, 7200, 9000, 10, 10, 0, 1200},
        {"unlimited, clock back, fewer than ten", 11, 3, 7200, 9000, 1, 3, 0, 1200},
        {"refilling, clock back two days", 1, 5, 2 * 86400, 2 * 86400 + 500, 1, 5, 2 * 86400, 2 * 86400 + 500},
    };
    for (const CatchUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("heart", heartText(c.state, c.amount, kNowTime - 9000, kNowTime + c.current, kNowTime + c.end));
        loadStorage();
        EXPECT_EQ(heart().state, c.stateAfter);
        EXPECT_EQ(heart().amount, c.amountAfter);
        EXPECT_EQ(heart().timer.current, kNowTime + c.currentAfter);
        EXPECT_EQ(heart().timer.end, kNowTime + c.endAfter);
        // The load writes back what it caught up.
        EXPECT_EQ(stored("heart"), JsonTool::formatHeart(heart(), ""));
    }
}

TEST_F(Hearts, RefillAfterOverdueRestartsThePeriodFromNow) {
    preset("heart", heartText(1, 3, kNowTime - 4200, kNowTime - 4200, kNowTime - 3000));
    loadStorage();
    EXPECT_EQ(heart().timer.start, kNowTime);
    EXPECT_EQ(heart().timer.current, kNowTime);
    EXPECT_EQ(stored("heart"), heartText(1, 6, kNowTime, kNowTime, kNowTime + 600));
}

// Stored unlimited hearts whose end passed while the game was closed end with the first tick.
TEST_F(Hearts, UnlimitedHeartsThatEndedWhileClosedEndAtTheFirstTick) {
    preset("heart", heartText(11, 6, kNowTime - 5000, kNowTime - 5000, kNowTime - 100));
    loadStorage();
    ASSERT_TRUE(storage()->isHeartEndless());
    storage()->onUpdate(0.1f);
    EXPECT_EQ(heart().state, StateRunning);
    EXPECT_EQ(heart().amount, 6);
    EXPECT_EQ(heart().timer.end, kNowTime + 1200);
    EXPECT_EQ(stored("heart"), heartText(1, 6, kNowTime, kNowTime, kNowTime + 1200));
}

TEST_F(Hearts, ResumeCatchesUpWithoutSavingUntilTheFullSave) {
    refilling(2, 1200);
    const std::string loaded = stored("heart");
    engine::WallClock::advance(1200 + 2 * 1200 + 30);
    storage()->onResume();
    EXPECT_EQ(heart().amount, 5);
    EXPECT_EQ(heart().timer.end, static_cast<double>(engine::WallClock::now() + 1170));
    EXPECT_EQ(stored("heart"), loaded);
    storage()->onSave();
    EXPECT_EQ(stored("heart"), JsonTool::formatHeart(heart(), ""));
}

// A jump of the clock: forward by days refills everything, back by days leaves the period as it
// was, so no heart is given or taken by the jump.
TEST_F(Hearts, ClockJumpsOnResume) {
    refilling(4, 700);
    engine::WallClock::advance(-3 * 86400);
    storage()->onResume();
    EXPECT_EQ(heart().amount, 4);
    EXPECT_EQ(heart().timer.current, kNowTime);
    EXPECT_EQ(heart().timer.end, kNowTime + 700);
    storage()->onUpdate(699.5f);
    EXPECT_EQ(heart().amount, 5);

    engine::WallClock::advance(6 * 86400);
    storage()->onResume();
    EXPECT_EQ(heart().amount, 10);
    EXPECT_EQ(heart().state, StateDone);
}

TEST_F(Hearts, TickRefillsAtItsZeroSecondBoundaryAndSavesRecordAndItem) {
    refilling(5, 10);
    const int item = storage()->getItem(Heart)->amount;
    const std::string loaded = stored("heart");
    storage()->onUpdate(9.0f);  // one whole second left
    EXPECT_EQ(heart().amount, 5);
    EXPECT_EQ(stored("heart"), loaded);
    storage()->onUpdate(0.05f);  // 0.95 s left: no whole second
    EXPECT_EQ(heart().amount, 6);
    EXPECT_EQ(heart().state, StateRunning);
    EXPECT_EQ(heart().timer.start, kNowTime);
    EXPECT_EQ(heart().timer.end, kNowTime + 1200);
    EXPECT_EQ(stored("heart"), heartText(1, 6, kNowTime, kNowTime, kNowTime + 1200));
    EXPECT_EQ(storage()->getItem(Heart)->amount, item + 1);
    EXPECT_EQ(stored("Heart"), JsonTool::formatItemToString(*storage()->getItem(Heart)));
}

TEST_F(Hearts, TickRefillFromNineFillsUp) {
    refilling(9, 1);
    storage()->onUpdate(0.5f);
    EXPECT_EQ(heart().amount, 10);
    EXPECT_EQ(heart().state, StateDone);
    EXPECT_TRUE(storage()->isHeartFull());
    EXPECT_EQ(stored("heart"), heartText(10, 10, kNowTime, kNowTime, kNowTime + 1200));
    // Full hearts do not count on.
    storage()->onUpdate(5000.0f);
    EXPECT_EQ(heart().amount, 10);
}

TEST_F(Hearts, TickEndsUnlimitedHearts) {
    loadStorage();
    storage()->addHeartEndless(60);
    storage()->onUpdate(59.0f);
    EXPECT_TRUE(storage()->isHeartEndless());
    storage()->onUpdate(0.5f);
    EXPECT_EQ(heart().state, StateDone);
    EXPECT_EQ(heart().amount, 10);
    EXPECT_EQ(stored("heart"), heartText(10, 10, kNowTime, kNowTime, kNowTime + 1200));
}

TEST_F(Hearts, SpendingFromTenStartsThePeriodAndFromNineKeepsIt) {
    loadStorage();
    ASSERT_EQ(heart().state, StateDone);
    const std::string loaded = stored("heart");
    storage()->useHeart(1);
    EXPECT_EQ(heart().amount, 9);
    EXPECT_EQ(heart().state, StateRunning);
    EXPECT_EQ(heart().timer.end, kNowTime + 1200);
    engine::WallClock::advance(100);
    storage()->useHeart(1);
    EXPECT_EQ(heart().amount, 8);
    EXPECT_EQ(heart().timer.end, kNowTime + 1200);
    storage()->useHeart(9);  // more than held
    storage()->useHeart(0);
    storage()->useHeart(-2);
    EXPECT_EQ(heart().amount, 8);
    // Spending waits for the next full save.
    EXPECT_EQ(stored("heart"), loaded);

    storage()->addItem(Heart, 600);
    storage()->useHeart(3);
    EXPECT_EQ(heart().amount, 8);
    EXPECT_TRUE(storage()->enoughItem(Heart, 10));
}

TEST_F(Hearts, GrantsOfSixtyOrMoreAreSecondsOfUnlimitedHearts) {
    refilling(7, 500);
    const int item = storage()->getItem(Heart)->amount;
    storage()->addItem(Heart, 3600);
    EXPECT_TRUE(storage()->isHeartEndless());
    EXPECT_EQ(heart().timer.end, kNowTime + 3600);
    storage()->bonusItem(Heart, 3600, 2);
    EXPECT_EQ(heart().timer.end, kNowTime + 7200);
    EXPECT_EQ(heart().amount, 7);
    EXPECT_EQ(storage()->getItem(Heart)->amount, item);
    EXPECT_EQ(stored("heart"), heartText(11, 7, kNowTime, kNowTime, kNowTime + 7200));

    // Below 60 they are hearts, up to ten.
    TearDown();
    SetUp();
    refilling(7, 500);
    const int before = storage()->getItem(Heart)->amount;
    storage()->addItem(Heart, 5);
    EXPECT_EQ(heart().amount, 10);
    EXPECT_EQ(heart().state, StateDone);
    EXPECT_EQ(storage()->getItem(Heart)->amount, before + 5);
    EXPECT_EQ(stored("heart"), heartText(10, 10, kNowTime, kNowTime, kNowTime + 500));
}

// A grant below 60 reaches the disk with the grant, whatever count it leaves: a process killed
// right after it (the success screen's refund, a heart for a video) finds it at its next start.
TEST_F(Hearts, EveryHeartGrantIsOnTheDiskAtOnce) {
    struct Case {
        const char* name;
        int state, amount, grant;
        int stateAfter, amountAfter;
        double endAfter;  // relative to now
    };
    const Case cases[] = {
        {"a refund at four", 1, 4, 1, 1, 5, 500},
        {"three at six", 1, 6, 3, 1, 9, 500},
        {"one at nine fills up", 1, 9, 1, 10, 10, 500},
        // Taken below ten, a full record starts its refill rather than stay full for good.
        {"one taken from full", 10, 10, -1, 1, 9, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("heart", heartText(c.state, c.amount, kNowTime, kNowTime, kNowTime + 500));
        loadStorage();
        storage()->addItem(Heart, c.grant);
        zone::Heart disk;
        ASSERT_EQ(JsonTool::formatHeart(disk, onDisk("heart")), "success") << onDisk("heart");
        EXPECT_EQ(disk.state, c.stateAfter);
        EXPECT_EQ(disk.amount, c.amountAfter);
        EXPECT_EQ(disk.timer.end, kNowTime + c.endAfter);
        restart();
        EXPECT_EQ(heart().amount, c.amountAfter);
        EXPECT_EQ(heart().state, c.stateAfter);
    }
}

TEST_F(Hearts, ResetHeartTimerRunsFromNowAndKeepsTheState) {
    refilling(3, 500);
    engine::WallClock::advance(40);
    storage()->resetHeartTimer(90);
    EXPECT_EQ(heart().state, StateRunning);
    EXPECT_EQ(heart().timer.start, kNowTime + 40);
    EXPECT_EQ(heart().timer.end, kNowTime + 130);
    EXPECT_EQ(onDisk("heart"), JsonTool::formatHeart(heart(), ""));
}

struct RepairCase {
    const char* name;
    const char* text;
    int state, amount;
    bool freshPeriod;
};

// A record that reads but holds no state that refills, spends or ends is normalised: ten or more
// are full, fewer refill with a fresh period. A text that does not read is full.
TEST_F(Hearts, RecordsWithoutAUsableStateAreNormalisedAtLoad) {
    const RepairCase cases[] = {
        {"empty object", "{}", 1, 0, true},
        {"unknown state, few", R"({"state":3,"amount":4})", 1, 4, true},
        {"unknown state, many", R"({"state":3,"amount":12})", 10, 10, false},
        {"full with fewer than ten", R"({"state":10,"amount":4})", 1, 4, true},
        {"fewer than none",
         R"({"state":1,"amount":-5,"timer":{"state":-1,"start":1.0,"current":1700000000.0,"end":1700000100.0}})", 1, 0,
         false},
        {"refill period far ahead",
         R"({"state":1,"amount":2,"timer":{"state":-1,"start":1.0,"current":1700000000.0,"end":1.0e300}})", 1, 2, true},
        {"does not parse", "{\"state\":1,", 10, 10, false},
        {"not an object", "[1,2]", 10, 10, false},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("heart", c.text);
        loadStorage();
        EXPECT_EQ(heart().state, c.state);
        EXPECT_EQ(heart().amount, c.amount);
        if (c.freshPeriod) {
            EXPECT_EQ(heart().timer.current, kNowTime);
            EXPECT_EQ(heart().timer.end, kNowTime + 1200);
        }
        EXPECT_EQ(stored("heart"), JsonTool::formatHeart(heart(), ""));
        // Whatever it was, the hearts move again: a refilling record refills.
        if (heart().state == StateRunning) {
            storage()->onUpdate(1200.0f);
            EXPECT_EQ(heart().amount, c.amount + 1);
        }
    }
}

TEST_F(Hearts, MissingRecordLoadsFull) {
    loadStorage();
    EXPECT_EQ(heart().state, StateDone);
    EXPECT_EQ(heart().amount, 10);
    EXPECT_EQ(stored("heart"), R"({"state":10,"amount":10,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
}

}  // namespace
}  // namespace quorvane
