// The flower room: loading the table and the flowers, a flower's whole life from planting to gold,
// moving on to the next flower, production at the tick and at catch-up.
#include <string>

#include "data/flower.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "tests/support/calendar_fixture.h"

namespace quorvane {
namespace {

using testsupport::CalendarFixture;

// Follows the flowers, and the room that holds the star pool, from the table to the gold. A flower
// is planted with stars from the pool, grows until it holds its level's need, is upgraded, and at
// its last level turns into a producer whose timer runs between harvests. The room's index names
// the current flower and is moved on by a separate call. State, level, stars and timer are stored
// per flower, while prices and limits come from the table at load. Tests preset records before
// loading and change the live objects after it.
const char* const kThreeFlowers = R"({"flowers":[
    {"max_lvl":3,"produce":40,"grow_star":[5,10,20]},
    {"max_lvl":2,"produce":60,"grow_star":[7,9]},
    {"max_lvl":2,"produce":80,"grow_star":[8,9,11]}]})";

std::string playerAt(int level, const char* version = "1.1.0") {
    return std::string(R"({"day":1,"version":")") + version +
           R"(","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,"pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})";
}

// Builds the record from a flower whose id, last level and prices are left unset. The texts still
// match those of loaded flowers because the record does not hold these values: they come from the
// table. The timer defaults are those of a flower that has yet to produce.
std::string flowerText(int state, int lvl, int star, int timerState = -1, double start = 0, double current = 0,
                       double end = 0) {
    zone::Flower flower;
    flower.state = state;
    flower.lvl = lvl;
    flower.star = star;
    flower.timer.state = timerState;
    flower.timer.start = start;
    flower.timer.current = current;
    flower.timer.end = end;
    return JsonTool::formatFlower(flower, "");
}

class Flowers : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        overrideAssets({{"data/flowerRoom.json", kThreeFlowers}});
    }
    zone::FlowerRoom& room() { return *storage()->getFlowerRoom(); }
    zone::Flower* flower(int i) { return storage()->getFlower(i); }
    const double now = static_cast<double>(kNow);
};

TEST_F(Flowers, FirstStartWritesEveryFlowerNotPlantedAndOpensTheRoom) {
    loadStorage();
    ASSERT_EQ(room().flowers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored("flower_" + std::to_string(i)), flowerText(12, 0, 0)) << i;
        EXPECT_EQ(flower(i)->id, i);
    }
    EXPECT_FALSE(has("flower_3"));
    EXPECT_EQ(flower(0)->max_lvl, 3);
    EXPECT_EQ(flower(0)->produce, 40);
    // grow_star[0] is the price of planting and grow_star[n] what level n needs before it can be
    // upgraded: 5 to plant, 10 at level 1, 20 at level 2. The last level needs none, so max_lvl 3
    // uses exactly three entries.
    EXPECT_EQ(flower(0)->grow_star, (std::vector<int32_t>{5, 10, 20}));
    EXPECT_EQ(room().state, StateUnlocked);
    EXPECT_EQ(room().index, 0);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":0})");
    EXPECT_EQ(storage()->getFlower(-1), nullptr);
    EXPECT_EQ(storage()->getFlower(3), nullptr);
}

