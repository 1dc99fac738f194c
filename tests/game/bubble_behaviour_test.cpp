// What a bubble does when told, stepped on the frame clock. Durations are chosen so that they
// do not fall on whole frames, or the frame rate is one that does not divide them, so that a
// step taken a frame early or late shows.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bubble_fixture.h"
#include "engine/motion_streak.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "game/bubble_kinds.h"

namespace quorvane::test {
namespace {

constexpr float k45 = 1.0f / 45.0f;  // 0.5 s is 22.5 frames, 0.3 s is 13.5, 0.1 s is 4.5

// Adds a board node with an offset of its own and a count of the docking halos on it, which are
// children of the board and not of the bubble.
class BubbleBehaviour : public BubbleFixture {
protected:
    // A node standing in for the board node, away from the origin.
    engine::Node* makeBoard() {
        engine::Node* board = engine::Node::create();
        // The offset makes a missed change of coordinate space visible: a scene point (300, 900)
        // is (200, -300) on this board.
        board->setPosition(engine::Vec2(100.0f, 1200.0f));
        scene->addChild(board);
        return board;
    }

    static int halos(engine::Node* board) {
        int n = 0;
        for (engine::Node* child : board->getChildren()) {
            auto* display = dynamic_cast<engine::skeletal::ArmatureDisplay*>(child);
            // The cast gives null for children that are no armature display, and the short circuit
            // then adds 0. Otherwise a matching name adds 1.
            n += display && display->getArmatureName() == bubble_kinds::kHaloArmature;
        }
        return n;
    }
};

TEST_F(BubbleBehaviour, ADockGlidesIntoItsCellAndIsActiveHalfASecondLater) {
    engine::Node* board = makeBoard();
    Bubble* shot = newBubble(Bubble::Red);
    // Sets the radius, heading and trail of a shot in flight, so that docking has something to put
    // back: the radius must return to R and the trail must go.
    shot->setR(Bubble::detectR);
    shot->setPosition(300.0f, 900.0f);
    shot->setMoveRadian(1.2f);
    shot->addTailing();
    shot->updateGrid2D(2, 3);
    shot->doDock(board, true);
    EXPECT_EQ(shot->getState(), Bubble::Dock);
    EXPECT_EQ(shot->getParent(), board);
    EXPECT_EQ(shot->getR(), Bubble::R);
    EXPECT_EQ(shot->getTrail(), nullptr);
    // Where it stood on screen, now in the board's space.
    EXPECT_NEAR(shot->getPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(shot->getPosition().y, -300.0f, 1e-3f);
    EXPECT_EQ(halos(board), 1);
    for (engine::Node* child : board->getChildren()) {
        if (child == shot) continue;
        EXPECT_EQ(child->getLocalZOrder(), shot->getLocalZOrder());
        // The halo stands at the target cell from the start, while the bubble is still gliding
        // toward it.
        EXPECT_EQ(child->getPosition(), gm_->convertToPosition(Grid2D(2, 3), false));
    }
    frames(5, k45);  // 0.111 s: the glide is over, the squash is not
    EXPECT_EQ(shot->getPosition(), gm_->convertToPosition(Grid2D(2, 3), false));
    EXPECT_NE(shot->getScaleX(), 1.0f);
    // 22 frames in all, the last one before half a second; the next one ends the dock. With the
    // halo wait on, the state change and the halo's removal fall on the same frame.
    frames(17, k45);  // 0.489 s
    EXPECT_EQ(shot->getState(), Bubble::Dock);
    EXPECT_EQ(halos(board), 1);
    frames(1, k45);  // 0.511 s
    EXPECT_EQ(shot->getState(), Bubble::Active);
    EXPECT_EQ(halos(board), 0);
    // The squash must end at exactly normal size, or the bubble would stay deformed on the board.
    EXPECT_FLOAT_EQ(shot->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(shot->getScaleY(), 1.0f);
}

TEST_F(BubbleBehaviour, ADockWithoutHaloWaitIsActiveAfterATenthAndItsHaloGoesWhenItEnds) {
    engine::Node* board = makeBoard();
    Bubble* shot = newBubble(Bubble::Blue);
    shot->updateGrid2D(0, 0);
    // Without the halo wait the bubble is free after 0.1 s, and the halo lives on by itself until
    // its animation is over.
    shot->doDock(board, false);
    frames(4, k45);  // 0.089 s
    EXPECT_EQ(shot->getState(), Bubble::Dock);
    frames(1, k45);  // 0.111 s
    EXPECT_EQ(shot->getState(), Bubble::Active);
    // The halo's "die" lasts 11 frames at 24 per second: 0.458 s.
    frames(15, k45);  // 0.444 s
    // 20 frames have passed since the dock, 0.444 s against the halo's 0.458 s. Frame 21 is the
    // first one past its end.
    EXPECT_EQ(halos(board), 1);
    frames(1, k45);  // 0.467 s
    EXPECT_EQ(halos(board), 0);
}

TEST_F(BubbleBehaviour, TimedStatesChangeOnTheFrameTheirTimeIsUp) {
    struct Case {
        const char* what;
        std::function<void(Bubble*)> start;
        int first;
        // The last frame on which the first state still holds: the time multiplied by 45 and
        // rounded down, so 0.3 s gives 13.5 and thus 13.
        int framesBefore;  // at 45 per second
        int then;
    };
    // The freeze has two times, and its 22 frames show that the 0.5 s runs from the call and
    // includes the 0.1 s. Added together they would give 27 frames.
    const Case cases[] = {
        {"delayPop 0.3", [](Bubble* b) { b->delayPop(0.3f); }, Bubble::DelayPop, 13, Bubble::Pop},
        {"doPopEffect 0.1", [](Bubble* b) { b->doPopEffect(0.1f); }, Bubble::Pop, 4, Bubble::Removable},
        {"doDrop 0.5", [](Bubble* b) { b->doDrop(0.5f, nullptr); }, Bubble::Drop, 22, Bubble::Active},
        {"doFlyTo 0.3", [](Bubble* b) { b->doFlyTo(engine::Vec2(50.0f, 50.0f), 0.3f); }, Bubble::Fly, 13,
         Bubble::Removable},
        {"doFrozen 0.1 0.5", [](Bubble* b) { b->doFrozen(0.1f, 0.5f); }, Bubble::Freeze, 22, Bubble::Removable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bubble* b = newBubble(Bubble::Green);
        b->updateGrid2D(1, 1);
        c.start(b);
        EXPECT_EQ(b->getState(), c.first);
        frames(c.framesBefore, k45);
        EXPECT_EQ(b->getState(), c.first);
        // One more frame must be enough. Together with the check before it, this catches a timer
        // that is a frame early as well as one that is late.
        frames(1, k45);
        EXPECT_EQ(b->getState(), c.then);
    }
    // At 60 per second a wave delay of 0.17 s ends between frames 10 and 11.
    Bubble* wave = newBubble(Bubble::Red);
    wave->delayPop(0.17f);
    frames(10);
    EXPECT_EQ(wave->getState(), Bubble::DelayPop);
    frames(1);
    EXPECT_EQ(wave->getState(), Bubble::Pop);
    EXPECT_FLOAT_EQ(wave->popDelayTime(), 0.1f);
    wave->setPopOrder(2);
    // Raising the pop order to 2 lengthens the delay from 0.1 to 0.24 s, so bubbles of a higher
    // order pop later.
    EXPECT_FLOAT_EQ(wave->popDelayTime(), 0.24f);
}

TEST_F(BubbleBehaviour, AnInfectionTurnsTheBubbleIntoAVirusThatIsActiveAfterThreeTenths) {
    Bubble* b = newBubble(Bubble::Yellow);
    b->setState(Bubble::Active);
    engine::Sprite* sprite = b->getSprite();
    ASSERT_NE(sprite, nullptr);
    // Keeps the sprite alive after the bubble lets go of it, so its parent can still be read
    // below. The release after that check balances this.
    sprite->retain();
    b->doInfect();
    EXPECT_EQ(sounds(), std::vector<int>{49});
    EXPECT_EQ(b->getState(), Bubble::Infect);
    // The kind changes at once, while the look and the Active state follow when the time is up. In
    // between the bubble is already a virus but still has its old sprite.
    EXPECT_EQ(b->getType(), Bubble::Viruses);
    auto* particles = dynamic_cast<engine::ParticleSystem*>(b->getChildByTag(Bubble::kInfectTag));
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getFile(), bubble_kinds::kInfectFile);
    EXPECT_EQ(particles->getLocalZOrder(), 1);
    frames(13, k45);  // 0.289 s
    EXPECT_EQ(b->getState(), Bubble::Infect);
    // The sound is played twice, at the start and at the end, and nothing sounds between. The
    // first check emptied the record, so the second one cannot see the old entry.
    EXPECT_TRUE(sounds().empty());
    frames(1, k45);  // 0.311 s
    EXPECT_EQ(b->getState(), Bubble::Active);
    EXPECT_EQ(sounds(), std::vector<int>{49});
    EXPECT_EQ(b->getSprite(), nullptr);
    EXPECT_EQ(sprite->getParent(), nullptr);
    sprite->release();
    ASSERT_NE(b->getArmature(), nullptr);
    EXPECT_EQ(b->getArmature()->getArmatureName(), "VirusBubble");
    EXPECT_EQ(b->realNormalType(), Bubble::Viruses);
}

TEST_F(BubbleBehaviour, FreezingTurnsTheBubbleToIceThenRemovable) {
    Bubble* b = newBubble(Bubble::None);
    // A red bubble in cell (2, 2) with a cloud as its cover. Freezing has to deal with both.
    b->init(Bubble::Red, 2, 2, Bubble::Cloud);
    Bubble* cloud = b->getWhatOn();
    b->doFrozen(0.1f, 0.5f);
    EXPECT_EQ(b->getState(), Bubble::Freeze);
    EXPECT_EQ(sounds(), std::vector<int>{44});
    frames(4, k45);  // 0.089 s
    // Until the first of the two times is up the bubble keeps its own kind; the turn to ice comes
    // on the fifth frame.
    EXPECT_EQ(b->getType(), Bubble::Red);
    frames(1, k45);  // 0.111 s
    EXPECT_EQ(b->getType(), Bubble::Ice);
    EXPECT_TRUE(b->getFrozen());
    // The cover goes back to the pool at the moment of the change, not when the frozen bubble is
    // removed.
    EXPECT_TRUE(cloud->isInPool());
    EXPECT_EQ(b->getOnType(), Bubble::None);
    EXPECT_EQ(b->getLocalZOrder(), 20000);
    EXPECT_EQ(lastAnimation(b), bubble_kinds::kDie);
    frames(5, k45);  // the colour's sprite has faded out
    ASSERT_NE(b->getSprite(), nullptr);
    // The colour's sprite is still attached at this point but fully transparent, so what is seen
    // is the ice.
    EXPECT_EQ(b->getSprite()->getOpacity(), 0);
    EXPECT_EQ(b->getState(), Bubble::Freeze);
    // 4, 1, 5 and 13 frames make 23, or 0.511 s since the call: the first frame past the 0.5 s.
    frames(13, k45);  // 0.511 s
    EXPECT_EQ(b->getState(), Bubble::Removable);
}

TEST_F(BubbleBehaviour, AFlightToABubbleTakesItsDistanceAtAQuarterOfTwelveHundredPixelsASecond) {
    struct Case {
        float distance;
        float seconds;
    };
    // The flight lasts distance / 1200 x 4 seconds, never less than 0.3.
    for (const Case c : {Case{60.0f, 0.3f}, Case{100.0f, 1.0f / 3.0f}, Case{1200.0f, 4.0f}}) {
        Bubble* firefly = newBubble(Bubble::Firefly);
        firefly->setPosition(100.0f, 200.0f);
        Bubble* target = newBubble(Bubble::Blue);
        target->setPosition(100.0f + c.distance, 200.0f);
        // The call returns the flight's length, so a caller can time what follows the landing.
        EXPECT_FLOAT_EQ(firefly->doFlyTo(target), c.seconds) << c.distance;
        EXPECT_EQ(firefly->getState(), Bubble::Fly);
        EXPECT_EQ(firefly->getLocalZOrder(), Bubble::kAboveBoardZ);
        EXPECT_EQ(lastAnimation(firefly), bubble_kinds::kFly);
        // The long flight is the one followed frame by frame, since it has a clear middle: 120 of
        // its 240 frames.
        if (c.distance == 1200.0f) {
            // Half-way: over the middle, at the top of its jump, facing its way.
            frames(120);
            EXPECT_NEAR(firefly->getPositionX(), 700.0f, 1.0f);
            // The path starts and ends at 200, so the jump rises 150 above it.
            EXPECT_NEAR(firefly->getPositionY(), 350.0f, 1.0f);
            EXPECT_NEAR(firefly->getRotation(), 90.0f, 2.0f);
            frames(119);
            EXPECT_EQ(firefly->getState(), Bubble::Fly);
            frames(1);
            EXPECT_EQ(firefly->getState(), Bubble::Removable);
            // Exact equality: the flight lands on the target's own position without a rounding
            // remainder.
            EXPECT_EQ(firefly->getPosition(), target->getPosition());
        }
    }
}

TEST_F(BubbleBehaviour, DroppingBreaksKittensAndTheGrandpaCatButNotTheGrandmaCat) {
    engine::Node* layer = makeBoard();
    struct Case {
        int kind;
        bool breaks;
        int breakFrames;  // "break" at 24 per second, stepped at 60
    };
    // A kitten's "break" is 13 frames (0.542 s), the grandpa cat's 15 (0.625 s).
    const Case cases[] = {{Bubble::KittenRed, true, 33},  {Bubble::KittenYellow, true, 33},
                          {Bubble::KittenBlue, true, 33}, {Bubble::GrandpaCat, true, 38},
                          {Bubble::GrandmaCat, false, 0}, {Bubble::Red, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(bubble_kinds::name(c.kind));
        Bubble* b = newBubble(c.kind);
        b->setPosition(40.0f, 40.0f);
        // 0.26 s is 15.6 frames at 60 per second, so a plain drop ends on the 16th. For the kinds
        // that break, the length comes from their animation instead.
        b->doDrop(0.26f, layer);
        if (!c.breaks) {
            EXPECT_EQ(b->getState(), Bubble::Drop);
            // A bubble that does not break stays with its old parent, and the layer passed in is
            // not used for it.
            EXPECT_EQ(b->getParent(), scene);
            frames(15);
            EXPECT_EQ(b->getState(), Bubble::Drop);
            frames(1);
            EXPECT_EQ(b->getState(), Bubble::Active);
            continue;
        }
        EXPECT_EQ(b->getState(), Bubble::Break);
        EXPECT_EQ(b->getParent(), layer);
        EXPECT_EQ(b->getLocalZOrder(), Bubble::kAboveBoardZ);
        // Moved to the layer without a jump on screen: 40 in the scene is 40 - 100 = -60 in a
        // layer standing at 100.
        EXPECT_NEAR(b->getPositionX(), -60.0f, 1e-3f);
        EXPECT_EQ(lastAnimation(b), bubble_kinds::kBreak);
        // 13 animation frames at 24 per second are 32.5 steps at 60, so the 33rd step ends the
        // break. For the grandpa cat 15 frames are 37.5 steps, so it is the 38th.
        frames(c.breakFrames - 1);
        EXPECT_EQ(b->getState(), Bubble::Break);
        frames(1);
        EXPECT_EQ(b->getState(), Bubble::StageDone);
        // StageDone has no timer: a second later nothing has changed. It is doFly that takes the
        // bubble further.
        frames(60);
        EXPECT_EQ(b->getState(), Bubble::StageDone);
        // Then it flies off the top of the screen.
        std::srand(3);
        b->doFly(scene);
        EXPECT_EQ(b->getState(), Bubble::Fly);
        EXPECT_EQ(b->getParent(), scene);
        frames(220);
        EXPECT_EQ(b->getState(), Bubble::Removable);
        EXPECT_NEAR(b->getPositionY(), 2000.0f, 1e-2f);
    }
}

TEST_F(BubbleBehaviour, AChomperSwallowsOnTheSecondTurnAfterEating) {
    Bubble* chomper = newBubble(Bubble::Chomper);
    chomper->updateGrid2D(3, 2);
    chomper->setPosition(gm_->convertToPosition(Grid2D(3, 2), false));
    // With nothing eaten a turn does nothing and reports false.
    EXPECT_FALSE(chomper->doEat());
    Bubble* shot = newBubble(Bubble::Pink);
    shot->updateGrid2D(4, 2);
    shot->setPosition(gm_->convertToPosition(Grid2D(4, 2), false));
    chomper->eatBubble(shot);
    EXPECT_EQ(shot->getState(), Bubble::Eaten);
    EXPECT_FALSE(chomper->canEat());
    // Cell (4, 2) is the right-hand neighbour of (3, 2) in the same row, hence the animation
    // toward the right.
    EXPECT_EQ(lastAnimation(chomper), "eat_r");
    // The meal stays in the scene for the first 29 frames and is in the mouth by frame 31, so the
    // hand-over falls at about half a second.
    frames(29);
    EXPECT_EQ(shot->getParent(), scene);
    frames(2);
    engine::skeletal::Slot* mouth = chomper->getArmature()->getArmature()->getSlot(bubble_kinds::kSlotBubble);
    // From here the meal hangs on the armature's slot, so it moves with the chomper's mouth and
    // its position is measured from there.
    EXPECT_EQ(shot->getParent(), mouth->getDisplayNode());
    frames(15);
    EXPECT_FLOAT_EQ(shot->getScale(), 0.8f);
    EXPECT_EQ(shot->getPosition(), engine::Vec2(20.0f, 15.0f));
    // The eating animation has ended by now; the chomper waits with its mouth full.
    EXPECT_EQ(lastAnimation(chomper), bubble_kinds::kIdleEat);

    // The first turn marks the meal Removable but does not give it back yet, and the result is
    // still false.
    EXPECT_FALSE(chomper->doEat());
    EXPECT_EQ(shot->getState(), Bubble::Removable);
    EXPECT_FALSE(shot->isInPool());
    // The second turn returns the meal to the pool, frees the chomper to eat again and is the one
    // that reports true. The call after it finds an empty mouth and reports false.
    EXPECT_TRUE(chomper->doEat());
    EXPECT_TRUE(shot->isInPool());
    EXPECT_TRUE(chomper->canEat());
    EXPECT_EQ(lastAnimation(chomper), bubble_kinds::kEatIn);
    EXPECT_FALSE(chomper->doEat());
}

TEST_F(BubbleBehaviour, AChomperOpensItsMouthTowardWhatItEats) {
    const Grid2D centre(4, 3);  // an odd row
    // Values 0 to 5 are the six neighbours. 6 stands for a cell that is no neighbour, which must
    // fall back to the first animation.
    for (int dir = 0; dir <= 6; ++dir) {
        Bubble* chomper = newBubble(Bubble::Chomper);
        chomper->updateGrid2D(centre);
        Bubble* shot = newBubble(Bubble::Blue);
        // The neighbour is looked up from the centre cell, so the test does not work out by hand
        // how an odd row is shifted.
        const Grid2D cell = dir < 6 ? gm_->findGrid2D(centre, static_cast<ZDirection>(dir), 1) : Grid2D(9, 9);
        shot->updateGrid2D(cell);
        chomper->eatBubble(shot);
        EXPECT_EQ(lastAnimation(chomper), bubble_kinds::kEatToward[dir < 6 ? dir : 0]) << dir;
    }
}

TEST_F(BubbleBehaviour, AMakerWorksOnEveryThirdTurnAndShowsItsCount) {
    Bubble* maker = newBubble(Bubble::Make);
    engine::skeletal::Slot* water = maker->getArmature()->getArmature()->getSlot(bubble_kinds::kSlotWater);
    ASSERT_NE(water, nullptr);
    // The count runs 1, 2, 0: the maker works on the turn that brings it back to 0. Seven turns
    // cover two full rounds and the start of a third.
    const bool works[] = {false, false, true, false, false, true, false};
    const int shows[] = {1, 2, 0, 1, 2, 0, 1};
    for (int turn = 0; turn < 7; ++turn) {
        EXPECT_EQ(maker->doWork(), works[turn]) << turn;
        EXPECT_EQ(water->getDisplayIndex(), shows[turn]) << turn;
        if (works[turn]) {
            EXPECT_EQ(lastAnimation(maker), bubble_kinds::kMake);
        }
    }
    // Any count it did not set itself restarts it.
    maker->setIndex(7);
    EXPECT_FALSE(maker->doWork());
    EXPECT_EQ(maker->getIndex(), 1);
    Bubble* wheel = newBubble(Bubble::Wheel);
    // The wheel plays its work animation and still reports false, so the result does not say
    // whether anything was played.
    EXPECT_FALSE(wheel->doWork());
    EXPECT_EQ(lastAnimation(wheel), bubble_kinds::kWork);
    EXPECT_FALSE(newBubble(Bubble::Red)->doWork());
    // The wheel turns back to idle when its work ends (24 frames at 24 per second).
    wheel->setState(Bubble::Active);
    // Its work lasts one second, which is 60 frames; one more leaves no doubt that it has ended.
    frames(61);
    EXPECT_EQ(lastAnimation(wheel), bubble_kinds::kIdle);
}

TEST_F(BubbleBehaviour, AnAdderShowsItsShotsAndPopsByItself) {
    Bubble* adder = newBubble(Bubble::Add);
    engine::skeletal::Slot* num = adder->getArmature()->getArmature()->getSlot(bubble_kinds::kSlotNum);
    ASSERT_NE(num, nullptr);
    const int counts[] = {3, 4, 5, 6, 7, 8, 9};
    // The pictures are not in the order of the counts: 4, 5 and 8 show 1, 3 and 2, and the other
    // counts fall back to 0.
    const int shows[] = {0, 1, 3, 0, 0, 2, 0};
    for (int i = 0; i < 7; ++i) {
        // The same adder is set again and again, so an old picture must not linger: 6 comes right
        // after 5 and has to go back from 3 to 0.
        adder->initAdd(counts[i]);
        EXPECT_EQ(adder->getAdd(), counts[i]);
        EXPECT_EQ(num->getDisplayIndex(), shows[i]) << counts[i];
    }
    // 0.1 s, then "die" of 15 frames at 24 per second at 1.2 times: 0.621 s in all.
    adder->doSelfPopEffect();
    EXPECT_EQ(adder->getState(), Bubble::Pop);
    EXPECT_EQ(adder->getLocalZOrder(), Bubble::kAboveBoardZ);
    frames(36);  // 0.6 s
    EXPECT_EQ(adder->getState(), Bubble::Pop);
    EXPECT_EQ(lastAnimation(adder), bubble_kinds::kDie);
    EXPECT_FLOAT_EQ(adder->getArmature()->getScale(), 1.1f);
    frames(3);  // 0.65 s
    EXPECT_EQ(adder->getState(), Bubble::Removable);
}

TEST_F(BubbleBehaviour, ACopyTakesTheColourAndItsFlashGoesWhenItEnds) {
    Bubble* copy = newBubble(Bubble::Copy);
    // Kept so that the checks below can tell that the same armature plays the flash and that no
    // new one was made for it.
    engine::skeletal::ArmatureDisplay* flash = copy->getArmature();
    Bubble* red = newBubble(Bubble::Red);
    copy->doCopy(red);
    EXPECT_EQ(sounds(), std::vector<int>{48});
    EXPECT_EQ(copy->getType(), Bubble::Red);
    EXPECT_EQ(copy->realNormalType(), Bubble::Red);
    ASSERT_NE(copy->getSprite(), nullptr);
    EXPECT_EQ(copy->getSprite()->getPictureName(), "RedBubble.png");
    EXPECT_EQ(copy->getArmature(), flash);
    // Drawn above the new colour's sprite, so the flash covers the change.
    EXPECT_EQ(flash->getLocalZOrder(), 1);
    EXPECT_EQ(lastAnimation(copy), bubble_kinds::kCopy);
    // 0.625 s is 37.5 frames at 60 per second: on frame 37 the flash is still there and frame 38
    // takes it away, leaving the sprite in place.
    frames(37);  // "copy" is 15 frames at 24 per second: 0.625 s
    EXPECT_EQ(copy->getArmature(), flash);
    frames(1);
    EXPECT_EQ(copy->getArmature(), nullptr);
    EXPECT_EQ(copy->getSprite()->getParent(), copy);
    // A bubble without a colour lends none.
    Bubble* other = newBubble(Bubble::Copy);
    other->doCopy(newBubble(Bubble::Viruses));
    // The refused copy changes nothing: the kind stays Copy and no sound is played.
    EXPECT_EQ(other->getType(), Bubble::Copy);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(BubbleBehaviour, ChangingIntoAPropBallPlaysItsChangeOverTheOldColour) {
    Bubble* b = newBubble(Bubble::Green);
    engine::Sprite* sprite = b->getSprite();
    b->changeTo(Bubble::Light);
    EXPECT_EQ(sounds(), std::vector<int>{25});
    EXPECT_EQ(b->getType(), Bubble::Light);
    // The old sprite is neither replaced nor removed, and the prop's armature plays on the bubble
    // beside it.
    EXPECT_EQ(b->getSprite(), sprite);
    EXPECT_EQ(sprite->getParent(), b);
    ASSERT_NE(b->getArmature(), nullptr);
    EXPECT_EQ(lastAnimation(b), bubble_kinds::kCopy);
    // 12 frames at 24 per second are half a second, or 30 frames here, and the 31st is past the
    // end.
    frames(31);  // "copy" is 12 frames at 24 per second, then idle again
    EXPECT_EQ(lastAnimation(b), bubble_kinds::kIdle);
    // Bombs and adders lose the sprite first.
    Bubble* bomb = newBubble(Bubble::Blue);
    engine::Sprite* old = bomb->getSprite();
    // Retained because the change drops the sprite at once and its parent is read afterwards.
    old->retain();
    bomb->changeTo(Bubble::Bomb);
    EXPECT_EQ(bomb->getSprite(), nullptr);
    EXPECT_EQ(old->getParent(), nullptr);
    old->release();
    EXPECT_TRUE(sounds().empty());
    // A delayed change also takes the cover away first.
    Bubble* covered = newBubble(Bubble::None);
    covered->init(Bubble::Blue, 1, 1, Bubble::Ice);
    Bubble* ice = covered->getWhatOn();
    // The change waits 13.5 frames: nothing happens up to the 13th. On the 14th the kind, the
    // cover and the sound all change together.
    covered->delayChange(Bubble::Rainbow, 0.3f);
    frames(13, k45);
    EXPECT_EQ(covered->getType(), Bubble::Blue);
    frames(1, k45);
    EXPECT_EQ(covered->getType(), Bubble::Rainbow);
    EXPECT_TRUE(ice->isInPool());
    EXPECT_EQ(sounds(), std::vector<int>{25});
}

TEST_F(BubbleBehaviour, AShellClosesAndOpensThenIdlesAccordingly) {
    Bubble* shell = newBubble(Bubble::Shell);
    shell->doClose();
    EXPECT_FALSE(shell->getIsOpen());
    EXPECT_EQ(lastAnimation(shell), bubble_kinds::kClose);
    // 8 frames at 24 per second are a third of a second, or 20 frames here. The open flag has
    // changed already, at the call.
    frames(21);  // "close" is 8 frames at 24 per second
    EXPECT_EQ(lastAnimation(shell), bubble_kinds::kIdleClose);
    shell->doOpen();
    EXPECT_TRUE(shell->getIsOpen());
    EXPECT_EQ(lastAnimation(shell), bubble_kinds::kOpen);
    frames(21);
    EXPECT_EQ(lastAnimation(shell), bubble_kinds::kIdle);
    Bubble* b = newBubble(Bubble::None);
    b->init(Bubble::Red, 0, 0, Bubble::Shell);
    // The question goes to the bubble underneath, which answers from its cover. A new shell starts
    // open.
    EXPECT_TRUE(b->isShellOpen());
    b->getWhatOn()->doClose();
    EXPECT_FALSE(b->isShellOpen());
}

TEST_F(BubbleBehaviour, AWitchCoverShowsTheColourItHolds) {
    Bubble* b = newBubble(Bubble::None);
    b->init(Bubble::Red, 0, 0, Bubble::Witch);
    Bubble* witch = b->getWhatOn();
    // The colour is given to the cover. The bubble under it stays red.
    witch->changeColor(Bubble::Violet);
    EXPECT_EQ(sounds(), std::vector<int>{28});
    EXPECT_EQ(witch->getIndex(), Bubble::Violet);
    EXPECT_EQ(witch->getSprite()->getPictureName(), "VioletDevil.png");
    EXPECT_TRUE(b->isSameWithWitch(newBubble(Bubble::Violet)));
    // Red does not match although the bubble itself is red: the comparison uses the colour the
    // witch shows.
    EXPECT_FALSE(b->isSameWithWitch(newBubble(Bubble::Red)));
}

TEST_F(BubbleBehaviour, AShotStepsItsWayWithItsTrailAheadAndAFireBallKeepsItsTail) {
    Bubble* shot = newBubble(Bubble::Blue);
    shot->setPosition(100.0f, 100.0f);
    // A quarter turn is straight up, so the step shows in y alone.
    shot->setMoveRadian(engine::kPi / 2.0f);
    shot->addTailing();
    engine::MotionStreak* trail = shot->getTrail();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getParent(), scene);
    EXPECT_EQ(trail->getLocalZOrder(), 15000);
    EXPECT_EQ(trail->getTextureFile(), bubble_kinds::kTrailTexture);
    shot->move(0.5f);
    // Half a second moves the shot by 18.4 px.
    EXPECT_NEAR(shot->getPositionY(), 118.4f, 1e-3f);
    EXPECT_NEAR(trail->getPositionY(), 130.0f, 1e-3f);  // ahead of where it stood
    // The kStill heading marks a shot that does not move: the same step now leaves it where it
    // was.
    shot->setMoveRadian(Bubble::kStill);
    shot->move(0.5f);
    EXPECT_NEAR(shot->getPositionY(), 118.4f, 1e-3f);

    Bubble* fire = newBubble(Bubble::Fire);
    fire->setPosition(50.0f, 60.0f);
    fire->addTailing();
    engine::ParticleSystem* tail = fire->getFireTail();
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(fire->getTrail(), nullptr);
    EXPECT_EQ(tail->getParent(), scene);
    // Free means that particles already emitted stay behind in the world when the tail moves on,
    // which is what draws a trail.
    EXPECT_EQ(tail->getPositionType(), engine::ParticleSystem::PositionType::Free);
    // The bounce replaces this tail and the old one removes itself later, so a reference is held
    // until its parent has been checked.
    tail->retain();
    fire->reflax(1.0f);
    // The turn is given in radians and the node rotates in degrees: 1 radian is 57.29578.
    EXPECT_NEAR(fire->getRotation(), 57.29578f, 1e-3f);
    ASSERT_NE(fire->getFireTail(), nullptr);
    EXPECT_NE(fire->getFireTail(), tail);
    // A step of zero time moves the ball nowhere but still brings the new tail to its position.
    fire->move(0.0f);
    EXPECT_EQ(fire->getFireTail()->getPosition(), fire->getPosition());
    // The old tail burns out and leaves by itself.
    EXPECT_TRUE(tail->isRemoveWhenFinished());
    frames(60);
    EXPECT_EQ(tail->getParent(), nullptr);
    tail->release();
}

TEST_F(BubbleBehaviour, AShakeRunsOnceAtATimeAndEndsAtTheCell) {
    Bubble* b = newBubble(Bubble::Red);
    b->updateGrid2D(2, 2);
    const engine::Vec2 cell = gm_->convertToPosition(Grid2D(2, 2), false);
    b->setPosition(cell);
    b->doShake(engine::Vec2(10.0f, 0.0f), 0.05f);
    frames(3);
    // Had this second shake been taken, y would have moved by up to 50. The check below finds y at
    // the cell and x at the first shake's full 10.
    b->doShake(engine::Vec2(0.0f, 50.0f), 0.0f);  // ignored while the first runs
    frames(9);                                    // 0.2 s: 0.05 wait, 0.15 out
    EXPECT_NEAR(b->getPositionX(), cell.x + 10.0f, 1e-3f);
    EXPECT_NEAR(b->getPositionY(), cell.y, 1e-3f);
    // 3, 9 and 30 frames make 42, or 0.7 s. The shake takes 0.05 s of waiting and 0.65 s of
    // motion, so it has just ended.
    frames(30);  // 0.7 s in all: 0.05 + 0.65
    EXPECT_EQ(b->getPosition(), cell);
    EXPECT_EQ(b->getActionByTag(Bubble::kShakeTag), nullptr);
    // Once the first shake has ended and its tag is free, a new one is accepted.
    b->doShake(engine::Vec2(0.0f, 20.0f), 0.0f);
    EXPECT_NE(b->getActionByTag(Bubble::kShakeTag), nullptr);
    // A glide to a cell stops a shake.
    b->moveToGrid2D(Grid2D(3, 3), 0.0f);
    EXPECT_EQ(b->getActionByTag(Bubble::kShakeTag), nullptr);
    // The cell changes at the call, while the position follows as the glide runs. Code that reads
    // both in between sees them differ.
    EXPECT_EQ(b->getGrid2D(), Grid2D(3, 3));
    frames(19);
    EXPECT_EQ(b->getPosition(), gm_->convertToPosition(Grid2D(3, 3), false));
}

TEST_F(BubbleBehaviour, AnAnimationObjectGivesItsNameCountSpeedScaleAndParticles) {
    Bubble* b = newBubble(Bubble::Copy);
    engine::skeletal::Animation* animation = b->getArmature()->getAnimation();
    // Without an object: the name itself, the armature's own play count, speed and size 1.
    rapidjson::Document bare;
    bare.Parse("{}");
    ASSERT_TRUE(b->changeAnim("copy", bare, false));
    EXPECT_EQ(animation->getLastAnimationName(), "copy");
    EXPECT_EQ(animation->getState("copy")->getPlayTimes(), 1);
    EXPECT_FLOAT_EQ(animation->getTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(b->getArmature()->getScale(), 1.0f);
    rapidjson::Document full;
    // The entry is looked up by the requested name but may play another one: asking for "copy"
    // plays "idle", three times, at double speed and one and a half times the size.
    full.Parse(R"({"copy":{"name":"idle","loop":3,"timeScale":2,"scale":1.5,"plist":{"file":"fx/fx_pop.plist"}}})");
    ASSERT_TRUE(b->changeAnim("copy", full, true));
    EXPECT_EQ(animation->getLastAnimationName(), "idle");
    EXPECT_EQ(animation->getState("idle")->getPlayTimes(), 3);
    EXPECT_FLOAT_EQ(animation->getTimeScale(), 2.0f);
    EXPECT_FLOAT_EQ(b->getArmature()->getScale(), 1.5f);
    int particles = 0;
    for (engine::Node* child : b->getChildren()) {
        auto* system = dynamic_cast<engine::ParticleSystem*>(child);
        // The z-order tells the particles of this animation from anything else on the bubble.
        // Exactly one system must have been added.
        if (system && system->getLocalZOrder() == 2000) ++particles;
    }
    EXPECT_EQ(particles, 1);
    // An animation the armature does not have plays nothing.
    EXPECT_FALSE(b->changeAnim("nothing", bare, false));
    // A plain colour is drawn by a sprite and has no armature to play on, so the request is
    // refused.
    EXPECT_FALSE(newBubble(Bubble::Red)->changeAnim("copy", bare, false));
}

TEST_F(BubbleBehaviour, IdleChoicesFollowOneAnotherOnlyWhileActive) {
    // The choice is random. The seed makes the sequence repeatable, so the test cannot fail by
    // chance.
    std::srand(5);
    Bubble* kitten = newBubble(Bubble::KittenRed);
    kitten->setState(Bubble::Active);
    const std::string first = lastAnimation(kitten);
    EXPECT_TRUE(first == "idle" || first == "blink") << first;
    // "idle" twice is 2 s, "blink" once a third of a second; the next choice follows each.
    std::set<std::string> seen;
    // 40 samples half a second apart cover 20 s. Even if each choice took the longer 2 s that is
    // about ten of them, enough for both to turn up.
    for (int i = 0; i < 40; ++i) {
        frames(30);
        seen.insert(lastAnimation(kitten));
        // A sample that finds nothing playing would mean that a choice ended without the next one
        // starting.
        ASSERT_TRUE(kitten->getArmature()->getAnimation()->isPlaying()) << i;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"idle", "blink"}));
    // Out of play it stops after the current choice.
    kitten->setState(Bubble::Drop);
    // 2.5 s is longer than the longest choice of 2 s, so whatever was playing has ended by then.
    frames(150);
    EXPECT_FALSE(kitten->getArmature()->getAnimation()->isPlaying());
}

// Whatever a bubble was doing, once it is back in its pool nothing of it acts again: the next
// borrower gets a bubble whose state, kind, parent and sound stay its own.
TEST_F(BubbleBehaviour, ABubbleGivenBackMidBehaviourFiresNothingForItsNextBorrower) {
    struct Case {
        const char* what;
        int kind;
        std::function<void(Bubble*, engine::Node*)> start;
    };
    const Case cases[] = {
        {"doDock halo", Bubble::Red, [](Bubble* b, engine::Node* n) { b->doDock(n, true); }},
        {"doDock", Bubble::Red, [](Bubble* b, engine::Node* n) { b->doDock(n, false); }},
        {"doDrop", Bubble::Red, [](Bubble* b, engine::Node* n) { b->doDrop(0.3f, n); }},
        {"doDrop kitten", Bubble::KittenBlue, [](Bubble* b, engine::Node* n) { b->doDrop(0.3f, n); }},
        {"doBreak arrow", Bubble::Arrow, [](Bubble* b, engine::Node* n) { b->doBreak(0.5f, n, 80000); }},
        {"doFlyTo point", Bubble::Star, [](Bubble* b, engine::Node*) { b->doFlyTo(engine::Vec2(0, 0), 0.4f); }},
        {"doFly", Bubble::KittenRed, [](Bubble* b, engine::Node* n) { b->doFly(n); }},
        {"doFrozen", Bubble::Green, [](Bubble* b, engine::Node*) { b->doFrozen(0.2f, 0.5f); }},
        {"delayChange", Bubble::Green, [](Bubble* b, engine::Node*) { b->delayChange(Bubble::Rainbow, 0.2f); }},
        {"doPopEffect", Bubble::Green, [](Bubble* b, engine::Node*) { b->doPopEffect(0.3f); }},
        {"doSelfPopEffect", Bubble::Add, [](Bubble* b, engine::Node*) { b->doSelfPopEffect(); }},
        {"delayPop", Bubble::Green, [](Bubble* b, engine::Node*) { b->delayPop(0.3f); }},
        {"doInfect", Bubble::Green, [](Bubble* b, engine::Node*) { b->doInfect(); }},
        {"doCopy", Bubble::Copy, [](Bubble* b, engine::Node*) { b->doCopy(b->getWhatOn()); }},
        {"doClose", Bubble::Shell, [](Bubble* b, engine::Node*) { b->doClose(); }},
        {"doWork", Bubble::Wheel, [](Bubble* b, engine::Node*) { b->doWork(); }},
        {"changeTo", Bubble::Blue, [](Bubble* b, engine::Node*) { b->changeTo(Bubble::Ice); }},
        {"doShake", Bubble::Blue, [](Bubble* b, engine::Node*) { b->doShake(engine::Vec2(9, 9), 0.1f); }},
        {"eatBubble", Bubble::Chomper,
         [](Bubble* b, engine::Node*) {
             Bubble* meal = RootObject::borrowObject<Bubble>();
             meal->init(Bubble::Red, false);
             b->eatBubble(meal);
         }},
    };
    engine::Node* board = makeBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(c.kind, false);
        // The doCopy case copies from the bubble's own cover, so it needs one with a colour to
        // take.
        if (c.kind == Bubble::Copy) b->initOn(Bubble::HalfRed);  // something with a colour to copy
        b->updateGrid2D(2, 2);
        b->setPosition(30.0f, 30.0f);
        scene->addChild(b);
        b->setState(Bubble::Active);
        c.start(b, board);
        // Two frames are 0.033 s, less than the times given in the table, so those timers are
        // still running when the bubble goes back.
        frames(2);
        b->returnToPool();
        // Drops the sounds of the behaviour itself, so the check at the end sees just what is
        // played after the return.
        sounds();

        Bubble* again = RootObject::borrowObject<Bubble>();
        // The test depends on the pool handing out the very bubble just returned. With another
        // object the checks below would pass without testing anything.
        ASSERT_EQ(again, b);
        owned_.push_back(again);
        again->init(Bubble::Blue, false);
        again->setPosition(5.0f, 5.0f);
        scene->addChild(again);
        // 1.5 s, well past the longest time of 0.5 s given in the table, so a timer or callback
        // left over would have fired by now.
        frames(90);
        EXPECT_EQ(again->getState(), Bubble::Clear);
        EXPECT_EQ(again->getType(), Bubble::Blue);
        EXPECT_EQ(again->getParent(), scene);
        EXPECT_EQ(again->getPosition(), engine::Vec2(5.0f, 5.0f));
        EXPECT_FLOAT_EQ(again->getScaleX(), 1.0f);
        // The new borrower is a plain blue bubble. An armature here would be left over from the
        // previous kind or made by a late change.
        EXPECT_EQ(again->getArmature(), nullptr);
        EXPECT_TRUE(sounds().empty());
        again->returnToPool();
    }
    // The halos hang on the board and not on the bubble, so returning the bubble must not leave
    // them standing there.
    EXPECT_EQ(halos(board), 0);
}

}  // namespace
}  // namespace quorvane::test
