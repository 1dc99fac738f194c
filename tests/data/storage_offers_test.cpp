// The offer countdowns: the lucky draw's day rule and cool-down, the balloon's own day rule, and
// the starter package's phases, at load, at catch-up and through the tick.
#include <string>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "data/timer.h"
#include "engine/clock.h"
#include "engine/host_call.h"
#include "tests/support/calendar_fixture.h"

namespace quorvane {
namespace {

using testsupport::CalendarFixture;

// Builds the record through JsonTool::formatTimer, which the checks also use, so an expected text
// can be compared with a stored one character for character. The state is passed as its raw number
// because that is what a save holds: 1 stands for StateRunning, 15 for StateWaiting, 16 for
// StateOffer.
std::string timerText(int state, double start, double current, double end) {
    zone::Timer timer;
    timer.state = state;
    timer.start = start;
    timer.current = current;
    timer.end = end;
    return JsonTool::formatTimer(timer, "");
}

// Only the level varies, since the unlock rules go by it. The version is the one the load takes as
// current, so these records do not set off an upgrade that would disturb the countdown under test.
std::string playerAt(int level) {
    return R"({"day":1,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
           R"("pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})";
}

// Answers the host's video readiness with a set value.
class VideoHost : public engine::HostReceiver {
public:
    bool ready = false;
    // Counts the readiness questions, so a test can tell a hint that asked the host from one
    // decided without it.
    int asked = 0;
    bool onHostCall(const engine::HostCallInfo& call) override {
        // Any other host call is turned down and left uncounted, so unrelated calls made by the
        // store cannot change the number in asked.
        if (call.method != "jniIsRewardedVideoReady") return false;
        ++asked;
        return ready;
    }
};

// --- lucky draw ------------------------------------------------------------------------------

class LuckyDraw : public CalendarFixture {
protected:
    zone::Timer& lucky() { return *storage()->getLuckyDraw(); }
    // 2023-11-14 in UTC: the fixture's now is 22:13:20.
    const int64_t now = kNow;
    // 86400 s is one whole day, so this is the same time of day on 2023-11-13: another calendar
    // day, which is what the day rule looks at.
    const int64_t yesterday = kNow - 86400;
};

// One stored record and the countdown that the load must make of it. An empty text means that
// nothing is preset. The start has no column, but the comparison of the whole stored text still
// covers it.
struct LuckyLoadCase {
    const char* name;
    std::string text;
    int state;
    double current, end;  // after the load
};

// A record from an earlier day, a missing one, a broken one and one with an unknown state all
// become a free draw counted from now. On the same day the state and the end are kept and only the
// current time moves: a record at now - 140 with its end at now + 100 loads with 100 s left. An
// end that has already passed stays in the past and still reads as running, because turning ready
// is left to the tick.
TEST_F(LuckyDraw, DayRuleAtLoad) {
    const LuckyLoadCase cases[] = {
        {"missing", "", StateFree, double(now), double(now + 240)},
        {"cooling down yesterday", timerText(1, 0, yesterday, yesterday + 240), StateFree, double(now),
         double(now + 240)},
        {"ready yesterday", timerText(7, 0, yesterday, yesterday + 240), StateFree, double(now), double(now + 240)},
        {"free yesterday", timerText(17, 0, yesterday, yesterday + 240), StateFree, double(now), double(now + 240)},
        {"cooling down today", timerText(1, 0, now - 140, now + 100), StateRunning, double(now), double(now + 100)},
        {"cool-down passed while away", timerText(1, 0, now - 900, now - 600), StateRunning, double(now),
         double(now - 600)},
        {"ready today", timerText(7, 0, now - 60, now + 180), StateReady, double(now), double(now + 180)},
        // The clock went back a day: the cool-down is not stretched by the jump.
        {"clock back a day", timerText(1, 0, now + 86400, now + 86400 + 200), StateRunning, double(now),
         double(now + 240)},
        {"does not parse", "{\"state\":1", StateFree, double(now), double(now + 240)},
        {"unknown state", timerText(4, 0, now, now + 50), StateFree, double(now), double(now + 240)},
    };
    for (const LuckyLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each row, so that a record written by one row is not found by
        // the next.
        TearDown();
        SetUp();
        if (!c.text.empty()) preset("lucky_draw", c.text);
        loadStorage();
        EXPECT_EQ(lucky().state, c.state);
        EXPECT_EQ(lucky().current, c.current);
        EXPECT_EQ(lucky().end, c.end);
        // The load writes its result back: the saved text must match the countdown in memory even
        // when the preset text was missing or broken.
        EXPECT_EQ(stored("lucky_draw"), JsonTool::formatTimer(lucky(), ""));
    }
}

