// The board's effects: configured armatures where the board turns and where it does not, the
// clearing flash of a floor pop, missile trails, the middle of a row, the shot particle's
// absence, and a kind without a flight.
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using BoardEffects = ShotFixture;

// Runs the same checks on both kinds of board: the display must copy the bubble's place and
// rotation, while its parent depends on whether the board turns.
TEST_F(BoardEffects, AnArmatureTurnsWithATurningBoardAndStaysPutOnAFixedOne) {
    for (const GameType mode : {GameType::Star, GameType::Sprite}) {
        makeBoard(mode);
        Bubble* b = place(Bubble::Blue, 2, 1);
        // A rotation other than zero, so that the check below can tell a copied angle from a
        // display's default.
        b->setRotation(30.0f);
        rapidjson::Document entry;
        entry.Parse(R"({"type": "dragon", "file": "ClearEft"})");
        board_->addDragonAnim("die", entry, b, 71000);
        ASSERT_EQ(board_->getAnims().size(), 1u);
        engine::skeletal::ArmatureDisplay* display = board_->getAnims()[0];
        const bool turns = mode == GameType::Sprite;
        EXPECT_EQ(display->getParent(), turns ? board_->getBubbleParent() : static_cast<engine::Node*>(board_));
        // The position is in the parent's space: the bubble's own position under the shared bubble
        // node, its world position under the board.
        EXPECT_EQ(display->getPosition(), turns ? b->getPosition() : b->getWorldPosition());
        EXPECT_EQ(display->getLocalZOrder(), 71000);
        EXPECT_FLOAT_EQ(display->getScaleX(), 1.0f);  // no "scale": 1
        EXPECT_FLOAT_EQ(display->getRotation(), 30.0f);
        tick(40);  // "die" completes: the display leaves the board and the list
        EXPECT_TRUE(board_->getAnims().empty());
        // The next pass calls makeBoard again, so this board leaves the scene first and its
        // pointer is cleared.
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

TEST_F(BoardEffects, AFloorPopFlashesAndScores) {
    makeBoard();
    Bubble* b = place(Bubble::Red, 2, 1);
    gm_->doDropFloorEft(b);
    ASSERT_EQ(board_->getAnims().size(), 1u);
    engine::skeletal::ArmatureDisplay* flash = board_->getAnims()[0];
    EXPECT_FLOAT_EQ(flash->getScaleX(), 1.8f);
    EXPECT_FLOAT_EQ(flash->getAnimation()->getTimeScale(), 0.7f);
    EXPECT_EQ(flash->getLocalZOrder(), 80000);
    EXPECT_EQ(gm_->gameInfo.score, 10);
    // 14 frames at 24 per second slowed to 0.7: 0.83 s.
    tick(49);
    // With 60 ticks a second, 49 ticks are 0.817 s, just short of the end, and 3 more make 0.867
    // s, just past it. The two checks bracket the moment the flash leaves the list.
    EXPECT_EQ(board_->getAnims().size(), 1u);
    tick(3);
    EXPECT_TRUE(board_->getAnims().empty());
}

TEST_F(BoardEffects, AMissileTrailCrossesInOneAndAHalfSecondsThenBurnsOut) {
    makeBoard();
    // The second vector is the way to travel, not the target: from x = 100 by 1800 the trail ends
    // at 1900 and passes 1000 half way.
    board_->addMissileFx(engine::Vec2(100.0f, -200.0f), engine::Vec2(1800.0f, 0.0f));
    auto trails = childrenOf<engine::ParticleSystem>(board_->getBubbleParent());
    ASSERT_EQ(trails.size(), 1u);
    engine::ParticleSystem* trail = trails[0];
    tick(45);  // half way
    EXPECT_NEAR(trail->getPosition().x, 1000.0f, 1.0f);
    tick(46);
    // 91 ticks are 1.517 s, just over the flight time, so the trail rests at its end point. It is
    // still a child of the bubble node here and goes only once its particles have run out.
    EXPECT_NEAR(trail->getPosition().x, 1900.0f, 1e-3f);
    EXPECT_TRUE(trail->isRemoveWhenFinished());
    tick(60);
    EXPECT_TRUE(childrenOf<engine::ParticleSystem>(board_->getBubbleParent()).empty());
}

TEST_F(BoardEffects, TheMiddleOfARowIsFiveAndAHalfCellsOnEveryRowOfAFixedBoard) {
    makeBoard();
    // The column asked for does not matter: cell 3 gives 5.5 cell widths, not 3.5. An even and an
    // odd row are both checked because x must not shift between them.
    EXPECT_FLOAT_EQ(board_->getMidOfLine(Grid2D(3, 2)).x, 5.5f * kCellWidth);
    EXPECT_FLOAT_EQ(board_->getMidOfLine(Grid2D(3, 3)).x, 5.5f * kCellWidth);
    EXPECT_FLOAT_EQ(board_->getMidOfLine(Grid2D(3, 3)).y, -(3.5f * kCellHeight));
}

TEST_F(BoardEffects, WithoutAShotParticleARecolourStillHappensAndAPlainKindOnly) {
    makeBoard();
    Bubble* blue = place(Bubble::Blue, 2, 1);
    Bubble* bomb = place(Bubble::Bomb, 3, 1);
    // The result tells whether the recolour took place; a bomb and a null pointer both give false.
    EXPECT_TRUE(board_->changeBubbleType(blue, Bubble::Red));
    EXPECT_EQ(blue->getType(), Bubble::Red);
    EXPECT_FALSE(board_->changeBubbleType(bomb, Bubble::Red));
    EXPECT_FALSE(board_->changeBubbleType(nullptr, Bubble::Red));
    EXPECT_EQ(bomb->getType(), Bubble::Bomb);
}

TEST_F(BoardEffects, AKindWithoutAFlightDoesNotFlyAndAnUnlistedDisplayIsNotRemoved) {
    makeBoard();
    Bubble* b = place(Bubble::Blue, 2, 1);
    // Counted before the call, so an unchanged number shows that no flying display was added to
    // the board.
    const size_t children = board_->getChildrenCount();
    board_->flyAnimal(b);
    EXPECT_EQ(board_->getChildrenCount(), children);
    EXPECT_TRUE(board_->getAnims().empty());
    engine::skeletal::ArmatureDisplay* stray = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("LightDie");
    ASSERT_NE(stray, nullptr);
    board_->addChild(stray);
    // The display was added as a plain child and is not in the board's list, so removeAnim must
    // leave it attached. The test then takes it down itself.
    board_->removeAnim(stray);
    EXPECT_EQ(stray->getParent(), board_);
    stray->dispose();
    stray->removeFromParentAndCleanup(true);
}

TEST_F(BoardEffects, TheLineFlashSitsMidRowOnTheBoardNode) {
    makeBoard();
    Bubble* b = place(Bubble::Light, 2, 3);
    board_->playLightEffect(b);
    ASSERT_EQ(board_->getAnims().size(), 1u);
    EXPECT_EQ(board_->getAnims()[0]->getParent(), board_->getBubbleParent());
    // The bubble in column 2 only picks the row: the flash sits at that row's middle, not at the
    // bubble.
    EXPECT_EQ(board_->getAnims()[0]->getPosition(), board_->getMidOfLine(Grid2D(2, 3)));
    EXPECT_EQ(board_->getAnims()[0]->getLocalZOrder(), 70000);
}

}  // namespace
}  // namespace quorvane::test
