// Popping: the delay and pop lists, covers, sounds and effects, the row clear, the bomb, the
// adder's extra shots, and copies taking a popped neighbour's colour.
#include <cmath>

#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "game/emitter.h"
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using Popping = ShotFixture;

// Follows one bubble through both lists: scheduling takes it off the map at once, the delay list
// holds it for its wait, and the pop list holds it while the animation plays.
TEST_F(Popping, ABubbleWaitsItsDelayPlaysItsPopScoresAndGoesBack) {
    makeBoard();
    Bubble* stone = place(Bubble::Stone, 4, 3);
    board_->addBubbleToDelayPopVector(stone, 0.25f, true, true);  // 15 frames
    EXPECT_FALSE(inMap(stone));
    EXPECT_FALSE(board_->isInActiveBubbles(stone));
    EXPECT_EQ(stone->getState(), Bubble::DelayPop);
    // Called for its side effect: it drops the sounds recorded so far, so that the later
    // comparison sees the pop's sound alone.
    sounds();
    EXPECT_EQ(framesUntilPopping(stone, 30), 15);
    EXPECT_TRUE(inList(board_->pops(), stone));
    EXPECT_EQ(sounds(), std::vector<int>({45}));
    // The score is still 0 when the pop starts; the 20 points are there once the animation has
    // run.
    EXPECT_EQ(gm_->gameInfo.score, 0);
    tick(6);  // the 0.1 s pop animation
    EXPECT_TRUE(stone->isInPool());
    EXPECT_TRUE(board_->pops().empty());
    EXPECT_EQ(gm_->gameInfo.score, 20);
}

// The first delay of 0.1 s is 6 frames. Four have passed at the second call, so 2 remain; a
// restart with 0.5 s would leave 30 and fail the count.
TEST_F(Popping, ASecondScheduleOfAWaitingBubbleChangesNothing) {
    makeBoard();
    Bubble* blue = place(Bubble::Blue, 4, 3);
    board_->addBubbleToDelayPopVector(blue, 0.1f, true, true);
    tick(4);
    board_->addBubbleToDelayPopVector(blue, 0.5f, true, true);
    EXPECT_EQ(board_->delayPops().size(), 1u);
    EXPECT_EQ(framesUntilPopping(blue, 10), 2);  // still the first delay
}

// The delay passed in has no effect for a kitten: it is in the drop list as soon as the call
// returns, without a tick.
TEST_F(Popping, AKittenNeverPopsItFallsInstead) {
    makeBoard();
    Bubble* kitten = place(Bubble::KittenBlue, 4, 3);
    board_->addBubbleToDelayPopVector(kitten, 0.1f, true, true);
    EXPECT_TRUE(board_->delayPops().empty());
    EXPECT_TRUE(inList(board_->drops(), kitten));
    EXPECT_FALSE(inMap(kitten));
}

TEST_F(Popping, CoversBreakToThePoolOrBreakOffToFly) {
    makeBoard();
    Bubble* iced = place(Bubble::Blue, 1, 3, Bubble::Ice);
    Bubble* firefly = place(Bubble::Blue, 3, 3, Bubble::Firefly);
    Bubble* arrow = place(Bubble::Blue, 5, 3, Bubble::Arrow);
    Bubble* witch = place(Bubble::Blue, 7, 3, Bubble::Witch);
    Bubble* ice = iced->getWhatOn();
    Bubble* fly = firefly->getWhatOn();
    Bubble* dart = arrow->getWhatOn();
    sounds();
    // The order of this list matters, because both the fly list and the sounds are compared in
    // sequence below.
    for (Bubble* b : {iced, firefly, arrow, witch}) board_->doRemoveOn(b);
    EXPECT_TRUE(ice->isInPool());
    EXPECT_EQ(iced->getWhatOn(), nullptr);
    EXPECT_EQ(board_->flies(), GameModel::BubbleList({fly, dart}));
    // A cover that flies off becomes a child of the bubble parent in its own right, raised to the
    // depth above the board, and its old bubble no longer points to it.
    EXPECT_EQ(fly->getParent(), board_->getBubbleParent());
    EXPECT_EQ(fly->getLocalZOrder(), Bubble::kAboveBoardZ);
    EXPECT_EQ(firefly->getWhatOn(), nullptr);
    EXPECT_NE(witch->getWhatOn(), nullptr);  // witches stay
    // Four covers are handled but just two sounds are recorded, in this order.
    EXPECT_EQ(sounds(), std::vector<int>({58, 57}));
}

