// The daily reward's cycle across calendar days, its repairs, and the online reward's count.
#include <string>

#include "data/daily_reward.h"
#include "data/json_tool.h"
#include "data/online.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "engine/host_call.h"
#include "tests/support/calendar_fixture.h"

namespace quorvane {
namespace {

using testsupport::CalendarFixture;

// Checks the two rewards that depend on the calendar: the daily gift, whose day moves on when a
// taken gift meets a new date, and the online reward, which counts the seconds played within one
// date. The tests set the clock, load, change the reward in memory, then restart or resume at a
// later moment. Both ways run the catch-up, which compares calendar days and not elapsed hours. An
// offered daily gift stays as it is; the online count starts again on a new date, saved at load
// but not on resuming.
class Daily : public CalendarFixture {
protected:
    zone::DailyReward& daily() { return *storage()->getDailyReward(); }

    // A store whose gift `day` was taken at `when`; the game closes and opens again at `later`.
    void takenThenOpened(int64_t when, int day, int64_t later) {
        // The gift has to be signed for with the clock at `when`, the moment the catch-up counts
        // from. State and day are set by hand because a new store starts locked at day 0.
        clockAt(when);
        loadStorage();
        daily().state = StateAvailable;
        daily().day = day;
        storage()->signinDaily();
        clockAt(later);
        restart();
    }
};

struct DayCase {
    const char* name;
    int64_t taken, opened;
    int day;
    // After:
    int state, dayAfter, playDays;
};

TEST_F(Daily, TakenGiftOnTheFollowingDaysAtLoad) {
    // One calendar day on, the gift's day rises by one: 23:50 to 00:10 counts after twenty
    // minutes, and thirty hours still count as one. Two days or a week break the run and send day
    // 4 or 5 back to 0, and day 6 goes to 0 because the seven gifts run from 0 to 6. A clock set
    // back changes neither state nor day.
    const DayCase cases[] = {
        {"same day", at(2023, 11, 14, 10, 0), at(2023, 11, 14, 23, 30), 2, StateTaken, 2, 0},
        {"next day, twenty minutes later", at(2023, 11, 14, 23, 50), at(2023, 11, 15, 0, 10), 2, StateAvailable, 3, 1},
        {"next day, thirty hours later", at(2023, 11, 14, 10, 0), at(2023, 11, 15, 16, 0), 2, StateAvailable, 3, 1},
        {"two days later", at(2023, 11, 14, 10, 0), at(2023, 11, 16, 12, 0), 4, StateAvailable, 0, 1},
        {"a week later", at(2023, 11, 14, 10, 0), at(2023, 11, 21, 12, 0), 5, StateAvailable, 0, 1},
        {"after the seventh gift", at(2023, 11, 14, 10, 0), at(2023, 11, 15, 9, 0), 6, StateAvailable, 0, 1},
        {"the year's end", at(2023, 12, 31, 23, 0), at(2024, 1, 1, 1, 0), 3, StateAvailable, 4, 1},
        {"clock back two days", at(2023, 11, 14, 10, 0), at(2023, 11, 12, 10, 0), 3, StateTaken, 3, 0},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int playDays = 1;  // the template's
        takenThenOpened(c.taken, c.day, c.opened);
        EXPECT_EQ(daily().state, c.state);
        EXPECT_EQ(daily().day, c.dayAfter);
        EXPECT_EQ(daily().timer.current, static_cast<double>(c.taken));
        EXPECT_EQ(daily().timer.end, static_cast<double>(c.opened));
        EXPECT_EQ(storage()->getPlayDay(), playDays + c.playDays);
        EXPECT_EQ(stored("daily_reward"), JsonTool::formatDailyReward(daily(), ""));
        EXPECT_EQ(stored("player"), JsonTool::formatPlayer(*storage()->getPlayer(), ""));
    }
}

TEST_F(Daily, AfterTheSeventhGiftTheGiftsComeFromTheTableAgain) {
    clockAt(at(2023, 11, 14, 10, 0));
    loadStorage();
    ASSERT_EQ(daily().rewards.size(), 7u);
    EXPECT_EQ(daily().rewards[0].id, "Gold");
    EXPECT_EQ(daily().rewards[0].amount, 100);
    // The store keeps the first gift of each day's list.
    EXPECT_EQ(daily().rewards[6].id, "Heart");
    EXPECT_EQ(daily().rewards[6].amount, 3600);
    daily().state = StateAvailable;
    daily().day = 6;
    // A mark in the stored gifts: the table gives 100, so finding 1 or 100 later tells whether the
    // gifts were kept or read again. Here the wrap from day 6 reads them again.
    daily().rewards[0].amount = 1;
    storage()->signinDaily();

    // A missed day keeps the stored gifts.
    clockAt(at(2023, 11, 15, 10, 0));
    storage()->onResume();
    EXPECT_EQ(daily().day, 0);
    EXPECT_EQ(daily().rewards[0].amount, 100);
}

TEST_F(Daily, MissedDayKeepsTheStoredGifts) {
    clockAt(at(2023, 11, 14, 10, 0));
    loadStorage();
    daily().state = StateAvailable;
    daily().day = 3;
    daily().rewards[0].amount = 1;
    storage()->signinDaily();
    clockAt(at(2023, 11, 17, 10, 0));
    // From the 14th to the 17th is three days, so day 3 goes back to 0, but unlike the wrap after
    // the seventh gift this leaves the marked amount of 1.
    storage()->onResume();
    EXPECT_EQ(daily().day, 0);
    EXPECT_EQ(daily().state, StateAvailable);
    EXPECT_EQ(daily().rewards[0].amount, 1);
}

// The day counter and the day report follow the first catch-up of a new day only.
TEST_F(Daily, PlayDayAndReportOncePerNewDay) {
    clockAt(at(2023, 11, 14, 10, 0));
    loadStorage();
    daily().state = StateAvailable;
    daily().day = 0;
    storage()->signinDaily();
    EXPECT_EQ(sentCount("jniStatsDaily"), 1);
    ASSERT_EQ(storage()->getPlayDay(), 1);

    clockAt(at(2023, 11, 15, 8, 0));
    storage()->onResume();
    EXPECT_EQ(storage()->getPlayDay(), 2);
    EXPECT_EQ(sentCount("jniStatsDay"), 1);
    // The first resume turned the gift to offered, and an offered gift does not move on, so
    // further resumes on the 15th add nothing.
    storage()->onResume();
    clockAt(at(2023, 11, 15, 20, 0));
    storage()->onResume();
    EXPECT_EQ(storage()->getPlayDay(), 2);
    EXPECT_EQ(sentCount("jniStatsDay"), 1);

    // Taken again the same day: still one.
    storage()->signinDaily();
    storage()->onResume();
    EXPECT_EQ(storage()->getPlayDay(), 2);
    EXPECT_EQ(daily().day, 1);

    clockAt(at(2023, 11, 16, 8, 0));
    storage()->onResume();
    EXPECT_EQ(storage()->getPlayDay(), 3);
    EXPECT_EQ(daily().day, 2);
    EXPECT_EQ(sentCount("jniStatsDay"), 2);
}

TEST_F(Daily, OfferedGiftWaitsWhateverTheDays) {
    clockAt(at(2023, 11, 14, 10, 0));
    loadStorage();
    daily().state = StateAvailable;
    daily().day = 4;
    storage()->saveDailyReward();
    // Six days pass over a gift that was offered but not taken: the day stays 4 and, as the play
    // day moves only with the gift, that count stays 1 as well.
    clockAt(at(2023, 11, 20, 10, 0));
    restart();
    EXPECT_EQ(daily().state, StateAvailable);
    EXPECT_EQ(daily().day, 4);
    EXPECT_EQ(storage()->getPlayDay(), 1);
}

TEST_F(Daily, FirstStartIsLockedWithTheSevenGiftsAndOpensAtLevelEighteen) {
    loadStorage();
    EXPECT_EQ(daily().state, StateLocked);
    EXPECT_EQ(daily().day, 0);
    EXPECT_EQ(daily().rewards.size(), 7u);
    EXPECT_FALSE(storage()->haveDailyReward());
    storage()->doUnlock(18);
    EXPECT_TRUE(storage()->haveDailyReward());
    EXPECT_EQ(stored("daily_reward"), JsonTool::formatDailyReward(daily(), ""));
}

TEST_F(Daily, ReceiveGrantsTodaysGiftAndMarksItTaken) {
    loadStorage();
    daily().state = StateAvailable;
    daily().day = 2;
    const int gold = storage()->getItemAmount(Gold);
    storage()->receiveDailyReward();
    EXPECT_EQ(storage()->getItemAmount(Gold), gold + 200);
    EXPECT_EQ(daily().state, StateTaken);
    EXPECT_EQ(daily().timer.start, static_cast<double>(kNow));
    EXPECT_EQ(daily().timer.end, static_cast<double>(kNow + 86400));
    EXPECT_EQ(stored("daily_reward"), JsonTool::formatDailyReward(daily(), ""));
    // The clock has not moved; the one day comes from the timer itself, whose end was set 86400
    // seconds after its start.
    EXPECT_EQ(storage()->pastDay(daily().timer), 1);
    EXPECT_TRUE(storage()->isNewDay(daily().timer));
}

std::string playerAt(int level) {
    return R"({"day":1,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
           R"("pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})";
}