TEST_F(LuckyDraw, CoolDownTurnsReadyByTheTickWithoutSaving) {
    preset("lucky_draw", timerText(1, 0, now - 140, now + 100));
    loadStorage();
    const std::string loaded = stored("lucky_draw");
    // 990 ticks of 0.1 s use up 99 of the 100 s left, so the state must hold; the ten ticks after
    // the check use up the last second.
    for (int i = 0; i < 990; ++i) storage()->onUpdate(0.1f);
    EXPECT_EQ(lucky().state, StateRunning);  // a second left
    for (int i = 0; i < 10; ++i) storage()->onUpdate(0.1f);
    EXPECT_EQ(lucky().state, StateReady);
    // Turning ready begins a new span at the wall clock, not at the time the ticks had reached.
    // The clock stood still during the ticks, so the current time falls back from about now + 100
    // to now.
    EXPECT_EQ(lucky().current, double(now));
    EXPECT_EQ(lucky().end, double(now + 240));
    // The change made by the tick stays in memory; the saved text is still the one that the load
    // wrote.
    EXPECT_EQ(stored("lucky_draw"), loaded);

    // A cool-down that ended while the game was away ends at the first tick.
    TearDown();
    SetUp();
    preset("lucky_draw", timerText(1, 0, now - 900, now - 600));
    loadStorage();
    storage()->onUpdate(0.1f);
    EXPECT_EQ(lucky().state, StateReady);
}

TEST_F(LuckyDraw, CatchUpOnResume) {
    loadStorage();
    // Starts the cool-down as a draw would and writes the record at once, which the comparison
    // with the saved text further down relies on.
    storage()->resetLuckyDrawTimer(StateRunning, now);
    EXPECT_EQ(lucky().end, double(now + 240));
    clockAt(now + 100);
    // On the same day the resume only moves the current time to the clock: 100 of the 240 s have
    // gone and the end stays where it was.
    storage()->onResume();
    EXPECT_EQ(lucky().state, StateRunning);
    EXPECT_EQ(lucky().current, double(now + 100));
    // Past midnight: a free draw.
    clockAt(at(2023, 11, 15, 0, 1));
    // The date has changed from the 14th to the 15th, so the day rule wins over the rest of the
    // cool-down. The new span starts at 00:01 and its 240 s end at 00:05.
    storage()->onResume();
    EXPECT_EQ(lucky().state, StateFree);
    EXPECT_EQ(lucky().end, double(at(2023, 11, 15, 0, 5)));
    // The draw's cool-down was saved with the draw; the catch-up waits for the next full save.
    EXPECT_EQ(stored("lucky_draw"), timerText(1, 0, now, now + 240));
    storage()->onSave();
    EXPECT_EQ(stored("lucky_draw"), JsonTool::formatTimer(lucky(), ""));
}

