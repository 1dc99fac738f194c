// The map's pop-ups and balloon: the queue it fills when it comes to rest and opens one screen at
// a time, the start of the flower tutorial on its set panel, the balloon's flight, its video and
// its gold (granted once, with the cool-down, whatever the host answers and whenever), and the
// home place that brings the player to the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/touch_player.h"
#include "core/app_service.h"
#include "engine/director.h"
#include "engine/image_view.h"
#include "game/random_fraction.h"
#include "platform/social_manager.h"
#include "scene/guide_manager.h"
#include "scene/guide_ui.h"
#include "tests/ui_screens/map_fixture.h"
#include "ui/balloon.h"
#include "ui/flower_room_ui.h"

namespace quorvane::test {
namespace {

class MapPopups : public MapFixture {
protected:
    void ballonReady() {
        zone::Timer* timer = storage->getBalloon();
        timer->state = StateReady;
        timer->current = 1200;
        timer->end = 1440;
    }
    // The map at rest with its balloon wandering.
    MapUI* mapWithBalloon() {
        ballonReady();
        MapUI* map = settledMap();
        if (!map || !map->getBalloon()) return map;
        EXPECT_TRUE(stepUntil([map] { return map->getBalloon()->getState() == Balloon::Wandering; }, 400));
        return map;
    }
    void tapBalloon(MapUI* map) {
        ASSERT_NE(map->getBalloon(), nullptr);
        ASSERT_NE(map->getBalloon()->getImage(), nullptr);
        tap(map->getBalloon()->getImage()->getWorldCenter());
    }
    void rateDue() {
        storage->setRate(false);
        SocialManager::getInstance()->addRateAmount(SocialManager::kRateThreshold);
        ASSERT_TRUE(SocialManager::getInstance()->isReadyRate());
    }