TEST_F(Popping, EffectsFollowTheKindsEntryAtTheKindsDepth) {
    makeBoard();
    struct Case {
        int kind;
        int z;
    };
    // Blue and Bomb have particle "die" effects.
    for (const Case& c : {Case{Bubble::Blue, 70000}, Case{Bubble::Bomb, 73000}}) {
        Bubble* b = place(c.kind, 4, 3);
        const size_t before = board_->getChildrenCount();
        board_->playEffect("die", b);
        ASSERT_EQ(board_->getChildrenCount(), before + 1);
        // The first case's particles may still be on the board during the second, so the test
        // checks that the count grew by one and then reads the last system in the list.
        auto particles = childrenOf<engine::ParticleSystem>(board_);
        ASSERT_FALSE(particles.empty());
        EXPECT_EQ(particles.back()->getLocalZOrder(), c.z);
        EXPECT_EQ(particles.back()->getPosition(), b->getWorldPosition());
        // Both cases use cell (4, 3), so the bubble has to leave the map and return to its pool
        // before the next one is placed.
        board_->removeBubbleFromMap(b);
        b->returnToPool();
    }
    // No entry, or no kind: nothing.
    Bubble* rainbow = place(Bubble::Rainbow, 6, 3);
    const size_t before = board_->getChildrenCount();
    board_->playEffect("die", rainbow);
    board_->playEffect("hit", rainbow);
    EXPECT_EQ(board_->getChildrenCount(), before);
}

TEST_F(Popping, AWitchsPrefabEffectShowsItsColourAtDepth70000) {
    makeBoard();
    Bubble* covered = place(Bubble::Gray, 4, 3, Bubble::Witch);
    Bubble* witch = covered->getWhatOn();
    // The witch's index picks the picture: Red must lead to "RedDevil.png" in the prefab's image.
    witch->setIndex(Bubble::Red);
    board_->playEffect("die", witch);
    engine::Node* prefab = board_->getChildByName("WitchDie");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->getLocalZOrder(), 70000);  // not the witch's 31000
    auto* img = dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab, "Img2"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getPictureName(), "RedDevil.png");
    tick(31);  // the clip's 30 frames
    EXPECT_EQ(board_->getChildByName("WitchDie"), nullptr);
}

TEST_F(Popping, AMissileClearsItsRowOutwardATenthACellAndSparesThornsWheelsTheElfAndWitches) {
    makeBoard();
    std::vector<Bubble*> row(11, nullptr);
    for (int x = 0; x < 11; ++x) {
        int kind = Bubble::Blue;
        int cover = -1;
        if (x == 1) kind = Bubble::Thorn;
        if (x == 2) kind = Bubble::Wheel;
        if (x == 8) kind = Bubble::KittenRed;
        if (x == 9) cover = Bubble::Witch;
        if (x == 10) kind = Bubble::Sprite;
        row[x] = place(kind, x, 4, cover);
    }
    // The plain bubble at column 4 plays the missile, since doPopMissile is called on it directly.
    // It leaves the map first, so the sweep cannot find it as a member of its own row.
    Bubble* missile = row[4];
    board_->removeBubbleFromMap(missile);
    board_->doPopMissile(missile);
    for (int x : {1, 2, 9, 10}) EXPECT_TRUE(inMap(row[x])) << x;
    EXPECT_TRUE(inList(board_->drops(), row[8]));
    // Delays |x - 4| x 0.1 + 0.1: 0.5 at column 0, 0.2 beside the missile, 0.7 at column 10.
    std::vector<int> started(11, -1);
    // At 60 frames a second the delays become 30 frames for column 0 (0.5 s), 12 for columns 3 and
    // 5 (0.2 s), 18 for column 6 (0.3 s) and 24 for column 7 (0.4 s). Fifty frames cover them all.
    for (int n = 1; n <= 50; ++n) {
        tick();
        for (int x : {0, 3, 5, 6, 7}) {
            // Keeps the first frame at which the bubble is off the delay list; -1 means it is
            // still waiting, so later frames do not overwrite the result.
            if (started[x] < 0 && !inList(board_->delayPops(), row[x])) started[x] = n;
        }
    }
    // One frame of tolerance allows for rounding when the frame times are summed.
    EXPECT_NEAR(started[0], 30, 1);
    EXPECT_NEAR(started[3], 12, 1);
    EXPECT_NEAR(started[5], 12, 1);
    EXPECT_NEAR(started[7], 24, 1);
    EXPECT_LT(started[5], started[6]);
    // Two trails leave the missile's place after 0.5 s on the board node.
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(board_->getBubbleParent()).size(), 2u);
    missile->returnToPool();  // the pop pass gives it back after its row rule
}