TEST_F(LuckyDraw, HintNeedsLevelTwelveAndForAVideoDrawALoadedVideo) {
    VideoHost host;
    engine::HostCall::setHost(&host);
    preset("player", playerAt(11));
    loadStorage();
    ASSERT_EQ(lucky().state, StateFree);
    EXPECT_TRUE(storage()->haveLucky());
    EXPECT_FALSE(storage()->needTipLuckyDraw());
    // Changed in the live record without a reload, because the hint reads the level each time it
    // is asked: 11 is too low, 12 is enough.
    storage()->getPlayer()->level = 12;
    EXPECT_TRUE(storage()->needTipLuckyDraw());

    // StateReady is the draw that costs a video. It counts as available whether or not a video is
    // loaded; only the hint waits for one.
    storage()->resetLuckyDrawTimer(StateReady, now);
    EXPECT_TRUE(storage()->haveLucky());
    EXPECT_FALSE(storage()->needTipLuckyDraw());
    host.ready = true;
    EXPECT_TRUE(storage()->needTipLuckyDraw());
    // One question for each of the two hints asked in StateReady. The free draw's hints and
    // haveLucky() must not ask the host at all.
    EXPECT_EQ(host.asked, 2);

    // While the draw cools down there is nothing to offer or to hint at, although a video is
    // loaded, which moreVideo() still reports.
    storage()->resetLuckyDrawTimer(StateRunning, now);
    EXPECT_FALSE(storage()->haveLucky());
    EXPECT_FALSE(storage()->needTipLuckyDraw());
    EXPECT_TRUE(storage()->moreVideo());
    // The host object lives on this function's stack, so its registration has to end before the
    // function does.
    engine::HostCall::setHost(nullptr);
}

// --- balloon ---------------------------------------------------------------------------------

class Balloon : public CalendarFixture {
protected:
    zone::Timer& balloon() { return *storage()->getBalloon(); }
    const int64_t now = kNow;
    const int64_t yesterday = kNow - 86400;
};

struct BalloonCase {
    const char* name;
    std::string lucky;  // the lucky draw's record, which must not matter
    std::string text;
    // The player's level, which decides what replaces a record that cannot be used: at 10 the
    // balloon comes out ready, at 9 locked.
    int unlock;
    int state;
    double current, end;
};

// The balloon's rule differs from the draw's: a ready balloon last used on an earlier day starts a
// 240 s cool-down from now instead of becoming free. The pair 1200 and 1440 marks a balloon that
// was never used. Read as a time it lies on a long past day, so the rule has to pass it over, or
// every new balloon would start with a cool-down.
TEST_F(Balloon, DayRuleAtLoadReadsTheBalloonsOwnCountdown) {
    const std::string luckyYesterday = timerText(1, 0, yesterday, yesterday + 240);
    const BalloonCase cases[] = {
        {"missing", "", "", 30, StateLocked, 0, 0},
        {"ready, used yesterday", "", timerText(7, 0, yesterday, yesterday + 240), 30, StateRunning, double(now),
         double(now + 240)},
        // Never used: no cool-down, and it still reads unused at the next start.
        {"ready since the unlock", "", timerText(7, 0, 1200, 1440), 30, StateReady, 1200, 1440},
        {"ready today, lucky draw yesterday", luckyYesterday, timerText(7, 0, now - 300, now - 60), 30, StateReady,
         double(now), double(now - 60)},
        {"cooling today", "", timerText(1, 0, now - 40, now + 200), 30, StateRunning, double(now), double(now + 200)},
        {"cooling, clock back", "", timerText(1, 0, now + 3 * 86400, now + 3 * 86400 + 100), 30, StateRunning,
         double(now), double(now + 240)},
        {"locked", "", timerText(12, 0, 0, 0), 5, StateLocked, 0, 0},
        {"does not parse, unlocked", "", "[", 10, StateReady, 1200, 1440},
        {"does not parse, locked", "", "[", 9, StateLocked, 1200, 1440},
        {"unknown state", "", timerText(0, 0, 0, 0), 30, StateReady, 1200, 1440},
    };
    for (const BalloonCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("player", playerAt(c.unlock));
        if (!c.lucky.empty()) preset("lucky_draw", c.lucky);
        if (!c.text.empty()) preset("balloon", c.text);
        // Stop at the stage that loads the balloon, before the unlock rules run.
        loadStages(3);
        EXPECT_EQ(balloon().state, c.state);
        EXPECT_EQ(balloon().current, c.current);
        EXPECT_EQ(balloon().end, c.end);
        EXPECT_EQ(stored("balloon"), JsonTool::formatTimer(balloon(), ""));
    }
}

