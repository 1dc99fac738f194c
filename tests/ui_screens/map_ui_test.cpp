// The island map: its islands at entry and as the player scrolls (real drags over the whole map),
// the buttons' looks, the pool and the clouds, the level buttons and the level start screen
// they open, the set panel, the side menu, the pop-up queue, the back key and the balloon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/touch_player.h"
#include "engine/director.h"
#include "engine/list_view.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/cat.h"
#include "game/random_fraction.h"
#include "platform/iap_manager.h"
#include "platform/social_manager.h"
#include "scene/guide_manager.h"
#include "tests/ui_screens/map_fixture.h"
#include "ui/balloon.h"
#include "ui/level_ui.h"

namespace quorvane::test {
namespace {

using EventType = engine::ui::ScrollView::EventType;

class Map : public MapFixture {
protected:
    play::TouchPlayer player;
};

// --- islands and buttons --------------------------------------------------------------------------------

TEST_F(Map, TheFourIslandsAroundTheCurrentLevelStandInTheContentWithTheHeadIconOnTheStoresLevel) {
    struct Case {
        int current;
        std::vector<int> islands;
    };
    const Case cases[] = {{1, {0, 1, 2, 3}}, {10, {0, 1, 2, 3}}, {11, {1, 2, 3, 4}}, {23, {3, 4, 5, 6}},
                          {340, {66, 67, 68, 69}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        reached(c.current);
        game->setCurrentLevel(c.current);
        MapUI* map = openMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(islands(map), c.islands);
        ASSERT_NE(map->getScrollView(), nullptr);
        EXPECT_EQ(map->getScrollView()->getInnerContainerSize(), engine::Size(1080, 50850));
        EXPECT_EQ(map->getScrollView()->getLocalZOrder(), -2);
        for (const MapNode* island : map->getMapNodes()) {
            EXPECT_EQ(island->getParent(), map->getScrollView()->getInnerContainer());
            EXPECT_EQ(island->getKey(), island->getIndex() % 7);
            EXPECT_EQ(island->getLocalZOrder(), 1000 - island->getIndex());
            EXPECT_FLOAT_EQ(island->getPositionX(), 540.0f);
        }
        // The current level's button is at the screen's middle height (or as near as the
        // content's ends allow), and the head icon stands 50 below the store's level.
        engine::ui::ImageView* button = levelButton(map, c.current);
        ASSERT_NE(button, nullptr);
        const float y = button->getParent()->convertToWorldSpaceAR(engine::Vec2()).y;
        if (c.current > 2) {
            EXPECT_NEAR(y, 720.0f, 1.0f);
        }
        ASSERT_NE(map->getHeadIcon(), nullptr);
        step(0.1f);
        const engine::Vec2 head = map->getHeadIcon()->getPosition();
        const engine::Vec2 expected = map->getMapNode(c.current)->getLevelNodePos(c.current) - engine::Vec2(0, 50);
        EXPECT_NEAR(head.x, expected.x, 0.01f);
        EXPECT_NEAR(head.y, expected.y, 0.01f);
        EXPECT_EQ(map->getHeadIcon()->getLocalZOrder(), 3000);
        EXPECT_EQ(map->getHeadIconLevel(), c.current);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(Map, IslandsStandAtTheirCycleHeights) {
    struct Case {
        int index;
        float y;
    };
    const Case cases[] = {{0, 0}, {1, 700}, {6, 4500}, {7, 5150}, {9, 6500}, {67, 9 * 5150 + 3750 - 850},
                          {68, 9 * 5150 + 3750}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MapNode::countYByIndex(c.index), c.y) << c.index;
    const float heights[] = {700, 650, 750, 800, 850, 750, 650};
    float cycle = 0;
    for (int key = 0; key < 7; ++key) {
        EXPECT_FLOAT_EQ(MapNode::getH(key), heights[key]);
        cycle += heights[key];
    }
    EXPECT_FLOAT_EQ(cycle, 5150.0f);
    EXPECT_FLOAT_EQ(MapNode::getH(7), 0.0f);
    EXPECT_FLOAT_EQ(MapNode::getH(-1), 0.0f);
    // The content holds the 68 islands of 340 levels and one above them.
    EXPECT_FLOAT_EQ(MapNode::countYByIndex(69), MapUI::kContentHeight);
}

TEST_F(Map, EachButtonShowsItsLevelsRecord) {
    struct Case {
        int state;
        const char* picture;
        engine::Vec2 icon, level;
        bool crown, number;
    };
    const Case cases[] = {{StateDone, "uiLevel(4).png", {51, 78}, {3, 0}, true, true},
                          {StateLocked, "uiLevel(2).png", {44, 44}, {6, 0}, false, false},
                          {StateUnlocked, "uiLevel(3).png", {51, 78}, {5, 0}, false, true},
                          {StateReplayCrown, "uiLevel(3).png", {51, 78}, {5, 0}, false, true},
                          {StateFirstCrown, "uiLevel(3).png", {51, 78}, {5, 0}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Level& record = storage->getLevel(3);
        record.state = c.state;
        record.star = 2;
        MapUI* map = openMap();
        engine::ui::ImageView* level = levelButton(map, 3);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getPictureName(), c.picture);
        EXPECT_EQ(level->getTag(), 3);
        EXPECT_TRUE(level->isTouchEnabled());
        EXPECT_EQ(level->getPosition(), c.level);
        auto* icon = dynamic_cast<engine::ui::ImageView*>(buttonPart(map, 3, "Icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getPosition(), c.icon);
        EXPECT_EQ(icon->getPictureName(), "LevelIcon" + record.type + ".png");
        EXPECT_EQ(buttonPart(map, 3, "Crown")->isVisible(), c.crown);
        auto* number = dynamic_cast<engine::ui::Text*>(buttonPart(map, 3, "Num"));
        EXPECT_EQ(number->isVisible(), c.number);
        EXPECT_EQ(number->getString(), "3");
        for (int k = 0; k < 3; ++k) {
            auto* star = dynamic_cast<engine::ui::ImageView*>(buttonPart(map, 3, ("Star_" + std::to_string(k)).c_str()));
            ASSERT_NE(star, nullptr);
            EXPECT_EQ(star->isVisible(), c.state != StateLocked) << k;
            if (c.state != StateLocked) {
                EXPECT_EQ(star->getPictureName(), k < 2 ? "uiMap(7).png" : "uiMap(8).png") << k;
            }
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(Map, IslandsPastTheLastLevelShowNoButtons) {
    reached(340);
    game->setCurrentLevel(340);
    MapUI* map = openMap();
    ASSERT_EQ(islands(map), (std::vector<int>{66, 67, 68, 69}));
    for (const MapNode* island : map->getMapNodes()) {
        for (size_t slot = 0; slot < island->getLevelNodes().size(); ++slot) {
            const int level = island->getIndex() * 5 + static_cast<int>(slot) + 1;
            EXPECT_EQ(island->getLevelNodes()[slot]->isVisible(), level <= 340) << level;
        }
    }
    EXPECT_EQ(map->getMapNode(340)->getIndex(), 67);
}

// An island taken from the pool again, or set up twice, runs one cloud pass, not one more each
// time; the pass goes on without end.
TEST_F(Map, APooledIslandRunsOneCloudPassHoweverOftenItIsUsed) {
    MapUI* map = openMap();
    MapNode* island = map->borrowMapNode(2);
    ASSERT_NE(island, nullptr);
    map->getScrollView()->addChild(island);
    for (int i = 0; i < 5; ++i) island->onInit(2, nullptr);
    ASSERT_NE(island->getCloud(), nullptr);
    EXPECT_EQ(island->getCloud()->getNumberOfRunningActions(), 1u);
    for (int i = 0; i < 8; ++i) {
        map->recycleMapNode(island);
        MapNode* again = map->borrowMapNode(2);
        EXPECT_EQ(again, island) << "the pool gives it back";
        again->onInit(9, nullptr);
        map->getScrollView()->addChild(again);
        stepFrames(1);
        EXPECT_EQ(island->getCloud()->getNumberOfRunningActions(), 1u) << i;
    }
    // Passes of 5 to 9 s follow one another.
    step(30.0f);
    EXPECT_EQ(island->getCloud()->getNumberOfRunningActions(), 1u);
    island->removeFromParent();
    island->release();
}

TEST_F(Map, TheCloudsDrawsGiveItsSidePictureScaleAndTime) {
    MapUI* map = openMap();
    MapNode* island = map->borrowMapNode(4);
    ASSERT_NE(island, nullptr);
    map->getScrollView()->addChild(island);
    // The draws in order: side, height, scale, time, picture.
    std::srand(7);
    const double r[] = {randomFraction(), randomFraction(), randomFraction(), randomFraction(), randomFraction()};
    std::srand(7);
    island->onInit(4, nullptr);  // its first onInit's cloud pass
    engine::ui::ImageView* cloud = island->getCloud();
    ASSERT_NE(cloud, nullptr);
    const bool right = static_cast<int>(2 * r[0]) == 1;
    EXPECT_FLOAT_EQ(cloud->getPositionX(), right ? 800.0f : -800.0f);
    EXPECT_FLOAT_EQ(cloud->getPositionY(), static_cast<float>(r[1]) * 850.0f);
    EXPECT_FLOAT_EQ(cloud->getScale(), static_cast<float>(2 * r[2] + 1));
    EXPECT_EQ(cloud->getPictureName(), static_cast<int>(2 * r[4]) == 0 ? "uiLevel(0).png" : "uiLevel(1).png");
    EXPECT_EQ(cloud->getOpacity(), 200);
    const float seconds = static_cast<float>(4 * r[3] + 5);
    step(seconds / 2);
    EXPECT_NEAR(cloud->getPositionX(), right ? 0.0f : 0.0f, 1600.0f / seconds * 0.02f + 1.0f);
    island->removeFromParent();
    island->release();
}

// --- paging ---------------------------------------------------------------------------------------------

// The whole map from level 1 to level 340 and back, through drags of a finger and the glide
// each leaves: never more than four islands in view, indexes one after another, never one
// below 0, at most one exchange per scroll event, and islands past level 340 without buttons.
TEST_F(Map, AWholeScrollUpAndDownByDragsPagesAtMostOneIslandPerEvent) {
    reached(1);
    game->setCurrentLevel(1);
    MapUI* map = settledMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(islands(map), (std::vector<int>{0, 1, 2, 3}));
    engine::ui::ScrollView* scroll = map->getScrollView();
    int events = 0;
    int exchanges = 0;
    int highest = 0;
    bool fault = false;
    scroll->setEventCallback([&](engine::ui::ScrollView* sender, EventType type) {
        const std::vector<int> before = islands(map);
        map->scrollViewEvent(sender, type);
        const std::vector<int> after = islands(map);
        ++events;
        if (before != after) ++exchanges;
        // One island out and one in: the other three stay.
        int kept = 0;
        for (int index : after) kept += std::count(before.begin(), before.end(), index) > 0;
        if (after.size() != 4 || kept < 3) fault = true;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] < 0 || (i > 0 && after[i] != after[i - 1] + 1)) fault = true;
            highest = std::max(highest, after[i]);
        }
        for (const MapNode* island : map->getMapNodes()) {
            for (size_t slot = 0; slot < island->getLevelNodes().size(); ++slot) {
                const int level = island->getIndex() * 5 + static_cast<int>(slot) + 1;
                if (island->getLevelNodes()[slot]->isVisible() != (level <= 340)) fault = true;
            }
        }
    });
    // Up: the finger pulls the map down, bringing higher islands in.
    size_t pooledMost = 0;
    int drags = 0;
    while (scroll->getVerticalPercent() > 0.0f && drags < 200) {
        drag(engine::Vec2(540, 1200), engine::Vec2(540, 200), 20);
        step(1.1f);  // the glide
        ++drags;
        pooledMost = std::max(pooledMost, map->pooledCount());
        ASSERT_FALSE(fault) << ::testing::PrintToString(islands(map));
    }
    EXPECT_LT(drags, 200);
    // At the top: the last levels' island is in view.
    const std::vector<int> top = islands(map);
    EXPECT_TRUE(std::count(top.begin(), top.end(), 67)) << ::testing::PrintToString(top);
    ASSERT_NE(levelButton(map, 340), nullptr);
    EXPECT_GT(levelButton(map, 340)->getParent()->convertToWorldSpaceAR(engine::Vec2()).y, 0.0f);
    EXPECT_GE(highest, 68);
    // Down again.
    while (scroll->getVerticalPercent() < 100.0f && drags < 400) {
        drag(engine::Vec2(540, 200), engine::Vec2(540, 1200), 20);
        step(1.1f);
        ++drags;
        pooledMost = std::max(pooledMost, map->pooledCount());
        ASSERT_FALSE(fault) << ::testing::PrintToString(islands(map));
    }
    EXPECT_EQ(islands(map), (std::vector<int>{0, 1, 2, 3}));
    // One exchange per island passed, 66 up (0-3 to 66-69) and 66 down, out of thousands of
    // events: no island goes out and comes back while the middle ones are in view.
    EXPECT_EQ(exchanges, 2 * 66);
    EXPECT_GT(events, 20 * exchanges);
    // The pool reuses its islands: a few of each key, never one per island passed.
    EXPECT_LE(pooledMost, 14u);
}

// With the middle islands in view both ends lie off the screen; the island that would come in
// for either would lie off the other side, so events that scroll nowhere exchange nothing.
TEST_F(Map, AStandingMapExchangesNoIslandWhateverEventsCome) {
    reached(23);
    game->setCurrentLevel(23);
    MapUI* map = settledMap();
    const std::vector<int> before = islands(map);
    ASSERT_EQ(before, (std::vector<int>{3, 4, 5, 6}));
    // The screen's middle on the line between islands 4 and 5 (its jump is an event too).
    engine::Node* content = map->getScrollView()->getInnerContainer();
    map->scrollToWorldPos(content->convertToWorldSpace(engine::Vec2(540, MapNode::countYByIndex(5))), 0.0f);
    ASSERT_EQ(map->getMapNodes().front()->inScreenDir(), -1);
    ASSERT_EQ(map->getMapNodes().back()->inScreenDir(), 1);
    for (int i = 0; i < 10; ++i) {
        for (EventType type : {EventType::Scrolling, EventType::ContainerMoved, EventType::ScrollingBegan}) {
            map->scrollViewEvent(map->getScrollView(), type);
        }
    }
    EXPECT_EQ(islands(map), before);
}

TEST_F(Map, NoPagingWhileThePostLevelSequenceRuns) {
    storage->getLevel(4).state = StateFirstCrown;
    MapUI* map = enteredMap();
    const std::vector<int> before = islands(map);
    map->getScrollView()->jumpToVerticalPercent(0);
    map->scrollViewEvent(map->getScrollView(), EventType::Scrolling);
    EXPECT_EQ(islands(map), before);
}

TEST_F(Map, ScrollingToAPointKeepsTheContentInRange) {
    MapUI* map = settledMap();
    engine::ui::ScrollView* scroll = map->getScrollView();
    // Too near the bottom to be centred: 100 percent, the content's lowest part in view.
    map->scrollToWorldPos(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 100)), 0.0f);
    EXPECT_FLOAT_EQ(scroll->getVerticalPercent(), 100.0f);
    map->scrollToWorldPos(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 50800)), 0.0f);
    EXPECT_FLOAT_EQ(scroll->getVerticalPercent(), 0.0f);
    // In between: the point comes to the middle of the screen's height.
    map->scrollToWorldPos(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 20000)), 0.0f);
    EXPECT_NEAR(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 20000)).y, 720.0f, 0.5f);
    // Over time, it glides there.
    map->scrollToWorldPos(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 30000)), 0.5f);
    EXPECT_TRUE(scroll->isAutoScrolling());
    step(0.55f);
    EXPECT_NEAR(scroll->getInnerContainer()->convertToWorldSpace(engine::Vec2(540, 30000)).y, 720.0f, 0.5f);
}

