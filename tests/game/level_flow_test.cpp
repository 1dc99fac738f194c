// The level's turning points and what the game manager hands to the display, the board, the
// save store and the host at each: tutorial and play, revive, failure, the win with its record,
// the score tally, success, and the ways out to the hub or into another attempt.
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/host_call.h"
#include "saved_level_fixture.h"
#include "scene/scene_manager.h"

namespace quorvane::test {
namespace {

// A board that writes down what the level's flow asks of it.
class FlowBoard : public TestBoard {
public:
    // The log is set before init(), because write() uses the pointer without a check and must find
    // it for any recorded call made during initialisation.
    static FlowBoard* create(CallLog* log) {
        auto* board = new FlowBoard();
        board->log_ = log;
        board->init();
        board->autorelease();
        return board;
    }
    // Writes the state together with the call, which shows that the manager had stored its new
    // state before it asked the board for the first shot.
    void initShootBubble() override {
        write("board.initShootBubble in " + std::to_string(GameManager::getInstance()->getGameState()));
    }
    void gotoWinAni() override { write("board.gotoWinAni"); }
    void gotoSuc() override { write("board.gotoSuc"); }
    void gotoFailed() override { write("board.gotoFailed"); }
    void onReset() override { write("board.onReset"); }
    void onReplay() override { write("board.onReplay"); }
    void onRetry() override { write("board.onRetry"); }
    void initWinAni() override { write("board.initWinAni"); }

    // Runs before each line is written, so whatever it adds to the log stands ahead of the call
    // itself. Tests use it to take a snapshot of values at the moment of the call.
    std::function<void()> beforeWrite;

private:
    void write(const std::string& what) {
        if (beforeWrite) beforeWrite();
        log_->push_back(what);
    }
    CallLog* log_ = nullptr;
};

// Host calls, sounds and music in one log with the board's and the display's calls.
class OrderedHost : public engine::HostReceiver {
public:
    // Takes a function and not the log itself, so that the fixture can put pending sounds in front
    // of the host's line.
    explicit OrderedHost(std::function<void(const std::string&)> write) : write_(std::move(write)) {}
    bool onHostCall(const engine::HostCallInfo& call) override {
        std::string line = "host " + call.method;
        for (const engine::HostValue& v : call.args) {
            // Only whole-number arguments go into the line. Arguments of other kinds are left out
            // and so are not checked by the expected logs.
            if (v.kind() == engine::HostValue::Kind::Int) line += " " + std::to_string(v.asInt());
        }
        write_(line);
        return false;
    }

private:
    std::function<void(const std::string&)> write_;
};

// Gathers the calls to the board, the display, the host and the audio engine in one list, so that
// a test can compare their order as well as their presence.
class Flow : public SavedLevel {
protected:
    void SetUp() override {
        SavedLevel::SetUp();
        // Both pointers name the same board. The typed one gives tests access to beforeWrite,
        // which the base fixture's pointer does not offer.
        board_ = board = FlowBoard::create(&calls);
        scene_->addChild(board);
        board->makeBubbleParent();
        display = RecordingDisplay::create(&calls);
        scene_->addChild(display);
        gm_->setGameModel(board);
        gm_->setGameUI(display);
        // Sounds are not written when they play; they wait in the audio engine's own log. Draining
        // that log before each board, display or host line puts them at their true place in the
        // order.
        board->beforeWrite = [this] { drainAudio(); };
        display->beforeWrite = [this] { drainAudio(); };
        engine::HostCall::setHost(&host);
        gm_->setCurrentLevel(1);
        // The same marks a level file with a full score of 1000 would give. No file is loaded
        // here, so they are set by hand.
        gm_->gameInfo.max_star = 1000;
        gm_->gameInfo.one_star = 300;
        gm_->gameInfo.two_star = 600;
        gm_->gameInfo.three_star = 900;
        gm_->gameInfo.shoot = 20;
        gm_->gameInfo.virtual_shoot = 20;
        // Level music, so that pausing it shows.
        storage()->getPlayer()->music = true;
        SoundManager::getInstance()->playMusic(1);
        // The start of the music above belongs to the set-up and must not turn up in a test's log.
        engine::AudioEngine::clearCallLog();
    }
    void TearDown() override {
        // The host is a member of this fixture, so the engine must let go of its address before
        // the fixture is destroyed.
        engine::HostCall::setHost(nullptr);
        SavedLevel::TearDown();
    }