TEST_F(Balloon, CoolsDownWhileTheGameRunsOnly) {
    preset("player", playerAt(30));
    preset("balloon", timerText(7, 0, now - 30, now - 10));
    loadStorage();
    ASSERT_EQ(balloon().state, StateReady);
    // From here the balloon has 240 s to go, and only ticks may use them up.
    storage()->resetBalloonTimer(StateRunning, now);
    EXPECT_EQ(balloon().end, double(now + 240));
    // Away for ten minutes: the resume does not move it.
    clockAt(now + 600);
    storage()->onResume();
    EXPECT_EQ(balloon().state, StateRunning);
    EXPECT_EQ(balloon().current, double(now));
    // 2400 ticks of 0.1 s make up the full 240 s, so the ten minutes spent away have shortened
    // nothing.
    for (int i = 0; i < 2400; ++i) storage()->onUpdate(0.1f);
    EXPECT_EQ(balloon().state, StateReady);
    // The span that begins on turning ready is taken from the wall clock, now + 600, and not from
    // the countdown's own time, which the resume had left behind.
    EXPECT_EQ(balloon().end, double(now + 600 + 240));
}

TEST_F(Balloon, CoolDownThatEndedWhileClosedIsReadyAtTheFirstTick) {
    preset("player", playerAt(30));
    preset("balloon", timerText(1, 0, now - 900, now - 700));
    loadStorage();
    EXPECT_EQ(balloon().current, double(now));
    // The load has put the current time 700 s past the end without touching the state; the first
    // tick compares the two and ends the cool-down.
    storage()->onUpdate(0.1f);
    EXPECT_EQ(balloon().state, StateReady);
}

// --- starter package -------------------------------------------------------------------------

class StarterPack : public CalendarFixture {
protected:
    zone::Timer& starter() { return *storage()->getStarterPack(); }
    const int64_t now = kNow;
};

TEST_F(StarterPack, WalksOfferWaitAndOfferAgainThroughLargeTicks) {
    preset("player", playerAt(22));
    loadStorage();
    ASSERT_EQ(starter().state, StateOffer);
    EXPECT_TRUE(storage()->haveStarterPack());
    EXPECT_TRUE(storage()->needTipSpecialPack());

    // A time of 0 means the clock's present time, so start and current both become now, and the
    // offer runs 43200 s, twelve hours, from there. The change is saved at once.
    storage()->updateStarterPack(StateRunning, 0);
    EXPECT_EQ(starter().state, StateRunning);
    EXPECT_EQ(starter().end, double(now + 43200));
    EXPECT_EQ(stored("starter_pack"), timerText(1, now, now, now + 43200));

    clockAt(now + 50000);
    // The ticks alone use up the offer; the clock's jump of 50000 s does not. After 43198.5 s
    // there are 1.5 s left and it still runs; one more second leaves 0.5 s and the offer is over.
    storage()->onUpdate(43198.5f);
    EXPECT_EQ(starter().state, StateRunning);
    storage()->onUpdate(1.0f);
    EXPECT_EQ(starter().state, StateWaiting);
    EXPECT_FALSE(storage()->haveStarterPack());
    // The wait is counted from now.
    EXPECT_EQ(starter().end, double(now + 50000 + 86400));
    EXPECT_EQ(stored("starter_pack"), timerText(15, now + 50000, now + 50000, now + 50000 + 86400));

    // One oversized tick moves on by one phase only. The overrun stays in the record: the current
    // time is now + 140000 against an end at now + 136400.
    storage()->onUpdate(90000.0f);
    EXPECT_EQ(starter().state, StateOffer);
    EXPECT_EQ(stored("starter_pack"), timerText(16, now + 50000, now + 50000 + 90000.0, now + 50000 + 86400));
}

