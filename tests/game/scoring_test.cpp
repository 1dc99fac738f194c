// Scoring and the combo, the score numbers and the praise banners.
#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using Scoring = ShotFixture;

// Returns the last score number in child order, since each match overwrites the one before, or
// null when the board has none.
ScoreEffect* lastNumber(engine::Node* board) {
    ScoreEffect* found = nullptr;
    for (engine::Node* child : board->getChildren()) {
        if (auto* number = dynamic_cast<ScoreEffect*>(child)) found = number;
    }
    return found;
}

TEST_F(Scoring, TheFontAndScaleGrowWithTheValueAndBelowTenNothingCounts) {
    struct Case {
        int value;
        const char* font;  // null: nothing shown or added
        float scale;
    };
    // The values sit on both sides of each step (9/10, 49/50, 99/100, 199/200, 499/500), so moving
    // a limit by one breaks a row.
    const Case cases[] = {
        {9, nullptr, 0.0f},           {10, "font/hong.fnt", 1.0f},  {49, "font/hong.fnt", 1.0f},
        {50, "font/huang.fnt", 1.1f}, {99, "font/huang.fnt", 1.1f}, {100, "font/lv.fnt", 1.2f},
        {199, "font/lv.fnt", 1.2f},   {200, "font/lan.fnt", 1.3f},  {499, "font/lan.fnt", 1.3f},
        {500, "font/zi.fnt", 1.5f},
    };
    makeBoard();
    Bubble* b = place(Bubble::Stone, 4, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One bubble serves all the rows; its score is replaced before each count, with the combo
        // left alone.
        b->setScore(c.value);
        const int before = gm_->gameInfo.score;
        const size_t children = board_->getChildrenCount();
        board_->countScore(b);
        if (!c.font) {
            EXPECT_EQ(gm_->gameInfo.score, before);
            EXPECT_EQ(board_->getChildrenCount(), children);
            continue;
        }
        EXPECT_EQ(gm_->gameInfo.score, before + c.value);
        ScoreEffect* number = lastNumber(board_);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getLocalZOrder(), 80000);
        EXPECT_FLOAT_EQ(number->getScaleX(), c.scale);
        EXPECT_EQ(number->getPosition(), b->getWorldPosition());
        auto* text = number->getPrefab()->getChildByName<engine::ui::TextBMFont>("Num");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getFontFile(), c.font);
        EXPECT_EQ(text->getString(), std::to_string(c.value));
        // The prefab keeps its own fixed scale inside the number's node, and the two multiply: 500
        // points show at 1.5 x 0.6 = 0.9.
        EXPECT_FLOAT_EQ(number->getPrefab()->getScaleX(), 0.6f);
    }
}

TEST_F(Scoring, TheComboMultipliesTheScoreOfEachBubble) {
    makeBoard();
    Bubble* ten = place(Bubble::Blue, 4, 3);
    Bubble* five = place(Bubble::Stone, 5, 3);
    five->setScore(5);
    struct Case {
        int combo;
        Bubble* bubble;
        int points;
        const char* font;
    };
    // Combos 0 and 1 both count once. The limit of ten and the font go by the product: 5 points
    // are dropped at combo 1 but count as 10 at combo 2, and 10 points at combo 5 make 50 and take
    // the next font.
    const Case cases[] = {{0, ten, 10, "font/hong.fnt"}, {1, ten, 10, "font/hong.fnt"},
                          {3, ten, 30, "font/hong.fnt"}, {5, ten, 50, "font/huang.fnt"},
                          {1, five, 0, nullptr},         {2, five, 10, "font/hong.fnt"}};
    for (const Case& c : cases) {
        board_->setCombo(c.combo);
        const int before = gm_->gameInfo.score;
        board_->countScore(c.bubble);
        EXPECT_EQ(gm_->gameInfo.score - before, c.points) << c.combo;
        if (c.font) {
            EXPECT_EQ(lastNumber(board_)->getPrefab()->getChildByName<engine::ui::TextBMFont>("Num")->getFontFile(),
                      c.font);
        }
    }
}

