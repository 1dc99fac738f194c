// A level's road through the screens of this part: the start screen in the hub spends a heart
// and loads the level, the tally counts the won level, the success screen pays and leaves for
// the hub with the result saved; a lost level goes through the revive offer, the fail screen
// and the start screen back into the level.
//
// The in-level display and the board's own play (shots, the win sequence) are not part of
// this road: a registered display and a board stand where the level would be played.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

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
    void TearDown() override {
        game->setGameModel(nullptr);
        game->setGameUI(nullptr);
        LevelScreensFixture::TearDown();
    }
    // Where the level is played: a display and a board registered with the game manager.
    void enterLevel() {
        display = openDisplay();
        board = TestBoard::create();
        scene()->addChild(board);
        board->makeBubbleParent();
        game->setGameModel(board);
    }
    BaseUI* top() { return topUI(); }
    GameUI* display = nullptr;
    TestBoard* board = nullptr;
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
