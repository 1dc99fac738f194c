// A level's road through the screens of this part: the start screen in the hub spends a heart
// and loads the level, the tally counts the won level, the success screen pays and leaves for
// the hub with the result saved; a lost level goes through the revive offer, the fail screen
// and the start screen back into the level.
//
// LevelRoad looks at the screens alone: a registered display and a board stand where the
// level would be played. PlayedRoad walks the same road as a player does, from the real boot
// through the real display and board, with the level played by shots through the touch path.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>

#include "app/touch_player.h"
#include "ui/relife_ui.h"

#include "tests/game/board_fixture.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/level_ui.h"
#include "ui/stats_score_ui.h"
#include "ui/success_ui.h"

namespace quorvane::test {
namespace {

class LevelRoad : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        manager->setSceneFlag(FarmFlag);
        storage->getPlayer()->level = 5;
        setHearts(6, StateRunning);
        setGold(100);
    }
    BaseUI* top() { return topUI(); }
};

TEST_F(LevelRoad, StartPlayTallySuccessAndTheSavedResult) {
    openAs<LevelUI>(LevelFlag, "5");
    step(0.5f);
    ASSERT_TRUE(press("PlayBtn"));
    step(1.6f);
    EXPECT_EQ(storage->getHeart()->amount, 5);
    EXPECT_EQ(game->getCurrentLevel(), 5);
    EXPECT_EQ(game->gameInfo.shoot, 20);
    ASSERT_EQ(pushes(TransitionFlag), 1u);
    EXPECT_EQ(manager->getToUIFlag(), GameFlag);

    // The level is played and won with 950 points.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    enterLevel();
    game->gameInfo.score = 950;
    game->gotoStatsScore();
    stepFrames(1);
    ASSERT_NE(dynamic_cast<StatsScoreUI*>(top()), nullptr);
    EXPECT_EQ(game->gameInfo.stars, 3);
    step(3.0f);  // the count, 1 s, the exit clip
    ASSERT_NE(dynamic_cast<SuccessUI*>(top()), nullptr);
    EXPECT_EQ(game->getGameState(), game::Won);
    EXPECT_EQ(storage->getHeart()->amount, 6);  // the heart came back
    step(0.5f);
    ASSERT_TRUE(press("NextBtn"));
    step(6.0f);
    EXPECT_EQ(gold(), 109);
    EXPECT_EQ(pushes(LoadFlag), 1u);
    EXPECT_TRUE(game->isContinue());

    // The result is in the settings store, not only in memory.
    EXPECT_EQ(storage->getUnlockLevel(), 6);
    rapidjson::Document saved;
    saved.Parse(settings().getStringForKey("level_5").c_str());
    ASSERT_TRUE(saved.IsObject());
    EXPECT_EQ(saved["real_star"].GetInt(), 3);
}