TEST_F(Flowers, WholeLifeOfAFlowerFromPlantingToGold) {
    loadStorage();
    room().star = 30;
    zone::Flower* f = flower(0);

    EXPECT_TRUE(storage()->canUnlockFlower(f));
    EXPECT_TRUE(storage()->unlockFlower(f));
    EXPECT_EQ(room().star, 25);
    EXPECT_EQ(f->state, StateRunning);
    EXPECT_EQ(f->lvl, 1);
    EXPECT_EQ(sentCount("jniStatsFlower"), 1);
    EXPECT_EQ(stored("flower_0"), flowerText(1, 1, 0));
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":25})");
    EXPECT_FALSE(storage()->unlockFlower(f));

    // canGrowStar gives the smaller of what the level still lacks and what the pool holds: here 10
    // out of 25. At level 2 it gives 15, since 20 are lacking and 15 are left, and later 5 out of
    // 8.
    EXPECT_EQ(storage()->canGrowStar(f), 10);
    EXPECT_EQ(storage()->growFlower(f, 10), StateReady);
    EXPECT_EQ(room().star, 15);
    EXPECT_EQ(storage()->canGrowStar(f), 0);
    EXPECT_EQ(stored("flower_0"), flowerText(7, 1, 10));
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":15})");

    storage()->upgradeFlower(f);
    EXPECT_EQ(f->lvl, 2);
    EXPECT_EQ(f->state, StateRunning);
    EXPECT_EQ(f->star, 0);
    EXPECT_EQ(sentCount("jniStatsFlower"), 2);

    // Level 2 wants 20; the pool holds 15.
    EXPECT_EQ(storage()->canGrowStar(f), 15);
    EXPECT_EQ(storage()->growFlower(f, 15), StateRunning);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(storage()->canGrowStar(f), 0);
    // Asking for more than the pool holds moves nothing: the pool never goes below 0.
    EXPECT_EQ(storage()->growFlower(f, 5), StateRunning);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(f->star, 15);

    storage()->addStar(8);
    EXPECT_EQ(storage()->canGrowStar(f), 5);
    EXPECT_EQ(storage()->growFlower(f, 8), StateReady);
    EXPECT_EQ(room().star, 0);
    storage()->upgradeFlower(f);
    EXPECT_EQ(f->lvl, 3);
    EXPECT_EQ(f->state, StateAvailable);
    // The last level starts with a harvest already there: the timer is ready from the upgrade on,
    // with an end 60 seconds ahead that is not waited for. Collecting it is what starts a running
    // countdown, of 3600 seconds.
    EXPECT_EQ(f->timer.state, StateReady);
    EXPECT_EQ(f->timer.end, now + 60);
    EXPECT_EQ(stored("flower_0"), flowerText(14, 3, 0, 7, now, now, now + 60));
    // A producing flower takes no stars and upgrades no further.
    EXPECT_EQ(storage()->canGrowStar(f), 0);
    storage()->upgradeFlower(f);
    EXPECT_EQ(f->lvl, 3);
    EXPECT_EQ(sentCount("jniStatsFlower"), 3);

    storage()->collectFlowerGold(f);
    EXPECT_EQ(f->timer.state, StateRunning);
    EXPECT_EQ(f->timer.end, now + 3600);
    EXPECT_EQ(stored("flower_0"), flowerText(14, 3, 0, 1, now, now, now + 3600));
    // The ticks alone run this countdown, as the clock stands still, and the stored current stays
    // at now. 3598.5 seconds leave it running; one more second ends it at 3599.5, so the last
    // fraction before 3600 is not waited for.
    storage()->onUpdate(3598.5f);
    EXPECT_EQ(f->timer.state, StateRunning);
    storage()->onUpdate(1.0f);
    EXPECT_EQ(f->timer.state, StateReady);
    EXPECT_EQ(stored("flower_0"), flowerText(14, 3, 0, 7, now, now, now + 3600));
}

TEST_F(Flowers, PassingToTheNextFlowerAndPastTheLast) {
    loadStorage();
    // Moves the index without asking whether the flower left behind was planted; that is for the
    // caller to see to. After the last flower the index stands at 3, one beyond the list, and the
    // room waits.
    EXPECT_EQ(storage()->gotoNextFlower(), flower(1));
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":1,"star":0})");
    EXPECT_EQ(storage()->gotoNextFlower(), flower(2));
    EXPECT_EQ(storage()->gotoNextFlower(), nullptr);
    EXPECT_EQ(room().state, StateWaiting);
    EXPECT_EQ(stored("flower_room"), R"({"state":15,"index":3,"star":0})");
    // Every flower planted: the full save writes no flower.
    storage()->onSave();
    EXPECT_EQ(stored("flower_2"), flowerText(12, 0, 0));
}

