/*
 * Checks how the game manager handles its states: which call each one makes on the board or the
 * display, which state is stored afterwards, and when a request is put off or ignored. The
 * recording board and display write their calls as text into one shared log, so the order across
 * both can be compared as a single list. The fixture registers both with the manager, and requests
 * do nothing while either is unregistered. Delayed requests run as actions on the board node, so
 * the tests step time and take that node away. The rest covers the answer at the end of a level,
 * the two resets, a new manager and the banner.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "engine/host_call.h"
#include "platform/ads_manager.h"

namespace quorvane::test {
namespace {

using Log = std::vector<std::string>;

// A board and a display that write down what the game states ask of them.
class RecordingBoard : public TestBoard {
public:
    static RecordingBoard* create(Log* log) {
        auto* board = new RecordingBoard();
        // Set before init(), so that an override reached from there already has a log to write to.
        board->log_ = log;
        board->init();
        board->autorelease();
        return board;
    }
    void onInit() override { log_->push_back("board.onInit"); }
    void initBox2dLayer() override { log_->push_back("board.initBox2dLayer"); }
    void initCat() override { log_->push_back("board.initCat"); }
    void initShootBubble() override { log_->push_back("board.initShootBubble"); }
    void doAdjustBubbleParent(float speed) override {
        // The speed is cut to a whole number because std::to_string on a float would write
        // 800.000000, and the table below expects 800.
        log_->push_back("board.doAdjustBubbleParent " + std::to_string(static_cast<int>(speed)));
    }
    void initEmitter() override { log_->push_back("board.initEmitter"); }
    void useLevelProp() override { log_->push_back("board.useLevelProp"); }
    void initDevil() override { log_->push_back("board.initDevil"); }
    bool flyDevil() override {
        log_->push_back("board.flyDevil");
        // The answer is fixed, and the Witch row for state 11 in the table holds for this answer:
        // the state stays 11.
        return false;
    }
    void doWork() override { log_->push_back("board.doWork"); }
    void gotoWinAni() override { log_->push_back("board.gotoWinAni"); }
    void dropAllBubbles() override { log_->push_back("board.dropAllBubbles"); }
    bool realFailed() override {
        log_->push_back("board.realFailed");
        return true;
    }

private:
    // Not owned; it points to the fixture's log, which the display shares.
    Log* log_ = nullptr;
};

class RecordingUI : public GameUI {
public:
    static RecordingUI* create(Log* log) {
        auto* ui = new RecordingUI();
        ui->log_ = log;
        ui->init();
        ui->autorelease();
        return ui;
    }
    void onInit() override {
        log_->push_back("ui.onInit");
        // Runs after the entry is written, so the call is on record even when the hook ends the
        // level.
        if (onInitHook) onInitHook();
    }
    void doEnter() override { log_->push_back("ui.doEnter"); }
    void showTarget() override { log_->push_back("ui.showTarget"); }
    void completeTarget() override { log_->push_back("ui.completeTarget"); }

    // Empty unless a test sets it; it lets a test act in the middle of the entry action of state
    // 0.
    std::function<void()> onInitHook;

private:
    Log* log_ = nullptr;
};

class GameStates : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // Both names point to the same board: board_ is the one the base fixture knows, and board
        // has the recording type that the tests need.
        board_ = board = RecordingBoard::create(&log);
        scene_->addChild(board);
        // The node must exist before a delayed request is made, since the wait runs as an action
        // on it.
        board->makeBubbleParent();
        ui_ = ui = RecordingUI::create(&log);
        scene_->addChild(ui);
        gm_->setGameModel(board);
        gm_->setGameUI(ui);
    }

    Log log;
    RecordingBoard* board = nullptr;
    RecordingUI* ui = nullptr;
};

TEST_F(GameStates, EachStateRunsItsEntryAction) {
    struct Case {
        int state;
        GameType mode;
        Log calls;
        // The state expected afterwards, which is not always the one asked for: state 11 in Star
        // or Animal mode passes straight on to 20 and makes that state's call.
        int stored;
    };
    // The mode is part of a case because one state can act differently by mode: 11 adjusts the
    // board in Star mode but flies the devil in Witch mode. Numbers without an action, such as
    // 1000, are still stored.
    const Case cases[] = {
        {0, GameType::Star, {"ui.onInit", "board.onInit"}, 0},
        {1, GameType::Star, {"ui.doEnter"}, 1},
        {2, GameType::Star, {"board.initBox2dLayer"}, 2},
        {3, GameType::Star, {"board.initCat"}, 3},
        {4, GameType::Star, {"board.initShootBubble"}, 4},
        {5, GameType::Star, {"board.doAdjustBubbleParent 800"}, 5},
        {6, GameType::Star, {"board.initEmitter"}, 6},
        {7, GameType::Star, {"ui.showTarget"}, 7},
        {8, GameType::Star, {"board.useLevelProp"}, 8},
        {10, GameType::Witch, {"board.initDevil"}, 10},
        {11, GameType::Star, {"board.doAdjustBubbleParent 800"}, 20},
        {11, GameType::Animal, {"board.doAdjustBubbleParent 800"}, 20},
        {11, GameType::Witch, {"board.flyDevil"}, 11},
        {12, GameType::Star, {}, 12},
        {14, GameType::Star, {}, 14},
        {15, GameType::Star, {}, 15},
        {20, GameType::Witch, {"board.doAdjustBubbleParent 800"}, 20},
        {22, GameType::Star, {}, 22},
        {23, GameType::Star, {}, 23},
        {24, GameType::Star, {}, 24},
        {29, GameType::Star, {"board.doWork"}, 29},
        {44, GameType::Star, {"board.gotoWinAni"}, 44},
        {45, GameType::Star, {"board.dropAllBubbles"}, 45},
        {9, GameType::Star, {}, 9},
        {47, GameType::Star, {}, 47},
        {1000, GameType::Star, {}, 1000},
    };
    for (const Case& c : cases) {
        log.clear();
        // The mode has to be set first, because the entry action runs inside setGameState() and
        // reads it there.
        gm_->setGameType(c.mode);
        gm_->setGameState(static_cast<game::State>(c.state));
        EXPECT_EQ(log, c.calls) << "state " << c.state;
        EXPECT_EQ(gm_->getGameState(), c.stored) << "state " << c.state;
    }
}

TEST_F(GameStates, ReadyToShootIsTheOnlyPlayingState) {
    gm_->setGameState(game::Ready);
    EXPECT_TRUE(gm_->isPlaying());
    EXPECT_TRUE(gm_->isGaming());
    EXPECT_TRUE(log.empty());
    gm_->setGameState(game::Shooting);
    EXPECT_FALSE(gm_->isPlaying());
    EXPECT_FALSE(gm_->isGaming());
}

// State 46 has an effect inside the manager only: it empties the list of remaining colours and
// calls neither the board nor the display.
TEST_F(GameStates, StateFortySixForgetsTheColoursLeftOnTheBoard) {
    gm_->addRemainTypes(3);
    gm_->addRemainTypes(1);
    gm_->setGameState(game::ClearRemain);
    EXPECT_TRUE(gm_->getRemainTypes().empty());
    EXPECT_EQ(gm_->getGameState(), 46);
    EXPECT_TRUE(log.empty());
}

TEST_F(GameStates, ARequestOutsideALevelDoesNothing) {
    gm_->setGameState(game::Ready);
    for (int missing = 0; missing < 2; ++missing) {
        // The first round has no board and the second no display, while the other one is
        // registered, so each is shown to be needed by itself.
        gm_->setGameModel(missing == 0 ? nullptr : board);
        gm_->setGameUI(missing == 0 ? ui : nullptr);
        log.clear();
        for (int s : {0, 1, 4, 11, 29, 44, 46}) gm_->setGameState(static_cast<game::State>(s));
        gm_->setGameState(game::LoadShot, 0.5f);
        // One second is well past the delay of 0.5 s, so a request that had been queued would have
        // fired by now.
        step(1.0f);
        EXPECT_TRUE(log.empty()) << missing;
        EXPECT_EQ(gm_->getGameState(), game::Ready) << missing;
    }
}

// State 0 calls the display first and the board second. The hook unregisters the board during the
// first call, so the manager must look again before it makes the second.
TEST_F(GameStates, AnEntryActionThatEndsTheLevelStopsThere) {
    ui->onInitHook = [this] { gm_->setGameModel(nullptr); };
    gm_->setGameState(game::SetUp);
    EXPECT_EQ(log, Log{"ui.onInit"});
}

TEST_F(GameStates, ADelayedRequestWaitsOnTheBoardNode) {
    gm_->setGameState(game::Ready);
    gm_->setGameState(game::LoadShot, 0.5f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_EQ(board->getBubbleParent()->getNumberOfRunningActions(), 1u);
    // At 0.45 s the request must still be waiting; the next step brings the total to 0.55 s, past
    // the delay of 0.5 s.
    step(0.45f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_TRUE(log.empty());
    step(0.1f);
    EXPECT_EQ(gm_->getGameState(), game::LoadShot);
    EXPECT_EQ(log, Log{"board.initShootBubble"});
}

TEST_F(GameStates, ADelayedRequestNeverFiresOnceItsNodeIsGone) {
    gm_->setGameState(game::Ready);

    // The board node leaves the board.
    gm_->setGameState(game::LoadShot, 0.5f);
    engine::Node* node = board->getBubbleParent();
    // Removing the node with cleanup ends its actions, and with them the waiting request. The
    // board must then forget the node so that it keeps no pointer to it.
    node->removeFromParentAndCleanup(true);
    board->forgetBubbleParent();
    step(1.0f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);

    // The whole board leaves the scene.
    board->makeBubbleParent();
    gm_->setGameState(game::LoadShot, 0.5f);
    // Keeps the board alive while it is out of the scene. The release comes only after the scene
    // holds it again, so the count never drops to zero in between.
    board->retain();
    board->removeFromParentAndCleanup(true);
    step(1.0f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    scene_->addChild(board);
    board->release();

    // The level ends (the board is unregistered) before the delay is over.
    gm_->setGameState(game::LoadShot, 0.5f);
    // The node stays on the board this time, so unregistering the board must be enough to keep the
    // request from taking effect.
    gm_->setGameModel(nullptr);
    step(1.0f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_TRUE(log.empty());

    // Without a board node there is nothing to wait on.
    gm_->setGameModel(board);
    board->getBubbleParent()->removeFromParentAndCleanup(true);
    board->forgetBubbleParent();
    gm_->setGameState(game::LoadShot, 0.5f);
    step(1.0f);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_TRUE(log.empty());
}

// The goal is looked at before the shots, so 3 of 3 found wins (44) even with 20 of 20 shots used.
// Short of the goal, a shot left means play on (12); without one, fewer than two revives used
// gives 35, and two or more give 36.
TEST_F(GameStates, TheGameIsOverByGoalShotsAndRevives) {
    struct Case {
        int found, target, shoot, used, revives;
        int answer;
        bool completes;
    };
    const Case cases[] = {
        {3, 3, 20, 20, 0, 44, true},                                 // goal met with no shot left
        {4, 3, 20, 5, 0, 44, true},                                  // goal passed with shots left
        {0, 0, 0, 0, 0, 44, true},                                   // a level without a goal is won at once
        {2, 3, 20, 19, 0, 12, false},                                // one shot left
        {2, 3, 20, 20, 0, 35, false},                                // out of shots: offer a revive
        {2, 3, 20, 20, 1, 35, false}, {2, 3, 20, 20, 2, 36, false},  // two revives used: failed
        {2, 3, 20, 20, 5, 36, false}, {2, 3, 20, 23, 0, 35, false},  // more used than given counts as none left
    };
    for (const Case& c : cases) {
        log.clear();
        gm_->gameInfo.found = c.found;
        gm_->gameInfo.target = c.target;
        gm_->gameInfo.shoot = c.shoot;
        gm_->gameInfo.used = c.used;
        gm_->setReviveAmout(c.revives);
        EXPECT_EQ(gm_->checkGameOver(), c.answer) << c.found << "/" << c.target << " " << c.used << "/" << c.shoot;
        // The test for an empty log comes first, since front() on an empty vector is undefined.
        EXPECT_EQ(!log.empty() && log.front() == "ui.completeTarget", c.completes);
    }
    // It answers without changing the state.
    gm_->setGameState(game::Readjust);
    // Setting the state may have written to the log, and only the answer and the unchanged state
    // matter from here on.
    log.clear();
    gm_->checkGameOver();
    EXPECT_EQ(gm_->getGameState(), game::Readjust);
}

// Fills the manager with values that differ from a fresh one, then runs the light reset and the
// full one in turn, so each check shows what that reset keeps or clears.
TEST_F(GameStates, ClearingKeepsWhatEachResetPromises) {
    gm_->gameInfo.score = 1234;
    gm_->gameInfo.used = 7;
    gm_->gameInfo.random_type = 2;
    gm_->initBubbleType(false);
    gm_->setGameType(GameType::Witch);
    gm_->setCurrentLevel(12);
    gm_->setFailNum(3);
    gm_->setReviveAmout(1);
    gm_->setGameVideoItem(FireBall);
    gm_->setLevelVideoItem(AddFive);
    gm_->addRemainTypes(1);
    gm_->setGameState(game::Ready);

    // The light reset keeps the score, the shots used, the bubble types, the mode and the revives.
    // It clears the level, the fail count and both video items, and unregisters the board and the
    // display.
    gm_->onClear(false);
    EXPECT_EQ(gm_->gameInfo.score, 1234);
    EXPECT_EQ(gm_->gameInfo.used, 7);
    EXPECT_EQ(gm_->getBubbleTypes().size(), 6u);
    EXPECT_EQ(gm_->getGameType(), GameType::Witch);
    EXPECT_EQ(gm_->getReviveAmout(), 1);
    EXPECT_EQ(gm_->getCurrentLevel(), 0);
    EXPECT_EQ(gm_->getFailNum(), 0);
    EXPECT_EQ(gm_->getGameVideoItem(), -1);
    EXPECT_EQ(gm_->getLevelVideoItem(), -1);
    EXPECT_EQ(gm_->getGameState(), game::Cleared);
    EXPECT_EQ(gm_->getGameModel(), nullptr);
    EXPECT_EQ(gm_->getGameUI(), nullptr);

    // The full reset also clears what the light one kept, and the mode goes back to Star.
    gm_->onClear(true);
    EXPECT_EQ(gm_->gameInfo.score, 0);
    EXPECT_EQ(gm_->gameInfo.random_type, 0);
    EXPECT_TRUE(gm_->getBubbleTypes().empty());
    EXPECT_EQ(gm_->getGameType(), GameType::Star);
    EXPECT_EQ(gm_->getReviveAmout(), 0);
    // The colours left on the board outlive the reset.
    EXPECT_EQ(gm_->getRemainTypes(), std::vector<int>{1});
}

TEST_F(GameStates, AFreshManagerStartsCleared) {
    delete GameManager::_gInstance;
    // The old manager is gone, so gm_ must be taken again at once; the rest of the test works
    // through this pointer.
    gm_ = GameManager::getInstance();
    EXPECT_EQ(gm_->getGameState(), game::Cleared);
    EXPECT_EQ(gm_->getGameVideoItem(), -1);
    EXPECT_EQ(gm_->getLevelVideoItem(), -1);
    EXPECT_EQ(gm_->getGameType(), GameType::Star);
    EXPECT_EQ(gm_->getGameRect(), engine::Rect());
    EXPECT_EQ(GameManager::getInstance(), gm_);
    gm_->setIsOldLevel(true);
    EXPECT_TRUE(gm_->getIsOldLevel());
}

TEST_F(GameStates, TheWinAnimationTakesTheBannerDown) {
    AdsManager::getInstance()->setIsBanner(true);
    // Drops host calls made earlier, so that the count of one below belongs to the win state
    // alone.
    engine::HostCall::defaultHost().clear();
    // The recording board only logs gotoWinAni(), so the call that hides the banner must come from
    // the state change and not from the board.
    gm_->setGameState(game::WinAnimation);
    EXPECT_FALSE(AdsManager::getInstance()->getIsBanner());
    const auto& calls = engine::HostCall::defaultHost().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].classPath, "org/vantorix/cpp/AdsManager");
    EXPECT_EQ(calls[0].method, "jniHideBannerAds");
    // In JNI notation this is a method that takes no arguments and returns nothing.
    EXPECT_EQ(calls[0].signature, "()V");
}

}  // namespace
}  // namespace quorvane::test