struct DailyRepairCase {
    const char* name;
    const char* text;
    // Goes into the player record as the level: the repaired gift is offered at level 18 and at
    // 30, and locked at 5.
    int unlock;
    int state, day;
};

TEST_F(Daily, RecordsThatDoNotFitTheCycleStartItAgain) {
    const std::string twoGifts =
        R"("infos":[{"item":{"amount":1,"state":0,"id":"Gold"}},{"item":{"amount":2,"state":0,"id":"Gold"}}])";
    // Held in named strings because the cases keep only the c_str() pointers, which must stay
    // valid until the loop ends. Two gifts are too few for day 4 here and for day 9 below.
    const std::string shortList = R"({"state":14,"day":4,)" + twoGifts + "}";
    const std::string lockedFar = R"({"state":12,"day":9,)" + twoGifts + "}";
    const DailyRepairCase cases[] = {
        {"day past the seventh", R"({"state":14,"day":9})", 30, StateAvailable, 0},
        {"negative day", R"({"state":9,"day":-1})", 30, StateAvailable, 0},
        {"gift list shorter than the day", shortList.c_str(), 30, StateAvailable, 0},
        {"locked with a day past the list", lockedFar.c_str(), 5, StateLocked, 0},
        {"does not parse, below its level", "{\"state\":", 5, StateLocked, 0},
        {"does not parse, at its level", "{\"state\":", 18, StateAvailable, 0},
        {"unknown state, below its level", R"({"state":3,"day":2})", 5, StateLocked, 0},
        {"unknown state, above its level", R"({"state":3,"day":2})", 30, StateAvailable, 0},
    };
    for (const DailyRepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("player", playerAt(c.unlock));
        preset("daily_reward", c.text);
        loadStorage();
        EXPECT_EQ(daily().state, c.state);
        EXPECT_EQ(daily().day, c.day);
        ASSERT_EQ(daily().rewards.size(), 7u);
        // The short lists hold amounts of 1 and 2, so 100 shows that the gifts came from the table
        // and the stored list was dropped.
        EXPECT_EQ(daily().rewards[0].amount, 100);
        EXPECT_EQ(stored("daily_reward"), JsonTool::formatDailyReward(daily(), ""));
    }
}