TEST_F(Flowers, PlantingNeedsThePriceAndGrowingNeedsAGrowingFlower) {
    loadStorage();
    room().star = 4;
    zone::Flower* f = flower(0);
    EXPECT_FALSE(storage()->canUnlockFlower(f));
    EXPECT_FALSE(storage()->unlockFlower(f));
    EXPECT_EQ(room().star, 4);
    EXPECT_EQ(f->state, StateLocked);
    EXPECT_EQ(f->lvl, 0);
    EXPECT_FALSE(storage()->canUnlockFlower(nullptr));
    EXPECT_FALSE(storage()->unlockFlower(nullptr));

    EXPECT_EQ(storage()->canGrowStar(f), 0);
    EXPECT_EQ(storage()->growFlower(f, 3), StateLocked);
    EXPECT_EQ(room().star, 4);
    EXPECT_EQ(storage()->growFlower(nullptr, 3), -1);
    EXPECT_EQ(storage()->canGrowStar(nullptr), 0);

    // A growing flower whose level is past its prices takes nothing.
    f->state = StateRunning;
    // Level 3 would read grow_star[3], but the list has three entries, so the level has to be
    // checked against the list before a price is taken. Both calls then move nothing.
    f->lvl = 3;
    EXPECT_EQ(storage()->canGrowStar(f), 0);
    EXPECT_EQ(storage()->growFlower(f, 2), StateRunning);
    EXPECT_EQ(room().star, 4);
    EXPECT_EQ(f->star, 0);
    // A negative move takes nothing either.
    f->lvl = 1;
    EXPECT_EQ(storage()->growFlower(f, -3), StateRunning);
    EXPECT_EQ(room().star, 4);
    EXPECT_EQ(f->star, 0);

    // useStar takes all or nothing: 5 out of 4 is refused without emptying the pool, while 3 out
    // of 4 leaves 1 and is saved.
    storage()->useStar(5);
    EXPECT_EQ(room().star, 4);
    storage()->useStar(3);
    EXPECT_EQ(room().star, 1);
    EXPECT_TRUE(storage()->enoughStar(1));
    EXPECT_FALSE(storage()->enoughStar(2));
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":1})");
}

TEST_F(Flowers, ProducingFlowerWhoseHourEndedWhileAwayIsReadyAfterTheLoad) {
    preset("player", playerAt(20));
    preset("flower_room", R"({"state":13,"index":1,"star":3})");
    // The end lies 400 seconds back, so the load makes the gold ready; flower 1 has 3500 seconds
    // left and only its current is moved to now. Start and end are left as they were in both.
    preset("flower_0", flowerText(14, 3, 0, 1, now - 4000, now - 4000, now - 400));
    preset("flower_1", flowerText(14, 2, 0, 1, now - 100, now - 100, now + 3500));
    loadStorage();
    EXPECT_EQ(flower(0)->timer.state, StateReady);
    EXPECT_EQ(flower(1)->timer.state, StateRunning);
    EXPECT_EQ(flower(1)->timer.current, now);
    EXPECT_EQ(stored("flower_0"), flowerText(14, 3, 0, 7, now - 4000, now, now - 400));
    EXPECT_EQ(stored("flower_1"), flowerText(14, 2, 0, 1, now - 100, now, now + 3500));
}

TEST_F(Flowers, LockedRoomProducesOnlyThroughTheCatchUp) {
    preset("player", playerAt(20));
    preset("flower_room", R"({"state":12,"index":0,"star":0})");
    preset("flower_0", flowerText(14, 3, 0, 1, now - 100, now - 100, now + 50));
    loadStorage();
    ASSERT_EQ(room().state, StateLocked);
    // The tick passes over a locked room, though 100 seconds would cover the 50 left. The catch-up
    // on resuming does not depend on the room being open: with the clock 60 seconds on, past the
    // end at 50, the gold is ready.
    storage()->onUpdate(100.0f);
    EXPECT_EQ(flower(0)->timer.state, StateRunning);
    EXPECT_EQ(flower(0)->timer.current, now);
    engine::WallClock::advance(60);
    storage()->onResume();
    EXPECT_EQ(flower(0)->timer.state, StateReady);
    EXPECT_EQ(stored("flower_0"), flowerText(14, 3, 0, 7, now - 100, now + 60, now + 50));

    // Waiting (every flower planted) and open rooms produce at the tick.
    for (int state : {StateUnlocked, StateWaiting, StateRunning}) {
        room().state = state;
        storage()->collectFlowerGold(flower(0));
        storage()->onUpdate(3600.0f);
        EXPECT_EQ(flower(0)->timer.state, StateReady) << state;
    }
}