    // Turns the waiting audio calls into log lines. A played file is written as its index in the
    // sound list, and a file that is not in that list leaves no line. The log is cleared at the
    // end, so that no sound is written twice.
    void drainAudio() {
        const std::vector<std::string>& list = SoundManager::getInstance()->getSoundList();
        for (const engine::AudioEngine::Call& call : engine::AudioEngine::getCallLog()) {
            if (call.op == "pause") calls.push_back("music pause");
            if (call.op != "play") continue;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] == call.path) calls.push_back("sound " + std::to_string(i));
            }
        }
        engine::AudioEngine::clearCallLog();
    }
    CallLog take() {
        // Sounds played after the last board, display or host call would still be waiting, so they
        // are fetched before the log is handed over.
        drainAudio();
        CallLog out;
        out.swap(calls);
        return out;
    }
    // Builds the line the display writes for a pushed screen. Only the screen code and the text
    // handed to it vary; order, mode and state are the same for every push in these tests.
    static std::string push(int flag, const std::string& param = "") {
        return "push " + std::to_string(flag) + " '" + param + "' z1000 mode1 state1";
    }
    const Level& level(int n) { return storage()->getLevel(n); }

    CallLog calls;
    // Does the same for host calls as beforeWrite does for the board and the display.
    OrderedHost host{[this](const std::string& line) {
        drainAudio();
        calls.push_back(line);
    }};
    FlowBoard* board = nullptr;
    RecordingDisplay* display = nullptr;
};

TEST_F(Flow, FailureHidesTheBannerCountsOpensTheFailScreenAndReports) {
    gm_->setFailNum(2);
    // This replaces the hook from SetUp, so it has to drain the sounds itself. The line it adds
    // shows that the count had already gone from 2 to 3 when the fail screen was pushed.
    display->beforeWrite = [this] {
        drainAudio();
        calls.push_back("failNum " + std::to_string(gm_->getFailNum()));
    };
    gm_->setGameState(game::Failed);
    // In the report to the host the second number is the level. The first is 0 after a failure;
    // elsewhere in these tests it is 1 after a win and 9 at a start.
    EXPECT_EQ(take(), (CallLog{"host jniHideBannerAds", "board.gotoFailed", "failNum 3", push(9), "sound 34",
                               "music pause", "host jniStatsLevelState 0 1"}));
    EXPECT_EQ(gm_->getGameState(), game::Failed);
    // The failed attempt chose the in-level prop offered for a video next time.
    EXPECT_EQ(gm_->getGameVideoItem(), storage()->findEmptyGameProp());
}

TEST_F(Flow, ARefusedReviveFailsTooAndAWinClearsTheFailures) {
    gm_->doRevive(false, 5);
    EXPECT_EQ(gm_->getGameState(), game::Failed);
    EXPECT_EQ(gm_->getFailNum(), 1);
    // Asking for Failed again counts another failure, unlike Won, where a repeated request does
    // nothing.
    gm_->setGameState(game::Failed);
    EXPECT_EQ(gm_->getFailNum(), 2);
    gm_->gameInfo.score = 400;
    gm_->setGameState(game::Won);
    EXPECT_EQ(gm_->getFailNum(), 0);
}

TEST_F(Flow, TheReviveOfferOpensOverTheDisplayAndARevivePlaysOn) {
    gm_->setGameState(game::Revive);
    EXPECT_EQ(take(), (CallLog{push(13)}));
    // A revive is counted each time it is accepted. One still leaves a further revive open, and
    // the second closes the offer.
    gm_->doRevive(true, 5);
    EXPECT_EQ(gm_->getReviveAmout(), 1);
    EXPECT_TRUE(gm_->isCanRevive());
    gm_->doRevive(true, 5);
    EXPECT_FALSE(gm_->isCanRevive());
}

