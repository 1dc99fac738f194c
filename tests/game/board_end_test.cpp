// The board's end of a level and its timed hand-offs: the win animation's points, drops and
// wait, the success slide, the answer of a prop given up, the shots as they are fired, armed,
// given up and added, and every continuation at its time.
#include <algorithm>
#include <functional>
#include <string>

#include "engine/text.h"
#include "saved_level_fixture.h"

namespace quorvane::test {
namespace {

// Steps the director in pieces smaller than a frame, so that a time rule is checked on both
// sides of its boundary whatever the frame rate.
void stepFor(float seconds, float dt = 0.005f) {
    engine::Director* director = engine::Director::getInstance();
    const int steps = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i) director->step(dt);
}

class WinAnimation : public SavedLevel {
protected:
    void SetUp() override {
        SavedLevel::SetUp();
        makeBoard(GameType::Bird);
        display = RecordingDisplay::create(&calls);
        scene_->addChild(display);
        gm_->setGameUI(display);
    }
    bool tallyOpen() const { return std::count(calls.begin(), calls.end(), "push 10 '' z1000 mode1 state1") == 1; }

    CallLog calls;
    RecordingDisplay* display = nullptr;
};

TEST_F(WinAnimation, ShotsLeftScore500EachAndAnEmptyBoardWaits17Seconds) {
    gm_->gameInfo.shoot = 20;
    gm_->gameInfo.used = 17;
    gm_->gameInfo.score = 100;
    board_->gotoWinAni();
    EXPECT_EQ(gm_->gameInfo.score, 1600);
    EXPECT_EQ(gm_->gameInfo.stars, 0);  // the stars follow from the score at the tally
    EXPECT_FLOAT_EQ(board_->getWinWait(), 1.7f);
    stepFor(1.69f);
    EXPECT_FALSE(tallyOpen());
    stepFor(0.02f);
    EXPECT_TRUE(tallyOpen());

    gm_->gameInfo.used = 20;
    const int score = gm_->gameInfo.score;
    board_->gotoWinAni();
    EXPECT_EQ(gm_->gameInfo.score, score);  // no shot left, nothing added
}

TEST_F(WinAnimation, TheLowestRowFallsFirstAndTheTallyWaitsForTheLastRow) {
    std::srand(11);
    board_->changeLowestY(20);
    Bubble* low = addBubble(Bubble::Red, 3, 20);
    Bubble* mid = addBubble(Bubble::Red, 3, 12);
    Bubble* top = addBubble(Bubble::Blue, 3, 0);
    board_->gotoWinAni();
    EXPECT_TRUE(board_->getAllBubbles().empty());
    EXPECT_TRUE(board_->getActiveBubbles().empty());
    for (Bubble* b : {low, mid, top}) EXPECT_EQ(b->getState(), Bubble::Drop);
    // Row 0 falls 2.0 to 2.1 s after row 20: the tally waits that plus 0.2 s.
    const float wait = board_->getWinWait();
    EXPECT_GT(wait, 2.2f);
    EXPECT_LT(wait, 2.3f + 1e-4f);
    stepFor(0.1f);
    EXPECT_EQ(low->getState(), Bubble::Active);
    EXPECT_EQ(mid->getState(), Bubble::Drop);
    stepFor(0.8f);  // 0.9 s: row 12 starts between 0.8 and 0.9 s
    EXPECT_EQ(mid->getState(), Bubble::Active);
    EXPECT_EQ(top->getState(), Bubble::Drop);
    stepFor(1.2f);  // 2.1 s
    EXPECT_EQ(top->getState(), Bubble::Active);
    stepFor(wait - 2.1f - 0.01f);
    EXPECT_FALSE(tallyOpen());
    stepFor(0.02f);
    EXPECT_TRUE(tallyOpen());
}

TEST_F(WinAnimation, TheSuccessSlideGivesTheGoalStarsBackOnlyOnce) {
    Bubble* star = newBubble(Bubble::Star);
    board_->putStar(star);
    owned_.clear();  // the board gives it back now
    board_->onReset();
    EXPECT_TRUE(star->isInPool());
    EXPECT_TRUE(board_->getStarBubbles().empty());
    // Borrowed again by someone else: the slide must not take it away from them.
    Bubble* again = RootObject::borrowObject<Bubble>();
    owned_.push_back(again);
    board_->gotoSuc();
    EXPECT_FALSE(again->isInPool());
    const float y = board_->getPositionY();
    stepFor(0.25f);
    EXPECT_NEAR(board_->getPositionY(), y - 150.0f, 1.0f);
    stepFor(0.3f);
    EXPECT_FLOAT_EQ(board_->getPositionY(), y - 300.0f);
}

TEST_F(WinAnimation, GridStepsFollowTheirTableAndOtherDirectionsStayPut) {
    const Grid2D cell(4, 6);
    const Grid2D expected[] = {{2, 6}, {4, 4}, {6, 4}, {6, 6}, {6, 8}, {4, 8}};
    for (int d = 0; d < 6; ++d) EXPECT_EQ(board_->getGrid2D(cell, static_cast<ZDirection>(d), 2), expected[d]) << d;
    EXPECT_EQ(board_->getGrid2D(cell, static_cast<ZDirection>(6), 3), cell);
    EXPECT_EQ(board_->getGrid2D(cell, static_cast<ZDirection>(-1), 3), cell);
}

using Continuations = SavedLevel;

TEST_F(Continuations, EachStartsItsNextStateAtItsTime) {
    struct Case {
        const char* name;
        std::function<void()> start;
        int during;  // the state while it waits
        float seconds;
        int after;
    };
    const Case cases[] = {
        {"swap", [this] { ASSERT_TRUE(model_->swapBubble(0.3f)); }, game::Swapping, 0.3f, game::Ready},
        {"prop", [this] { ASSERT_TRUE(gm_->preuseProp(FireBall)); }, game::PropArmed, 0.3f, game::Ready},
        {"give-up",
         [this] {
             ASSERT_TRUE(gm_->preuseProp(FireBall));
             stepFor(0.35f);
             ASSERT_TRUE(gm_->giveupProp(FireBall));
         },
         game::PropGivenUp, 0.2f, game::LoadShot},
        {"revive", [this] { model_->reviveGame(3); }, game::Ready, 1.2f, game::LoadShot},
        {"shot", [this] { model_->shootBubble(model_->getCat()->shootBubble(aimPoint(90.0f)), false); }, game::Shooting,
         0.18f, game::Flying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (model_) model_->removeFromParentAndCleanup(true);
        playLevel(950);
        const int used = gm_->gameInfo.used;
        c.start();
        EXPECT_EQ(gm_->getGameState(), c.during);
        stepFor(c.seconds - 0.01f);
        EXPECT_EQ(gm_->getGameState(), c.during);
        stepFor(0.02f);
        EXPECT_EQ(gm_->getGameState(), c.after);
        // Only the shot uses one.
        EXPECT_EQ(gm_->gameInfo.used, used + (c.after == game::Flying ? 1 : 0));
    }
}

using Shots = SavedLevel;

TEST_F(Shots, FiredArmedGivenUpAndAddedShotsAsCountedAndShown) {
    playLevel(950);
    auto shown = [this] { return model_->getEmitter()->getCountLabel()->getString(); };
    auto ready = [this] {
        gm_->setGameState(game::LoadShot);
        stepFor(0.25f);
        ASSERT_EQ(gm_->getGameState(), game::Ready);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int haveShoot;
        const char* shown;
    };
    bool answer = false;
    const Step steps[] = {
        {"start", [] {}, 20, "20"},
        {"fire",
         [&] {
             model_->shootBubble(model_->getCat()->shootBubble(aimPoint(90.0f)), false);
             stepFor(0.2f);
         },
         19, "19"},
        {"arm",
         [&] {
             ready();
             ASSERT_TRUE(gm_->preuseProp(LightningBall));
             stepFor(0.35f);
         },
         20, "20"},
        {"give up", [&] { answer = gm_->giveupProp(LightningBall); }, 19, "19"},
        {"give up again", [&] { answer = !gm_->giveupProp(LightningBall); }, 19, "19"},
        {"arm again",
         [&] {
             stepFor(0.45f);
             ASSERT_TRUE(gm_->preuseProp(RainbowBall));
             stepFor(0.35f);
         },
         20, "20"},
        {"give up by swap", [&] { answer = !model_->swapBubble(0.3f); }, 19, "19"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        answer = true;
        s.act();
        EXPECT_TRUE(answer);
        EXPECT_EQ(gm_->haveShoot(), s.haveShoot);
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(gm_->isRemainShoot(), s.haveShoot > 0);
    }
    EXPECT_FALSE(gm_->isNoShoot());
    // An extra-shot bubble of 3: the real count at once, the shown one as its spots land.
    stepFor(0.45f);
    gm_->supplyShoot(3);
    EXPECT_EQ(gm_->haveShoot(), 22);
    EXPECT_EQ(shown(), "19");
    for (int spot = 1; spot <= 3; ++spot) {
        gm_->supplyVirtualShoot(1);
        EXPECT_EQ(shown(), std::to_string(19 + spot));
    }
    EXPECT_EQ(gm_->haveShoot(), 22);
}

}  // namespace
}  // namespace quorvane::test
