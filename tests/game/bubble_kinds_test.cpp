// The bubble kinds with their real table: colours, draw order, what an initialisation takes
// from the entry, what a reset gives back, and matching.
#include <gtest/gtest.h>

#include <array>

#include "bubble_fixture.h"
#include "engine/motion_streak.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "game/bubble_kinds.h"

namespace quorvane::test {
namespace {

// Drives single bubbles through initialisation, kind changes, covers, eating, matching and resets,
// and compares what they report with the loaded bubble table and the expected rows below. The
// bubbles come from newBubble, which initialises them, puts them into the scene and records them
// in owned_, so TearDown calls returnToPool on them, including those a test has already returned.
// Some tests change shared state on the way, such as the sprite frame cache or the LocalData
// instance. State that depends on time is checked after frames has stepped the director.
class BubbleKinds : public BubbleFixture {};

struct KindRow {
    int kind;
    // -1 where the kind has no colour to match by. Kinds of one colour share the number: Red,
    // KittenRed and HalfRed are all 2.
    int colour;  // realNormalType
    int z;       // own draw order
    char look;   // 'f' a sprite, 'd' an armature
    int hp;
    int score;
};

// Every kind, as the table and the rules give it.
const KindRow kKinds[] = {
    {Bubble::Blue, 0, 20000, 'f', 1, 10},         {Bubble::Green, 1, 20000, 'f', 1, 10},
    {Bubble::Red, 2, 20000, 'f', 1, 10},          {Bubble::Yellow, 3, 20000, 'f', 1, 10},
    {Bubble::Violet, 4, 20000, 'f', 1, 10},       {Bubble::Pink, 5, 20000, 'f', 1, 10},
    {Bubble::Gray, -1, 20000, 'f', 1, 10},        {Bubble::Orange, -1, 20000, 'f', 1, 10},
    {Bubble::Ice, -1, 20000, 'd', 1, 20},         {Bubble::Rainbow, -1, 20000, 'd', 1, 20},
    {Bubble::Fire, -1, 20000, 'd', 1, 20},        {Bubble::Magic, -1, 20000, 'f', 1, 10},
    {Bubble::Witch, -1, 20000, 'f', 1, 50},       {Bubble::Sprite, -1, 31000, 'd', 1, 500},
    {Bubble::Light, -1, 20000, 'd', 1, 20},       {Bubble::Animal, -1, 29000, 'd', 1, 300},
    {Bubble::BlackHole, -1, 20000, 'f', 1, 20},   {Bubble::Stone, -1, 20000, 'f', 1, 20},
    {Bubble::Cloud, -1, 26000, 'f', 1, 20},       {Bubble::Make, -1, 28000, 'd', 1, 30},
    {Bubble::Bomb, -1, 20000, 'd', 1, 30},        {Bubble::Bird, -1, 20000, 'f', 1, 50},
    {Bubble::Bat, -1, 20000, 'f', 1, 10},         {Bubble::Add, -1, 20000, 'd', 1, 20},
    {Bubble::Viruses, 24, 20000, 'd', 1, 20},     {Bubble::Wheel, -1, 19000, 'd', 1, 30},
    {Bubble::Discolor, -1, 20000, 'f', 1, 10},    {Bubble::Thorn, -1, 20000, 'f', 1, 20},
    {Bubble::Wood1, -1, 20000, 'f', 1, 20},       {Bubble::Copy, -1, 20000, 'd', 1, 20},
    {Bubble::Star, -1, 20000, 'f', 1, 100},       {Bubble::Empty, -1, 20000, 'f', 1, 0},
    {Bubble::Crystal, -1, 20000, 'f', 1, 30},     {Bubble::Top, -1, 20000, 'f', 1, 0},
    {Bubble::Wood2, -1, 20000, 'f', 2, 20},       {Bubble::Wood3, -1, 20000, 'f', 3, 20},
    {Bubble::Missile, -1, 20000, 'f', 1, 30},     {Bubble::Chomper, -1, 30000, 'd', 1, 50},
    {Bubble::KittenRed, 2, 29000, 'd', 1, 100},   {Bubble::KittenYellow, 3, 29000, 'd', 1, 100},
    {Bubble::KittenBlue, 0, 29000, 'd', 1, 100},  {Bubble::GrandpaCat, -1, 29000, 'd', 1, 300},
    {Bubble::GrandmaCat, -1, 29000, 'd', 1, 300}, {Bubble::Cobweb, -1, 31000, 'f', 1, 20},
    {Bubble::Firefly, -1, 20000, 'd', 1, 20},     {Bubble::Shell, -1, 28500, 'd', 1, 30},
    {Bubble::Arrow, -1, 20000, 'd', 1, 20},       {Bubble::HalfBlue, 0, 20000, 'f', 1, 10},
    {Bubble::HalfRed, 2, 20000, 'f', 1, 10},      {Bubble::HalfYellow, 3, 20000, 'f', 1, 10},
    {Bubble::Cookie, -1, 20000, 'f', 1, 10},
};

TEST_F(BubbleKinds, EveryKindHasItsColourOrderLookAndEntryValues) {
    // A kind added without a row stops the build. The check compares counts alone, so a kind
    // listed twice could hide one left out.
    static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == Bubble::kKindCount, "one row per kind");
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(bubble_kinds::name(row.kind));
        Bubble* b = newBubble(row.kind);
        EXPECT_EQ(b->realNormalType(), row.colour);
        // Being normal and having a colour are separate: Gray is kind 6 and normal but has colour
        // -1, while KittenBlue is kind 40 and not normal but has colour 0.
        EXPECT_EQ(b->isNormal(), row.kind >= 0 && row.kind <= 6);
        EXPECT_EQ(b->getLocalZOrder(), row.z);
        // The static lookup by kind must agree with the order the node itself took from its
        // initialisation.
        EXPECT_EQ(Bubble::getZOrder(row.kind), row.z);
        EXPECT_EQ(b->getHp(), row.hp);
        EXPECT_EQ(b->getScore(), row.score);
        if (row.look == 'f') {
            ASSERT_NE(b->getSprite(), nullptr);
            EXPECT_EQ(b->getSprite()->getParent(), b);
            EXPECT_NE(b->getSprite()->getSpriteFrame(), nullptr) << b->getSprite()->getPictureName();
            EXPECT_EQ(b->getArmature(), nullptr);
        } else {
            ASSERT_NE(b->getArmature(), nullptr);
            EXPECT_EQ(b->getArmature()->getParent(), b);
            EXPECT_EQ(b->getSprite(), nullptr);
        }
        // A cover decides the order while it lies on the bubble.
        b->updateGrid2D(1, 1);
        // The cover's order replaces the bubble's own, even when it is lower: a Chomper goes from
        // 30000 down to 26000 and back to 30000 once the cover is removed.
        b->initOn(Bubble::Cloud);
        EXPECT_EQ(b->getLocalZOrder(), 26000);
        b->removeOn(true);
        EXPECT_EQ(b->getLocalZOrder(), row.z);
    }
    EXPECT_EQ(Bubble::getBubbleRes(Bubble::Stone), "StoneBubble.png");
    EXPECT_TRUE(Bubble::isNormalType(Bubble::Gray));
    EXPECT_FALSE(Bubble::isNormalType(Bubble::Orange));
}