TEST_F(Flow, TheWinIsRecordedBeforeTheSuccessScreenAndOnlyOnce) {
    gm_->gameInfo.score = 700;
    gm_->gameInfo.stars = 2;
    gm_->gameInfo.target = 4;
    gm_->setGameVideoItem(FireBall);
    const int pool = storage()->getFlowerRoom()->star;
    // Puts the stored stars ahead of each board call. "record 2" before "board.gotoSuc" proves
    // that the win was saved before the board moved on.
    board->beforeWrite = [this] {
        drainAudio();
        calls.push_back("record " + std::to_string(level(1).star));
    };
    // Puts the video offer and the failure count ahead of each display call. Both still have their
    // old values, 8 and 3, at ui.gotoSuc, and are cleared by the time the success screen is
    // pushed.
    display->beforeWrite = [this] {
        drainAudio();
        calls.push_back("video " + std::to_string(gm_->getGameVideoItem()) + " fails " +
                        std::to_string(gm_->getFailNum()));
    };
    gm_->setFailNum(3);
    gm_->setGameState(game::Won);
    EXPECT_EQ(take(), (CallLog{"music pause", "sound 51", "record 2", "board.gotoSuc", "video 8 fails 3", "ui.gotoSuc",
                               "host jniStatsGameInfo 1 700 0 0 0 0 0 0", "video -1 fails 0", push(11),
                               "host jniStatsLevelState 1 1"}));
    EXPECT_EQ(SocialManager::getInstance()->getRateAmount(), 1);
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 2);
    // The state requested again grants nothing and opens nothing.
    gm_->setGameState(game::Won);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(SocialManager::getInstance()->getRateAmount(), 1);
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 2);
    EXPECT_EQ(storage()->getPlayer()->pass_level, 1);
}

TEST_F(Flow, TheCrownNeedsTheFullScoreCountingTheShotsLeftAt500) {
    struct Case {
        const char* name;
        int score, shotsLeft;
        bool crown;
        int stars;
    };
    // Each shot left is worth 500 points. 500 with one shot makes 1000 and earns the crown; 499
    // with one shot makes 999, enough for three stars but not for the crown. 100 with two shots
    // makes 1100.
    const Case cases[] = {
        {"exactly the full score", 1000, 0, true, 3},  {"one point short", 999, 0, false, 3},
        {"short, but one shot left", 500, 1, true, 3}, {"short by one with one shot left", 499, 1, false, 3},
        {"two shots give the stars", 100, 2, true, 3}, {"nothing left", 100, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a save in which level 1 has not been won, because a level won before is
        // recorded as a replay and not as a first clear.
        freshSave();          // level 1 is the first clear
        // This also resets the counters, which is why the star marks and the shots have to be set
        // again below.
        gm_->gotoMap(false);  // a new attempt
        gm_->gameInfo.max_star = 1000;
        gm_->gameInfo.one_star = 300;
        gm_->gameInfo.two_star = 600;
        gm_->gameInfo.three_star = 900;
        gm_->gameInfo.score = c.score;
        gm_->gameInfo.shoot = 20;
        gm_->gameInfo.used = 20 - c.shotsLeft;
        gm_->setGameState(game::WinAnimation);
        EXPECT_EQ(level(1).state, c.crown ? StateFirstCrown : StateUnlocked);
        EXPECT_EQ(level(1).star, c.stars);
        // The next level opens in every case, even when the win earned no star.
        EXPECT_EQ(storage()->getUnlockLevel(), 2);
        take();
    }
}

TEST_F(Flow, TheWinAnimationRecordsFirstAndRunsOnce) {
    gm_->gameInfo.score = 650;
    gm_->gameInfo.used = 19;  // one shot left: 500 more
    // Reads the record just before the board is told to start its animation. 650 plus 500 for the
    // shot left is 1150, past the full score, so three stars and the crown must be stored by then.
    board->beforeWrite = [this] {
        drainAudio();
        calls.push_back("recorded " + std::to_string(level(1).star) + " state " + std::to_string(level(1).state));
    };
    gm_->setGameState(game::WinAnimation);
    EXPECT_EQ(take(), (CallLog{"recorded 3 state 19", "board.gotoWinAni", "host jniHideBannerAds"}));
    // The stored text is written, not only the record in memory.
    const std::string stored = engine::SettingsStore::getInstance().getStringForKey("level_1", "");
    EXPECT_NE(stored.find("\"star\":3"), std::string::npos) << stored;
    // Neither a second request for the state nor a direct call may start the animation or write
    // the record again.
    gm_->setGameState(game::WinAnimation);
    gm_->gotoWinAni();
    EXPECT_TRUE(take().empty());
}

TEST_F(Flow, PointsAfterTheFirstRecordRaiseItOnceWithoutGrantingAgain) {
    const int pool = storage()->getFlowerRoom()->star;
    gm_->gameInfo.score = 350;
    gm_->gameInfo.stars = 1;
    // All 20 shots are used, so nothing is added to the 350 points and the first record holds one
    // star.
    gm_->gameInfo.used = 20;
    gm_->setGameState(game::WinAnimation);
    EXPECT_EQ(level(1).star, 1);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 1);
    // Falling bubbles scored while the board dropped: the tally sees 2 stars.
    gm_->gameInfo.score = 640;
    gm_->gotoStatsScore();
    EXPECT_EQ(gm_->gameInfo.stars, 2);
    EXPECT_EQ(level(1).star, 2);
    // Only the difference reaches the pool. It gained 1 with the first record, gains 1 more here,
    // and the last step below brings it to 3 in all, not to 1 + 2 + 3.
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 2);
    // The crown bought in the tally: the full score and three stars.
    gm_->gameInfo.score = 1000;
    gm_->gameInfo.stars = 3;
    gm_->setGameState(game::Won);
    EXPECT_EQ(level(1).star, 3);
    EXPECT_EQ(level(1).real_star, 3);
    EXPECT_EQ(level(1).state, StateFirstCrown);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 3);
    // Three records were written for this one win, yet it counts as one level passed and opens one
    // level.
    EXPECT_EQ(storage()->getPlayer()->pass_level, 1);
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(level(2).state, StateUnlocked);
}