TEST_F(StarterPack, OfferWhoseEndPassedWhileClosedWaitsFromNow) {
    preset("player", playerAt(30));
    preset("starter_pack", timerText(1, now - 44200, now - 44000, now - 1000));
    loadStorage();
    EXPECT_EQ(starter().state, StateRunning);
    EXPECT_EQ(starter().current, double(now));
    // The end was missed by 1000 s, yet the wait is not shortened by that: it runs a full 86400 s
    // from the tick that notices it.
    storage()->onUpdate(0.1f);
    EXPECT_EQ(starter().state, StateWaiting);
    EXPECT_EQ(starter().start, double(now));
    EXPECT_EQ(starter().end, double(now + 86400));
    EXPECT_EQ(stored("starter_pack"), timerText(15, now, now, now + 86400));
}

struct StarterLoadCase {
    const char* name;
    std::string text;
    int unlock;
    int state;
    double current, end;
};

// All stages run here, so the unlock rule has its say as well: without a usable record the package
// is locked at level 10 and on offer from 22. A wait keeps its end, unless the clock went back
// before the record's day; then it lasts one full day from now. A bought package keeps even its
// times.
TEST_F(StarterPack, LoadRules) {
    const StarterLoadCase cases[] = {
        {"missing, below its level", "", 10, StateLocked, 0, 0},
        {"missing, at its level", "", 22, StateOffer, 0, 0},
        {"waiting", timerText(15, now - 100, now - 50, now + 5000), 30, StateWaiting, double(now), double(now + 5000)},
        {"waiting, clock back two days", timerText(15, now + 172800, now + 172800, now + 172800 + 86400), 30,
         StateWaiting, double(now), double(now + 86400)},
        {"bought", timerText(8, 1, 2, 3), 30, StateNew, 2, 3},
        {"does not parse", "}", 10, StateLocked, 0, 0},
        {"unknown state, at its level", timerText(0, 0, 0, 0), 30, StateOffer, 0, 0},
    };
    for (const StarterLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("player", playerAt(c.unlock));
        if (!c.text.empty()) preset("starter_pack", c.text);
        loadStorage();
        EXPECT_EQ(starter().state, c.state);
        EXPECT_EQ(starter().current, c.current);
        EXPECT_EQ(starter().end, c.end);
        EXPECT_EQ(stored("starter_pack"), JsonTool::formatTimer(starter(), ""));
    }
}

TEST_F(StarterPack, ResumeDoesNotMoveItAndABoughtOfferStays) {
    preset("player", playerAt(30));
    preset("starter_pack", timerText(15, now - 100, now - 100, now + 500));
    loadStorage();
    clockAt(now + 10000);
    // The clock is already 9500 s past the end of the wait, but a resume leaves the package alone,
    // so neither its state nor its time changes.
    storage()->onResume();
    EXPECT_EQ(starter().state, StateWaiting);
    EXPECT_EQ(starter().current, double(now));

    // StateUnset asks for the time to be moved without a change of phase, and the 0 again stands
    // for the clock, now + 10000.
    storage()->updateStarterPack(StateUnset, 0);
    EXPECT_EQ(starter().current, double(now + 10000));
    storage()->updateStarterPack(StateOffer, 0);
    EXPECT_EQ(starter().state, StateOffer);
    EXPECT_EQ(stored("starter_pack"), JsonTool::formatTimer(starter(), ""));
    // Moving the current time is for a running or waiting offer only.
    storage()->updateStarterPack(StateUnset, 123);
    EXPECT_EQ(starter().current, double(now + 10000));

    // Set directly in memory, so it has to be saved by hand. The tick after it is longer than an
    // offer and a wait together (43200 + 86400 = 129600 s) and still must not bring a bought
    // package back.
    starter().state = StateNew;
    storage()->saveStarterPack();
    storage()->onUpdate(200000.0f);
    EXPECT_EQ(starter().state, StateNew);
    EXPECT_FALSE(storage()->haveStarterPack());
}

}  // namespace
}  // namespace quorvane