TEST_F(Scoring, AScoreNumberGoesBackToItsPoolWhenItsClipEndsAndKeepsItsPrefab) {
    makeBoard();
    gm_->addScoreEffect(20, 1.0f, engine::Vec2(100.0f, 100.0f), "show", "font/hong.fnt");
    ScoreEffect* number = lastNumber(board_);
    ASSERT_NE(number, nullptr);
    engine::Node* prefab = number->getPrefab();
    // One frame short of the clip's 45 the number must still be out; two more frames take it past
    // the end.
    tick(44);
    EXPECT_FALSE(number->isInPool());
    tick(2);  // the 45-frame clip
    EXPECT_TRUE(number->isInPool());
    EXPECT_EQ(number->getParent(), nullptr);
    gm_->addScoreEffect(500, 1.5f, engine::Vec2(100.0f, 100.0f), "show", "font/zi.fnt");
    // The pool hands the same object back with the same prefab, so the font must be set anew on
    // each use, or the 500 would still show in the font of the 20.
    EXPECT_EQ(lastNumber(board_), number);
    EXPECT_EQ(number->getPrefab(), prefab);
    EXPECT_EQ(prefab->getChildByName<engine::ui::TextBMFont>("Num")->getFontFile(), "font/zi.fnt");
}

TEST_F(Scoring, AClipThatIsNotThereLeavesNoIdleObjectOnTheBoard) {
    makeBoard();
    // Calls the board directly, not the manager, so that showing a number is tested apart from
    // adding to the score.
    board_->addScoreEffect(20, 1.0f, engine::Vec2(100.0f, 100.0f), "missing", "font/hong.fnt");
    EXPECT_EQ(lastNumber(board_), nullptr);
    ScoreEffect* again = RootObject::borrowObject<ScoreEffect>();
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again->getPrefab(), nullptr);  // it was the one that went back
    again->returnToPool();
    EXPECT_EQ(gm_->gameInfo.score, 0);  // the board shows; the manager adds
}

TEST_F(Scoring, ClearingTheBoardGivesBackTheNumbersAndBannersStillShowing) {
    makeBoard();
    gm_->addScoreEffect(20, 1.0f, engine::Vec2(100.0f, 100.0f), "show", "font/hong.fnt");
    ScoreEffect* number = lastNumber(board_);
    Bubble* matched = place(Bubble::Blue, 4, 3);
    // updateCombo raises the combo from 2 to 3, the first count that brings a banner.
    board_->setCombo(2);
    board_->updateCombo(matched);
    WordArt* banner = nullptr;
    for (engine::Node* child : board_->getChildren()) {
        if (auto* w = dynamic_cast<WordArt*>(child)) banner = w;
    }
    ASSERT_NE(number, nullptr);
    ASSERT_NE(banner, nullptr);
    // Ten frames leave both clips unfinished, so it is clearBubbles that returns the objects and
    // not the end of a clip.
    tick(10);
    board_->clearBubbles();
    EXPECT_TRUE(number->isInPool());
    EXPECT_TRUE(banner->isInPool());
    // Long enough for both clips to have ended had they gone on: 10 + 60 frames against 45 for the
    // number and 60 for the banner.
    tick(60);  // their clips stopped with the return: nothing comes back
    EXPECT_TRUE(number->isInPool());
    EXPECT_EQ(RootObject::borrowObject<ScoreEffect>(), number);
    number->returnToPool();
}

