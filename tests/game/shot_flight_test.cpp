// Shots in flight: the fixed steps and the query before each, wall rebounds, docking on
// contact, crystals that pop on the way, the fire ball's burn, the shake, and a turning
// board's rotation after a contact.
#include <cmath>

#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using Flight = ShotFixture;

// Fires shots at small boards and follows them through the lists that show their fate: runs while
// flying, docks after a contact that ends in a cell, delayPops for what is about to pop, or the
// pool for a shot that is gone. Most tests call onRunUpdate directly, which advances flight
// without the rest of the board's tick. Tests of delays, shakes and turns use tick, which steps
// the director before the board. Where a loop builds a new board for each case, the old one is
// removed and board_ cleared first, so that TearDown does not remove it again.
constexpr float kTouch = 36.8f + 9.2f;  // a board bubble's radius plus a shot's

TEST_F(Flight, AShotTakesThreeStepsOf18_4PixelsAFrameWhateverTheFrameTime) {
    makeBoard();
    place(Bubble::Blue, 0, 0);
    Bubble* shot = fire(Bubble::Red, engine::Vec2(405.0f, 400.0f), 90.0f);
    // Three steps of 18.4 px make 55.2 px a frame, so the shot stands at 455.2 after this call and
    // at 510.4 after the next, although the frame times differ a thousandfold.
    board_->onRunUpdate(1.0f);  // a long frame moves no further
    EXPECT_NEAR(shot->getPosition().y, 400.0f + 3 * 18.4f, 1e-3f);
    EXPECT_NEAR(shot->getPosition().x, 405.0f, 1e-3f);
    board_->onRunUpdate(0.001f);
    EXPECT_NEAR(shot->getPosition().y, 400.0f + 6 * 18.4f, 1e-3f);
    EXPECT_TRUE(inList(board_->runs(), shot));
}