TEST_F(LevelRoad, ALossGoesThroughTheReviveOfferAndTheFailScreenBackToTheStartScreen) {
    enterLevel();
    ASSERT_TRUE(game->gotoGame(5));
    game->gameInfo.used = game->gameInfo.shoot;  // every shot spent, the goal open
    game->setGameState(game->checkGameOver());
    stepFrames(1);
    ASSERT_EQ(game->getGameState(), game::Revive);
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->getUIFlag(), RelifeFlag);
    step(0.5f);
    const int fails = game->getFailNum();
    ASSERT_TRUE(press("ExitBtn"));
    step(0.5f);
    EXPECT_EQ(game->getGameState(), game::Failed);
    ASSERT_EQ(top()->getUIFlag(), FailFlag);
    EXPECT_EQ(game->getFailNum(), fails + 1);
    ASSERT_TRUE(press("RetryBtn"));
    step(0.5f);
    ASSERT_EQ(top()->getUIFlag(), LevelFlag);
    EXPECT_EQ(top()->getFromUiIntent().param, "5");
    EXPECT_EQ(game->gameInfo.used, 0);  // the counters start again
    ASSERT_TRUE(press("PlayBtn"));
    step(1.6f);
    // Inside a level Play restarts the board in place: no scene change.
    EXPECT_EQ(pushes(TransitionFlag), 0u);
    EXPECT_EQ(game->getCurrentLevel(), 5);
    EXPECT_EQ(game->gameInfo.shoot, 20);
    EXPECT_EQ(storage->getHeart()->amount, 5);
    EXPECT_EQ(game->getGameState(), game::SetUp);
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// The whole application booted to its title on a fresh save, with the road's small levels:
// on level 7 one shot straight up clears the board and wins, on level 12 the one shot there is
// a red one that pops nothing on a blue board. (Its file queues red three times: with one
// colour left on the board the launcher re-rolls a red before the shot, and the re-roll takes
// the next queued red.)
class PlayedRoad : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/road");
        boot();
        screens = SceneManager::getInstance();
        game = GameManager::getInstance();
        ASSERT_TRUE(stepUntil([this] { return isReady(MainFlag); }, 600)) << "no title";
        storage = StorageData::getInstance();
    }

    // Frames until the condition holds; false when it did not within `frames`.
    bool stepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    bool isReady(UIFlag flag) const {
        const BaseUI* top = topUI();
        return top && top->getUIFlag() == flag && top->isTouchAvailable();
    }
    // Waits for the screen to take touches, then taps its widget.
    void tapOn(UIFlag flag, const std::string& widget) {
        ASSERT_TRUE(stepUntil([this, flag] { return isReady(flag); }, 900)) << "screen " << flag << " not ready";
        ASSERT_TRUE(player.tapWidget(topUI(), widget)) << widget;
    }
    // The player's next level is this one, as when every level before it is won.
    void nextToWin(int level) { storage->getPlayer()->level = level; }

    // From the start screen, as the hub opens it, into the level; the frame where the first
    // shot can be aimed.
    void startFromTheHub(int level) {
        BaseUI* start = play::openStartScreen(level);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->getFromUiIntent().param, std::to_string(level));
        tapOn(LevelFlag, "PlayBtn");
        ASSERT_TRUE(stepUntil([] { return play::TouchPlayer::canShoot(); }, 900)) << "no first shot";
    }
    size_t count(bool pushed, int flag) const {
        size_t n = 0;
        for (const StackEvent& e : stackEvents()) n += e.pushed == pushed && e.flag == flag;
        return n;
    }
    // What the settings file on disk holds for a key, as JSON.
    rapidjson::Document stored(const std::string& key) const {
        rapidjson::Document doc;
        const std::string text = onDisk(key);
        if (!text.empty()) doc.Parse(text.c_str());
        return doc;
    }
    int storedInt(const std::string& key, const char* member) const {
        const rapidjson::Document doc = stored(key);
        if (!doc.IsObject() || !doc.HasMember(member) || !doc[member].IsInt()) return -1;
        return doc[member].GetInt();
    }

    play::TouchPlayer player;
    SceneManager* screens = nullptr;
    GameManager* game = nullptr;
    StorageData* storage = nullptr;
};

TEST_F(PlayedRoad, AWonLevelGoesFromTheStartScreenThroughTheTallyAndSuccessToTheHubWithItsResultSaved) {
    nextToWin(7);
    const int hearts = storage->getHeart()->amount;
    const int gold = storage->getItemAmount(Gold);
    ASSERT_GT(hearts, 0);
    clearRecords();

    ASSERT_NO_FATAL_FAILURE(startFromTheHub(7));
    EXPECT_EQ(storage->getHeart()->amount, hearts - 1);
    EXPECT_EQ(screens->getSceneFlag(), GameFlag);
    EXPECT_EQ(game->getCurrentLevel(), 7);
    EXPECT_FALSE(game->getIsOldLevel());
    const std::vector<int> into = pushedFlags();
    ASSERT_GE(into.size(), 3u);
    EXPECT_EQ(std::vector<int>(into.begin(), into.begin() + 3), (std::vector<int>{LevelFlag, TransitionFlag, GameFlag}));
    EXPECT_EQ(count(false, LevelFlag), 1u);

    const play::TouchPlayer::Shot shot = player.shoot(90.0f);
    ASSERT_TRUE(shot.fired);
    EXPECT_EQ(shot.colour, 0);

    ASSERT_TRUE(stepUntil([this] { return topUI() && topUI()->getUIFlag() == StatsScoreFlag; }, 900));
    // Every cell popped with the one shot; the four shots left are paid at 500 each.
    EXPECT_EQ(game->gameInfo.found, 11);
    EXPECT_EQ(game->gameInfo.used, 1);
    EXPECT_GE(game->gameInfo.score, 4 * 500 + 21 * 10);
    EXPECT_EQ(game->gameInfo.stars, 3);

    ASSERT_TRUE(stepUntil([this] { return isReady(SuccessFlag); }, 900));
    EXPECT_EQ(game->getGameState(), game::Won);
    EXPECT_EQ(count(false, StatsScoreFlag), 1u);
    EXPECT_EQ(storage->getHeart()->amount, hearts);  // a won level gives its heart back
    EXPECT_EQ(storedInt(storage->getStorageKey(HeartSection), "amount"), hearts);
    // The result is on disk before the player leaves the screen.
    EXPECT_EQ(storedInt("level_7", "real_star"), 3);
    EXPECT_EQ(storedInt(storage->getStorageKey(PlayerSection), "level"), 8);
    EXPECT_EQ(storage->getUnlockLevel(), 8);

    tapOn(SuccessFlag, "NextBtn");
    ASSERT_TRUE(stepUntil([this] { return count(true, LoadFlag) == 1 && !screens->isChangingUI(); }, 900));
    step(1.0f);
    EXPECT_EQ(count(false, SuccessFlag), 1u);
    EXPECT_EQ(count(true, SuccessFlag), 1u);
    EXPECT_EQ(count(true, LoadFlag), 1u);
    EXPECT_TRUE(game->isContinue());  // the hub opens the next level's start screen
    EXPECT_EQ(screens->getSceneFlag(), FarmFlag);
    EXPECT_EQ(storage->getHeart()->amount, hearts);
    EXPECT_EQ(storedInt(storage->getStorageKey(HeartSection), "amount"), hearts);
    // Three gold for each of the three stars, paid once, and written.
    EXPECT_EQ(storage->getItemAmount(Gold), gold + 9);
    EXPECT_EQ(storedInt("Gold", "amount"), gold + 9);
    EXPECT_EQ(storedInt("level_7", "real_star"), 3);
    EXPECT_EQ(storedInt(storage->getStorageKey(PlayerSection), "level"), 8);
}

