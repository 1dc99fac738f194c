// Levels, the unlock rules and the guide records.
#include <string>

#include "data/storage_data.h"
#include "engine/settings_store.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// The text serves both as preset input and as the exact text expected back from the store, so
// field order and the absence of spaces matter. Score and shoot stay 0, so a level saved with
// other values there would fail the comparison.
std::string levelText(int state, int star = 0, int realStar = 0) {
    return "{\"state\":" + std::to_string(state) + ",\"score\":0,\"star\":" + std::to_string(star) +
           ",\"real_star\":" + std::to_string(realStar) + ",\"shoot\":0}";
}

// WinCase rows compare this byte for byte with the saved player, so it must list the fields in the
// order the store writes them. Day 1 and version 1.1.0 are fixed; a load or win that changed
// either would show up as a mismatch.
std::string playerAt(int level, int passLevel = 0) {
    return R"({"day":1,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
           R"("pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":)" + std::to_string(passLevel) +
           R"(,"stats":false,"reward_rate":false,"attr":0})";
}

class Levels : public StorageFixture {
protected:
    // A store in which levels 1 to unlock - 1 are won with 2 stars and `unlock` is open.
    void progressTo(int unlock) {
        // Presets must be in place before loadStorage reads them. For unlock 5 this gives levels 1
        // to 4 the text levelText(13, 2, 2), level 5 the text levelText(13) with no stars, and the
        // player level 5.
        preset("player", playerAt(unlock));
        for (int n = 1; n < unlock && n <= StorageData::kLevelCount; ++n)
            preset("level_" + std::to_string(n), levelText(13, 2, 2));
        // The guard matters for an unlock level past the last record, such as 341, which is the
        // player's level once everything is won and has no level of its own to open.
        if (unlock <= StorageData::kLevelCount) preset("level_" + std::to_string(unlock), levelText(13));
        loadStorage();
    }
    // Returns the live record by reference, so a test can also change the state in memory, as the
    // toUnlockLevel test does.
    Level& level(int n) { return storage()->getLevel(n); }
};

TEST_F(Levels, FirstStartOpensLevelOneAndLocksTheRest) {
    loadStorage();
    EXPECT_EQ(level(1).state, StateUnlocked);
    EXPECT_EQ(level(2).state, StateLocked);
    EXPECT_EQ(level(340).state, StateLocked);
    EXPECT_EQ(storage()->getCurrentLevel(), 1);
    EXPECT_EQ(storage()->getUnlockLevel(), 1);
    EXPECT_EQ(level(7).type, "Star");
    EXPECT_EQ(level(8).type, "Bird");
    EXPECT_EQ(level(6).type, "Bird");
    EXPECT_EQ(storage()->getRewardBox(StarBox)->amount, 0);
}

// Numbers without a record answer a blank record of their own that saving never writes.
TEST_F(Levels, LevelWithoutARecordIsADetachedBlankThatIsNeverWritten) {
    loadStorage();
    // 0 and 341 sit right outside the valid range of 1 to 340, while -3 and 100000 lie further out
    // on each side.
    for (int n : {0, -3, 341, 100000}) {
        Level& blank = storage()->getLevel(n);
        EXPECT_NE(&blank, &level(1));
        EXPECT_EQ(blank.state, StateUnset);
        // The blank is dirtied on purpose. Neither form of saveLevel may write a key for it, and
        // the next getLevel must hand out an unset record again, so nothing written to a blank
        // carries over to a later caller.
        blank.state = StateFirstCrown;
        blank.star = 3;
        storage()->saveLevel(blank);
        storage()->saveLevel(n);
        EXPECT_FALSE(has("level_" + std::to_string(n)));
        EXPECT_EQ(storage()->getLevel(n).state, StateUnset);
        EXPECT_EQ(storage()->getLevel(n).star, 0);
    }
    // Level 1 is checked last, in memory and in its stored text, to show that the writes to the
    // blanks did not land in a real record.
    EXPECT_EQ(level(1).state, StateUnlocked);
    EXPECT_EQ(stored("level_1"), levelText(13));
}

