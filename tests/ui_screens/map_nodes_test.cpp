// The map's nodes on their own: an island's star pops and its unlock clip, and the pooled level
// button's looks by its level's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "tests/ui_screens/map_fixture.h"
#include "ui/level_node.h"

namespace quorvane::test {
namespace {

// Drives islands without opening the map screen: a test sets Level records in storage, calls the
// node's methods, steps the clock and reads back pictures, sounds and running actions. Nodes draw
// from the records when told to, so a record changed later needs another call before the picture
// follows. Each island made goes into held_, which TearDown empties before the base fixture takes
// storage and scene down.
class MapNodes : public MapFixture {
protected:
    // An island of levels 1 to 5 on the scene.
    MapNode* island() {
        MapNode* node = MapNode::create();
        if (!node) return nullptr;
        node->onInit(0, nullptr);
        scene()->addChild(node);
        held_.push_back(node);
        return node;
    }
    void TearDown() override {
        // Each held node gets exactly one release here, so a node must be put in held_ once and
        // not released by the test itself.
        for (MapNode* node : held_) {
            node->removeFromParent();
            node->release();
        }
        held_.clear();
        MapFixture::TearDown();
    }
    // k runs from 0 to 2. The level must have a button on this island, since getLevelNode is used
    // unchecked; a missing star or one that is no image gives null.
    static engine::ui::ImageView* star(MapNode* node, int level, int k) {
        return dynamic_cast<engine::ui::ImageView*>(
            node->getLevelNode(level)->findChildByNameDepthFirst("Star_" + std::to_string(k)));
    }
    std::vector<MapNode*> held_;
};

TEST_F(MapNodes, NewStarsPopTwoTenthsApartWithTheirSoundsAndAreCountedAtOnce) {
    Level& record = storage->getLevel(3);
    // star is what has been shown so far and real_star what was won, so 3 - 1 = 2 stars are due to
    // pop: those with k 1 and 2.
    record.star = 1;
    record.real_star = 3;
    box(StarBox, 10, StateRunning, 40, 20);
    const int pool = storage->getFlowerRoom()->star;
    MapNode* node = island();
    ASSERT_NE(node, nullptr);
    // Drops what was recorded during the setup, so the exact sound lists below hold the pops'
    // sounds alone.
    clearRecords();
    // Two new stars at 0.2 s each give 0.4 s, the time until the last pop. The record, the star
    // box (10 + 2 = 12) and the flower pool have already moved before any time passes, so leaving
    // early loses no star.
    EXPECT_FLOAT_EQ(node->playStarEft(3), 0.4f);
    EXPECT_EQ(record.star, 3);
    EXPECT_EQ(storage->getRewardBox(StarBox)->amount, 12);
    EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
    EXPECT_EQ(star(node, 3, 0)->getPictureName(), "uiMap(7).png");
    EXPECT_EQ(star(node, 3, 1)->getPictureName(), "uiMap(8).png");
    // The checks fall on either side of each pop: 0.15 s is before the first at 0.2 s, 0.25 s lies
    // between the two, and 0.45 s is past the second at 0.4 s.
    step(0.15f);
    EXPECT_EQ(star(node, 3, 1)->getPictureName(), "uiMap(8).png");
    step(0.1f);
    EXPECT_EQ(star(node, 3, 1)->getPictureName(), "uiMap(7).png");
    EXPECT_EQ(star(node, 3, 2)->getPictureName(), "uiMap(8).png");
    EXPECT_EQ(sounds(), std::vector<int>{2});
    step(0.2f);
    EXPECT_EQ(star(node, 3, 2)->getPictureName(), "uiMap(7).png");
    EXPECT_EQ(sounds(), (std::vector<int>{2, 3}));
    // Each pop's glow grows and fades away.
    engine::Node* parent = star(node, 3, 2)->getParent();
    // Counted at 0.45 s, while the last star's glow is still a child; by 0.7 s it must have
    // removed itself, or glows would pile up on the button.
    const size_t children = parent->getChildrenCount();
    step(0.25f);
    EXPECT_EQ(parent->getChildrenCount(), children - 1);
    // Once shown, nothing pops again.
    EXPECT_FLOAT_EQ(node->playStarEft(3), 0.0f);
    EXPECT_EQ(storage->getRewardBox(StarBox)->amount, 12);
    EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
    // Fewer stars than shown take nothing away.
    record.real_star = 1;
    EXPECT_FLOAT_EQ(node->playStarEft(3), 0.0f);
    EXPECT_EQ(record.star, 3);
}

TEST_F(MapNodes, UnlockingALevelShowsItsRecordAgainAndPlaysTheClip) {
    MapNode* node = island();
    // The fixture opened level 5, so the island first drew it unlocked. Locking the record changes
    // nothing on screen until onInit runs again.
    storage->getLevel(5).state = StateLocked;
    node->onInit(0, nullptr);
    auto* level = dynamic_cast<engine::ui::ImageView*>(node->getLevelNode(5)->findChildByNameDepthFirst("Level"));
    EXPECT_EQ(level->getPictureName(), "uiLevel(2).png");
    // The record has to be open before unlockLevelNode, which draws what the record says. The same
    // image object is checked before and after, so the button is updated in place.
    storage->getLevel(5).state = StateUnlocked;
    engine::Node* button = node->unlockLevelNode(5);
    ASSERT_EQ(button, node->getLevelNode(5));
    EXPECT_EQ(level->getPictureName(), "uiLevel(3).png");
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u) << "the unlock clip";
    step(0.6f);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
}

TEST_F(MapNodes, AnIslandLeftWithoutAButtonGivesNoneAndTakesNoCrown) {
    MapNode* empty = MapNode::create();
    ASSERT_NE(empty, nullptr);
    // This island skips island() and its onInit, so it has no buttons and must be put in held_ by
    // hand to be released.
    held_.push_back(empty);
    EXPECT_EQ(empty->getLevelNode(3), nullptr);
    EXPECT_EQ(empty->unlockLevelNode(3), nullptr);
    engine::Node* crown = engine::Node::create();
    scene()->addChild(crown);
    EXPECT_FALSE(empty->addCrown(crown, 3));
    // A refused crown stays with its old parent, so the caller still has it in the scene.
    EXPECT_EQ(crown->getParent(), scene());
    EXPECT_FLOAT_EQ(empty->playStarEft(3), 0.0f);
}

TEST_F(MapNodes, TheEndCloudsPutTheComingSoonSignAndTheEndCloudAboveAPoint) {
    MapNode* node = island();
    const size_t before = node->getChildrenCount();
    node->initEndClouds(engine::Vec2(40, 500));
    ASSERT_EQ(node->getChildrenCount(), before + 2);
    engine::Node* sign = nullptr;
    engine::ui::ImageView* cloud = nullptr;
    // The two new children are told apart by name and by picture; the cast gives null for children
    // that are not images.
    for (engine::Node* child : node->getChildren()) {
        if (child->getName() == "ComeSoon") sign = child;
        auto* image = dynamic_cast<engine::ui::ImageView*>(child);
        if (image && image->getPictureName() == "res/maps/MapCloud.png") cloud = image;
    }
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(cloud, nullptr);
    // Only the point's height counts: 500 + 150 = 650 for the sign and 500 + 225 = 725 for the
    // cloud, while x stays 0 although 40 was passed.
    EXPECT_EQ(sign->getPosition(), engine::Vec2(0, 650));
    EXPECT_EQ(sign->getLocalZOrder(), 1);
    EXPECT_EQ(cloud->getPosition(), engine::Vec2(0, 725));
    EXPECT_EQ(cloud->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(cloud->getLocalZOrder(), 1);
}

// --- the pooled level button --------------------------------------------------------------------------

class PooledLevelButton : public MapFixture {
protected:
    // Borrowed nodes are not tracked by the fixture, so each test hands its node back with
    // returnToPool.
    LevelNode* button(int level) {
        LevelNode* node = RootObject::borrowObject<LevelNode>();
        if (!node) return nullptr;
        node->initPrefab(level, nullptr);
        scene()->addChild(node);
        return node;
    }
    // These stars sit under the level image and are named without the underscore used on the
    // island's buttons.
    static engine::ui::ImageView* star(LevelNode* node, int k) {
        return dynamic_cast<engine::ui::ImageView*>(node->getLevelImage()->findChildByNameDepthFirst("Star" + std::to_string(k)));
    }
};

TEST_F(PooledLevelButton, ShowsItsLevelsRecord) {
    // Level 7 lies above the fixture's open level 5 and starts locked, so the test opens it
    // itself.
    Level& record = storage->getLevel(7);
    record.state = StateUnlocked;
    record.star = 2;
    LevelNode* node = button(7);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getPrefab(), nullptr);
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getLevelImage()->getTag(), 7);
    EXPECT_EQ(node->getLevelImage()->getPictureName(), "StarBg.png");
    EXPECT_EQ(node->getNumber()->getString(), "7");
    EXPECT_TRUE(node->getNumber()->isVisible());
    EXPECT_EQ(node->getIcon()->getPictureName(), "LevelIcon" + record.type + ".png");
    EXPECT_EQ(node->getIcon()->getOpacity(), 255);
    // With 2 stars, k 0 and 1 show the lit picture and k 2 the unlit one; all three stay visible.
    const char* lit[] = {"uiCom(5).png", "uiCom(5).png", "uiCom(4).png"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(star(node, k)->isVisible()) << k;
        EXPECT_EQ(star(node, k)->getPictureName(), lit[k]) << k;
    }

