// The hub's flower node on its own: the armature of each level, the gauge's percentage, the
// upgrade's change of display (to the produce button at the top level), its idle clips, and a
// flower whose armature is missing.
#include <gtest/gtest.h>

#include <string>

#include "engine/progress_timer.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "tests/ui_screens/flower_fixture.h"

namespace quorvane::test {
namespace {

class FlowerNodes : public FlowerScreens {
protected:
    // A node for the flower on the running scene, so that its actions and clips run.
    FlowerNode* show(zone::Flower* f) {
        FlowerNode* node = FlowerNode::create();
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->onInit(f);
        scene()->addChild(node);
        node->setPosition(engine::Vec2(400, 600));
        return node;
    }
    std::string percent(FlowerNode* node) {
        auto* text = node->getGrowNode()
                         ? dynamic_cast<engine::ui::Text*>(node->getGrowNode()->findChildByNameDepthFirst("Percent"))
                         : nullptr;
        return text ? text->getString() : "";
    }
};

TEST_F(FlowerNodes, EachLevelShowsItsArmatureTheFirstTwoSharedByEveryFlower) {
    struct Case {
        int id;
        int lvl;
        const char* armature;
    };
    for (const Case c : {Case{3, 1, "flower_0"}, Case{3, 2, "flower_1"}, Case{3, 3, "flower_3_2"}, Case{2, 4, "flower_2_3"},
                         Case{8, 5, "flower_8_4"}}) {
        zone::Flower f;
        f.id = c.id;
        f.lvl = c.lvl;
        EXPECT_EQ(FlowerNode::armatureName(f), c.armature) << c.id << " at " << c.lvl;
    }
    growing(3, 3, 0);
    FlowerNode* node = show(flower(3));
    ASSERT_NE(node->getDisplay(), nullptr);
    EXPECT_EQ(node->getDisplay()->getArmatureName(), "flower_3_2");
    EXPECT_EQ(node->getName(), "flower");
    // "idle_1" once, then the two idle clips take turns.
    EXPECT_EQ(node->getDisplay()->getAnimation()->getLastAnimationName(), "idle_1");
    step(1.2f);
    EXPECT_EQ(node->getDisplay()->getAnimation()->getLastAnimationName(), "idle_2");
}

TEST_F(FlowerNodes, TheGaugeShowsTheStarsGrownTowardTheNextLevel) {
    growing(4, 1, 7);  // flower 4 needs 20 at level 1
    ASSERT_EQ(flower(4)->grow_star[1], 20);
    FlowerNode* node = show(flower(4));
    ASSERT_NE(node->getGrowNode(), nullptr);
    EXPECT_EQ(node->getGrowNode()->getPosition(), engine::Vec2(50, 120));
    EXPECT_EQ(percent(node), "35%");
    ASSERT_NE(node->getProgress(), nullptr);
    EXPECT_FLOAT_EQ(node->getProgress()->getPercentage(), 35.0f);
    EXPECT_EQ(node->getProduceNode(), nullptr);
}

// At the top level the gauge gives way to the produce button, its gold ready at once.
TEST_F(FlowerNodes, AnUpgradeToTheTopLevelReplacesTheGaugeWithTheProduceButton) {
    growing(0, 2, 15);
    flower(0)->state = StateReady;
    FlowerNode* node = show(flower(0));
    engine::skeletal::ArmatureDisplay* old = node->getDisplay();
    ASSERT_NE(old, nullptr);
    node->doUpgrade();
    EXPECT_EQ(flower(0)->state, StateAvailable);
    EXPECT_EQ(flower(0)->lvl, 3);
    EXPECT_EQ(flower(0)->timer.state, StateReady);
    EXPECT_EQ(node->getGrowNode(), nullptr);
    step(0.5f);
    EXPECT_EQ(node->getDisplay(), old) << "the old display fades out over 1 s";
    step(0.55f);
    ASSERT_NE(node->getDisplay(), nullptr);
    EXPECT_NE(node->getDisplay(), old);
    EXPECT_EQ(node->getDisplay()->getArmatureName(), "flower_0_2");
    ASSERT_NE(node->getProduceNode(), nullptr);
    EXPECT_EQ(node->getGrowNode(), nullptr);
    EXPECT_NE(node->canHarvest(), engine::Vec2());
    auto* timer = dynamic_cast<engine::ui::Text*>(node->getProduceNode()->findChildByNameDepthFirst("Timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isVisible()) << "the gold is ready";
}

TEST_F(FlowerNodes, AFlowerWithoutItsArmatureStillShowsItsGauge) {
    zone::Flower stray;
    stray.id = 20;
    stray.state = StateRunning;
    stray.lvl = 3;
    stray.max_lvl = 4;
    stray.star = 2;
    stray.grow_star = {1, 2, 4, 8};
    FlowerNode* node = show(&stray);
    EXPECT_EQ(node->getDisplay(), nullptr);
    bool said = false;
    for (const std::string& line : logged) said = said || line.find("no armature flower_20_2") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(percent(node), "25%");
}

TEST_F(FlowerNodes, AStarWithNothingToFlyCountsAfterItsRest) {
    growing(1, 1, 0);
    pool(1);
    FlowerNode* node = show(flower(1));
    EXPECT_FLOAT_EQ(node->doGrow(nullptr), FlowerNode::kStarWait);
    step(0.1f);
    EXPECT_EQ(flower(1)->star, 0);
    step(0.15f);
    EXPECT_EQ(flower(1)->star, 1);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(percent(node), "8%");
}

}  // namespace
}  // namespace quorvane::test
