// The hub's lands and flower work, through real frames and taps: the stars of the pool flying
// into the current flower a tenth of a second apart, the settling, the upgrade and the leftover
// stars growing the next level, the top level's gold and the next flower waiting to be planted,
// the plant button, the harvest, the finger's priorities, a current flower saved ready or
// producing by a kill, and the flower tutorial started on the hub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "platform/iap_manager.h"
#include "scene/common_ui.h"
#include "scene/guide_ui.h"
#include "tests/ui_screens/flower_fixture.h"
#include "ui/flower_room_ui.h"

namespace quorvane::test {
namespace {

constexpr int kPlantSound = 67;
constexpr int kUpgradeSound = 69;
constexpr int kHarvestSound = 63;

class FlowerHub : public FlowerScreens {
protected:
    // The hub opened and its flower work started (or the hub at rest when there is none).
    FarmUI* enterHub() {
        FarmUI* hub = openHub();
        EXPECT_NE(hub, nullptr);
        if (hub) {
            EXPECT_TRUE(stepUntil([hub] {
                const FarmUI::MapState state = hub->getMapState();
                return state != FarmUI::Cleared && state != FarmUI::Entering;
            }));
        }
        return hub;
    }
    engine::Node* plantButton(FarmUI* hub, int id) {
        engine::Node* land = hub->getLand(id);
        return land ? land->findChildByNameDepthFirst("Plant") : nullptr;
    }
    std::string landText(FarmUI* hub, int id) {
        engine::Node* land = hub->getLand(id);
        auto* num = land ? dynamic_cast<engine::ui::Text*>(land->findChildByNameDepthFirst("Num")) : nullptr;
        return num && num->isVisible() ? num->getString() : "";
    }
    // Where the finger stands, in world space; the origin when it is hidden.
    engine::Vec2 finger(FarmUI* hub) {
        engine::skeletal::ArmatureDisplay* f = hub->getFinger();
        if (!f || !f->isVisible() || !f->getParent()) return engine::Vec2();
        return f->getParent()->convertToWorldSpace(f->getPosition());
    }
    static bool near(const engine::Vec2& a, const engine::Vec2& b) { return a.distance(b) < 0.5f; }
    engine::Vec2 plantPoint(FarmUI* hub, int id) { return hub->getLand(id)->convertToWorldSpace(engine::Vec2(0, 60)); }
    engine::Vec2 producePoint(FarmUI* hub, int id) {
        FlowerNode* node = hub->getFlowerNode(id);
        return node && node->getProduceNode() ? node->getProduceNode()->convertToWorldSpace(engine::Vec2())
                                              : engine::Vec2(-1, -1);
    }
    std::string percent(FlowerNode* node) {
        auto* text = node && node->getGrowNode()
                         ? dynamic_cast<engine::ui::Text*>(node->getGrowNode()->findChildByNameDepthFirst("Percent"))
                         : nullptr;
        return text ? text->getString() : "";
    }
};

// --- growing ---------------------------------------------------------------------------------------

// A flower that needs 10 more stars with 4 in the pool: 4 stars fly, one per 0.1 s tick, each
// moving one star from the pool into the flower as it arrives; the pop-ups run 0.5 s after the
// last has arrived and the flower stays at its level.
TEST_F(FlowerHub, StarsFlyATenthOfASecondApartAndThePopUpsRunHalfASecondAfterTheLastArrives) {
    growing(0, 2, 5);  // level 2 needs 15
    pool(4);
    game->setContinue(true);
    FarmUI* hub = enterHub();
    ASSERT_EQ(hub->getMapState(), FarmUI::Growing);
    EXPECT_EQ(hub->getUIState(), BusyState);
    EXPECT_EQ(hub->getStarsToGrow(), 4);

    // Each tick sends one star: six frames apart.
    std::vector<int> sent;
    int frame = 0;
    int left = hub->getStarsToGrow();
    while (left > 0 && frame < 120) {
        stepFrames(1);
        ++frame;
        if (hub->getStarsToGrow() < left) {
            left = hub->getStarsToGrow();
            sent.push_back(frame);
        }
    }
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i] - sent[i - 1], 6) << i;
    EXPECT_EQ(hub->getMapState(), FarmUI::Settling);
    // The stars count only as they arrive: the pool still holds what is in flight.
    EXPECT_GT(room().star, 0);