TEST_F(PlayedRoad, ALostLevelGoesThroughTheReviveOfferAndTheFailScreenBackIntoTheSameLevel) {
    nextToWin(12);
    const int hearts = storage->getHeart()->amount;
    ASSERT_GE(hearts, 2);
    clearRecords();

    ASSERT_NO_FATAL_FAILURE(startFromTheHub(12));
    BaseUI* display = topUI();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->getUIFlag(), GameFlag);
    EXPECT_EQ(storage->getHeart()->amount, hearts - 1);
    EXPECT_EQ(game->gameInfo.shoot, 1);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const play::TouchPlayer::Shot shot = player.shoot(90.0f);
        ASSERT_TRUE(shot.fired);
        EXPECT_EQ(shot.colour, 2);  // the level's first shot is red on a blue board

        ASSERT_TRUE(stepUntil([this] { return isReady(RelifeFlag); }, 900));
        EXPECT_EQ(game->getGameState(), game::Revive);
        EXPECT_EQ(game->getFailNum(), attempt - 1);
        tapOn(RelifeFlag, "ExitBtn");

        ASSERT_TRUE(stepUntil([this] { return isReady(FailFlag); }, 900));
        EXPECT_EQ(game->getGameState(), game::Failed);
        EXPECT_EQ(game->getFailNum(), attempt);
        EXPECT_EQ(count(true, RelifeFlag), static_cast<size_t>(attempt));
        EXPECT_EQ(count(false, RelifeFlag), static_cast<size_t>(attempt));
        EXPECT_EQ(storage->getHeart()->amount, hearts - attempt);  // a lost heart stays spent

        tapOn(FailFlag, "RetryBtn");
        ASSERT_TRUE(stepUntil([this] { return isReady(LevelFlag); }, 900));
        EXPECT_EQ(topUI()->getFromUiIntent().param, "12");
        EXPECT_EQ(game->gameInfo.used, 0);
        EXPECT_EQ(count(false, FailFlag), static_cast<size_t>(attempt));

        // Play on the start screen over the level: the board restarts in place.
        tapOn(LevelFlag, "PlayBtn");
        EXPECT_EQ(storage->getHeart()->amount, hearts - attempt - 1);
        ASSERT_TRUE(stepUntil([] { return play::TouchPlayer::canShoot(); }, 900));
        // No change of place saves the store here; the heart of the new attempt is written all
        // the same.
        EXPECT_EQ(storedInt(storage->getStorageKey(HeartSection), "amount"), hearts - attempt - 1);
        EXPECT_EQ(count(true, TransitionFlag), 1u);
        EXPECT_EQ(count(true, GameFlag), 1u);
        EXPECT_EQ(topUI(), display);
        EXPECT_EQ(game->getCurrentLevel(), 12);
        EXPECT_EQ(game->gameInfo.shoot, 1);
        EXPECT_EQ(game->gameInfo.used, 0);
    }
    // Nothing of a lost level reaches the level's record.
    EXPECT_LE(storedInt("level_12", "real_star"), 0);
    EXPECT_EQ(storage->getUnlockLevel(), 12);
}

}  // namespace
}  // namespace quorvane::test