TEST_F(Flow, ReplayedLevelsRecordOnlyTheirRealStarsAndCrown) {
    // With level 5 the next to win, playing level 3 is a replay. Its own stars and crown may
    // improve, but the unlock level and the star pool must not move.
    storage()->getPlayer()->level = 5;
    storage()->getLevel(3).state = StateUnlocked;
    gm_->setCurrentLevel(3);
    const int pool = storage()->getFlowerRoom()->star;
    gm_->gameInfo.score = 1000;
    gm_->gameInfo.used = 20;
    gm_->setGameState(game::WinAnimation);
    EXPECT_EQ(level(3).real_star, 3);
    EXPECT_EQ(level(3).state, StateReplayCrown);
    EXPECT_EQ(storage()->getUnlockLevel(), 5);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool);
}

TEST_F(Flow, TheTallyKeepsTheStarsEarnedBelowTheFirstThreshold) {
    struct Case {
        int score, stars, after;
    };
    // The tally works the stars out from the score. 300 is enough for the first star although none
    // was counted before, 299 is not, and 650 raises one star to two.
    const Case cases[] = {{100, 0, 0}, {299, 0, 0}, {300, 0, 1}, {650, 1, 2}, {950, 2, 3}};
    for (const Case& c : cases) {
        gm_->gameInfo.score = c.score;
        gm_->gameInfo.stars = c.stars;
        take();
        gm_->gotoStatsScore();
        EXPECT_EQ(gm_->gameInfo.stars, c.after) << c.score;
        // The same four steps in the same order for each score, so the tally also runs again when
        // it is called repeatedly.
        EXPECT_EQ(take(), (CallLog{"board.onReset", "ui.onReset hide", push(10), "board.initWinAni"}));
    }
}

TEST_F(Flow, PlayStoresItsStateLoadsTheFirstShotAndReportsTheStart) {
    storage()->getPlayer()->level = 12;  // past the banner's level trigger
    gm_->setCurrentLevel(12);
    gm_->gotoPlay();
    // The banner comes first, then the first shot, and only then the report of the start with the
    // level's number. By the end the state has moved on to LoadShot.
    EXPECT_EQ(take(), (CallLog{"host jniShowBannerAds", "board.initShootBubble in 4", "host jniStatsLevelState 9 12"}));
    EXPECT_EQ(gm_->getGameState(), game::LoadShot);
}