    ASSERT_TRUE(stepUntil([this] { return flower(0)->star == 9; }, 240));
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(stored(roomKey(), "star"), 0);
    EXPECT_EQ(stored("flower_0", "star"), 9);
    EXPECT_EQ(pushes(LevelFlag), 0u);
    step(0.45f);
    EXPECT_EQ(pushes(LevelFlag), 0u);
    EXPECT_EQ(hub->getMapState(), FarmUI::Settling);
    step(0.1f);
    EXPECT_EQ(pushes(LevelFlag), 1u);
    EXPECT_EQ(flower(0)->lvl, 2);
    EXPECT_EQ(flower(0)->state, StateRunning);
    FlowerNode* node = hub->getFlowerNode(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(percent(node), "60%");
    ASSERT_NE(node->getProgress(), nullptr);
    EXPECT_FLOAT_EQ(node->getProgress()->getPercentage(), 60.0f);
    EXPECT_FALSE(played(kUpgradeSound));
}

// With exactly the stars its level needs and three more, the flower upgrades 0.5 s after the
// last star has arrived, and 2 s later the three left over start growing the next level.
TEST_F(FlowerHub, ExactlyTheStarsNeededUpgradeOnceSettledAndTheLeftoverStarsGrowTheNextLevel) {
    growing(0, 1, 0);  // level 1 needs 10
    pool(13);
    FarmUI* hub = enterHub();
    ASSERT_EQ(hub->getStarsToGrow(), 10);
    ASSERT_TRUE(stepUntil([this] { return flower(0)->state == StateReady; }, 400));
    EXPECT_EQ(flower(0)->star, 10);
    EXPECT_EQ(stored("flower_0", "state"), StateReady);
    EXPECT_EQ(room().star, 3);
    step(0.45f);
    EXPECT_EQ(hub->getMapState(), FarmUI::Settling);
    EXPECT_EQ(flower(0)->lvl, 1);
    step(0.1f);
    EXPECT_EQ(hub->getMapState(), FarmUI::Upgrading);
    EXPECT_EQ(flower(0)->lvl, 2);
    EXPECT_EQ(flower(0)->star, 0);
    EXPECT_EQ(flower(0)->state, StateRunning);
    EXPECT_EQ(stored("flower_0", "lvl"), 2);
    EXPECT_TRUE(played(kUpgradeSound));
    FlowerNode* node = hub->getFlowerNode(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getGrowNode(), nullptr) << "the gauge goes with the old level";

    const int upgrade = framesUntil([hub] { return hub->getMapState() != FarmUI::Upgrading; }, 200);
    EXPECT_NEAR(upgrade, 120, 3) << "2 s after the upgrade";
    EXPECT_EQ(hub->getMapState(), FarmUI::Growing);
    EXPECT_EQ(room().star, 3) << "the three left over, none arrived yet";
    EXPECT_GE(hub->getStarsToGrow(), 2) << "a tick in the same frame may have sent the first";
    // The new level's display and gauge came in meanwhile.
    ASSERT_NE(node->getDisplay(), nullptr);
    EXPECT_EQ(node->getDisplay()->getArmatureName(), "flower_1");
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    EXPECT_EQ(flower(0)->lvl, 2);
    EXPECT_EQ(flower(0)->star, 3);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(percent(node), "20%");
    EXPECT_TRUE(hub->isTouchAvailable());
}

// The top level makes the flower produce, its first gold ready at once, and the next flower
// becomes current: its land shows the plant button and the cost, the finger points at it while
// the pool covers the cost, and the pop-ups wait for the player to plant it.
TEST_F(FlowerHub, ATopLevelFlowerProducesAndTheNextFlowerWaitsToBePlantedUnderTheFinger) {
    growing(0, 2, 14);  // one star from its top level
    pool(12);           // that star, flower 1's price of 10 and one star to grow it
    game->setContinue(true);
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::PlantWaiting; }, 400));
    EXPECT_EQ(flower(0)->state, StateAvailable);
    EXPECT_EQ(flower(0)->lvl, 3);
    EXPECT_EQ(flower(0)->timer.state, StateReady);
    FlowerNode* first = hub->getFlowerNode(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getGrowNode(), nullptr);
    EXPECT_NE(first->getProduceNode(), nullptr);
    EXPECT_EQ(room().index, 1);
    EXPECT_EQ(stored(roomKey(), "index"), 1);
    EXPECT_EQ(hub->getCurrentFlower(), flower(1));
    step(0.6f);  // the land's "unlock" clip
    EXPECT_EQ(landText(hub, 1), "10");
    ASSERT_NE(plantButton(hub, 1), nullptr);
    EXPECT_TRUE(plantButton(hub, 1)->isVisible());
    EXPECT_TRUE(near(finger(hub), plantPoint(hub, 1)));
    EXPECT_TRUE(hub->isTouchAvailable());
    step(2.0f);
    EXPECT_EQ(pushes(LevelFlag), 0u) << "the pop-ups wait for the planting";
    EXPECT_TRUE(near(finger(hub), plantPoint(hub, 1))) << "the plant button before the gold";

    clearRecords();
    ASSERT_TRUE(player.tapWidget(hub->getLand(1), "Plant"));
    EXPECT_TRUE(played(kPlantSound));
    EXPECT_EQ(flower(1)->state, StateRunning);
    EXPECT_EQ(flower(1)->lvl, 1);
    EXPECT_EQ(room().star, 1);
    EXPECT_EQ(stored(roomKey(), "star"), 1);
    EXPECT_EQ(stored("flower_1", "state"), StateRunning);
    EXPECT_EQ(hub->getUIState(), BusyState);
    EXPECT_FALSE(hub->getFinger()->isVisible());
    // After the land's "plant" clip the flower jumps in, and a second later the pop-ups run,
    // growing the new flower first with the star left.
    ASSERT_TRUE(stepUntil([hub] { return hub->getFlowerNode(1) != nullptr; }, 60));
    ASSERT_EQ(hub->getFlowerNodes().size(), 2u);
    EXPECT_EQ(hub->getFlowerNodes()[0], first);
    EXPECT_EQ(hub->getFlowerNode(1)->getParent(), hub->getLand(1));
    ASSERT_TRUE(stepUntil([this] { return pushes(LevelFlag) == 1; }, 300));
    EXPECT_EQ(flower(1)->star, 1);
    EXPECT_EQ(room().star, 0);
}