// --- level buttons --------------------------------------------------------------------------------------

TEST_F(Map, ALevelButtonOpensTheLevelsStartScreenOverTheMapAndALockedOneOnlyGivesThePress) {
    MapUI* map = settledMap();
    game->setContinue(true);
    engine::ui::ImageView* locked = levelButton(map, 6);
    ASSERT_NE(locked, nullptr);
    clearRecords();
    tap(locked->getWorldCenter());
    EXPECT_EQ(topUI(), map);
    EXPECT_EQ(sounds(), std::vector<int>{0});
    EXPECT_TRUE(game->isContinue());

    tap(levelButton(map, 3)->getWorldCenter());
    ASSERT_NE(topUI(), map);
    EXPECT_EQ(topUI()->getUIFlag(), LevelFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "3");
    EXPECT_EQ(topUI()->getLocalZOrder(), 1000);
    EXPECT_EQ(topUI()->getOpener(), map);
    EXPECT_FALSE(game->isContinue());
    EXPECT_TRUE(map->isVisible());
}

// From the map Play starts the level: one heart spent, the transition screen, the in-level
// display. The back key instead brings the map back.
TEST_F(Map, PlayOnAStartScreenOverTheMapSpendsOneHeartAndEntersTheLevel) {
    MapUI* map = settledMap();
    tap(levelButton(map, 5)->getWorldCenter());
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    pressBack();
    ASSERT_TRUE(stepUntil([this, map] { return topUI() == map && map->isTouchAvailable(); }));
    EXPECT_EQ(storage->getHeart()->amount, 5);

    tap(levelButton(map, 5)->getWorldCenter());
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    ASSERT_TRUE(player.tapWidget(topUI(), "PlayBtn"));
    EXPECT_EQ(storage->getHeart()->amount, 4);
    ASSERT_TRUE(stepUntil([this] { return manager->getSceneFlag() == GameFlag; }, 600));
    EXPECT_EQ(storage->getHeart()->amount, 4) << "one heart, once";
    EXPECT_EQ(game->getCurrentLevel(), 5);
    ASSERT_TRUE(stepUntil([this] { return !stackFlags().empty() && stackFlags().back() == GameFlag; }, 600));
    EXPECT_EQ(pushes(TransitionFlag), 1u);
}