// One row of the win table: the store before the win, the arguments of successLevel, and what must
// hold afterwards. In the rows below, the answer equals the level's star field after the call,
// which is 0 for a locked level.
struct WinCase {
    const char* name;
    int unlock;  // the store's unlock level before the win
    int level;
    bool crown;
    int stars;
    // After:
    int answer;
    int state;
    int star;
    int realStar;
    int unlockAfter;
    int passLevel;
    int poolGrowth;
    int nextState;  // state of level + 1, or -2 when not checked
};

// A win counts as a first win when the level is the unlock level: star and real_star both take the
// new stars, the pool grows by them, and level and pass_level rise by one. A replay of level 3
// with 1 star keeps star at 2, sets only real_star to 1 and adds nothing to the pool. A crown
// gives state 19 on a first win and 18 on a replay.
TEST_F(Levels, SuccessLevelRecordsFirstWinsAndReplays) {
    const WinCase cases[] = {
        {"first win without crown", 5, 5, false, 3, 3, 13, 3, 3, 6, 1, 3, 13},
        {"first win with crown", 5, 5, true, 1, 1, 19, 1, 1, 6, 1, 1, 13},
        {"replay with crown", 5, 3, true, 1, 2, 18, 2, 1, 5, 0, 0, 13},
        {"replay without crown", 5, 3, false, 3, 2, 13, 2, 3, 5, 0, 0, 13},
        {"locked level", 5, 9, true, 3, 0, 12, 0, 0, 5, 0, 0, -2},
        {"last level first win", 340, 340, true, 2, 2, 19, 2, 2, 341, 1, 2, -2},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp and TearDown once around the whole test, so the loop calls them
        // itself to give each row a fresh fixture. TearDown comes first because SetUp has already
        // run, and the framework's own final TearDown closes the last row.
        TearDown();
        SetUp();
        progressTo(c.unlock);
        // Read after progressTo, so the check measures only what the win adds and not what the
        // load left in the pool.
        const int pool = storage()->getFlowerRoom()->star;
        EXPECT_EQ(storage()->successLevel(c.level, c.crown, c.stars), c.answer);
        EXPECT_EQ(level(c.level).state, c.state);
        EXPECT_EQ(level(c.level).star, c.star);
        EXPECT_EQ(level(c.level).real_star, c.realStar);
        EXPECT_EQ(storage()->getPlayer()->level, c.unlockAfter);
        EXPECT_EQ(storage()->getPlayer()->pass_level, c.passLevel);
        EXPECT_EQ(storage()->getFlowerRoom()->star, pool + c.poolGrowth);
        if (c.nextState != -2) {
            EXPECT_EQ(level(c.level + 1).state, c.nextState);
        }
        // What changed is stored at once.
        EXPECT_EQ(stored("level_" + std::to_string(c.level)), levelText(c.state, c.star, c.realStar));
        EXPECT_EQ(stored("player"), playerAt(c.unlockAfter, c.passLevel));
    }
}

TEST_F(Levels, FirstWinOpensTheNextLevelAndMakesItCurrent) {
    progressTo(5);
    storage()->successLevel(5, false, 3);
    EXPECT_EQ(storage()->getCurrentLevel(), 6);
    EXPECT_EQ(stored("level_6"), levelText(13));
    // The pool holds only the 3 stars of this win. The 8 stars of the four preset levels are not
    // in it, because this load is not an upgrade.
    EXPECT_EQ(stored("flower_room"), R"({"state":12,"index":0,"star":3})");
    // A second crowned replay keeps the replay crown.
    storage()->successLevel(5, true, 1);
    EXPECT_EQ(level(5).state, StateReplayCrown);
    // The best result and the latest one part here: star keeps the 3 of the first win, while
    // real_star follows the replay down to 1.
    EXPECT_EQ(level(5).star, 3);
    EXPECT_EQ(level(5).real_star, 1);
    storage()->successLevel(5, true, 2);
    EXPECT_EQ(level(5).state, StateReplayCrown);
    EXPECT_EQ(storage()->getFlowerRoom()->star, 3);
}