// While the current flower can be planted, the finger stays on its plant button even with gold
// ready elsewhere; then it goes to the first flower in room order whose gold is ready, and with
// neither it is hidden within a second.
TEST_F(FlowerHub, TheFingerPointsAtThePlantButtonThenAtTheFirstGoldReadyThenHides) {
    producing(0, true);
    producing(1, true);
    room().index = 2;  // flower 2 costs 12
    pool(12);
    FarmUI* hub = enterHub();
    ASSERT_EQ(hub->getMapState(), FarmUI::PlantWaiting);
    step(2.0f);
    EXPECT_TRUE(near(finger(hub), plantPoint(hub, 2)));

    ASSERT_TRUE(player.tapWidget(hub->getLand(2), "Plant"));
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    step(1.0f);
    EXPECT_TRUE(near(finger(hub), producePoint(hub, 0)));

    const int gold = this->gold();
    ASSERT_TRUE(player.tapWidget(hub->getFlowerNode(0), "Produce"));
    EXPECT_EQ(this->gold(), gold + flower(0)->produce);
    step(1.0f);
    EXPECT_TRUE(near(finger(hub), producePoint(hub, 1)));
    ASSERT_TRUE(player.tapWidget(hub->getFlowerNode(1), "Produce"));
    step(1.0f);
    EXPECT_FALSE(hub->getFinger()->isVisible());
}