// --- online reward ---------------------------------------------------------------------------

class Online : public CalendarFixture {
protected:
    zone::Online& online() { return *storage()->getOnline(); }
};

TEST_F(Online, ThresholdsCountTheSecondsPlayedToday) {
    loadStorage();
    // A threshold counts as reached from its exact second on: 599.9 gives 0 and 600 gives 1, 2399
    // gives 2 and 2400 gives 3. Past the fourth the answer stays 4.
    const struct {
        double seconds;
        int reached;
    } cases[] = {{0, 0}, {599.9, 0}, {600, 1}, {1300, 2}, {2399, 2}, {2400, 3}, {3600, 4}, {3700, 4}};
    for (const auto& c : cases) {
        online().timer.current = c.seconds;
        EXPECT_EQ(storage()->checkOnlineTimer(), c.reached) << c.seconds;
    }
}

TEST_F(Online, RewardsAreTakenOneAtATimeUpToTheReachedThreshold) {
    loadStorage();
    online().timer.current = 1300;
    // index counts the rewards taken. At 1300 seconds two thresholds are reached and one is taken,
    // so one call takes the second; the repeated call finds nothing left and answers 2 again.
    online().index = 1;
    EXPECT_EQ(storage()->checkOnlineTimer(), 2);
    EXPECT_TRUE(storage()->haveOnline());
    EXPECT_EQ(storage()->getOnlineReward(2), 2);
    EXPECT_FALSE(storage()->haveOnline());
    EXPECT_EQ(storage()->getOnlineReward(2), 2);

    online().timer.current = 3700;
    online().index = 3;
    EXPECT_EQ(storage()->getOnlineReward(4), 4);
    EXPECT_EQ(online().state, StateReady);
    EXPECT_FALSE(storage()->haveOnline());
    EXPECT_EQ(storage()->getOnlineReward(10), 4);
}

