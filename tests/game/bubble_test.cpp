/*
 * Exercises single bubbles through their life: init, cover, state change, rotation, contact and
 * return to the pool. A cover is itself a bubble, parented to the one it lies on, and while it is
 * there it decides the lower bubble's draw order and can stop it being breakable. Returned bubbles
 * are kept and handed out again by borrowObject, so a pointer held across a return still reads a
 * live object, though possibly one with a new user.
 */
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace quorvane::test {
namespace {

class Bubbles : public BoardFixture {};

TEST_F(Bubbles, ACoverRidesOnItsBubbleAndDrawsItAtTheCoversOrder) {
    Bubble* b = newBubble(Bubble::None);
    b->init(Bubble::Red, 3, 4, Bubble::Cloud);
    Bubble* cover = b->getWhatOn();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getParent(), b);
    EXPECT_EQ(cover->getType(), Bubble::Cloud);
    EXPECT_EQ(cover->getGrid2D(), Grid2D(3, 4));
    EXPECT_TRUE(cover->isActive());
    EXPECT_EQ(b->getOnType(), Bubble::Cloud);
    // 26000 is the Cloud's order; a bare Red bubble has 20000, which comes back once the cover is
    // gone.
    EXPECT_EQ(b->getLocalZOrder(), 26000);
    EXPECT_TRUE(b->isCloudOn());
    // Moving the bubble moves its cover with it.
    b->updateGrid2D(5, 6);
    EXPECT_EQ(cover->getGrid2D(), Grid2D(5, 6));
    // Without the cover, the bubble's own kind decides the order again.
    b->removeOn(true);
    EXPECT_EQ(b->getWhatOn(), nullptr);
    EXPECT_EQ(b->getOnType(), Bubble::None);
    EXPECT_EQ(b->getLocalZOrder(), 20000);
    EXPECT_TRUE(cover->isInPool());
}

TEST_F(Bubbles, OnlyTheGrandpaCatHangsBelowItsCell) {
    struct Case {
        int on;
        float y;
    };
    for (const Case c : {Case{Bubble::Animal, -42.0f}, Case{Bubble::GrandpaCat, -42.0f}, Case{Bubble::GrandmaCat, 0.0f},
                         Case{Bubble::Shell, 0.0f}}) {
        Bubble* b = newBubble(Bubble::None);
        b->init(Bubble::Blue, 0, 0, c.on);
        EXPECT_EQ(b->getWhatOn()->getPosition(), engine::Vec2(0.0f, c.y)) << c.on;
        // The offset and the animal test are separate: GrandmaCat counts as an animal yet sits at
        // 0, while Shell sits at 0 and is no animal.
        EXPECT_EQ(b->isAnimalOn(), c.on != Bubble::Shell) << c.on;
    }
}

TEST_F(Bubbles, ReturningABubbleReturnsOnlyTheCoverOfItsOwnCell) {
    Bubble* owner = newBubble(Bubble::None);
    owner->init(Bubble::Red, 4, 4, Bubble::GrandpaCat);
    Bubble* cat = owner->getWhatOn();
    // A bubble below that the cat also covers.
    Bubble* claimed = newBubble(Bubble::Blue);
    claimed->setGrid2D(Grid2D(4, 5));
    // This sets only the lower bubble's link: the cat keeps owner as its parent and (4, 4) as its
    // cell. Returning claimed, at (4, 5), must therefore leave the cat in play for owner.
    claimed->setWhatOn(cat);
    claimed->returnToPool();
    EXPECT_TRUE(claimed->isInPool());
    EXPECT_FALSE(cat->isInPool());
    EXPECT_EQ(cat->getParent(), owner);
    owner->returnToPool();
    EXPECT_TRUE(cat->isInPool());
    EXPECT_EQ(cat->getParent(), nullptr);
}

TEST_F(Bubbles, APooledBubbleIsResetAndReturnedOnce) {
    makeBoard();
    Bubble* b = addBubble(Bubble::Crystal, 2, 3);
    b->setMoveRadian(1.0f);
    b->setPopMark(true);
    b->setScale(1.1f);
    b->returnToPool();
    b->returnToPool();
    EXPECT_TRUE(b->isInPool());
    EXPECT_EQ(b->getParent(), nullptr);
    Bubble* again = RootObject::borrowObject<Bubble>();
    owned_.push_back(again);
    // The pool hands out the bubble just returned, so the checks below read the same object and
    // show that the changes made before the return are gone.
    EXPECT_EQ(again, b);
    EXPECT_FALSE(again->isInPool());
    EXPECT_EQ(again->getType(), Bubble::None);
    EXPECT_EQ(again->getGrid2D(), Grid2D::INVALID);
    EXPECT_EQ(again->getMoveRadian(), Bubble::kStill);
    EXPECT_EQ(again->getR(), Bubble::R);
    EXPECT_FALSE(again->getPopMark());
    EXPECT_FLOAT_EQ(again->getScale(), 1.0f);
    EXPECT_EQ(again->getState(), Bubble::Clear);
    // The second return did not file it twice.
    Bubble* other = RootObject::borrowObject<Bubble>();
    owned_.push_back(other);
    // Had the second return filed b again, this borrow would yield b while again still uses it,
    // giving two users one object.
    EXPECT_NE(other, b);
}

TEST_F(Bubbles, EatenAndRemovableBubblesNeverBecomeActiveAgain) {
    Bubble* b = newBubble(Bubble::Green);
    for (int state : {Bubble::Eaten, Bubble::Removable}) {
        // On the second pass this moves the bubble from Eaten to Removable, so only the step to
        // Active is refused. Pop is also accepted afterwards, and from Pop the bubble can become
        // active.
        b->setState(state);
        b->setState(Bubble::Active);
        EXPECT_EQ(b->getState(), state);
    }
    b->setState(Bubble::Pop);
    b->setState(Bubble::Active);
    EXPECT_TRUE(b->isActive());
}

TEST_F(Bubbles, BirdsAndBareCrystalsAreBreakable) {
    Bubble* crystal = newBubble(Bubble::None);
    // An on value of -1 gives no cover, so the crystal starts bare.
    crystal->init(Bubble::Crystal, 0, 0, -1);
    EXPECT_TRUE(crystal->isBreakable());
    crystal->initOn(Bubble::Ice);
    EXPECT_FALSE(crystal->isBreakable());
    EXPECT_TRUE(newBubble(Bubble::Bird)->isBreakable());
    EXPECT_FALSE(newBubble(Bubble::KittenRed)->isBreakable());
    EXPECT_FALSE(newBubble(Bubble::Red)->isBreakable());
}

TEST_F(Bubbles, KindsGiveTheirDrawOrder) {
    struct Case {
        int kind, z;
    };
    const Case cases[] = {{Bubble::Wheel, 19000},      {Bubble::None, 20000},    {Bubble::Witch, 20000},
                          {Bubble::Red, 20000},        {Bubble::Cloud, 26000},   {Bubble::Make, 28000},
                          {Bubble::Shell, 28500},      {Bubble::Animal, 29000},  {Bubble::KittenBlue, 29000},
                          {Bubble::GrandmaCat, 29000}, {Bubble::Chomper, 30000}, {Bubble::Sprite, 31000},
                          {Bubble::Cobweb, 31000}};
    for (const Case& c : cases) EXPECT_EQ(Bubble::getZOrder(c.kind), c.z) << c.kind;
}

TEST_F(Bubbles, AnArrowTurnsToItsNextStop) {
    Bubble* arrow = newBubble(Bubble::Arrow);
    scene_->addChild(arrow);
    // A negative angle asks for the next stop, 60 degrees on. After 360 the cycle restarts at 180,
    // not at 60.
    const float stops[] = {180.0f, 240.0f, 300.0f, 360.0f, 180.0f};
    for (float stop : stops) {
        arrow->doRotate(-1.0f);
        step(0.6f);
        EXPECT_NEAR(arrow->getRotation(), stop, 1e-3f);
    }
    // An angle of zero or more is taken as the target itself, even when it is none of the stops.
    arrow->doRotate(45.0f);
    step(0.6f);
    EXPECT_NEAR(arrow->getRotation(), 45.0f, 1e-3f);
}

TEST_F(Bubbles, OverlapAndTouchAreToldApart) {
    Bubble* a = addShot(engine::Vec2(100, 100), 0.0f);
    Bubble* b = addShot(engine::Vec2(118, 100), 0.0f);
    // Centres 18 apart and radii 10 + 8 = 18 make the circles touch exactly; these whole numbers
    // are exact in float, so equality can be tested.
    a->setR(10.0f);
    b->setR(8.0f);
    // Exactly touching: a collision, but no overlap angle.
    EXPECT_TRUE(a->isCollision(b));
    ASSERT_EQ(a->distance(b), 18.0f);
    EXPECT_EQ(a->collisionRadian(b), Bubble::kStill);
    // The angle runs from b towards a: a lies to the left of b, hence pi and not 0.
    EXPECT_FLOAT_EQ(a->countRadian(b), engine::kPi);
    b->setPosition(110.0f, 100.0f);
    EXPECT_FLOAT_EQ(a->collisionRadian(b), engine::kPi);
    b->setPosition(118.5f, 100.0f);
    EXPECT_FALSE(a->isCollision(b));
}

}  // namespace
}  // namespace quorvane::test