// A retry inside a level leaves the level's cat with the game manager, which outlives that
// level. The map has no cat of its own: its start screens must not put that one on their panel.
TEST_F(Map, TheStartScreenOverTheMapTakesNoCatLeftFromALevel) {
    Cat* left = Cat::create();
    ASSERT_NE(left, nullptr);
    left->retain();
    game->setCat(left);
    MapUI* map = settledMap();
    EXPECT_EQ(game->getCat(), nullptr);
    tap(levelButton(map, 3)->getWorldCenter());
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(left->getParent(), nullptr) << "no jump onto the start screen's panel";
    pressBack();
    ASSERT_TRUE(stepUntil([this, map] { return topUI() == map; }));
    EXPECT_EQ(left->getParent(), nullptr);
    left->release();
}

// --- the set panel, the buttons and the back key --------------------------------------------------------

TEST_F(Map, TheSetPanelOpensAndClosesWithItsClipsAndItsSwitchesShowTheirState) {
    storage->setMusic(false);
    storage->setSound(true);
    MapUI* map = settledMap();
    ASSERT_NE(map->getDownNode(), nullptr);
    EXPECT_FALSE(map->getDownNode()->isVisible());
    EXPECT_FALSE(map->getMusicMark()->isVisible());
    EXPECT_TRUE(map->getSoundMark()->isVisible());
    ASSERT_TRUE(player.tapWidget(map, "SetBtn"));
    EXPECT_EQ(map->getUIState(), ShowState);
    step(0.3f);
    EXPECT_TRUE(map->isSetPanelShown());
    EXPECT_TRUE(map->isTouchAvailable());
    EXPECT_TRUE(map->getDownNode()->isVisibleInTree());

    clearRecords();
    ASSERT_TRUE(player.tapWidget(map, "MusicBtn"));
    EXPECT_TRUE(storage->isMusic());
    EXPECT_TRUE(map->getMusicMark()->isVisible());
    // The map's own music goes on, not the level's.
    const std::vector<std::string>& music = SoundManager::getInstance()->getMusicList();
    ASSERT_GE(music.size(), 2u);
    for (const auto& call : audioCalls()) EXPECT_NE(call.path, music[1]) << call.op;
    EXPECT_EQ(SoundManager::getInstance()->getCurrentMusicPath(), music[0]);
    ASSERT_TRUE(player.tapWidget(map, "SoundBtn"));
    EXPECT_FALSE(storage->isSound());
    EXPECT_FALSE(map->getSoundMark()->isVisible());

    // A level button's press closes the panel.
    engine::ui::ImageView* level = levelButton(map, 3);
    touchBegan(level->getWorldCenter());
    stepFrames(1);
    EXPECT_EQ(map->getUIState(), HideState);
    touchEnded(level->getWorldCenter());
    step(0.3f);
    EXPECT_FALSE(map->isSetPanelShown());
    EXPECT_FALSE(map->getDownNode()->isVisibleInTree());
    EXPECT_TRUE(map->isTouchAvailable());
    EXPECT_EQ(topUI(), map);
    EXPECT_FLOAT_EQ(level->getScale(), 1.0f) << "released";
}