// After the last level is won the unlock level is 341: replaying 340 is a replay, not a second
// first win that would grant its stars again.
TEST_F(Levels, ReplayingTheLastLevelAfterWinningItIsAReplay) {
    progressTo(340);
    storage()->successLevel(340, false, 2);
    EXPECT_TRUE(storage()->isMaxLevel());
    // The player record holds 341 after this win, but getUnlockLevel and getCurrentLevel stop at
    // 340, so callers do not receive a number without a record.
    EXPECT_EQ(storage()->getUnlockLevel(), 340);
    EXPECT_EQ(storage()->getCurrentLevel(), 340);
    EXPECT_FALSE(has("level_341"));
    const int pool = storage()->getFlowerRoom()->star;

    EXPECT_EQ(storage()->successLevel(340, true, 3), 2);
    EXPECT_EQ(level(340).state, StateReplayCrown);
    EXPECT_EQ(level(340).real_star, 3);
    EXPECT_EQ(storage()->getPlayer()->level, 341);
    EXPECT_EQ(storage()->getPlayer()->pass_level, 1);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool);
    // With no level left to open, toUnlockLevel answers StateDone instead of the state of some
    // level.
    EXPECT_EQ(storage()->toUnlockLevel(), StateDone);

    // Loading again from the stored level 341 must lead to the same end state, not to a current
    // level beyond the table.
    restart();
    EXPECT_TRUE(storage()->isMaxLevel());
    EXPECT_EQ(storage()->getCurrentLevel(), 340);
}

TEST_F(Levels, StarsAndCrownsAreCountedAtLoad) {
    // The unlock level 9 lies above the last open record on purpose. The load makes 7 the current
    // level, looking past the locked level 6, and leaves the player's level at 9 instead of
    // lowering it.
    preset("player", playerAt(9));
    preset("level_1", levelText(13, 3, 3));
    preset("level_2", levelText(10, 2, 1));
    preset("level_3", levelText(19, 3, 3));
    preset("level_4", levelText(18, 1, 3));
    preset("level_5", levelText(10, 1, 1));
    preset("level_6", levelText(12, 3, 3));
    preset("level_7", levelText(13, 2, 2));
    loadStorage();
    // 13 and 10 count their stars; 10 counts a collected crown; 18, 19 and locked count nothing.
    EXPECT_EQ(storage()->getRewardBox(StarBox)->amount, 3 + 2 + 1 + 2);
    EXPECT_EQ(storage()->getRewardBox(CrownBox)->amount, 2);
    EXPECT_EQ(storage()->getCurrentLevel(), 7);
    EXPECT_EQ(storage()->getPlayer()->level, 9);

    // Counted anew, not added up, at the next load.
    restart();
    EXPECT_EQ(storage()->getRewardBox(StarBox)->amount, 8);
    EXPECT_EQ(storage()->getRewardBox(CrownBox)->amount, 2);
}

TEST_F(Levels, UnlockLevelRisesToTheCurrentLevelAndAnUpgradeRefillsTheStarPool) {
    // The older version is what makes this load an upgrade. Level 3 is open while the player says
    // 2, so the unlock level rises to 3, and the pool is refilled with the stars of the won
    // levels, 3 + 2 = 5.
    preset("player", R"({"day":1,"version":"1.0.0","level":2})");
    preset("level_1", levelText(13, 3, 3));
    preset("level_2", levelText(13, 2, 2));
    preset("level_3", levelText(13));
    loadStorage();
    EXPECT_TRUE(storage()->isUpgraded());
    EXPECT_EQ(storage()->getPlayer()->level, 3);
    EXPECT_EQ(storage()->getFlowerRoom()->star, 5);
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":0,"star":5})");
}

// A level text that does not read is rebuilt from where it stands against the unlock level.
TEST_F(Levels, UnreadableLevelIsRebuiltFromTheUnlockLevel) {
    // With unlock level 6, a damaged record at or below 6 comes back as 13 without stars, and
    // level 9 comes back as 12. Truncated JSON, an array, and objects with state 4 or -1 are all
    // treated as damaged.
    preset("player", playerAt(6));
    for (int n = 1; n <= 5; ++n) preset("level_" + std::to_string(n), levelText(13, 1, 1));
    preset("level_6", levelText(13));
    preset("level_3", "{\"state\":13,");
    preset("level_5", "[]");
    // This replaces the readable text preset for level 6 above, so the unlock level itself is
    // among the records to rebuild.
    preset("level_6", R"({"state":-1,"star":0})");
    preset("level_9", "garbage");
    preset("level_1", R"({"state":4})");
    loadStorage();
    EXPECT_EQ(stored("level_1"), levelText(13));
    EXPECT_EQ(stored("level_3"), levelText(13));
    EXPECT_EQ(stored("level_5"), levelText(13));
    EXPECT_EQ(stored("level_6"), levelText(13));
    EXPECT_EQ(stored("level_9"), levelText(12));
    EXPECT_EQ(stored("level_4"), levelText(13, 1, 1));
    EXPECT_EQ(storage()->getCurrentLevel(), 6);
    // Rebuilt levels lose their stars. Only levels 2 and 4 keep their single star, which makes 2.
    EXPECT_EQ(storage()->getRewardBox(StarBox)->amount, 2);
}