TEST_F(Online, TickCountsOnlyWhileCounting) {
    loadStorage();
    ASSERT_EQ(online().state, StateRunning);
    const std::string loaded = stored("online");
    // Ten ticks of 0.1f do not add up to exactly 1 in binary floating point, hence the tolerance.
    // The count lives in memory between saves.
    for (int i = 0; i < 10; ++i) storage()->onUpdate(0.1f);
    EXPECT_NEAR(online().timer.current, 1.0, 1e-5);
    EXPECT_EQ(stored("online"), loaded);
    online().state = StateReady;
    storage()->onUpdate(5.0f);
    EXPECT_NEAR(online().timer.current, 1.0, 1e-5);
}

TEST_F(Online, LoadKeepsTodaysCountAndStartsANewOneOnANewDay) {
    clockAt(at(2023, 11, 14, 9, 0));
    loadStorage();
    EXPECT_EQ(online().timer.start, static_cast<double>(at(2023, 11, 14, 9, 0)));
    EXPECT_EQ(online().thresholds.size(), 4u);
    online().timer.current = 1500;
    online().index = 2;
    storage()->onSave();

    // The twelve hours in between are not played time: on the same date the saved 1500 seconds
    // come back, while at 00:05 the next day count and index start from 0.
    clockAt(at(2023, 11, 14, 21, 0));
    restart();
    EXPECT_EQ(online().timer.current, 1500);
    EXPECT_EQ(online().index, 2);
    EXPECT_EQ(online().thresholds.size(), 4u);

    clockAt(at(2023, 11, 15, 0, 5));
    restart();
    EXPECT_EQ(online().timer.current, 0);
    EXPECT_EQ(online().index, 0);
    EXPECT_EQ(online().state, StateRunning);
    EXPECT_EQ(online().timer.start, static_cast<double>(at(2023, 11, 15, 0, 5)));
    EXPECT_EQ(stored("online"), JsonTool::formatOnline(online(), ""));
}

TEST_F(Online, ResumeOnANewDayStartsAFreshCountWithoutSaving) {
    clockAt(at(2023, 11, 14, 9, 0));
    loadStorage();
    online().timer.current = 2000;
    online().index = 4;
    online().state = StateReady;
    const std::string loaded = stored("online");
    clockAt(at(2023, 11, 14, 23, 0));
    storage()->onResume();
    EXPECT_EQ(online().index, 4);
    clockAt(at(2023, 11, 15, 1, 0));
    storage()->onResume();
    EXPECT_EQ(online().index, 0);
    EXPECT_EQ(online().state, StateRunning);
    EXPECT_EQ(online().timer.current, 0);
    EXPECT_EQ(stored("online"), loaded);
    // Judges by the moment passed in, not by the clock, which still stands on the 15th. The first
    // call starts the count of the 16th and reports it; an hour later the date is the same and the
    // answer is false.
    EXPECT_TRUE(storage()->updateOnline(at(2023, 11, 16, 1, 0)));
    EXPECT_FALSE(storage()->updateOnline(at(2023, 11, 16, 2, 0)));
}

TEST_F(Online, RecordsThatDoNotReadStartTodaysCount) {
    // In turn: a text that breaks off, a state the online reward does not accept, an index beyond
    // the four thresholds, and an object without fields.
    for (const char* text : {"{\"state\"", R"({"state":5,"index":1})", R"({"state":1,"index":9})", "{}"}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        preset("online", text);
        loadStorage();
        EXPECT_EQ(online().state, StateRunning);
        EXPECT_EQ(online().index, 0);
        EXPECT_EQ(online().timer.start, static_cast<double>(kNow));
        EXPECT_EQ(online().timer.current, 0);
    }
}

}  // namespace
}  // namespace quorvane