TEST_F(Map, EachButtonOpensItsScreenOverTheMapAtItsDepth) {
    standIns = {LuckyDrawFlag, OnlineRewardFlag, StarRewardFlag};
    struct Case {
        const char* button;
        UIFlag flag;
        int z;
    };
    const Case cases[] = {
        {"LotteryBtn", LuckyDrawFlag, 1002}, {"OnlineBtn", OnlineRewardFlag, 1002}, {"StarBtn", StarRewardFlag, 1000}};
    MapUI* map = settledMap();
    ASSERT_TRUE(player.tapWidget(map, "SetBtn"));
    step(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(ready(MapFlag));
        map->getOnlineButton()->setVisible(true);
        ASSERT_TRUE(player.tapWidget(map, c.button));
        ASSERT_NE(topUI(), map);
        EXPECT_EQ(topUI()->getUIFlag(), c.flag);
        EXPECT_EQ(topUI()->getLocalZOrder(), c.z);
        EXPECT_EQ(topUI()->getOpener(), map);
        pressBack();
        stepFrames(1);
        EXPECT_EQ(topUI(), map);
    }
    // The flower room: the map hides first and the room shows in its place; its way back brings
    // the map back, taking touches.
    ASSERT_TRUE(player.tapWidget(map, "FlowerBtn"));
    EXPECT_EQ(map->getUIState(), HideState);
    ASSERT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 120));
    BaseUI* room = topUI();
    EXPECT_EQ(room->getOpener(), map);
    EXPECT_EQ(room->getLocalZOrder(), UiIntent::kDefaultZ);
    EXPECT_FALSE(map->isTouchAvailable());
    ASSERT_TRUE(player.tapWidget(room, "MapBtn"));
    ASSERT_TRUE(stepUntil([map] { return map->isTouchAvailable(); }, 120));
    EXPECT_EQ(topUI(), map);
    EXPECT_TRUE(map->isVisible());
}