// The expected states after doUnlock(level). 12 means still locked; an opened ball reads 8, the
// balloon 7, the daily reward 14 and the starter pack 16.
struct UnlockCase {
    int level;
    int rainbow, fire, lightning, balloon, daily, starter;
};

// The rows stand on both sides of each threshold: rainbow at 8, balloon at 10, fire at 15, daily
// reward at 18, lightning at 20 and starter pack at 22. When a threshold moves, the row before it
// must move too, or an early opening goes unnoticed.
TEST_F(Levels, UnlockRulesOpenFeaturesAtTheirLevels) {
    const UnlockCase cases[] = {
        {7, 12, 12, 12, 12, 12, 12}, {8, 8, 12, 12, 12, 12, 12}, {9, 8, 12, 12, 12, 12, 12}, {10, 8, 12, 12, 7, 12, 12},
        {14, 8, 12, 12, 7, 12, 12},  {15, 8, 8, 12, 7, 12, 12},  {17, 8, 8, 12, 7, 12, 12},  {18, 8, 8, 12, 7, 14, 12},
        {19, 8, 8, 12, 7, 14, 12},   {20, 8, 8, 8, 7, 14, 12},   {21, 8, 8, 8, 7, 14, 12},   {22, 8, 8, 8, 7, 14, 16},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        loadStorage();
        // These three are locked by hand so that a row tests the rule and not the state the load
        // happened to give. The change is not saved, so the texts read next are those from the
        // load, and a difference later means that doUnlock saved the record.
        storage()->getDailyReward()->state = StateLocked;
        storage()->getBalloon()->state = StateLocked;
        storage()->getStarterPack()->state = StateLocked;
        const std::string balloon = stored("balloon");
        const std::string daily = stored("daily_reward");
        const std::string starter = stored("starter_pack");
        storage()->doUnlock(c.level);
        EXPECT_EQ(storage()->getItem(RainbowBall)->state, c.rainbow);
        EXPECT_EQ(storage()->getItem(FireBall)->state, c.fire);
        EXPECT_EQ(storage()->getItem(LightningBall)->state, c.lightning);
        EXPECT_EQ(storage()->getBalloon()->state, c.balloon);
        EXPECT_EQ(storage()->getDailyReward()->state, c.daily);
        EXPECT_EQ(storage()->getStarterPack()->state, c.starter);
        // What opens is saved at once.
        EXPECT_EQ(stored("balloon") != balloon, c.balloon == 7);
        EXPECT_EQ(stored("daily_reward") != daily, c.daily == 14);
        EXPECT_EQ(stored("starter_pack") != starter, c.starter == 16);
        if (c.balloon == 7) {
            // The balloon does not open with an empty timer: it stands at 1200 of 1440, with 240
            // left to run.
            EXPECT_EQ(storage()->getBalloon()->current, 1200);
            EXPECT_EQ(storage()->getBalloon()->end, 1440);
        }
    }
}

TEST_F(Levels, UnlockRulesLeaveRecordsThatAreNotLocked) {
    loadStorage();
    storage()->getBalloon()->state = StateRunning;
    storage()->getDailyReward()->state = StateTaken;
    storage()->getStarterPack()->state = StateNew;
    storage()->getItem(FireBall)->state = StateUnlocked;
    // Level 30 is beyond all the thresholds above, so an unlocked state check is all that keeps
    // these records as they are. Without it the running balloon would be reset and the taken
    // reward offered again.
    storage()->doUnlock(30);
    EXPECT_EQ(storage()->getBalloon()->state, StateRunning);
    EXPECT_EQ(storage()->getDailyReward()->state, StateTaken);
    EXPECT_EQ(storage()->getStarterPack()->state, StateNew);
    EXPECT_EQ(storage()->getItem(FireBall)->state, StateUnlocked);
}