// Places bubbles on both end columns and one just past the right end, so a range that is off by
// one there shows up.
TEST_F(Popping, OnATurningBoardAMissileSweepsColumnsMinusSixToFive) {
    makeBoard(GameType::Sprite);
    Bubble* edge = place(Bubble::Blue, -6, 0);
    Bubble* last = place(Bubble::Blue, 5, 0);
    Bubble* beyond = place(Bubble::Blue, 6, 0);
    Bubble* missile = place(Bubble::Missile, 0, 0);
    board_->removeBubbleFromMap(missile);
    board_->doPopMissile(missile);
    EXPECT_TRUE(inList(board_->delayPops(), edge));
    EXPECT_TRUE(inList(board_->delayPops(), last));
    EXPECT_TRUE(inMap(beyond));
    missile->returnToPool();
}

TEST_F(Popping, ABombShakesFourRingsAndPopsItsNeighboursButNotTheElfWitchesOrWheels) {
    makeBoard();
    Bubble* bomb = place(Bubble::Bomb, 5, 3);
    const Grid2D c(5, 3);
    // Gives the cell one step from the bomb in a direction. Going through the game's own grid
    // lookup keeps the test free of row-offset arithmetic; the six directions below fill the whole
    // first ring.
    auto at = [&](ZDirection d) { return gm_->findGrid2D(c, d, 1); };
    Grid2D cell = at(ZDirection::Left);
    Bubble* blue = place(Bubble::Blue, cell.x, cell.y);
    cell = at(ZDirection::UpLeft);
    Bubble* iced = place(Bubble::Red, cell.x, cell.y, Bubble::Ice);
    cell = at(ZDirection::UpRight);
    Bubble* wheel = place(Bubble::Wheel, cell.x, cell.y);
    cell = at(ZDirection::Right);
    Bubble* kitten = place(Bubble::KittenYellow, cell.x, cell.y);
    cell = at(ZDirection::DownRight);
    Bubble* witch = place(Bubble::Blue, cell.x, cell.y, Bubble::Witch);
    cell = at(ZDirection::DownLeft);
    Bubble* elf = place(Bubble::Sprite, cell.x, cell.y);
    // Two columns to the left of the bomb in the same row, so it lies in the second ring: outside
    // the direct neighbours, yet within the shake.
    Bubble* outer = place(Bubble::Green, 3, 3);
    board_->removeBubbleFromMap(bomb);
    board_->doPopBomb(bomb);
    EXPECT_TRUE(inList(board_->delayPops(), blue));
    EXPECT_TRUE(inList(board_->delayPops(), iced));
    EXPECT_EQ(iced->getWhatOn(), nullptr);  // the ice goes with it
    EXPECT_TRUE(inList(board_->drops(), kitten));
    for (Bubble* b : {wheel, witch, elf}) EXPECT_TRUE(inMap(b));
    EXPECT_NE(outer->getActionByTag(Bubble::kShakeTag), nullptr);  // ring 2 of the shake
    bomb->returnToPool();
}