TEST_F(Map, TheBackKeyOpensTheExitDialogOnlyWhileTheMapTakesTouchesAndNoGuideShows) {
    MapUI* map = enteredMap();
    pressBack();
    EXPECT_EQ(pushes(ExitFlag), 0u) << "busy with its sequence";
    ASSERT_TRUE(stepUntil([map] { return map->isTouchAvailable(); }));
    pressBack();
    ASSERT_EQ(pushes(ExitFlag), 1u);
    EXPECT_EQ(topUI()->getLocalZOrder(), 1004);
    EXPECT_EQ(topUI()->getOpener(), map);
}

// --- the side menu --------------------------------------------------------------------------------------

TEST_F(Map, TheStarterOfferShowsInTheMenuWhileItRunsAndGoesWithinATenthOfASecond) {
    IapManager::getInstance()->setIapAllow(true);
    storage->updateStarterPack(StateRunning, 0);  // twelve hours from now
    MapUI* map = settledMap();
    ASSERT_NE(map->getStarterPack(), nullptr);
    ASSERT_EQ(map->getMenuList()->getItems().size(), 1u);
    EXPECT_EQ(map->getMenuList()->getItems()[0]->getTag(), StarterPackFlag);
    EXPECT_EQ(map->getStarterPack()->getPosition(), engine::Vec2(70, 70));
    for (int state : {StateWaiting, StateNew}) {
        storage->getStarterPack()->state = state;
        step(0.1f);
        EXPECT_EQ(map->getStarterPack(), nullptr) << state;
        EXPECT_TRUE(map->getMenuList()->getItems().empty());
        storage->getStarterPack()->state = StateRunning;
        step(0.1f);
        ASSERT_NE(map->getStarterPack(), nullptr);
    }
    // Its idle turns into its change, which turns into its other idle.
    ASSERT_TRUE(stepUntil([map] { return map->getStarterPack()->getAnimation()->getLastAnimationName() == "change1"; }));
    // An entry opens its offer over the map.
    standIns = {StarterPackFlag};
    tap(dynamic_cast<engine::ui::Widget*>(map->getMenuList()->getItems()[0])->getWorldCenter());
    ASSERT_NE(topUI(), map);
    EXPECT_EQ(topUI()->getUIFlag(), StarterPackFlag);
    EXPECT_EQ(topUI()->getLocalZOrder(), 1002);
}