TEST_F(Flowers, ClockBackDaysHoldsProductionToOneHour) {
    preset("player", playerAt(20));
    preset("flower_room", R"({"state":13,"index":0,"star":0})");
    // A countdown saved while the clock stood two days ahead. Taken as it is, its end would be two
    // days and 1800 seconds away; the load cuts that to 3600 seconds from now, the length of a
    // full production.
    preset("flower_0", flowerText(14, 3, 0, 1, now + 2 * 86400, now + 2 * 86400, now + 2 * 86400 + 1800));
    loadStorage();
    EXPECT_EQ(flower(0)->timer.current, now);
    EXPECT_EQ(flower(0)->timer.end, now + 3600);
}

TEST_F(Flowers, TableWithFewerStarPricesThanLevelsIsRejected) {
    // The first entry fits, with two prices for two levels; the second has three for four. One bad
    // entry rejects the whole table. The records are keyed by position, so leaving out a single
    // entry would hand later flowers the record of another.
    overrideAssets({{"data/flowerRoom.json", R"({"flowers":[{"max_lvl":2,"produce":40,"grow_star":[5,10]},
                                                           {"max_lvl":4,"produce":60,"grow_star":[7,9,3]}]})"}});
    preset("flower_0", flowerText(1, 1, 3));
    loadStorage();
    EXPECT_TRUE(room().flowers.empty());
    bool reported = false;
    for (const std::string& line : takeLog()) reported = reported || line.find("error") != std::string::npos;
    EXPECT_TRUE(reported);
    // The stored flowers wait for a table that fits.
    EXPECT_EQ(stored("flower_0"), flowerText(1, 1, 3));
    EXPECT_FALSE(has("flower_1"));
    EXPECT_EQ(storage()->gotoNextFlower(), nullptr);
    storage()->onSave();
    EXPECT_EQ(stored("flower_0"), flowerText(1, 1, 3));
}

TEST_F(Flowers, RejectsEntriesWithoutALevelOrWithPricesThatAreNoCounts) {
    // In turn: no levels, a price that is text, a negative price, and no price list. A list longer
    // than max_lvl is accepted, as the third flower of kThreeFlowers shows.
    for (const char* table :
         {R"({"flowers":[{"max_lvl":0,"grow_star":[]}]})", R"({"flowers":[{"max_lvl":2,"grow_star":[5,"ten"]}]})",
          R"({"flowers":[{"max_lvl":2,"grow_star":[5,-1]}]})", R"({"flowers":[{"max_lvl":2}]})"}) {
        SCOPED_TRACE(table);
        TearDown();
        SetUp();
        overrideAssets({{"data/flowerRoom.json", table}});
        loadStorage();
        EXPECT_TRUE(room().flowers.empty());
        EXPECT_FALSE(has("flower_0"));
    }
}

TEST_F(Flowers, UpgradedStoreStartsTheFlowersOverWithTheStarsOfEveryWin) {
    preset("player", playerAt(4, "1.0.0"));
    preset("level_1", R"({"state":13,"score":0,"star":3,"real_star":3,"shoot":0})");
    preset("level_2", R"({"state":13,"score":0,"star":2,"real_star":2,"shoot":0})");
    preset("level_3", R"({"state":13,"score":0,"star":1,"real_star":1,"shoot":0})");
    preset("flower_room", R"({"state":15,"index":2,"star":40})");
    preset("flower_0", flowerText(14, 3, 0, 1, now, now, now + 100));
    loadStorage();
    ASSERT_TRUE(storage()->isUpgraded());
    EXPECT_EQ(flower(0)->state, StateLocked);
    EXPECT_EQ(stored("flower_0"), flowerText(12, 0, 0));
    EXPECT_EQ(room().state, StateUnlocked);
    EXPECT_EQ(room().index, 0);
    // 3 + 2 + 1 stars from the three won levels; the 40 in the old room are replaced, not added
    // to.
    EXPECT_EQ(room().star, 6);
}