// A screen the top bar opens over the hub while a flower grows or is planted (its add-gold button
// takes touches of its own) hands the hub back busy: the flower work goes on to its end, played
// once, before the hub takes a touch or opens what is queued.
TEST_F(FlowerHub, AScreenClosedOverTheHubDuringFlowerWorkLeavesTheWorkToFinishBusy) {
    IapManager::getInstance()->setIapAllow(true);
    CommonUI* bar = scene()->getCommonUI();
    ASSERT_NE(bar, nullptr);
    engine::Node* addGold = bar->findChildByNameDepthFirst("AddGoldBtn");
    ASSERT_NE(addGold, nullptr);
    addGold->setVisible(true);  // the bar of a game that sells
    growing(0, 2, 0);  // level 2 needs 15
    pool(12);
    game->setContinue(true);
    FarmUI* hub = enterHub();
    ASSERT_EQ(hub->getMapState(), FarmUI::Growing);
    ASSERT_TRUE(stepUntil([bar] { return bar->isVisible() && bar->isTouchAvailable(); }, 60));
    ASSERT_TRUE(player.tapWidget(bar, "AddGoldBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(ShopFlag); }, 120));
    BaseUI* shop = topUI();
    pressBack();
    ASSERT_TRUE(stepUntil([this, shop, hub] { return topUI() != shop && topUI() == hub; }, 120));
    ASSERT_TRUE(stepUntil([hub] { return hub->isVisible(); }, 60));
    step(0.2f);
    ASSERT_GT(room().star, 0) << "still growing";
    EXPECT_FALSE(hub->isTouchAvailable());
    EXPECT_EQ(pushes(LevelFlag), 0u);
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 600));
    EXPECT_EQ(flower(0)->star, 12);
    EXPECT_EQ(pushes(LevelFlag), 1u);

    // The same while a flower is planted: the planting is not played twice, and the hub stays
    // busy until the new flower's growth has run its course.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    producing(0, false);
    room().index = 1;
    pool(12);  // flower 1 costs 10
    hub = enterHub();
    ASSERT_EQ(hub->getMapState(), FarmUI::PlantWaiting);
    ASSERT_TRUE(stepUntil([bar] { return bar->isVisible() && bar->isTouchAvailable(); }, 60));
    clearRecords();
    ASSERT_TRUE(player.tapWidget(hub->getLand(1), "Plant"));
    ASSERT_TRUE(player.tapWidget(bar, "AddGoldBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(ShopFlag); }, 120));
    shop = topUI();
    pressBack();
    ASSERT_TRUE(stepUntil([this, shop, hub] { return topUI() != shop && topUI() == hub; }, 120));
    int plantings = 0;
    for (int s : sounds()) plantings += s == kPlantSound ? 1 : 0;
    EXPECT_EQ(plantings, 1);
    EXPECT_FALSE(hub->isTouchAvailable());
    // Busy through the planting, the growth and its settling, then at rest.
    int frames = 0;
    while (hub->getMapState() != FarmUI::Idle && frames++ < 600) {
        ASSERT_FALSE(hub->isTouchAvailable()) << frames;
        stepFrames(1);
    }
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
    EXPECT_EQ(flower(1)->star, 2);
    EXPECT_EQ(room().star, 0);
    EXPECT_EQ(pushes(LevelFlag), 1u);
}

// --- planting --------------------------------------------------------------------------------------

TEST_F(FlowerHub, PlantingWithoutEnoughStarsOpensTheLackOfStarsDialogWhoseOkOpensTheLevelStartScreen) {
    struct Case {
        int playerLevel;
        bool startScreen;
    };
    for (const Case c : {Case{5, true}, Case{341, false}}) {
        SCOPED_TRACE(c.playerLevel);
        storage->getPlayer()->level = c.playerLevel;
        storage->getLuckyDraw()->state = StateRunning;  // no wheel to offer
        pool(4);  // flower 0 costs 5
        FarmUI* hub = enterHub();
        ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }));
        step(0.6f);
        EXPECT_EQ(landText(hub, 0), "5");
        EXPECT_FALSE(hub->getFinger()->isVisible()) << "the pool does not cover the cost";
        clearRecords();
        ASSERT_TRUE(player.tapWidget(hub->getLand(0), "Plant"));
        ASSERT_TRUE(ready(LackStarFlag) || stepUntil([this] { return ready(LackStarFlag); }, 60));
        EXPECT_EQ(topUI()->getLocalZOrder(), 1000);
        EXPECT_EQ(topUI()->getOpener(), hub);
        EXPECT_FALSE(played(kPlantSound));
        EXPECT_EQ(flower(0)->state, StateLocked);
        EXPECT_EQ(room().star, 4);

        ASSERT_TRUE(player.tapWidget(topUI(), "OkBtn"));
        if (c.startScreen) {
            ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
            EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
        } else {
            ASSERT_TRUE(stepUntil([this, hub] { return topUI() == hub && hub->isTouchAvailable(); }));
            step(0.5f);
            EXPECT_EQ(pushes(LevelFlag), 0u);
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(FlowerHub, ALandWithoutItsFlowerIsLeftOutAndLoggedAndTheOthersWork) {
    // A room longer than the lands of the layout: its flowers past the last land are not shown.
    zone::Flower extra = *flower(8);
    extra.id = 9;
    room().flowers.push_back(extra);
    growing(0, 1, 0);
    pool(2);
    FarmUI* hub = enterHub();
    EXPECT_EQ(hub->getLands().size(), 9u);
    EXPECT_EQ(hub->getLand(9), nullptr);
    bool said = false;
    for (const std::string& line : logged) said = said || line.find("flower 9 has no land") != std::string::npos;
    EXPECT_TRUE(said);
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    EXPECT_EQ(flower(0)->star, 2);

    // A current flower that has no land holds nothing back.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    room().index = 9;
    pool(50);
    hub = enterHub();
    EXPECT_EQ(hub->getCurrentFlower(), nullptr);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
}

// --- harvest ---------------------------------------------------------------------------------------

// The harvest's gold is credited with the restarted countdown, both written in the frame of the
// press, and the coins that fly only show it.
TEST_F(FlowerHub, AHarvestCreditsItsGoldWithTheRestartAndTheCoinsOnlyShowIt) {
    producing(0, true);
    room().index = 1;
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }));
    FlowerNode* node = hub->getFlowerNode(0);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getProduceNode(), nullptr);
    auto* timer = dynamic_cast<engine::ui::Text*>(node->getProduceNode()->findChildByNameDepthFirst("Timer"));
    ASSERT_NE(timer, nullptr);
    step(1.0f);
    EXPECT_FALSE(timer->isVisible()) << "the gold is ready";
    const int gold = this->gold();
    clearRecords();
    ASSERT_TRUE(player.tapWidget(node, "Produce"));
    EXPECT_TRUE(played(kHarvestSound));
    EXPECT_EQ(this->gold(), gold + 50);
    EXPECT_EQ(flower(0)->timer.state, StateRunning);
    EXPECT_EQ(flower(0)->timer.end, kNow + 3600);
    // What a kill now leaves: the gold and the running countdown.
    EXPECT_EQ(stored("Gold", "amount"), gold + 50);
    EXPECT_EQ(stored("flower_0", "timer", "state"), StateRunning);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(timer->getString(), "60:00");
    step(2.0f);  // every coin has landed
    EXPECT_EQ(this->gold(), gold + 50) << "no second credit";
    // A press while the gold grows gives only the feedback.
    ASSERT_TRUE(player.tapWidget(node, "Produce"));
    EXPECT_EQ(this->gold(), gold + 50);
}