TEST_F(Popping, AnAdderGivesItsShotsAtOnceAndEachArrivingLightAddsOneToTheShownCount) {
    makeBoard();
    // Loaded and asserted before the launcher is created, so a missing skeleton file is reported
    // here and not as a failed Emitter.
    ASSERT_NE(engine::skeletal::Factory::getInstance()->loadSkeletonData("dragon/emitter/emitter_ske.json"), nullptr);
    Emitter* launcher = Emitter::create();
    ASSERT_NE(launcher, nullptr);
    launcher->setPosition(engine::Vec2(405.0f, 150.0f));
    board_->addChild(launcher, 46000);
    board_->setEmitter(launcher);
    const engine::Vec2 p(405.0f, 900.0f);
    sounds();
    board_->doAddBubbleEffect(p, 3);
    // There are two counts: shoot takes all 3 extra shots at once (10 + 3 = 13), while
    // virtual_shoot, the shown one, stays at 10 until the lights arrive.
    EXPECT_EQ(gm_->gameInfo.shoot, 13);
    EXPECT_EQ(gm_->gameInfo.virtual_shoot, 10);
    EXPECT_EQ(sounds(), std::vector<int>({40}));
    ASSERT_EQ(board_->getAnims().size(), 3u);
    tick(18);  // 0.3 s out to the fan
    // The lights aim at a point offset from the launcher, here (455, 120). From (405, 900) that is
    // about -86.3 degrees, so the three lights leave at about -106.3, -86.3 and -66.3, each 150
    // units out after 18 frames.
    const engine::Vec2 t = launcher->getPosition() + engine::Vec2(50.0f, -30.0f);
    const float toward = std::atan2(t.y - p.y, t.x - p.x) * 57.29578f;
    const float fan[] = {-20.0f, 0.0f, 20.0f};
    for (int i = 0; i < 3; ++i) {
        const engine::Vec2 q = board_->getAnims()[i]->getPosition();
        EXPECT_NEAR(q.distance(p), 150.0f, 0.5f);
        EXPECT_NEAR(std::atan2(q.y - p.y, q.x - p.x) * 57.29578f - toward, fan[i], 0.1f) << i;
    }
    // Stops as soon as the shown count reaches 13; the 120-frame limit keeps a light that never
    // arrives from hanging the test.
    for (int n = 0; n < 120 && gm_->gameInfo.virtual_shoot < 13; ++n) tick();
    EXPECT_EQ(gm_->gameInfo.virtual_shoot, 13);
    tick(30);
    EXPECT_TRUE(board_->getAnims().empty());  // each light left on its "die"
}

// With two reds to its right the recoloured copy makes a group of three and is scheduled; with one
// it makes a pair and stays on the map. The popped red is already off the map and does not count.
TEST_F(Popping, ACopyTakesAPoppedNeighboursColourAndPopsFromThreeAThirdOfASecondLater) {
    for (const int reds : {2, 1}) {
        SCOPED_TRACE(reds);
        makeBoard();
        Bubble* copy = place(Bubble::Copy, 5, 3);
        Bubble* popped = place(Bubble::Red, 4, 3);
        std::vector<Bubble*> others;
        others.push_back(place(Bubble::Red, 6, 3));
        if (reds == 2) others.push_back(place(Bubble::Red, 7, 3));
        board_->removeBubbleFromMap(popped);
        board_->handlePopAroundBubbles(popped);
        EXPECT_EQ(copy->getType(), Bubble::Red);
        EXPECT_TRUE(inList(board_->copies(), copy));
        // The copy list is worked through by hand here, without a tick, so the delay measured
        // below starts from its full value.
        board_->onCopyUpdate(kFrame);
        EXPECT_TRUE(board_->copies().empty());
        if (reds == 2) {
            ASSERT_TRUE(inList(board_->delayPops(), copy));
            // Wave 1 at 0.17 + 0.3 = 0.47 s: 28.2 frames.
            EXPECT_EQ(framesUntilPopping(copy, 40), 29);
        } else {
            EXPECT_TRUE(board_->delayPops().empty());
            EXPECT_TRUE(inMap(copy));
            // The group search must not leave its mark on a copy that stays, or the copy would
            // look as if it were already popping.
            EXPECT_FALSE(copy->getPopMark());
        }
        popped->returnToPool();
        // Each pass needs a board of its own. The pointer is cleared because the removed board may
        // be gone by then.
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

// First a virus leaves the copy unchanged and unqueued; then a red does queue it, but the update
// holds it back.
TEST_F(Popping, ACopyIgnoresAVirusAndWaitsForThePopListsToEmpty) {
    makeBoard();
    Bubble* copy = place(Bubble::Copy, 5, 3);
    Bubble* virus = place(Bubble::Viruses, 4, 3);
    board_->removeBubbleFromMap(virus);
    board_->handlePopAroundBubbles(virus);
    EXPECT_EQ(copy->getType(), Bubble::Copy);
    EXPECT_TRUE(board_->copies().empty());
    virus->returnToPool();

    Bubble* red = place(Bubble::Red, 6, 3);
    place(Bubble::Red, 7, 3);
    place(Bubble::Red, 8, 3);
    board_->removeBubbleFromMap(red);
    board_->handlePopAroundBubbles(red);
    // An unrelated bubble, far from the copy, with a delay of 60 frames: it keeps the delay list
    // filled, which is all that holds the copy back.
    Bubble* waiting = place(Bubble::Stone, 0, 0);
    board_->addBubbleToDelayPopVector(waiting, 1.0f, true, true);
    board_->onCopyUpdate(kFrame);
    EXPECT_TRUE(inList(board_->copies(), copy));  // a pop still waits
    red->returnToPool();
}

}  // namespace
}  // namespace quorvane::test