TEST_F(Flowers, UnreadableFlowerStartsOverAndAnUnreadableRoomOpensAtTheFirstGrowingFlower) {
    preset("player", playerAt(4));
    preset("flower_room", "{\"state\":13,");
    preset("flower_0", flowerText(14, 3, 0, 7, now, now, now));
    preset("flower_1", "[1]");
    preset("flower_2", flowerText(1, 1, 4));
    loadStorage();
    EXPECT_EQ(stored("flower_1"), flowerText(12, 0, 0));
    EXPECT_EQ(stored("flower_2"), flowerText(1, 1, 4));
    EXPECT_EQ(room().state, StateUnlocked);
    // With the room's record lost, the index is worked out from the flowers: flower 0 produces, so
    // flower 1 is current, although it has just been reset and flower 2 is the one growing. The
    // pool cannot be worked out this way and starts at 0.
    EXPECT_EQ(room().index, 1);
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":1,"star":0})");

    // Every flower producing: the room waits past the last.
    preset("flower_room", "nonsense");
    preset("flower_1", flowerText(14, 2, 0, 7, now, now, now));
    preset("flower_2", flowerText(14, 2, 0, 7, now, now, now));
    restart();
    EXPECT_EQ(room().state, StateWaiting);
    EXPECT_EQ(room().index, 3);
}

// A stored growing flower's stars against its level's need: one holding them all is ready (it
// could take no star and would never be upgraded), one short of them grows on.
TEST_F(Flowers, AStoredFlowersStateFollowsItsStarsAgainstItsLevelsNeed) {
    struct Case {
        int state;
        int lvl;
        int star;
        int wantState;
        int wantStar;
    };
    const Case cases[] = {
        {1, 1, 10, 7, 10},  // level 1 needs 10
        {1, 2, 25, 7, 20},  // more than level 2's 20
        {7, 1, 4, 1, 4},    // ready without the stars
        {1, 1, 9, 1, 9},
        {7, 2, 20, 7, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 1000 + c.lvl * 100 + c.star);
        TearDown();
        SetUp();
        preset("player", playerAt(4));
        preset("flower_room", R"({"state":13,"index":0,"star":0})");
        preset("flower_0", flowerText(c.state, c.lvl, c.star));
        loadStorage();
        EXPECT_EQ(flower(0)->state, c.wantState);
        EXPECT_EQ(flower(0)->lvl, c.lvl);
        EXPECT_EQ(flower(0)->star, c.wantStar);
        EXPECT_EQ(stored("flower_0"), flowerText(c.wantState, c.lvl, c.wantStar));
    }
}

// The current flower comes after every producing flower and before any other: a stored index
// outside that, or a room state that is none of the room's, is brought back and saved.
TEST_F(Flowers, AStoredRoomIndexOrStateOutOfRangeIsBroughtBack) {
    struct Case {
        const char* room;
        const char* flower0;  // null: not planted
        int wantIndex;
        int wantState;
    };
    const std::string producing = flowerText(14, 3, 0, 7, now, now, now);
    // The first flower that does not produce is the highest index allowed. With flower 0 producing
    // that is 1, so a stored 2 becomes 1, while 0 is kept as well, since the room may not have
    // moved on yet. Only an unknown state such as 99 is replaced; 15 stays even at index 0. The
    // pool's 2 stars survive in each case.
    const Case cases[] = {
        {R"({"state":13,"index":-4,"star":2})", nullptr, 0, StateUnlocked},
        {R"({"state":13,"index":2,"star":2})", nullptr, 0, StateUnlocked},  // flowers 0 and 1 left behind
        {R"({"state":13,"index":2,"star":2})", producing.c_str(), 1, StateUnlocked},
        {R"({"state":13,"index":1,"star":2})", producing.c_str(), 1, StateUnlocked},
        {R"({"state":13,"index":0,"star":2})", producing.c_str(), 0, StateUnlocked},  // moved on by the hub
        {R"({"state":99,"index":0,"star":2})", nullptr, 0, StateUnlocked},
        {R"({"state":15,"index":0,"star":2})", nullptr, 0, StateWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        TearDown();
        SetUp();
        preset("player", playerAt(4));
        preset("flower_room", c.room);
        if (c.flower0) preset("flower_0", c.flower0);
        loadStorage();
        EXPECT_EQ(room().index, c.wantIndex);
        EXPECT_EQ(room().state, c.wantState);
        EXPECT_EQ(room().star, 2);
        EXPECT_EQ(stored("flower_room"), R"({"state":)" + std::to_string(c.wantState) + R"(,"index":)" +
                                             std::to_string(c.wantIndex) + R"(,"star":2})");
    }
    // Every flower producing: past the last at most.
    TearDown();
    SetUp();
    preset("player", playerAt(4));
    // The largest signed 32-bit value has to be brought down before anything adds 1 to it or uses
    // it as a position; with three producing flowers it becomes 3.
    preset("flower_room", R"({"state":15,"index":2147483647,"star":0})");
    for (int i = 0; i < 3; ++i) preset("flower_" + std::to_string(i), flowerText(14, i == 0 ? 3 : 2, 0, 7, now, now, now));
    loadStorage();
    EXPECT_EQ(room().index, 3);
    EXPECT_EQ(room().state, StateWaiting);
    EXPECT_EQ(storage()->gotoNextFlower(), nullptr);
}

TEST_F(Flowers, MissingRoomOfAStoreThatIsNotUpgradedIsLocked) {
    // A player record without a room record means a game already in progress, so the room stays
    // locked until unlockFlowerRoom(), whereas a first start opens it during the load.
    preset("player", playerAt(4));
    loadStorage();
    EXPECT_EQ(room().state, StateLocked);
    EXPECT_EQ(stored("flower_room"), R"({"state":12,"index":0,"star":0})");
    storage()->unlockFlowerRoom();
    EXPECT_EQ(room().state, StateUnlocked);
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":0})");
}