// --- a current flower a kill left behind -----------------------------------------------------------

TEST_F(FlowerHub, ACurrentFlowerSavedReadyToUpgradeIsUpgradedOnTheNextEntry) {
    growing(0, 1, 9);
    pool(1);
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([this] { return flower(0)->state == StateReady; }, 300));
    ASSERT_EQ(hub->getMapState(), FarmUI::Settling);
    ASSERT_EQ(stored("flower_0", "state"), StateReady);
    const Disk disk = onDiskNow();

    ASSERT_NO_FATAL_FAILURE(startAgainOn(disk));
    ASSERT_EQ(flower(0)->state, StateReady);
    clearRecords();
    hub = enterHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getMapState(), FarmUI::Upgrading);
    EXPECT_EQ(flower(0)->lvl, 2);
    EXPECT_EQ(flower(0)->state, StateRunning);
    EXPECT_EQ(stored("flower_0", "lvl"), 2);
    EXPECT_TRUE(played(kUpgradeSound));
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    EXPECT_TRUE(hub->isTouchAvailable());
}

TEST_F(FlowerHub, ACurrentFlowerSavedProducingHandsOnToTheNextFlowerOnTheNextEntry) {
    growing(0, 2, 14);
    pool(1);
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Upgrading; }, 300));
    ASSERT_EQ(flower(0)->state, StateAvailable);
    ASSERT_EQ(stored("flower_0", "state"), StateAvailable);
    ASSERT_EQ(stored(roomKey(), "index"), 0) << "the next flower is not current yet";
    const Disk disk = onDiskNow();

    ASSERT_NO_FATAL_FAILURE(startAgainOn(disk));
    hub = enterHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(room().index, 1);
    EXPECT_EQ(stored(roomKey(), "index"), 1);
    EXPECT_EQ(hub->getCurrentFlower(), flower(1));
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    EXPECT_EQ(landText(hub, 1), "10");
    EXPECT_EQ(flower(0)->state, StateAvailable);
    // Seen again, the room does not move on twice.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 300));
    EXPECT_EQ(room().index, 1);
}

