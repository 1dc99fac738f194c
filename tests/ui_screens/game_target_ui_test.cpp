// The level-goal intro over a registered display and board: the goal clip of each kind, when
// it closes, and how the level goes on after it: its own state (8, or 10 on a witch level), then
// the tutorial or the first shot, once.
#include "ui/game_target_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeletal_armature.h"
#include "engine/ui_layout.h"
#include "engine/skeletal_factory.h"
#include "tests/ui_screens/level_screens_fixture.h"

namespace quorvane::test {
namespace {

// A board that records the entry actions the intro's road reaches, by state number.
class IntroBoard : public TestBoard {
public:
    static IntroBoard* create() {
        auto* board = new IntroBoard();
        board->init();
        board->autorelease();
        return board;
    }
    void useLevelProp() override { calls.push_back(game::LevelProp); }
    void initDevil() override { calls.push_back(game::Devil); }
    void initShootBubble() override { calls.push_back(game::LoadShot); }
    std::vector<int> calls;

protected:
    IntroBoard() = default;
};

class GoalIntro : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        display = openDisplay();
        intro = IntroBoard::create();
        board = intro;
        scene()->addChild(board);
        board->makeBubbleParent();
        game->setGameModel(board);
        game->setCurrentLevel(3);  // a level without a tutorial
        stepFrames(1);
    }
    // Opens the intro the way game state 7 does; the screen, held by the test.
    GameTargetUI* openIntro(GameType kind) {
        game->setGameType(kind);
        clearRecords();
        game->setGameState(game::GoalIntro, 0.0f);
        auto* ui = dynamic_cast<GameTargetUI*>(topUI());
        if (ui) {
            ui->retain();
            held_.push_back(ui);
        }
        return ui;
    }
    bool introOnStack() const {
        for (int flag : stackFlags()) {
            if (flag == GameTargetFlag) return true;
        }
        return false;
    }
    // Seconds (in whole frames) until the intro has left the stack; -1 when it stays.
    float secondsUntilClosed(float limit) {
        for (int frame = 1; frame <= static_cast<int>(limit * 60.0f); ++frame) {
            stepFrames(1);
            if (!introOnStack()) return static_cast<float>(frame) / 60.0f;
        }
        return -1.0f;
    }

    IntroBoard* intro = nullptr;
};

TEST_F(GoalIntro, EachKindPlaysItsGoalClipOnceAndThenTheLevelGoesOnToItsFirstShot) {
    struct Case {
        GameType kind;
        const char* clip;
        int state;
    };
    const Case cases[] = {
        {GameType::Star, "StarShow", game::LevelProp},     {GameType::Bird, "BirdShow", game::LevelProp},
        {GameType::Sprite, "SpriteShow", game::LevelProp}, {GameType::Animal, "AnimalShow", game::LevelProp},
        {GameType::Witch, "WitchShow", game::Devil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        intro->calls.clear();
        GameTargetUI* ui = openIntro(c.kind);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(game->getGameState(), game::GoalIntro);
        EXPECT_EQ(display->getUIState(), OpenState) << "the display stays below as its opener";
        engine::skeletal::ArmatureDisplay* anim = ui->getGoalAnimation();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->getParent(), static_cast<engine::Node*>(ui->getCenterPanel()));
        EXPECT_EQ(anim->getPosition(), engine::Vec2(540.0f, 1000.0f));
        EXPECT_FLOAT_EQ(anim->getScale(), 1.5f);
        EXPECT_FLOAT_EQ(anim->getAnimation()->getTimeScale(), GameTargetUI::kTimeScale);
        EXPECT_EQ(anim->getAnimation()->getLastAnimationName(), c.clip);
        ASSERT_NE(anim->getAnimation()->getState(c.clip), nullptr);
        EXPECT_EQ(anim->getAnimation()->getState(c.clip)->getPlayTimes(), 1);

        // The clip: 48 frames at 24 per second, 1.3 times as fast, about 1.54 s; then "exit".
        step(1.45f);
        EXPECT_TRUE(introOnStack());
        EXPECT_TRUE(ui->isTouchAvailable()) << "still showing its goal";
        EXPECT_TRUE(intro->calls.empty());
        const float closed = secondsUntilClosed(1.0f);
        ASSERT_GT(closed, 0.0f);
        EXPECT_EQ(intro->calls, (std::vector<int>{c.state, game::LoadShot})) << "its state, then the first shot";
        EXPECT_EQ(game->getGameState(), game::LoadShot);
        stepFrames(30);
        EXPECT_EQ(display->getUIState(), ReadyState);
        EXPECT_EQ(intro->calls.size(), 2u) << "moved on once";
    }
}

TEST_F(GoalIntro, WithoutAGoalClipOrItsArmatureTheIntroClosesOnceItHasEntered) {
    struct Case {
        const char* name;
        GameType kind;
        bool armature;
    };
    const Case cases[] = {
        {"a kind outside the five", static_cast<GameType>(7), true},
        {"no armature", GameType::Bird, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.armature) engine::skeletal::Factory::getInstance()->removeSkeletonData("gametarget");
        intro->calls.clear();
        GameTargetUI* ui = openIntro(c.kind);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getGoalAnimation() != nullptr, c.armature);
        // Its entry and its exit, a third of a second each.
        const float closed = secondsUntilClosed(1.5f);
        ASSERT_GT(closed, 0.0f);
        EXPECT_LE(closed, 0.7f);
        EXPECT_EQ(intro->calls, (std::vector<int>{game::LevelProp, game::LoadShot}));
    }
}

TEST_F(GoalIntro, OnATutorialLevelTheTutorialComesInsteadOfTheShot) {
    game->setCurrentLevel(4);
    ASSERT_NE(openIntro(GameType::Star), nullptr);
    ASSERT_GT(secondsUntilClosed(3.0f), 0.0f);
    EXPECT_EQ(intro->calls, (std::vector<int>{game::LevelProp}));
    EXPECT_EQ(pushes(TutorialFlag), 1u);
}

TEST_F(GoalIntro, TheBackKeyClosesItOnceAndTheLevelMovesOnOnce) {
    GameTargetUI* ui = openIntro(GameType::Animal);
    ASSERT_NE(ui, nullptr);
    step(0.5f);  // entered, the clip still playing
    ASSERT_TRUE(ui->isTouchAvailable());
    pressBack();
    EXPECT_EQ(ui->getUIState(), ExitState);
    ASSERT_GT(secondsUntilClosed(1.0f), 0.0f);
    step(1.5f);  // the clip would have ended meanwhile
    EXPECT_EQ(intro->calls, (std::vector<int>{game::LevelProp, game::LoadShot}));
}

TEST_F(GoalIntro, AnIntroClosingAfterTheLevelHasGoneMovesNothing) {
    ASSERT_NE(openIntro(GameType::Star), nullptr);
    game->setGameUI(nullptr);
    game->setGameModel(nullptr);
    ASSERT_GT(secondsUntilClosed(3.0f), 0.0f);
    EXPECT_TRUE(intro->calls.empty());
    EXPECT_EQ(game->getGameState(), game::GoalIntro);
    EXPECT_EQ(host.count("jniShowBannerAds"), 0u) << "no banner for a level that is not there";
}

}  // namespace
}  // namespace quorvane::test