    record.state = StateLocked;
    node->updateInfo(false);
    EXPECT_EQ(node->getLevelImage()->getPictureName(), "lockedBtn.png");
    EXPECT_FALSE(node->getNumber()->isVisible());
    EXPECT_TRUE(node->getIcon()->isVisible());
    // A locked level keeps its icon but dims it from 255 to 120, while the number and stars are
    // hidden.
    EXPECT_EQ(node->getIcon()->getOpacity(), 120);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(star(node, k)->isVisible()) << k;

    // The reward box's look sways with its clip; the next look stops it.
    record.state = 14;
    node->updateInfo(true);
    EXPECT_EQ(node->getLevelImage()->getPictureName(), "Box_Claimed.png");
    EXPECT_FALSE(node->getIcon()->isVisible());
    EXPECT_EQ(node->getPrefab()->getNumberOfRunningActions(), 1u);
    node->updateInfo(false);
    EXPECT_EQ(node->getLevelImage()->getPictureName(), "Box_Locked.png");
    // Still one action after a second update: the sway is not stacked on the one already running.
    EXPECT_EQ(node->getPrefab()->getNumberOfRunningActions(), 1u);
    record.state = StateUnlocked;
    node->updateInfo(false);
    EXPECT_EQ(node->getPrefab()->getNumberOfRunningActions(), 0u);
    // A state without a look of its own keeps the last one.
    record.state = StateDone;
    node->updateInfo(false);
    EXPECT_EQ(node->getLevelImage()->getPictureName(), "StarBg.png");
    node->returnToPool();
}

TEST_F(PooledLevelButton, BackFromThePoolItKeepsItsPrefabAndTakesItsNewLevel) {
    LevelNode* node = button(3);
    ASSERT_NE(node, nullptr);
    engine::Node* prefab = node->getPrefab();
    node->removeFromParent();
    node->returnToPool();
    EXPECT_EQ(node->getLevel(), -1);
    LevelNode* again = button(4);
    // The pool gives back the very same object, so anything left from level 3 would show up on
    // level 4.
    EXPECT_EQ(again, node);
    EXPECT_EQ(again->getPrefab(), prefab);
    EXPECT_EQ(again->getNumber()->getString(), "4");
    int touched = 0;
    // Running initPrefab again on a node in use swaps the null handler for this one. Only the
    // Ended event adds to the count, so one whole tap makes 1.
    again->initPrefab(4, [&touched](engine::ui::Widget*, engine::ui::Widget::TouchEventType type) {
        touched += type == engine::ui::Widget::TouchEventType::Ended;
    });
    tap(again->getLevelImage()->getWorldCenter());
    EXPECT_EQ(touched, 1);
    again->returnToPool();
}

}  // namespace
}  // namespace quorvane::test