TEST_F(Flight, EveryStepIsQueriedBeforeItIsTakenButNotTheLastMove) {
    // The third query of a frame sees the bubble at 82.8 px - 36.8 = 46: it docks this frame.
    // At 83.8 px no query of the frame touches; the third move carries it into the bubble and
    // the next frame's first query docks it.
    for (const float gap : {82.8f, 83.8f}) {
        SCOPED_TRACE(gap);
        makeBoard();
        Bubble* target = place(Bubble::Blue, 5, 0);
        // The target hangs under the bubble parent and the shot under the board layer, so the
        // point is worked out in world space and then converted.
        const engine::Vec2 at = target->getWorldPosition() - engine::Vec2(0.0f, gap);
        Bubble* shot = fire(Bubble::Red, board_->convertToNodeSpace(at), 90.0f);
        board_->onRunUpdate(kFrame);
        const bool docked = !inList(board_->runs(), shot);
        // The queries see gaps of g, g - 18.4 and g - 36.8. With 83.8 the third still sees 47.0, 1
        // px too far, and the move after it leaves 28.6. The limit of 83.0 merely separates the
        // two cases.
        EXPECT_EQ(docked, gap < 83.0f);
        if (!docked) {
            EXPECT_LT(shot->getWorldPosition().distance(target->getWorldPosition()), kTouch);
            board_->onRunUpdate(kFrame);
            EXPECT_FALSE(inList(board_->runs(), shot));
        }
        EXPECT_TRUE(inList(board_->docks(), shot));
        EXPECT_EQ(board_->findBubbleFromMap(5, 1), shot);
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

TEST_F(Flight, TheSideWallsReflectAndTheTopEdgeOfAFixedBoardDoesNot) {
    makeBoard();
    place(Bubble::Blue, 0, 0);
    const float right = gm_->getGameRect().maxX();
    // Starting 9 px from the wall puts the shot inside its own radius of 9.2 px, so it rebounds in
    // this frame. The reflection turns 60 degrees into 180 - 60 = 120.
    Bubble* shot = fire(Bubble::Red, engine::Vec2(right - 9.0f, 700.0f), 60.0f);
    sounds();
    board_->onRunUpdate(kFrame);
    EXPECT_NEAR(shot->getMoveRadian(), 120.0f * 0.017453292f, 1e-4f);
    EXPECT_NEAR(shot->getRotation(), 120.0f, 1e-3f);
    EXPECT_LT(shot->getPosition().x, right - 9.0f);
    EXPECT_EQ(sounds(), std::vector<int>({10}));

    const float left = gm_->getGameRect().minX();
    Bubble* other = fire(Bubble::Red, engine::Vec2(left + 9.0f, 700.0f), 120.0f);
    board_->onRunUpdate(kFrame);
    // The angle is normalised first, because a reflected direction may be stored a full turn away
    // from 60 degrees.
    EXPECT_NEAR(gm_->formatDegrees360(other->getMoveRadian() * 57.29578f), 60.0f, 1e-3f);

    // Above the play area of a fixed board the shot flies on and is dropped out of reach.
    board_->runs().clear();
    // The shots are taken out of runs before they go back to the pool. Otherwise the flight pass
    // would go on moving bubbles that the pool may lend out again.
    shot->returnToPool();
    other->returnToPool();
    // At 80 degrees a frame's 55.2 px carry the shot only about 10 px sideways, which keeps the
    // side walls out of this part of the test.
    Bubble* up = fire(Bubble::Red, engine::Vec2(405.0f, 1460.0f), 80.0f);
    const float before = up->getMoveRadian();
    board_->onRunUpdate(kFrame);
    EXPECT_EQ(up->getMoveRadian(), before);
    // The limit of five frames ends the loop even if the shot is not dropped; the check after it
    // then fails.
    for (int i = 0; i < 5 && !board_->runs().empty(); ++i) board_->onRunUpdate(kFrame);
    EXPECT_TRUE(board_->runs().empty());
    EXPECT_TRUE(up->isInPool());
}

TEST_F(Flight, ABareCrystalPopsAndTheShotFliesOnInTheSameFrame) {
    makeBoard();
    Bubble* crystal = place(Bubble::Crystal, 5, 4);
    place(Bubble::Blue, 0, 0);
    Bubble* shot = fireUnder(Bubble::Red, 5, 4);
    shot->setPosition(shot->getPosition() + engine::Vec2(0.0f, 300.0f - 50.0f));
    board_->onRunUpdate(kFrame);
    EXPECT_TRUE(inList(board_->runs(), shot));
    EXPECT_TRUE(inList(board_->delayPops(), crystal));
    EXPECT_TRUE(crystal->getPopMark());
    // The crystal leaves the cell map at contact, although its pop comes later.
    EXPECT_FALSE(inMap(crystal));
    // The shot starts 50 px below the crystal and touches it at the second query, 31.6 px away.
    // Two steps would leave it 13.2 px below the centre. It has to be higher than that, which
    // shows that the third step was taken after the contact.
    EXPECT_GT(shot->getPosition().y, gm_->convertToPosition(5, 4, true).y - 50.0f + 2 * 18.4f);
    // It pops 0.1 s later.
    tick(5);
    EXPECT_EQ(crystal->getState(), Bubble::DelayPop);
    // Five frames are 0.083 s, short of the 0.1 s delay, and seven are 0.117 s, past it.
    tick(2);
    EXPECT_TRUE(inList(board_->pops(), crystal));
}

TEST_F(Flight, ACrystalAndAColourTouchedTogetherPopTheCrystalAndDock) {
    makeBoard();
    Bubble* crystal = place(Bubble::Crystal, 5, 2);
    Bubble* blue = place(Bubble::Blue, 4, 2);
    // Between the two, below them.
    const engine::Vec2 mid = (crystal->getWorldPosition() + blue->getWorldPosition()) * 0.5f;
    // The line is equally far from both bubbles, so the query that reaches one reaches the other,
    // and a single contact holds a crystal and a colour.
    Bubble* shot = fire(Bubble::Red, board_->convertToNodeSpace(mid - engine::Vec2(0.0f, 40.0f)), 90.0f);
    board_->onRunUpdate(kFrame);
    EXPECT_FALSE(inList(board_->runs(), shot));
    EXPECT_TRUE(inList(board_->docks(), shot));
    EXPECT_TRUE(inList(board_->delayPops(), crystal));
    EXPECT_TRUE(inMap(blue));
}

// The outcomes differ in what happens to the target and to the ball. Burns sends the target to
// delayPops and Drops sends it to drops. Stands leaves it in the map while the ball flies on and
// out. Stops leaves it there too, but the ball itself goes to delayPops. A cover of -1 means none.
struct FireCase {
    const char* name;
    int kind;
    int cover;
    enum { Burns, Drops, Stands, Stops } outcome;
};

TEST_F(Flight, TheFireBallBurnsThroughDropsKittensSparesWheelsAndStopsAtTheElfCeilingAndWitches) {
    const FireCase cases[] = {
        {"colour", Bubble::Red, -1, FireCase::Burns},       {"stone", Bubble::Stone, -1, FireCase::Burns},
        {"iced", Bubble::Green, Bubble::Ice, FireCase::Burns}, {"kitten", Bubble::KittenRed, -1, FireCase::Drops},
        {"wheel", Bubble::Wheel, -1, FireCase::Stands},     {"elf", Bubble::Sprite, -1, FireCase::Stops},
        {"witch", Bubble::Blue, Bubble::Witch, FireCase::Stops},
    };
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeBoard();
        Bubble* target = place(c.kind, 5, 4, c.cover);
        Bubble* shot = fireUnder(Bubble::Fire, 5, 4);
        // Ends as soon as the ball has left runs, whether it stopped or flew out. The 60 frames
        // are an upper limit for a ball that does neither.
        for (int i = 0; i < 60 && inList(board_->runs(), shot); ++i) board_->onRunUpdate(kFrame);
        switch (c.outcome) {
            case FireCase::Burns:
                EXPECT_TRUE(inList(board_->delayPops(), target));
                EXPECT_FALSE(inMap(target));
                EXPECT_TRUE(shot->isInPool());  // flew on and out
                break;
            case FireCase::Drops:
                EXPECT_TRUE(inList(board_->drops(), target));
                EXPECT_FALSE(inMap(target));
                break;
            case FireCase::Stands:
                EXPECT_TRUE(inMap(target));
                EXPECT_TRUE(shot->isInPool());
                break;
            case FireCase::Stops:
                EXPECT_TRUE(inMap(target));
                EXPECT_TRUE(inList(board_->delayPops(), shot));
                // The stopped ball waits to pop without taking a cell, so it is in neither the map
                // nor docks, and its trail and fire tail are already gone.
                EXPECT_FALSE(inMap(shot));
                EXPECT_FALSE(shot->getPopMark());
                EXPECT_EQ(shot->getTrail(), nullptr);
                EXPECT_EQ(shot->getFireTail(), nullptr);
                break;
        }
        EXPECT_TRUE(board_->docks().empty());
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
    // The ceiling row stops it too.
    makeBoard();
    // Built by hand rather than with place, which would enter it in the cell map. The ceiling row
    // is kept in a list of its own, filled through putTop.
    Bubble* top = RootObject::borrowObject<Bubble>();
    top->init(Bubble::Top, 5, -1, -1);
    top->setPosition(gm_->convertToPosition(5, -1, false));
    board_->getBubbleParent()->addChild(top);
    board_->putTop(top);
    Bubble* shot = fireUnder(Bubble::Fire, 5, -1);
    for (int i = 0; i < 60 && inList(board_->runs(), shot); ++i) board_->onRunUpdate(kFrame);
    EXPECT_TRUE(inList(board_->delayPops(), shot));
    EXPECT_FALSE(inMap(shot));
}

TEST_F(Flight, AShotWithNoFreeCellBesideWhatItTouchesGoesBackInsteadOfDocking) {
    makeBoard();
    Bubble* centre = place(Bubble::Blue, 5, 2);
    for (int d = 0; d < 6; ++d) {
        // One step in each of the six directions fills the whole ring around the centre, so no
        // neighbouring cell is left for the shot.
        const Grid2D cell = gm_->findGrid2D(Grid2D(5, 2), static_cast<ZDirection>(d), 1);
        place(Bubble::Green, cell.x, cell.y);
    }
    const size_t cells = board_->getAllBubbles().size();
    // Only 8 px below the centre, the shot already overlaps that bubble at the first query.
    Bubble* shot = fire(Bubble::Red, board_->convertToNodeSpace(centre->getWorldPosition() - engine::Vec2(0.0f, 8.0f)),
                        90.0f);
    board_->onRunUpdate(kFrame);
    EXPECT_TRUE(shot->isInPool());
    EXPECT_TRUE(board_->runs().empty());
    EXPECT_TRUE(board_->docks().empty());
    EXPECT_EQ(board_->getAllBubbles().size(), cells);
    // Shows that the shot was not entered in the map under the invalid cell either.
    EXPECT_EQ(board_->findBubbleFromMap(Grid2D::INVALID), nullptr);
}

TEST_F(Flight, AFireBallStoppedWithNoCellToRestInPopsWhereItStopped) {
    makeBoard();
    Bubble* witch = place(Bubble::Blue, 0, 0, Bubble::Witch);
    place(Bubble::Wheel, 1, 0);
    place(Bubble::Wheel, 0, 1);
    // The ball rises 16.8 px to the left of the witch's centre. Five steps of 18.4 px bring it
    // from 120 to 28 px below, 32.7 px from the centre and so within the touch distance of 46. One
    // step earlier it was still 49.3 px away.
    const engine::Vec2 below = witch->getWorldPosition() - engine::Vec2(16.8f, 120.0f);
    Bubble* shot = fire(Bubble::Fire, board_->convertToNodeSpace(below), 90.0f);
    for (int i = 0; i < 10 && inList(board_->runs(), shot); ++i) board_->onRunUpdate(kFrame);
    ASSERT_TRUE(inList(board_->delayPops(), shot));
    // With its neighbouring cells taken, the ball has no cell whose position it could move to. It
    // has to stay at the point of contact until it pops.
    EXPECT_TRUE(shot->isInvalidGrid2D());
    const engine::Vec2 stopped = shot->getWorldPosition();
    EXPECT_LT(stopped.distance(witch->getWorldPosition()), 47.0f);
    tick(5);
    EXPECT_LT(shot->getWorldPosition().distance(stopped), 1e-3f);  // no glide off the board
    tick(10);
    EXPECT_TRUE(shot->isInPool());
    EXPECT_TRUE(inMap(witch));
}

TEST_F(Flight, TheDockedShotShakesThreeRingsOfActiveBubblesOutward) {
    makeBoard();
    for (int x = 2; x <= 8; ++x) {
        for (int y = 0; y <= 3; ++y) place(Bubble::Green, x, y);
    }
    Bubble* far = place(Bubble::Green, 9, 0);
    board_->removeBubbleFromVector(far, board_->active());  // out of reach: not shaken
    Bubble* shot = fireUnder(Bubble::Red, 5, 3);
    for (int i = 0; i < 30 && inList(board_->runs(), shot); ++i) board_->onRunUpdate(kFrame);
    ASSERT_TRUE(inList(board_->docks(), shot));
    const Grid2D cell = shot->getGrid2D();
    Bubble* ring1 = board_->findBubbleFromMap(cell, ZDirection::UpLeft, 1);
    ASSERT_NE(ring1, nullptr);
    EXPECT_NE(ring1->getActionByTag(Bubble::kShakeTag), nullptr);
    EXPECT_EQ(far->getActionByTag(Bubble::kShakeTag), nullptr);
    // A ring search leaves its detect marks for the caller to clear, as the rings test below
    // shows. None may remain once the shot has docked.
    for (const auto& entry : board_->getAllBubbles()) EXPECT_FALSE(entry.second->getDetectMark());
    // Ring 1 is pushed 40 px away from where the shot touched, after 0.05 s and 0.15 s of
    // motion.
    const engine::Vec2 home = ring1->getPosition();
    const engine::Vec2 away = ring1->getWorldPosition() - shot->getWorldPosition();
    const float a = std::atan2(away.y, away.x);
    tick(3 + 9);  // 0.05 s wait, then the 0.15 s push
    // Measured on the frame the push ends, when the offset is at its full 40 px. At an angle of
    // 120 degrees that would be 20 px left and 34.6 px up.
    const engine::Vec2 pushed = ring1->getPosition() - home;
    EXPECT_NEAR(pushed.x, 40.0f * std::cos(a), 1.0f);
    EXPECT_NEAR(pushed.y, 40.0f * std::sin(a), 1.0f);
}

TEST_F(Flight, RingsAroundABubbleGrowOutwardThroughActiveBubblesOnly) {
    makeBoard();
    Bubble* centre = place(Bubble::Blue, 5, 2);
    place(Bubble::Blue, 4, 2);
    place(Bubble::Blue, 3, 2);
    place(Bubble::Blue, 2, 2);
    Bubble* hidden = place(Bubble::Blue, 6, 2);
    // The bubble stays in the map and loses only its place in the active list. It lies right
    // beside the centre, so ring 1 would hold it if the search went by the map alone.
    board_->removeBubbleFromVector(hidden, board_->active());
    const auto rings = board_->findAroundBubblesMap(centre, 4);
    ASSERT_EQ(rings.size(), 5u);  // 0 to 4; ring 4 is the first empty one and is kept
    EXPECT_EQ(rings.at(0), GameModel::BubbleList({centre}));
    // Ring k holds just the bubble k cells to the left. Comparing whole lists also shows that the
    // inactive bubble on the right was left out.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(rings.at(k), GameModel::BubbleList({board_->findBubbleFromMap(5 - k, 2)}));
    EXPECT_TRUE(rings.at(4).empty());
    EXPECT_TRUE(centre->getDetectMark());  // the caller clears them
}

TEST_F(Flight, TheContactFixesATurnOfTheBoardByTheAngleBetweenCentreLineAndFlight) {
    makeBoard(GameType::Sprite);
    const engine::Vec2 centre = board_->getBubbleParent()->getPosition();
    struct Case {
        engine::Vec2 offset;
        float degrees;
        float expected;
    };
    // The turn is the flight direction minus the direction from the shot to the centre. From 200
    // px below, the centre lies at 90 degrees, so a flight at 0 gives -90 and one at 180 gives 90.
    // From the left it lies at 0, so a flight at 45 gives 45.
    const Case cases[] = {
        {{0.0f, -200.0f}, 90.0f, 0.0f},   // straight at the centre
        {{0.0f, -200.0f}, 0.0f, -90.0f},  // across the centre line, to the right
        {{0.0f, -200.0f}, 180.0f, 90.0f},
        {{-200.0f, 0.0f}, 0.0f, 0.0f},    // from the left, at the centre
        {{-200.0f, 0.0f}, 45.0f, 45.0f},
    };
    for (const Case& c : cases) {
        Bubble* shot = fire(Bubble::Red, centre + c.offset, c.degrees);
        board_->countRotateDegrees(shot);
        EXPECT_NEAR(board_->getRotateDegrees(), c.expected, 1e-3f) << c.degrees;
        board_->runs().clear();
        shot->returnToPool();
    }
}

TEST_F(Flight, ATurnRunsEasedForItsDegreesOverAHundredAndOnlyOneAtATime) {
    makeBoard(GameType::Sprite);
    engine::Node* parent = board_->getBubbleParent();
    Bubble* elf = place(Bubble::Sprite, 0, 0);
    // The board has to know its elf in order to turn it against the parent. At -45 degrees of the
    // parent the elf's own rotation is 45, and the two cancel out.
    board_->setSprite(elf);
    board_->setRotateDegrees(-90.0f);  // 0.9 s
    board_->rotateBubbleParent();
    EXPECT_TRUE(board_->isRotating());
    board_->setRotateDegrees(45.0f);
    board_->rotateBubbleParent();  // ignored while the first runs
    tick(27);                      // 0.45 s: half way on the eased curve
    EXPECT_NEAR(parent->getRotation(), -45.0f, 0.5f);
    EXPECT_NEAR(elf->getRotation(), 45.0f, 0.5f);  // the elf stays upright
    // With the 27 frames before, this makes 55, or 0.917 s, just past the 0.9 s of the turn.
    tick(28);
    EXPECT_FALSE(board_->isRotating());
    EXPECT_NEAR(parent->getRotation(), -90.0f, 1e-3f);
    EXPECT_EQ(board_->getRotateDegrees(), 0.0f);  // what the second contact stored is cleared
}

TEST_F(Flight, AfterATurnTheBubblesCarriedOutOfThePlayAreaPop) {
    makeBoard(GameType::Sprite);
    Bubble* inside = place(Bubble::Blue, 0, 0);
    Bubble* outside = place(Bubble::Blue, 7, 0);  // 7 cells right of the centre: beyond the wall
    // Called directly, without a turn before it, since only the bubbles' places matter. A bubble
    // outside has to leave the map and the active list and wait in delayPops.
    board_->popOutOfGameRectBubbles();
    EXPECT_TRUE(inMap(inside));
    EXPECT_FALSE(inMap(outside));
    EXPECT_FALSE(board_->isInActiveBubbles(outside));
    EXPECT_TRUE(inList(board_->delayPops(), outside));
}

}  // namespace
}  // namespace quorvane::test