// The template's guides unlock at levels 1, 2, 3, 8, 15, 20, 5, 6: one per call, in list order.
TEST_F(Levels, EachUnlockArmsAtMostOneGuide) {
    loadStorage();
    // Turns the guide list into one letter per guide, so a single comparison shows which were
    // armed and that no other changed.
    auto armed = [this] {
        std::string states;
        for (const zone::Guide& g : storage()->getGuides())
            states += g.state == StateUnlocked ? 'A' : (g.state == StateLocked ? 'L' : '?');
        return states;
    };
    EXPECT_EQ(armed(), "ALLLLLLL");
    storage()->doUnlock(1);
    EXPECT_EQ(armed(), "ALLLLLLL");
    // At level 30 all the remaining guides qualify, yet only the next one in the list is armed.
    // The following call arms the one after it.
    storage()->doUnlock(30);
    EXPECT_EQ(armed(), "AALLLLLL");
    storage()->doUnlock(30);
    EXPECT_EQ(armed(), "AAALLLLL");
    EXPECT_EQ(stored("guide_2"), R"({"state":13,"step":0})");
    // The guides still locked need level 5 or more, so level 2 finds none. At level 8 the guides
    // at indexes 3, 6 and 7 all qualify, and index 3 wins by list order, not by lowest level.
    EXPECT_EQ(storage()->unlockGuide(2), nullptr);
    EXPECT_EQ(storage()->unlockGuide(8), &storage()->getGuide(3));
}

TEST_F(Levels, WinsArmTheGuidesOfTheLevelsReached) {
    loadStorage();
    EXPECT_EQ(storage()->findGuide(1), &storage()->getGuide(0));
    // Winning level 1 raises the unlock level to 2, which arms the guide for level 2. findGuide(3)
    // stays null until level 2 is won, because the guide for level 3 is still locked.
    storage()->successLevel(1, false, 3);
    EXPECT_EQ(storage()->getGuide(1).state, StateUnlocked);
    EXPECT_EQ(storage()->getGuide(2).state, StateLocked);
    EXPECT_EQ(storage()->findGuide(2), &storage()->getGuide(1));
    EXPECT_EQ(storage()->findGuide(3), nullptr);
    storage()->successLevel(2, false, 3);
    EXPECT_EQ(storage()->findGuide(3), &storage()->getGuide(2));
    storage()->successLevel(3, false, 3);
    storage()->successLevel(4, false, 3);
    // Winning level 4 reaches level 5, whose guide is at index 6. Indexes 3 to 5 need levels 8, 15
    // and 20, so the search passes over them without stopping.
    EXPECT_EQ(storage()->findGuide(5), &storage()->getGuide(6));
}

// A guide stored in state 1 is either finished or begun again. Guide 7 has 5 steps, so step 5
// loads as state 10, while step 3 goes back to 0. State 10 keeps its step, and unreadable text
// counts as state 10, so a damaged record does not replay its guide.
TEST_F(Levels, GuidesLoadByTheirStoredState) {
    struct Case {
        int guide;
        const char* text;
        int state;
        int step;
    };
    const Case cases[] = {
        {7, R"({"state":1,"step":5})", 10, 5},
        {7, R"({"state":1,"step":3})", 1, 0},
        {3, R"({"state":1,"step":2})", 1, 0},
        {3, R"({"state":10,"step":2})", 10, 2},
        {4, R"({"state":13,"step":2})", 13, 0},
        {5, "{broken", 10, 0},
        {5, "3", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.guide) + " " + c.text);
        TearDown();
        SetUp();
        preset("guide_" + std::to_string(c.guide), c.text);
        // loadStages(0) is enough here: it loads the guides and also writes the corrected text
        // back.
        loadStages(0);
        const zone::Guide& guide = storage()->getGuide(c.guide);
        EXPECT_EQ(guide.state, c.state);
        EXPECT_EQ(guide.step, c.step);
        EXPECT_EQ(stored("guide_" + std::to_string(c.guide)),
                  "{\"state\":" + std::to_string(c.state) + ",\"step\":" + std::to_string(c.step) + "}");
    }
}