TEST_F(BubbleKinds, AFileListPicksEachElementAlikeAndKeepsItsPosition) {
    // The witch cover's list is the six colours' devil pictures, so the pick is its colour.
    std::array<int, 6> seen{};
    // One bubble is initialised again and again, so this also covers repeated init calls on the
    // same object.
    Bubble* witch = newBubble(Bubble::None);
    for (int i = 0; i < 3000; ++i) {
        witch->init(Bubble::Witch, false);
        const int index = witch->getIndex();
        // These must be ASSERTs, because the index is used to write into the six-element array
        // just below.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 6);
        ++seen[static_cast<size_t>(index)];
        EXPECT_EQ(witch->getSprite()->getPictureName(), bubble_kinds::devilFrame(index));
    }
    // 3000 picks over six pictures give 500 each on average, with a standard deviation of about
    // 20. The margin of 90 is more than four deviations, so an even pick very rarely fails while a
    // clearly skewed one does.
    for (int count : seen) EXPECT_NEAR(count, 500, 90);
    // A plain name leaves the index as it was, and the sprite is the same node.
    engine::Sprite* sprite = witch->getSprite();
    witch->init(Bubble::Stone, false);
    EXPECT_EQ(witch->getSprite(), sprite);
    // Read after the Stone initialisation, so the comparison spans the step from Stone to Red,
    // with no list pick between them.
    const int kept = witch->getIndex();
    witch->init(Bubble::Red, false);
    EXPECT_EQ(witch->getIndex(), kept);
    EXPECT_EQ(sprite->getPictureName(), "RedBubble.png");
    // A picture that is not there shows nothing, not the kind shown before.
    director->getSpriteFrameCache()->removeSpriteFrameByName("StoneBubble.png");
    // The sprite last showed RedBubble.png, so a failed lookup has to clear the frame actively;
    // leaving the sprite untouched would keep the red picture on a Stone.
    witch->init(Bubble::Stone, false);
    EXPECT_EQ(sprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(sprite->getPictureName(), "");
}

TEST_F(BubbleKinds, MissingMembersOfAnEntryReadAsTheirDefaults) {
    rapidjson::Document table;
    ASSERT_TRUE(JsonTool::loadJson("data/bubbleInfo.json", table));
    rapidjson::Value& cookie = table["Cookie"];
    cookie.RemoveMember("hp");
    cookie.RemoveMember("score");
    cookie.RemoveMember("scale");
    overrideAssets({{"data/bubbleInfo.json", JsonTool::docToString(table)}});
    // The current instance already holds the table read during SetUp. It has to go after the
    // override is in place and before loadConfig, or the shortened entry would not be the one in
    // use.
    LocalData::destroyInstance();
    loadConfig();
    // A refused table hands out null entries, and the values below would then say nothing about an
    // accepted entry with members missing.
    ASSERT_TRUE(LocalData::getInstance()->getBubbleInfoError().empty());
    Bubble* b = newBubble(Bubble::Cookie);
    // With its full entry Cookie has hp 1 and score 10, so the score of 0 is what shows a default
    // replacing a table value; hp reads 1 either way.
    EXPECT_EQ(b->getHp(), 1);
    EXPECT_EQ(b->getScore(), 0);
    EXPECT_FLOAT_EQ(b->getSprite()->getScale(), 1.0f);
}

TEST_F(BubbleKinds, AKindChangeLeavesOneLiveArmature) {
    Bubble* b = newBubble(Bubble::Rainbow);
    engine::skeletal::ArmatureDisplay* first = b->getArmature();
    // Keeps the old armature alive past changeTo, so its disposal and its missing parent can still
    // be read. The release further down balances it.
    first->retain();
    b->changeTo(Bubble::Light);
    ASSERT_NE(b->getArmature(), nullptr);
    EXPECT_NE(b->getArmature(), first);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    b->changeTo(Bubble::Red);
    EXPECT_EQ(b->getArmature(), nullptr);
    int armatures = 0;
    // Counts the children themselves, since a null getArmature would not reveal an old armature
    // still attached to the bubble.
    for (engine::Node* child : b->getChildren()) armatures += dynamic_cast<engine::skeletal::ArmatureDisplay*>(child) != nullptr;
    EXPECT_EQ(armatures, 0);
}

TEST_F(BubbleKinds, AResetGivesBackWhatTheBubbleOwnsAndNothingElse) {
    // Its own cover and the bubble it has eaten go back; a neighbour's animal cover stays.
    Bubble* owner = newBubble(Bubble::None);
    // The fourth argument makes init create the cover, and the cover becomes a child of this
    // bubble.
    owner->init(Bubble::Red, 4, 4, Bubble::GrandpaCat);
    Bubble* cat = owner->getWhatOn();
    Bubble* below = newBubble(Bubble::Blue);
    below->updateGrid2D(4, 5);
    // Now two bubbles point to the same cat, but its parent is still owner. That parent link tells
    // the owning bubble from the neighbour that merely refers to it.
    below->setWhatOn(cat);
    Bubble* chomper = newBubble(Bubble::Chomper);
    chomper->updateGrid2D(1, 1);
    Bubble* meal = newBubble(Bubble::Green);
    meal->updateGrid2D(2, 1);
    chomper->eatBubble(meal);
    // A shot's trail lives in the parent; the infection particles in the bubble.
    Bubble* shot = newBubble(Bubble::Yellow);
    shot->setMoveRadian(1.0f);
    shot->addTailing();
    engine::MotionStreak* trail = shot->getTrail();
    ASSERT_NE(trail, nullptr);
    // The reset detaches the trail, so the test holds its own reference to be able to ask for the
    // parent afterwards.
    trail->retain();
    EXPECT_EQ(trail->getParent(), scene);
    shot->doInfect();
    // Proves the particles are there first; otherwise the count of zero children after the reset
    // would show nothing about them.
    ASSERT_NE(shot->getChildByTag(Bubble::kInfectTag), nullptr);

    // The neighbour goes first on purpose of the check: once owner is reset the cat is in the pool
    // anyway, and a wrong return by below could no longer be seen.
    below->returnToPool();
    EXPECT_FALSE(cat->isInPool());
    EXPECT_EQ(cat->getParent(), owner);
    owner->returnToPool();
    EXPECT_TRUE(cat->isInPool());
    chomper->returnToPool();
    EXPECT_TRUE(meal->isInPool());
    EXPECT_EQ(chomper->getEatBubble(), nullptr);
    shot->returnToPool();
    // The trail hangs in the scene, so taking the bubble out of its parent would not remove it;
    // the reset has to detach it separately.
    EXPECT_EQ(trail->getParent(), nullptr);
    EXPECT_EQ(shot->getTrail(), nullptr);
    EXPECT_EQ(shot->getChildrenCount(), 0u);
    trail->release();
}

TEST_F(BubbleKinds, EatenAndRemovableBubblesStaySoWhateverAsksThemToBeActive) {
    Bubble* eaten = newBubble(Bubble::Blue);
    Bubble* chomper = newBubble(Bubble::Chomper);
    chomper->eatBubble(eaten);
    eaten->doActive(Grid2D(3, 3));
    EXPECT_EQ(eaten->getState(), Bubble::Eaten);
    Bubble* late = newBubble(Bubble::Green);
    late->doDock(scene, false);
    // The state is set after doDock, and likewise after doInfect below, so anything those calls
    // left to run later meets a bubble that is already Removable or Eaten.
    late->setState(Bubble::Removable);
    Bubble* infected = newBubble(Bubble::Red);
    infected->doInfect();
    infected->setState(Bubble::Eaten);
    // Nothing runs until frames are stepped, so without this the two checks below would pass
    // trivially.
    frames(40);
    EXPECT_EQ(late->getState(), Bubble::Removable);
    EXPECT_EQ(infected->getState(), Bubble::Eaten);
}

// One question to isSameType: a bubble of this kind under this cover is asked about a bare bubble
// of the other kind.
struct MatchCase {
    int kind;
    int cover;
    bool closed;  // a Shell cover, closed
    int other;
    bool matches;
    // Expected pop mark on the cover after the question; it is not looked at in rows without a
    // cover.
    bool marksCover;
};

TEST_F(BubbleKinds, MatchingFollowsColoursAndCovers) {
    const int N = Bubble::None;
    const MatchCase cases[] = {
        {Bubble::Red, N, false, Bubble::Red, true, false},
        {Bubble::KittenBlue, N, false, Bubble::Blue, true, false},
        {Bubble::Blue, N, false, Bubble::KittenBlue, true, false},
        {Bubble::KittenRed, N, false, Bubble::Red, true, false},
        {Bubble::Viruses, N, false, Bubble::Viruses, true, false},
        {Bubble::Viruses, N, false, Bubble::Green, false, false},
        // Nothing without a colour forms a group, not even with its own kind.
        {Bubble::Gray, N, false, Bubble::Gray, false, false},
        {Bubble::Stone, N, false, Bubble::Gray, false, false},
        {Bubble::Bomb, N, false, Bubble::Thorn, false, false},
        {Bubble::Sprite, N, false, Bubble::Rainbow, false, false},
        {Bubble::Orange, N, false, Bubble::Orange, false, false},
        {Bubble::Red, Bubble::Ice, false, Bubble::Red, false, false},
        {Bubble::Red, Bubble::Shell, true, Bubble::Red, false, false},
        {Bubble::Red, Bubble::Shell, false, Bubble::Red, true, false},
        {Bubble::Green, Bubble::HalfRed, false, Bubble::Green, true, false},
        {Bubble::Green, Bubble::HalfRed, false, Bubble::Red, true, true},
        {Bubble::Gray, Bubble::HalfRed, false, Bubble::Red, false, false},
        {Bubble::Red, Bubble::Cloud, false, Bubble::Red, true, false},
        {Bubble::Red, Bubble::Cloud, false, Bubble::Stone, false, false},
        {Bubble::Blue, Bubble::Witch, false, Bubble::Blue, true, false},
        {Bubble::Stone, Bubble::Cloud, false, Bubble::Stone, false, false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(bubble_kinds::name(c.kind)) + " under " +
                     (c.cover == N ? "nothing" : bubble_kinds::name(c.cover)) + " against " +
                     bubble_kinds::name(c.other));
        Bubble* b = newBubble(Bubble::None);
        b->init(c.kind, 0, 0, c.cover);
        // The other Shell row keeps the cover as init leaves it and expects a match, so closing is
        // what blocks the colour.
        if (c.closed) b->getWhatOn()->setIsOpen(false);
        Bubble* other = newBubble(c.other);
        // The call may also mark the cover, so the mark is read after it. Green under HalfRed
        // matches Green by its own colour and leaves the mark off, but matches Red through the
        // cover and sets it. Gray under HalfRed does not match Red at all.
        EXPECT_EQ(b->isSameType(other), c.matches);
        if (b->getWhatOn()) {
            EXPECT_EQ(b->getWhatOn()->getPopMark(), c.marksCover);
        }
    }
    Bubble* half = newBubble(Bubble::None);
    // onNormalType reports the half cover's colour even over Gray, which has no colour of its own,
    // and gives -1 when there is no cover.
    half->init(Bubble::Gray, 0, 0, Bubble::HalfYellow);
    EXPECT_EQ(half->onNormalType(), Bubble::Yellow);
    EXPECT_EQ(newBubble(Bubble::Red)->onNormalType(), -1);
}

TEST_F(BubbleKinds, HitPointsAreTakenOnlyWhenThereAreEnough) {
    struct Case {
        int hp, n;
        bool left;
        int after;
    };
    // useHp tells whether points remain, not whether they were taken: 2 minus 2 gives false with 0
    // left, and asking 3 of 2 also gives false but leaves the 2 untouched. 3 minus 1 gives true
    // with 2 left.
    const Case cases[] = {{1, 1, false, 0}, {0, 1, false, 0}, {3, 1, true, 2}, {2, 3, false, 2}, {2, 2, false, 0}};
    for (const Case& c : cases) {
        Bubble* b = newBubble(Bubble::Wood3);
        b->setHp(c.hp);
        EXPECT_EQ(b->useHp(c.n), c.left) << c.hp << " " << c.n;
        EXPECT_EQ(b->getHp(), c.after) << c.hp << " " << c.n;
    }
}

TEST_F(BubbleKinds, AJarCountsFourContacts) {
    Bubble* b = newBubble(Bubble::Red);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(b->doBox2dCollision()) << i;
    // The fifth contact is refused but still counted, which is why the counter ends at 5 and not
    // 4.
    EXPECT_FALSE(b->doBox2dCollision());
    EXPECT_EQ(b->getCollisionCount(), 5);
}

}  // namespace
}  // namespace quorvane::test