TEST_F(Flowers, SpeedingProductionUpEndsItEarly) {
    loadStorage();
    zone::Flower* f = flower(1);
    f->state = StateAvailable;
    f->lvl = 2;
    storage()->collectFlowerGold(f);
    // Speeding moves the end toward now and leaves the clock alone: 3600 - 600 leaves 3000. The
    // second call brings the end to now itself, which finishes the production at once and makes
    // the call return true.
    storage()->speedFlower(f, 600);
    EXPECT_EQ(f->timer.end, now + 3000);
    EXPECT_EQ(f->timer.state, StateRunning);
    EXPECT_TRUE(storage()->speedFlower(f, 3000));
    EXPECT_EQ(f->timer.state, StateReady);
    EXPECT_EQ(f->timer.current, now);
    // The gold is ready and the flower still produces: its harvest shows.
    EXPECT_EQ(f->state, StateAvailable);
    EXPECT_EQ(stored("flower_1"), JsonTool::formatFlower(*f, ""));
    EXPECT_FALSE(storage()->haveFlowerTip());
}

TEST_F(Flowers, OnlyARunningGoldCountdownIsShortened) {
    loadStorage();
    zone::Flower* f = flower(1);
    f->state = StateAvailable;
    f->lvl = 2;
    f->timer.state = StateReady;  // the first gold, ready at once
    f->timer.end = static_cast<double>(now + 60);
    storage()->saveFlower(f);
    const std::string ready = stored("flower_1");
    // Ready gold has an end 60 seconds ahead but nothing to wait for, so the timer's state decides
    // and not its end.
    EXPECT_FALSE(storage()->canSpeedFlower(f));
    EXPECT_FALSE(storage()->speedFlower(f, 1200));
    EXPECT_EQ(f->timer.end, now + 60);
    EXPECT_EQ(stored("flower_1"), ready);

    storage()->collectFlowerGold(f);
    EXPECT_TRUE(storage()->canSpeedFlower(f));
    EXPECT_FALSE(storage()->speedFlower(f, 0));
    EXPECT_FALSE(storage()->speedFlower(f, -600));
    EXPECT_EQ(f->timer.end, now + 3600);

    zone::Flower* growing = flower(0);
    growing->state = StateRunning;
    growing->lvl = 1;
    growing->timer.state = StateRunning;  // a stray countdown on a flower that does not produce
    growing->timer.end = static_cast<double>(now + 600);
    // The flower's own state has to agree with the timer's: this timer runs, but the flower is
    // growing and not producing, so its end stays.
    EXPECT_FALSE(storage()->canSpeedFlower(growing));
    EXPECT_FALSE(storage()->speedFlower(growing, 1200));
    EXPECT_EQ(growing->timer.end, now + 600);
    EXPECT_FALSE(storage()->canSpeedFlower(nullptr));
    EXPECT_FALSE(storage()->speedFlower(nullptr, 1200));
}

}  // namespace
}  // namespace quorvane