// Template values are checked by index because other tests rely on these positions, such as index
// 6 for level 5. The id must equal the index for a guide's record and its stored key to agree.
TEST_F(Levels, GuideRecordsCarryTheTemplateData) {
    loadStages(0);
    const int levels[] = {1, 2, 3, 8, 15, 20, 5, 6};
    const int steps[] = {2, 3, 4, 4, 4, 4, 3, 5};
    for (int i = 0; i < StorageData::kGuideCount; ++i) {
        EXPECT_EQ(storage()->getGuide(i).id, i);
        EXPECT_EQ(storage()->getGuide(i).level, levels[i]);
        EXPECT_EQ(storage()->getGuide(i).steps, steps[i]);
        EXPECT_FALSE(storage()->getGuide(i).key.empty());
    }
    EXPECT_EQ(storage()->getGuide(3).key, "RainbowBall");
}

TEST_F(Levels, FindGuideRestartsUnfinishedRunningGuides) {
    loadStorage();
    zone::Guide& two = storage()->getGuide(2);
    two.state = StateRunning;
    two.step = 2;
    zone::Guide& six = storage()->getGuide(6);
    six.state = StateRunning;
    six.step = 3;  // at its last step: passed over
    // Guide 2 was at step 2 of 4, so finding it sets it back to unlocked at step 0 and saves that.
    // Guide 6 is at step 3 of 3, so findGuide(5) answers null and leaves it running.
    EXPECT_EQ(storage()->findGuide(3), &two);
    EXPECT_EQ(two.state, StateUnlocked);
    EXPECT_EQ(two.step, 0);
    EXPECT_EQ(stored("guide_2"), R"({"state":13,"step":0})");
    EXPECT_EQ(six.state, StateRunning);
    EXPECT_EQ(storage()->findGuide(5), nullptr);
    EXPECT_EQ(storage()->findGuide(1), &storage()->getGuide(0));
}

TEST_F(Levels, GuideNumbersAreCheckedBeforeUse) {
    loadStorage();
    // For guide 0, whose level is 1, both 1 and -1 are accepted and 2 is not. The -1 does not lift
    // the state check: guide 1 is still locked after a first load and is refused.
    EXPECT_EQ(storage()->needGuide(0, 1), &storage()->getGuide(0));
    EXPECT_EQ(storage()->needGuide(0, -1), &storage()->getGuide(0));
    EXPECT_EQ(storage()->needGuide(0, 2), nullptr);
    EXPECT_EQ(storage()->needGuide(1, -1), nullptr);
    for (int index : {-1, 8, 1000}) {
        EXPECT_EQ(storage()->needGuide(index, -1), nullptr);
        zone::Guide& blank = storage()->getGuide(index);
        EXPECT_EQ(blank.state, StateUnset);
        blank.state = StateDone;
        storage()->saveGuide(&blank);
        EXPECT_FALSE(has("guide_" + std::to_string(index)));
        EXPECT_EQ(storage()->getGuide(index).state, StateUnset);
    }
    // Saving null must do nothing. A guide that did not come from the store is judged by its id,
    // and 12 is outside 0 to 7, so no key is written.
    storage()->saveGuide(nullptr);
    zone::Guide stray;
    stray.id = 12;
    storage()->saveGuide(&stray);
    EXPECT_FALSE(has("guide_12"));
}

TEST_F(Levels, ToUnlockLevelOpensTheUnlockLevelAndAnswersItsPreviousState) {
    progressTo(4);
    // Level 4 is locked and the current level moved away by hand, so the call has both to repair.
    // It answers the state from before the repair, which tells the caller that the level was
    // opened just now.
    level(4).state = StateLocked;
    storage()->setCurrentLevel(1);
    EXPECT_EQ(storage()->toUnlockLevel(), StateLocked);
    EXPECT_EQ(level(4).state, StateUnlocked);
    EXPECT_EQ(storage()->getCurrentLevel(), 4);
    EXPECT_EQ(stored("level_4"), levelText(13));
    EXPECT_TRUE(storage()->isFirstPlay(4));
    EXPECT_FALSE(storage()->needTipStar());

    // Level 2 was preset with 2 stars, so this shows that getCrown also raises both star fields to
    // 3 and saves the record.
    storage()->getCrown(2);
    EXPECT_EQ(stored("level_2"), levelText(19, 3, 3));
}

}  // namespace
}  // namespace quorvane