TEST_F(Flow, TheTutorialLevelsOpenTheirTutorialAndTheOthersPlayAtOnce) {
    struct Case {
        int level;
        const char* tutorial;
    };
    const Case cases[] = {{1, "free_bird"}, {4, "collect_star"}, {9, "save_elf"}, {14, "defeat_devil"},
                          {5, nullptr},     {2, nullptr},        {15, nullptr}};
    // Each call counts as a start for the lucky-draw hint, whether a tutorial opens or not.
    int starts = 0;
    for (const Case& c : cases) {
        gm_->setCurrentLevel(c.level);
        gm_->showTutorial();
        EXPECT_EQ(gm_->getTipLucky(), ++starts);
        const CallLog log = take();
        ASSERT_FALSE(log.empty()) << c.level;
        if (c.tutorial) {
            // The whole log is compared: while the tutorial is open, no shot is loaded and no
            // start is reported.
            EXPECT_EQ(log, (CallLog{std::string("tutorial ") + c.tutorial})) << c.level;
        } else {
            // Only the first line is checked, because play goes on to report to the host after it.
            EXPECT_EQ(log.front(), "board.initShootBubble in 4") << c.level;
        }
    }
}

TEST_F(Flow, RetryAndReplayResetTheCountersAndOpenTheLevelStartScreen) {
    gm_->setCurrentLevel(7);
    gm_->gameInfo.score = 900;
    gm_->gameInfo.used = 4;
    gm_->setReviveAmout(1);
    gm_->setTipProp(1);
    gm_->onFailRetry();
    // The failed attempt is reported before anything is reset. The start screen receives the level
    // number as text, so it can open the same level again.
    EXPECT_EQ(take(), (CallLog{"host jniStatsLevelState 0 7", "board.onReset", "ui.onReset hide", push(15, "7")}));
    EXPECT_EQ(gm_->gameInfo.score, 0);
    EXPECT_EQ(gm_->gameInfo.used, 0);
    // The shots go to 0 and not back to the level's amount.
    EXPECT_EQ(gm_->gameInfo.shoot, 0);
    EXPECT_EQ(gm_->getReviveAmout(), 0);
    EXPECT_EQ(gm_->getTipProp(), 0);
    EXPECT_FALSE(gm_->isContinue());

    gm_->onReplay();
    // A replay tells the board and the display first and then resets both. The display is reset
    // with "keep" here, and with "hide" after a failure.
    EXPECT_EQ(take(), (CallLog{"board.onReplay", "ui.onReplay", "board.onReset", "ui.onReset keep", push(15, "7")}));
    gm_->onRetry();
    // Retry only passes the call on: nothing is reset and no screen is pushed.
    EXPECT_EQ(take(), (CallLog{"board.onRetry", "ui.onRetry"}));
    gm_->giveUpGame();
    EXPECT_EQ(take(), (CallLog{push(14)}));
}

TEST_F(Flow, TheHubOpensTheNextLevelOnlyAfterAContinue) {
    gm_->gameInfo.score = 5;
    // The argument is kept as the continue flag. The counters are cleared along the way, so the
    // score of 5 is gone.
    gm_->gotoMap(true);
    EXPECT_TRUE(gm_->isContinue());
    EXPECT_EQ(gm_->gameInfo.score, 0);
    EXPECT_EQ(take(), (CallLog{"host jniHideBannerAds"}));
    gm_->gotoMap(false);
    EXPECT_FALSE(gm_->isContinue());
}

TEST_F(Flow, ScreensThatDoNotExistYetLeaveTheDisplayAsItWas) {
    // The real display's push: with no screen for the code, it is back and touchable.
    GameUI* real = GameUI::create();
    scene_->addChild(real);
    gm_->setGameUI(real);
    gm_->setGameState(game::Revive);
    EXPECT_EQ(real->getUIState(), ReadyState);
    EXPECT_TRUE(real->isVisible());
}

}  // namespace
}  // namespace quorvane::test