// Twenty calls of 50 would add 1000 points if the manager counted without a board; the score must
// stay 0.
TEST_F(Scoring, WithoutABoardNothingIsShownAddedOrPlayed) {
    gm_->setGameModel(nullptr);
    sounds();
    for (int i = 0; i < 20; ++i) gm_->addScoreEffect(50, 1.0f, engine::Vec2(), "show", "font/huang.fnt");
    EXPECT_EQ(gm_->gameInfo.score, 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(Scoring, TheScorePassesTheStarThresholdsInOrder) {
    makeBoard();
    gm_->gameInfo.one_star = 300;
    gm_->gameInfo.two_star = 600;
    gm_->gameInfo.three_star = 900;
    // One addition may pass several thresholds: 650 is beyond 300 and 600 but short of 900, so it
    // gives two stars. The next 300 make 950 and bring the third.
    gm_->addScore(650);
    EXPECT_EQ(gm_->gameInfo.stars, 2);
    gm_->addScore(300);
    EXPECT_EQ(gm_->gameInfo.stars, 3);
    EXPECT_EQ(gm_->gameInfo.score, 950);
}

TEST_F(Scoring, ThePraiseShowsFromTheThirdHitWithItsPictureAndSound) {
    makeBoard();
    Bubble* matched = place(Bubble::Blue, 4, 3);
    struct Case {
        int combo;
        const char* picture;  // null: no banner
        int sound;
    };
    // The rows fit (combo / 2) % 4 in whole numbers: 3 gives 1 (great), 4 and 5 give 2
    // (excellent), 6 and 7 give 3 (amazing), 8 gives 0 (good), and 10 gives 1 again.
    const Case cases[] = {{1, nullptr, 0},
                          {2, nullptr, 0},
                          {3, "wordart_great.png", 17},
                          {4, "wordart_excellent.png", 19},
                          {5, "wordart_excellent.png", 19},
                          {6, "wordart_amazing.png", 20},
                          {7, "wordart_amazing.png", 20},
                          {8, "wordart_good.png", 15},
                          {10, "wordart_great.png", 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        // Set one below the wanted value because updateCombo adds the hit itself.
        board_->setCombo(c.combo - 1);
        // Clears the clock left by the row before, so the time read below comes from this hit.
        board_->setComboTime(0.0f);
        sounds();
        board_->updateCombo(matched);
        EXPECT_EQ(board_->getCombo(), c.combo);
        WordArt* banner = nullptr;
        for (engine::Node* child : board_->getChildren()) {
            if (auto* w = dynamic_cast<WordArt*>(child)) banner = w;
        }
        if (!c.picture) {
            EXPECT_EQ(banner, nullptr);
            EXPECT_EQ(board_->getComboTime(), 0.0f);
            continue;
        }
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getWord()->getPictureName(), c.picture);
        EXPECT_EQ(sounds(), std::vector<int>({c.sound}));
        EXPECT_EQ(banner->getLocalZOrder(), 80000);
        EXPECT_EQ(banner->getPosition(), matched->getWorldPosition());
        EXPECT_FLOAT_EQ(board_->getComboTime(), 5.0f);
        EXPECT_NE(banner->getParticle(), nullptr);
        // The banner must be back in its pool before the next row, whose search of the children
        // would otherwise find it too.
        tick(61);  // "idle" is 60 frames
        EXPECT_TRUE(banner->isInPool());
    }
    EXPECT_STREQ(WordArt::pictureOf(-3), "wordart_amazing.png");
    // 16 / 2 = 8 comes round to 0, the same sound as for a combo of 8.
    EXPECT_EQ(WordArt::soundOf(16), 15);
}

TEST_F(Scoring, TheClockLosesAComboOfThreeAfterFiveSecondsReadyToShootAndAMissAtOnce) {
    makeBoard();
    Bubble* matched = place(Bubble::Blue, 4, 3);
    for (int i = 0; i < 3; ++i) board_->updateCombo(matched);
    EXPECT_EQ(board_->getCombo(), 3);
    // The clock does not run while the shot's cycle runs.
    gm_->setGameState(game::Work);
    // 400 frames are about 6.7 s, more than the 5 s limit, so a clock running in the Work state
    // would have ended the combo.
    for (int i = 0; i < 400; ++i) board_->onUpdate(kFrame);
    EXPECT_EQ(board_->getCombo(), 3);
    gm_->setGameState(game::Ready);
    // 294 frames are 4.9 s, just inside the limit; the 12 after them bring the total to 306, or
    // 5.1 s.
    for (int i = 0; i < 294; ++i) board_->onUpdate(kFrame);  // 4.9 s
    EXPECT_EQ(board_->getCombo(), 3);
    for (int i = 0; i < 12; ++i) board_->onUpdate(kFrame);  // 5.1 s
    EXPECT_EQ(board_->getCombo(), 0);
    EXPECT_EQ(board_->getDoubleCount(), 0);
    EXPECT_EQ(board_->getComboTime(), 0.0f);

    // Two hits start no clock: they last.
    board_->updateCombo(matched);
    board_->updateCombo(matched);
    // Ten seconds, twice the limit, with the combo at 2: below three hits there is no time limit.
    for (int i = 0; i < 600; ++i) board_->onUpdate(kFrame);
    EXPECT_EQ(board_->getCombo(), 2);
    // A miss ends it while the clock still runs, and the clock runs down harmlessly.
    board_->updateCombo(matched);
    EXPECT_FLOAT_EQ(board_->getComboTime(), 5.0f);
    sounds();
    // A null bubble stands for a shot that matched nothing, and it ends the combo without waiting
    // for the clock.
    board_->updateCombo(nullptr);
    EXPECT_EQ(board_->getCombo(), 0);
    EXPECT_EQ(sounds(), std::vector<int>({35}));
    // Runs past the 5 s still on the clock when the miss came, to show that its expiry leaves the
    // combo at 0.
    for (int i = 0; i < 400; ++i) board_->onUpdate(kFrame);
    EXPECT_EQ(board_->getCombo(), 0);
}

}  // namespace
}  // namespace quorvane::test