TEST_F(Map, ASpecialOfferEntryOnlyPastLevel21AndNoOfferWithoutPurchases) {
    struct Case {
        bool purchases;
        int level, starter;
        size_t entries;
        bool queued;
    };
    const Case cases[] = {{true, 22, StateLocked, 1, false}, {true, 21, StateLocked, 0, false},
                          {false, 30, StateLocked, 0, false}, {true, 30, StateOffer, 0, true},
                          {false, 30, StateOffer, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        IapManager::getInstance()->setIapAllow(c.purchases);
        storage->getPlayer()->level = c.level;
        storage->getStarterPack()->state = c.starter;
        MapUI* map = openMap();
        EXPECT_EQ(map->getMenuList()->getItems().size(), c.entries);
        if (c.entries) {
            EXPECT_NE(map->getSpecialPack(), nullptr);
        }
        const UiIntent* queued = manager->findUiItent();
        EXPECT_EQ(queued != nullptr && queued->flag == StarterPackFlag, c.queued);
        manager->removeAllUI(nullptr);
        manager->removeUiItent(StarterPackFlag);
        stepFrames(1);
    }
}

// --- the ticks ------------------------------------------------------------------------------------------

TEST_F(Map, TheOnlineButtonCountsTodaysSecondsAndTheTipsShowWhatIsAvailable) {
    MapUI* map = settledMap();
    zone::Online* online = storage->getOnline();
    online->state = StateRunning;
    online->timer.current = 754.6;
    step(0.1f);
    EXPECT_TRUE(map->getOnlineButton()->isVisible());
    EXPECT_EQ(text(map->getOnlineTimer()), "12:34");
    online->timer.current = 1e300;  // a broken record shows a bounded count
    step(0.1f);
    EXPECT_FALSE(text(map->getOnlineTimer()).empty());
    online->state = StateReady;
    step(0.1f);
    EXPECT_FALSE(map->getOnlineButton()->isVisible());

    storage->getLuckyDraw()->state = StateFree;
    step(1.05f);
    EXPECT_TRUE(map->getLotteryTip()->isVisible());
    EXPECT_FALSE(map->getFlowerTip()->isVisible());
    storage->getLuckyDraw()->state = StateRunning;
    step(1.05f);
    EXPECT_FALSE(map->getLotteryTip()->isVisible());
}

}  // namespace
}  // namespace quorvane::test