    play::TouchPlayer player;
};

// --- the pop-up queue -----------------------------------------------------------------------------------

TEST_F(MapPopups, DuePopUpsOpenOneAtATimeHighestCodeFirstAndTheLevelStartScreenLast) {
    standIns = {DailyRewardFlag, LuckyDrawFlag, OnlineRewardFlag};
    reached(25);
    game->setCurrentLevel(24);
    storage->getItem(RainbowBall)->state = StateNew;
    storage->getDailyReward()->state = StateAvailable;
    ASSERT_NO_FATAL_FAILURE(rateDue());
    zone::Online* online = storage->getOnline();
    online->state = StateRunning;
    online->index = 0;
    online->timer.current = 700;  // the first gift reached
    storage->getLuckyDraw()->state = StateFree;
    game->setTipLucky(5);
    game->setContinue(true);
    MapUI* map = settledMap();
    EXPECT_EQ(game->getTipLucky(), 0) << "the counter starts again";
    std::vector<int> opened;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(stepUntil([this, map] { return topUI() != map && topUI()->isTouchAvailable(); }, 300)) << i;
        opened.push_back(topUI()->getUIFlag());
        EXPECT_EQ(topUI()->getOpener(), map);
        if (topUI()->getUIFlag() == LevelFlag) {
            EXPECT_EQ(topUI()->getFromUiIntent().param, "25") << "the highest unlocked level";
            break;
        }
        if (!player.tapWidget(topUI(), topUI()->getUIFlag() == RateFlag ? "ExitBtn" : "ConfirmBtn")) pressBack();
    }
    EXPECT_EQ(opened, (std::vector<int>{DailyRewardFlag, LuckyDrawFlag, RateFlag, OnlineRewardFlag, NewItemFlag,
                                        LevelFlag}));
    EXPECT_EQ(manager->pendingCount(), 0u);
}

TEST_F(MapPopups, TheLuckyDrawWaitsUntilItsCounterPassesFour) {
    standIns = {LuckyDrawFlag};
    reached(25);
    storage->getLuckyDraw()->state = StateFree;
    game->setTipLucky(4);
    MapUI* map = settledMap();
    EXPECT_EQ(topUI(), map);
    EXPECT_EQ(game->getTipLucky(), 4);
    EXPECT_EQ(pushes(LuckyDrawFlag), 0u);
}

TEST_F(MapPopups, AScreenClosingWithLvlQueuesAndOpensTheStartScreenOfTheHighestUnlockedLevel) {
    standIns = {StarRewardFlag};
    MapUI* map = settledMap();
    ASSERT_TRUE(player.tapWidget(map, "StarBtn"));
    BaseUI* panel = topUI();
    ASSERT_EQ(panel->getUIFlag(), StarRewardFlag);
    UiIntent result = panel->getFromUiIntent();
    result.param = "lvl";
    panel->setFromUiIntent(result);
    pressBack();
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(topUI()->getOpener(), map);
}

// Over the map the flower room is where the flowers are planted: a bright unlock plants the
// current flower through the save store and the room's way back brings the map back; a dim one
// opens the lack-of-stars dialog, whose Ok closes the room and opens the start screen of the
// highest level over the map.
TEST_F(MapPopups, TheFlowerRoomOverTheMapPlantsAndItsLackOfStarsOkOpensTheStartScreenOverTheMap) {
    zone::FlowerRoom* room = storage->getFlowerRoom();
    room->state = StateUnlocked;
    room->index = 0;
    room->star = 7;  // flower 0 costs 5, flower 1 costs 10
    MapUI* map = settledMap();
    ASSERT_TRUE(player.tapWidget(map, "SetBtn"));
    step(0.3f);
    ASSERT_TRUE(player.tapWidget(map, "FlowerBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 300));
    auto* ui = dynamic_cast<FlowerRoomUI*>(topUI());
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(player.tapWidget(ui->getPot(0), "UnlockBtn"));
    EXPECT_EQ(storage->getFlower(0)->state, StateRunning);
    EXPECT_EQ(room->star, 2);
    EXPECT_EQ(storedPool(), 2);
    ASSERT_TRUE(player.tapWidget(ui, "MapBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(MapFlag); }, 300));

    // Flower 1 current, the pool short of its price.
    room->index = 1;
    ASSERT_TRUE(player.tapWidget(map, "FlowerBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 300));
    ui = dynamic_cast<FlowerRoomUI*>(topUI());
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(player.tapWidget(ui->getPot(1), "UnlockBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LackStarFlag); }, 60));
    EXPECT_EQ(storage->getFlower(1)->state, StateLocked);
    ASSERT_TRUE(player.tapWidget(topUI(), "OkBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }, 300));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(topUI()->getOpener(), map);
}

// The flower tutorial starts on the map with its set panel open on the flower button; nothing
// else opens meanwhile, it leads through the flower room over the map to its end, and the queued
// screens wait for the next time the map shows again.
TEST_F(MapPopups, TheFlowerTutorialStartsOnTheSetPanelsFlowerButtonAndTheQueueWaits) {
    storage->getGuide(MapUI::kFlowerGuide).state = StateUnlocked;
    game->setContinue(true);
    MapUI* map = settledMap();
    ASSERT_TRUE(stepUntil([] { return GuideManager::getInstance()->isGuiding(MapUI::kFlowerGuide); }, 120));
    EXPECT_TRUE(map->isSetPanelShown());
    EXPECT_EQ(topUI(), map);
    EXPECT_EQ(pushes(LevelFlag), 0u);
    EXPECT_EQ(manager->pendingCount(), 1u);
    // Its finger points at the map's own flower button.
    engine::Node* flower = map->getDownNode()->findChildByNameDepthFirst("FlowerBtn");
    EXPECT_EQ(GuideManager::getInstance()->getOperaNode(), flower);
    pressBack();
    EXPECT_EQ(pushes(ExitFlag), 0u) << "no exit dialog over a guide";

    // Its button steps the guide on and opens the flower room over the map, where its next step
    // points at the first pot; a tap there and one on its last dialog end it.
    step(1.0f);
    ASSERT_TRUE(player.tapWidget(map, "FlowerBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 300));
    auto* room = dynamic_cast<FlowerRoomUI*>(topUI());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getOpener(), map);
    GuideManager* guides = GuideManager::getInstance();
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    ASSERT_NE(guides->getGuide(), nullptr);
    EXPECT_EQ(guides->getGuide()->step, 3);
    EXPECT_EQ(guides->getOperaNode(), room->getPot(0));
    pressBack();
    EXPECT_EQ(topUI(), room) << "the room stays while the tutorial runs";
    tap(room->getPot(0)->convertToWorldSpace(engine::Vec2()));
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    EXPECT_EQ(guides->getGuide()->step, 4);
    tap(engine::Vec2(405, 720));
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuide() == nullptr; }, 120));
    EXPECT_EQ(storage->getGuide(MapUI::kFlowerGuide).state, StateDone);
    EXPECT_EQ(pushes(LevelFlag), 0u);

    // The room closed, the map shows again and the waiting start screen opens over it.
    ASSERT_TRUE(player.tapWidget(room, "MapBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }, 300));
    EXPECT_EQ(topUI()->getOpener(), map);
}

// --- the balloon ----------------------------------------------------------------------------------------

TEST_F(MapPopups, TheBalloonsGoldByRollAndPlayerTier) {
    struct Case {
        int roll, tier, gold;
    };
    const Case cases[] = {{0, 0, 30},  {49, 0, 30},  {50, 0, 40},  {79, 0, 40}, {80, 0, 50}, {94, 0, 50},
                          {95, 0, 60}, {99, 0, 60},  {95, 1, 120}, {49, 2, 60}, {80, 3, 100}, {95, 4, 60},
                          {95, 6, 60}, {95, -1, 60}};
    for (const Case& c : cases) EXPECT_EQ(MapUI::balloonGold(c.roll, c.tier), c.gold) << c.roll << " " << c.tier;
}

TEST_F(MapPopups, TheBalloonFloatsInThenWandersTwoPointsAnUpdateInsideItsBand) {
    ballonReady();
    MapUI* map = settledMap();
    Balloon* balloon = map->getBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->getParent(), map->getUIPanel());
    EXPECT_EQ(balloon->getLocalZOrder(), -1);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(balloon->getState(), Balloon::Entering);
    ASSERT_NE(balloon->getLayout(), nullptr);
    EXPECT_FLOAT_EQ(balloon->getLayout()->getScale(), 0.5f);
    // A tap while it enters asks for no video.
    tapBalloon(map);
    EXPECT_EQ(videoRequests(), 0u);
    step(1.45f);
    EXPECT_NEAR(balloon->getPositionY(), visible.height * 0.75f, visible.height * 0.02f);
    ASSERT_TRUE(stepUntil([balloon] { return balloon->getState() == Balloon::Wandering; }, 120));
    // At the middle, give or take the step it may have made in the frame it arrived.
    EXPECT_LE(balloon->getPosition().distance(engine::Vec2(visible.width * 0.5f, visible.height * 0.5f)), 2.001f);
    const engine::Rect area = AppService::getInstance()->getGameRect();
    int moved = 0;
    for (int i = 0; i < 600; ++i) {
        const engine::Vec2 before = balloon->getPosition();
        stepFrames(1);
        const float step = balloon->getPosition().distance(before);
        EXPECT_TRUE(step < 1e-4f || std::fabs(step - 2.0f) < 1e-3f) << step;
        moved += step > 1.0f;
        EXPECT_GT(balloon->getPositionX(), area.minX());
        EXPECT_LT(balloon->getPositionX(), area.maxX());
        EXPECT_GT(balloon->getPositionY(), area.minY() + 300.0f);
        EXPECT_LT(balloon->getPositionY(), area.maxY() - 400.0f);
    }
    EXPECT_GT(moved, 400);
}

TEST_F(MapPopups, AnEarnedVideoPaysTheBalloonsGoldOnceWithItsCoolDownAndTheBalloonFliesOff) {
    MapUI* map = mapWithBalloon();
    Balloon* balloon = map->getBalloon();
    ASSERT_NE(balloon, nullptr);
    balloon->retain();
    const int before = gold();
    tapBalloon(map);
    ASSERT_EQ(videoRequests(), 1u);
    EXPECT_EQ(map->getUIState(), BusyState);
    std::srand(11);
    const int expected = MapUI::balloonGold(static_cast<int>(randomFraction() * 100.0), storage->getPlayerAttr());
    std::srand(11);
    inFrame([this] { answerVideo(AdsManager::kVideoEarned); });
    EXPECT_EQ(gold(), before + expected);
    EXPECT_EQ(storedInt("Gold", "amount"), before + expected);
    EXPECT_EQ(storage->getBalloon()->state, StateRunning);
    EXPECT_EQ(storedInt(storage->getStorageKey(BalloonSection), "state"), StateRunning);
    EXPECT_EQ(balloon->getState(), Balloon::Exiting);
    ASSERT_TRUE(stepUntil([this] { return pushes(GetItemFlag) == 1; }, 10));
    // A second answer grants nothing.
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(gold(), before + expected);
    ASSERT_TRUE(stepUntil([balloon] { return balloon->getParent() == nullptr; }, 300));
    EXPECT_EQ(map->getBalloon(), nullptr);
    balloon->release();
    // Cooling down: no new balloon when the map rests again.
    map->autoPopupUI();
    EXPECT_EQ(map->getBalloon(), nullptr);
}

TEST_F(MapPopups, AVideoNotEarnedLeavesTheBalloonWanderingAndGrantsNothing) {
    for (int result : {AdsManager::kVideoCancelled, AdsManager::kVideoFailed}) {
        MapUI* map = mapWithBalloon();
        const int before = gold();
        tapBalloon(map);
        ASSERT_EQ(videoRequests(), 1u);
        answerVideo(result);
        EXPECT_EQ(gold(), before) << result;
        EXPECT_EQ(storage->getBalloon()->state, StateReady);
        ASSERT_NE(map->getBalloon(), nullptr);
        EXPECT_EQ(map->getBalloon()->getState(), Balloon::Wandering);
        EXPECT_TRUE(map->isTouchAvailable());
        manager->removeAllUI(nullptr);
        stepFrames(1);
        host.calls.clear();
    }
}

// The map gone before the host answers: the gold earned is granted and the balloon cools down,
// once; nothing of the map is touched.
TEST_F(MapPopups, AVideoEarnedAfterTheMapHasGoneStillPaysOnce) {
    MapUI* map = mapWithBalloon();
    const int before = gold();
    tapBalloon(map);
    ASSERT_EQ(videoRequests(), 1u);
    manager->removeAllUI(nullptr);
    stepFrames(2);
    game->clearItems();
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_GT(gold(), before);
    const int paid = gold();
    EXPECT_EQ(storedInt("Gold", "amount"), paid);
    EXPECT_EQ(storage->getBalloon()->state, StateRunning);
    // No item pop-up shows it now, so none lists it later as if it were granted again.
    EXPECT_TRUE(game->getItems().empty());
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(gold(), paid);
}

TEST_F(MapPopups, TheBalloonsExitTakesItsDistanceOverSixHundredASecondWithADipFirst) {
    MapUI* map = mapWithBalloon();
    Balloon* balloon = map->getBalloon();
    ASSERT_NE(balloon, nullptr);
    balloon->setPosition(engine::Vec2(540, 720));
    bool done = false;
    balloon->doExit(engine::CallFunc::create([&done] { done = true; }));
    EXPECT_EQ(balloon->getState(), Balloon::Exiting);
    step(0.5f);
    EXPECT_LT(balloon->getPositionY(), 720.0f) << "a dip before the rise";
    step(1.2f);  // 1.7 s
    EXPECT_FALSE(done);
    step(0.05f);  // 1.75 s: the 1.725 s of a 1035 point climb are over
    EXPECT_TRUE(done);
    EXPECT_NEAR(balloon->getPositionY(), 1755.0f, 0.01f);
    EXPECT_FLOAT_EQ(balloon->getPositionX(), 540.0f);
}

// --- the home place -------------------------------------------------------------------------------------

TEST_F(MapPopups, TheHomePlaceIsTheHubUnlessSetToTheMap) {
    EXPECT_EQ(manager->getHomeFlag(), FarmFlag);
    for (UIFlag refused : {GameFlag, MainFlag, NoneFlag, static_cast<UIFlag>(49)}) {
        manager->setHomeFlag(refused);
        EXPECT_EQ(manager->getHomeFlag(), FarmFlag) << refused;
    }
    manager->setHomeFlag(MapFlag);
    EXPECT_EQ(manager->getHomeFlag(), MapFlag);
    // A level's end leads there, with the next level's start screen asked for.
    standIns.clear();
    game->gotoMap(true);
    ASSERT_TRUE(stepUntil([this] { return manager->getSceneFlag() == MapFlag && !manager->isChangingUI(); }, 300));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }, 600));
    EXPECT_EQ(topUI()->getOpener()->getUIFlag(), MapFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    manager->setHomeFlag(FarmFlag);
}

}  // namespace
}  // namespace quorvane::test