TEST_F(FlowerHub, PastTheLastFlowerTheRoomMovesOnOnceAndTheHubRests) {
    for (int i = 0; i < 8; ++i) producing(i, false);
    growing(8, flower(8)->max_lvl - 1, flower(8)->grow_star.back() - 1);
    room().index = 8;
    pool(1);
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }, 600));
    EXPECT_EQ(flower(8)->state, StateAvailable);
    EXPECT_EQ(room().index, 9);
    EXPECT_EQ(room().state, StateWaiting);
    step(2.0f);
    EXPECT_EQ(room().index, 9);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
}

// --- the flower tutorial ---------------------------------------------------------------------------

// Armed, the flower tutorial starts on the hub in place of its queue: its finger on the flower
// button, then in the room on the first pot, which the hub has planted already; its last step
// done, the room closes and the queue opens.
TEST_F(FlowerHub, TheFlowerTutorialStartsOnTheHubAndLeadsThroughTheRoomWithTheFirstFlowerPlanted) {
    growing(0, 1, 3);
    storage->getGuide(FarmUI::kFlowerGuide).state = StateUnlocked;
    game->setContinue(true);
    FarmUI* hub = enterHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }));
    GuideManager* guides = GuideManager::getInstance();
    ASSERT_TRUE(guides->isGuiding(FarmUI::kFlowerGuide));
    EXPECT_EQ(pushes(LevelFlag), 0u);
    EXPECT_EQ(manager->pendingCount(), 1u) << "the start screen waits in the queue";
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    // The back key does nothing while the tutorial shows.
    pressBack();
    EXPECT_EQ(topUI(), hub);

    ASSERT_TRUE(player.tapWidget(hub, "FlowerBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 300));
    auto* room = dynamic_cast<FlowerRoomUI*>(topUI());
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    const zone::Guide* guide = guides->getGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step, 3);
    // It points at the first pot, whose flower grows; a tap goes on.
    ASSERT_NE(guides->getOperaNode(), nullptr);
    EXPECT_EQ(guides->getOperaNode(), room->getPot(0));
    pressBack();
    EXPECT_EQ(topUI(), room) << "the room stays while the tutorial runs";
    tap(room->getPot(0)->convertToWorldSpace(engine::Vec2()));
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    EXPECT_EQ(guides->getGuide()->step, 4);
    tap(engine::Vec2(405, 720));
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuide() == nullptr; }, 120));
    EXPECT_EQ(storage->getGuide(FarmUI::kFlowerGuide).state, StateDone);

    ASSERT_TRUE(player.tapWidget(room, "MapBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }, 300));
    EXPECT_EQ(topUI()->getOpener(), hub);
}

}  // namespace
}  // namespace quorvane::test
