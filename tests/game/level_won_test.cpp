// A level won on the board, stepped frame by frame from the shot to the success screen: the
// save store holds the stars, the unlocked level and the stars for the flowers before the
// win animation runs, raises them once for a crown bought in the tally, never twice, and a
// second start reads them back.
#include <string>

#include "saved_level_fixture.h"

namespace quorvane::test {
namespace {

class LevelWon : public SavedLevel {
protected:
    bool opened(int flag) const {
        const std::string entry = "push " + std::to_string(flag) + " '' z1000 mode1 state1";
        return std::count(calls.begin(), calls.end(), entry) > 0;
    }
    template <class Done>
    bool stepUntil(Done done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }
    // One frame of the scene: the director's step, then the display's tick, which runs the board.
    void tick() {
        frames(1);
        if (display) display->onUpdate(kFrame);
    }
    std::string stored(const std::string& key) { return engine::SettingsStore::getInstance().getStringForKey(key, ""); }
    // Level 1 from its board's build to the win: one shot straight up, a green bubble that
    // matches nothing, wins it.
    void playToTheWin() {
        ASSERT_TRUE(gm_->gotoGame(1));
        model_ = PlayBoard::create();
        scene_->addChild(model_);
        display = RecordingDisplay::create(&calls);
        ui_ = display;
        scene_->addChild(display);
        gm_->setGameModel(model_);
        gm_->setGameUI(display);
        gm_->setGameState(game::SetUp);
        ASSERT_TRUE(stepUntil([this] { return gm_->getGameState() == game::Enter; }));
        gm_->setGameState(game::LoadShot);
        ASSERT_TRUE(stepUntil([this] { return gm_->getGameState() == game::Ready; }));
        engine::Director::getInstance()->queueTouchBegan(0, aimPoint(90.0f));
        frames(1);
        engine::Director::getInstance()->queueTouchEnded(0, aimPoint(90.0f));
        const bool won = stepUntil([this] { return gm_->getGameState() == game::WinAnimation; });
        ASSERT_TRUE(won) << gm_->getGameState() << " used " << gm_->gameInfo.used;
    }

    CallLog calls;
    RecordingDisplay* display = nullptr;
};

TEST_F(LevelWon, TheSaveHoldsTheWinOnceAndASecondStartReadsItBack) {
    const int pool = storage()->getFlowerRoom()->star;
    ASSERT_EQ(storage()->getUnlockLevel(), 1);
    playToTheWin();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gm_->gameInfo.used, 1);
    EXPECT_EQ(gm_->gameInfo.score, 500);  // the shot left, counted by the animation's start
    // The win is in the settings file before the animation has shown a frame of it.
    engine::SettingsStore::getInstance().flush();
    EXPECT_NE(stored("level_1").find("\"star\":1"), std::string::npos) << stored("level_1");
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(storage()->getLevel(2).state, StateUnlocked);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 1);
    EXPECT_FALSE(opened(10));

    // The board drops, then the tally opens over the display.
    ASSERT_TRUE(stepUntil([this] { return opened(10); }));
    EXPECT_TRUE(model_->getAllBubbles().empty());
    EXPECT_EQ(gm_->gameInfo.stars, 1);

    // The tally's crown video: the full score and three stars; it closes with state 38.
    gm_->gameInfo.score = gm_->gameInfo.max_star;
    gm_->gameInfo.stars = 3;
    gm_->setGameState(game::Won);
    EXPECT_TRUE(opened(11));
    gm_->setGameState(game::Won);
    for (int i = 0; i < 40; ++i) tick();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "push 11 '' z1000 mode1 state1"), 1);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 3);
    EXPECT_EQ(storage()->getPlayer()->pass_level, 1);

    // A second start of the save store on the same file.
    loadSave();
    const Level& level = storage()->getLevel(1);
    EXPECT_EQ(level.star, 3);
    EXPECT_EQ(level.real_star, 3);
    EXPECT_EQ(level.state, StateFirstCrown);
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(storage()->getCurrentLevel(), 2);
    EXPECT_EQ(storage()->getLevel(2).state, StateUnlocked);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 3);
    EXPECT_EQ(storage()->getPlayer()->pass_level, 1);
}

// A settings file that reaches its closing line but does not parse is kept aside and the store
// starts empty: a level won from there is still won at the next start.
TEST_F(LevelWon, AWinAfterABrokenSettingsFileIsReadBackByTheNextStart) {
    engine::SettingsStore::getInstance().flush();
    resetServices();
    engine::SettingsStore::setFilePath("");
    removeFiles();
    // A wrong count, with a generation on its closing line.
    const std::string broken = "glimwick-settings 1\nlevel_1\t{}\nend 2 7\n";
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(broken, path_));
    loadSave();
    ASSERT_TRUE(engine::SettingsStore::getInstance().loadFailed());
    ASSERT_EQ(storage()->getUnlockLevel(), 1);

    playToTheWin();
    if (HasFatalFailure()) return;
    EXPECT_EQ(storage()->getLevel(1).star, 1);

    loadSave();
    EXPECT_FALSE(engine::SettingsStore::getInstance().loadFailed());
    EXPECT_EQ(storage()->getLevel(1).star, 1) << "level 1 is won";
    EXPECT_EQ(storage()->getUnlockLevel(), 2);
    EXPECT_EQ(storage()->getLevel(2).state, StateUnlocked);
    std::string kept;
    engine::FileUtils::getInstance().readFile(path_ + ".broken", kept);
    EXPECT_EQ(kept, broken);
    std::remove((path_ + ".broken").c_str());
}

// The win sequence is asked for again (a second request of state 44): nothing of the win is
// counted twice, neither the shots left nor the stars and flower stars they would raise.
TEST_F(LevelWon, ASecondRequestOfTheWinSequenceRecordsNothingMore) {
    const int pool = storage()->getFlowerRoom()->star;
    playToTheWin();  // two shots; 1000 full score, stars at 300, 600 and 900
    if (HasFatalFailure()) return;
    ASSERT_EQ(gm_->gameInfo.score, 500);  // the one shot left
    ASSERT_EQ(storage()->getLevel(1).star, 1);

    gm_->setGameState(game::WinAnimation);
    EXPECT_EQ(gm_->gameInfo.score, 500);
    EXPECT_EQ(storage()->getLevel(1).star, 1);
    EXPECT_EQ(storage()->getLevel(1).state, StateUnlocked);  // no crown
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 1);
}

}  // namespace
}  // namespace quorvane::test
