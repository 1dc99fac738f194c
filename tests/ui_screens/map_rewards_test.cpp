// The map's post-level sequence: the timeline of a crown and star award, the records written as
// each step starts (a teardown or a kill on the way loses no crown and no star), the first
// clear whose head icon stands on the next level already, the head icon's walk to a level the
// map unlocks, a map without the played level's island, and both boxes full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/touch_player.h"
#include "engine/layout_loader.h"
#include "engine/loading_bar.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "tests/ui_screens/map_fixture.h"
#include "ui/reward_box_ui.h"

namespace quorvane::test {
namespace {

class MapRewards : public MapFixture {
protected:
    // Steps until `seconds` have passed since `start()`, in whole frames.
    void start() { frame_ = 0; }
    void at(float seconds) {
        const int target = static_cast<int>(std::lround(seconds * 60.0f));
        if (target > frame_) stepFrames(target - frame_);
        frame_ = std::max(frame_, target);
    }
    static engine::ui::ImageView* star(const MapUI* map, int level, int k) {
        return dynamic_cast<engine::ui::ImageView*>(buttonPart(map, level, ("Star_" + std::to_string(k)).c_str()));
    }
    void replayed(int level, int state, int shown, int earned) {
        Level& record = storage->getLevel(level);
        record.state = state;
        record.star = shown;
        record.real_star = earned;
        storage->saveLevel(record);
    }

    play::TouchPlayer player;
    int frame_ = 0;
};

// A replay of level 4 that earned the crown and raised it from one star to three, no box full.
TEST_F(MapRewards, TheTimelineOfACrownAndStarAward) {
    replayed(4, StateReplayCrown, 1, 3);
    box(CrownBox, 2, StateRunning, 5, 5);
    box(StarBox, 30, StateRunning, 40, 20);
    const int pool = storage->getFlowerRoom()->star;
    MapUI* map = enteredMap();
    clearRecords();
    start();
    EXPECT_EQ(map->getUIState(), BusyState);
    EXPECT_EQ(text(map->getCrownBoxText()), "2/5");
    EXPECT_EQ(text(map->getStarBoxText()), "10/20");
    at(0.45f);
    EXPECT_EQ(map->getObtainedCrown(), nullptr);
    EXPECT_TRUE(sounds().empty());
    at(0.55f);
    ASSERT_NE(map->getObtainedCrown(), nullptr);
    EXPECT_EQ(sounds(), (std::vector<int>{56, 62}));
    // The crown is counted as it shows: on disk already, while its picture has 2.5 s to go.
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
    EXPECT_EQ(storedInt("level_4", "state"), StateDone);
    EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, 3);
    EXPECT_EQ(text(map->getCrownBoxText()), "2/5");
    EXPECT_FALSE(buttonPart(map, 4, "Crown")->isVisible());
    at(2.45f);
    EXPECT_NE(map->getObtainedCrown()->getParent(), map->getMapNode(4)->getLevelNode(4));
    at(2.55f);
    EXPECT_EQ(map->getObtainedCrown()->getParent(), map->getMapNode(4)->getLevelNode(4)) << "it lands on the button";
    at(2.95f);
    EXPECT_FALSE(buttonPart(map, 4, "Crown")->isVisible());
    at(3.05f);
    EXPECT_TRUE(buttonPart(map, 4, "Crown")->isVisible());
    EXPECT_EQ(levelButton(map, 4)->getPictureName(), "uiLevel(4).png");
    EXPECT_EQ(text(map->getCrownBoxText()), "2/5");
    // The stars: counted as their step starts, popped 0.2 s apart.
    EXPECT_EQ(storedInt("level_4", "star"), 1);
    at(3.15f);
    EXPECT_EQ(text(map->getCrownBoxText()), "3/5");
    EXPECT_EQ(storedInt("level_4", "star"), 3);
    EXPECT_EQ(storedPool(), pool + 2);
    EXPECT_EQ(storage->getRewardBox(StarBox)->amount, 32);
    EXPECT_EQ(star(map, 4, 1)->getPictureName(), "uiMap(8).png");
    at(3.25f);
    EXPECT_EQ(star(map, 4, 1)->getPictureName(), "uiMap(8).png");
    EXPECT_EQ(sounds(), (std::vector<int>{56, 62}));
    at(3.35f);
    EXPECT_EQ(star(map, 4, 1)->getPictureName(), "uiMap(7).png");
    EXPECT_EQ(star(map, 4, 2)->getPictureName(), "uiMap(8).png");
    EXPECT_EQ(sounds(), (std::vector<int>{56, 62, 2}));
    at(3.55f);
    EXPECT_EQ(star(map, 4, 2)->getPictureName(), "uiMap(7).png");
    EXPECT_EQ(sounds(), (std::vector<int>{56, 62, 2, 3}));
    EXPECT_EQ(text(map->getStarBoxText()), "10/20");
    EXPECT_EQ(map->getMapState(), MapUI::Entering);
    at(3.65f);
    EXPECT_EQ(text(map->getStarBoxText()), "12/20");
    EXPECT_EQ(map->getMapState(), MapUI::Idle);
    EXPECT_TRUE(map->isTouchAvailable());
    EXPECT_EQ(map->getObtainedCrown(), nullptr);
    EXPECT_EQ(map->getHeadIconLevel(), 5);
    EXPECT_FLOAT_EQ(map->getCrownBoxBar()->getPercent(), 100.0f);
    EXPECT_FLOAT_EQ(map->getStarBoxBar()->getPercent(), 100.0f);

    // Collected once: the next visit plays nothing.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    clearRecords();
    MapUI* again = settledMap();
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(text(again->getCrownBoxText()), "3/5");
    EXPECT_EQ(text(again->getStarBoxText()), "12/20");
    EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
}

// The map taken away during the award (a kill leaves what the disk holds, a change of place
// what memory holds): the crown is counted from its first moment on, the stars from theirs,
// and nothing is counted twice on the next visit.
TEST_F(MapRewards, AMapGoneDuringTheAwardLosesNoCrownAndNoStar) {
    struct Case {
        float gone;     // seconds after the sequence starts
        bool starsIn;   // the star step had begun
    };
    const Case cases[] = {{0.2f, false}, {1.0f, false}, {2.7f, false}, {3.2f, true}, {3.45f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gone);
        replayed(4, StateFirstCrown, 1, 3);
        box(CrownBox, 2, StateRunning, 5, 5);
        const int pool = storage->getFlowerRoom()->star;
        const int crowns = storage->getRewardBox(CrownBox)->amount;
        MapUI* map = enteredMap();
        start();
        at(c.gone);
        const bool crownIn = c.gone > 0.5f;
        EXPECT_EQ(storedInt("level_4", "state"), crownIn ? StateDone : StateFirstCrown);
        EXPECT_EQ(storedInt("level_4", "star"), c.starsIn ? 3 : 1);
        EXPECT_EQ(storedPool(), c.starsIn ? pool + 2 : pool);
        manager->removeAllUI(nullptr);
        stepFrames(2);
        EXPECT_EQ(map->getParent(), nullptr);

        // The next visit finishes what was left, once.
        clearRecords();
        MapUI* again = settledMap();
        EXPECT_EQ(storage->getLevel(4).state, StateDone);
        EXPECT_EQ(storage->getLevel(4).star, 3);
        EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
        EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, crowns + 1);
        const std::vector<int> played = sounds();
        EXPECT_EQ(std::count(played.begin(), played.end(), 62), crownIn ? 0 : 1);
        EXPECT_EQ(std::count(played.begin(), played.end(), 2), c.starsIn ? 0 : 1);
        EXPECT_TRUE(again->isTouchAvailable());
        manager->removeAllUI(nullptr);
        stepFrames(2);
    }
}

// A kill during the crown's award, before the star step: the next start's game manager knows
// no played level, so its map plays the store's current one. The stars the replay raised are
// counted all the same on that visit, once, and its button shows them.
TEST_F(MapRewards, StarsAKillKeptFromTheirStepAreCountedOnTheNextVisit) {
    replayed(4, StateFirstCrown, 1, 3);
    // A broken record: a locked level with stars of a win.
    replayed(8, StateLocked, 0, 3);
    box(StarBox, 30, StateRunning, 40, 20);
    const int pool = storage->getFlowerRoom()->star;
    MapUI* map = enteredMap();
    start();
    at(1.0f);
    manager->removeAllUI(nullptr);
    stepFrames(2);
    ASSERT_EQ(map->getParent(), nullptr);
    ASSERT_EQ(storedInt("level_4", "state"), StateDone);
    ASSERT_EQ(storedInt("level_4", "star"), 1);
    game->setCurrentLevel(0);

    clearRecords();
    MapUI* again = settledMap();
    EXPECT_EQ(game->getCurrentLevel(), 5);
    EXPECT_EQ(storage->getLevel(4).star, 3);
    EXPECT_EQ(storedInt("level_4", "star"), 3);
    EXPECT_EQ(storedPool(), pool + 2);
    EXPECT_EQ(storage->getRewardBox(StarBox)->amount, 32);
    EXPECT_EQ(text(again->getStarBoxText()), "12/20");
    ASSERT_NE(star(again, 4, 2), nullptr);
    EXPECT_EQ(star(again, 4, 2)->getPictureName(), "uiMap(7).png");
    EXPECT_TRUE(sounds().empty()) << "no crown again, no pop";
    EXPECT_EQ(storage->getLevel(8).star, 0) << "nothing for a level never won";
    EXPECT_TRUE(again->isTouchAvailable());

    manager->removeAllUI(nullptr);
    stepFrames(2);
    settledMap();
    EXPECT_EQ(storage->getRewardBox(StarBox)->amount, 32);
    EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
}

// A first clear: the store has unlocked the next level and made it current when the level was
// recorded, so the head icon stands there from the start and does not walk.
TEST_F(MapRewards, AFirstClearsHeadIconStandsOnTheNextLevelFromTheStart) {
    reached(4);
    game->setCurrentLevel(4);
    storage->successLevel(4, true, 3);
    ASSERT_EQ(storage->getCurrentLevel(), 5);
    ASSERT_EQ(storage->getLevel(4).state, StateFirstCrown);
    MapUI* map = enteredMap();
    ASSERT_NE(map->getHeadIcon(), nullptr);
    const engine::Vec2 head = map->getHeadIcon()->getPosition();
    const engine::Vec2 onFive = map->getMapNode(5)->getLevelNodePos(5) - engine::Vec2(0, 50);
    EXPECT_NEAR(head.x, onFive.x, 0.01f);
    EXPECT_NEAR(head.y, onFive.y, 0.01f);
    clearRecords();
    ASSERT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Idle; }));
    EXPECT_EQ(map->getHeadIcon()->getPosition(), head);
    EXPECT_EQ(map->getHeadIconLevel(), 5);
    const std::vector<int> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), 2), 0) << "a first clear's stars are shown already";
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
}

// The played level is the store's current one and the next level is still locked (a save
// written between the two records of a win): the map unlocks it and the head icon walks there
// in a second.
TEST_F(MapRewards, TheHeadIconWalksToALevelTheMapUnlocks) {
    reached(5);
    storage->getLevel(5).state = StateLocked;
    storage->setCurrentLevel(4);
    game->setCurrentLevel(4);
    MapUI* map = enteredMap();
    const engine::Vec2 from = map->getHeadIcon()->getPosition();
    const engine::Vec2 to = map->getMapNode(5)->getLevelNodePos(5) - engine::Vec2(0, 50);
    EXPECT_EQ(map->getHeadIconLevel(), 4);
    start();
    at(0.55f);  // no crown: the stars (none new), 0.1 s later the walk
    EXPECT_EQ(storage->getLevel(5).state, StateLocked);
    at(0.65f);
    EXPECT_EQ(storage->getLevel(5).state, StateUnlocked);
    EXPECT_EQ(storedInt("level_5", "state"), StateUnlocked);
    EXPECT_EQ(storage->getCurrentLevel(), 5);
    EXPECT_EQ(map->getNextIsland(), map->getMapNode(5));
    EXPECT_EQ(levelButton(map, 5)->getPictureName(), "uiLevel(3).png");
    EXPECT_EQ(map->getMapState(), MapUI::Entering);
    // Half way, half the way.
    at(1.1f);
    const engine::Vec2 half = map->getHeadIcon()->getPosition();
    EXPECT_NEAR(half.x, (from.x + to.x) / 2, std::abs(to.x - from.x) * 0.05f + 1.0f);
    EXPECT_NEAR(half.y, (from.y + to.y) / 2, std::abs(to.y - from.y) * 0.05f + 1.0f);
    at(1.7f);
    EXPECT_NEAR(map->getHeadIcon()->getPositionX(), to.x, 0.01f);
    EXPECT_NEAR(map->getHeadIcon()->getPositionY(), to.y, 0.01f);
    EXPECT_EQ(map->getHeadIconLevel(), 5);
    EXPECT_EQ(map->getMapState(), MapUI::Idle);
}

// Without the played level's island in view (paged away while the map came in) the award is
// counted all the same, its crown fades where it is, and the map comes to rest.
TEST_F(MapRewards, WithoutTheLevelsIslandTheAwardIsCountedAndTheMapGoesOn) {
    replayed(4, StateReplayCrown, 0, 2);
    const int pool = storage->getFlowerRoom()->star;
    MapUI* map = openMap();
    ASSERT_EQ(map->getMapState(), MapUI::Cleared);
    map->getScrollView()->jumpToVerticalPercent(0);
    for (int i = 0; i < 6; ++i) map->scrollViewEvent(map->getScrollView(), engine::ui::ScrollView::EventType::Scrolling);
    ASSERT_EQ(map->getMapNode(4), nullptr);
    ASSERT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Entering; }));
    EXPECT_EQ(map->getCurrentIsland(), nullptr);
    start();
    at(2.6f);
    ASSERT_NE(map->getObtainedCrown(), nullptr);
    EXPECT_EQ(map->getObtainedCrown()->getParent(), map) << "nowhere to land: it fades where it is";
    EXPECT_LT(map->getObtainedCrown()->getOpacity(), 255);
    at(2.75f);
    EXPECT_EQ(map->getObtainedCrown()->getParent(), nullptr);
    ASSERT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Idle; }, 120));
    EXPECT_TRUE(map->isTouchAvailable());
    EXPECT_EQ(map->getObtainedCrown(), nullptr);
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
    EXPECT_EQ(storedInt("level_4", "star"), 2);
    EXPECT_EQ(storage->getFlowerRoom()->star, pool + 2);
    step(0.5f);
    for (engine::Node* child : map->getChildren()) EXPECT_EQ(child->getName() == "ObtainCrown", false);
}

// A crown left waiting on another level (the game was killed between that level's win and the
// map) is collected after the played level's, as on the hub.
TEST_F(MapRewards, EveryWaitingCrownIsCollectedThePlayedLevelsFirst) {
    replayed(2, StateReplayCrown, 3, 3);
    replayed(4, StateFirstCrown, 3, 3);
    box(CrownBox, 0, StateRunning, 5, 5);
    MapUI* map = enteredMap();
    start();
    at(3.2f);
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
    EXPECT_EQ(storage->getLevel(2).state, StateDone) << "its award began at 3.1 s";
    EXPECT_EQ(text(map->getCrownBoxText()), "1/5");
    ASSERT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Idle; }));
    EXPECT_EQ(text(map->getCrownBoxText()), "2/5");
    EXPECT_TRUE(buttonPart(map, 2, "Crown")->isVisible());
}

TEST_F(MapRewards, TheStarBoxTextCountsItsTier) {
    struct Case {
        int amount, state;
        const char* text;
    };
    const Case cases[] = {{33, StateRunning, "13/20"}, {15, StateRunning, "0/20"}, {40, StateReady, "20/20"}};
    for (const Case& c : cases) {
        box(StarBox, c.amount, c.state, 40, 20);
        MapUI* map = openMap();
        EXPECT_EQ(text(map->getStarBoxText()), c.text) << c.amount;
        ASSERT_NE(map->getStarBox(), nullptr);
        EXPECT_EQ(map->getStarBox()->getAnimation()->getLastAnimationName(), "idle");
        EXPECT_FLOAT_EQ(map->getStarBox()->getScale(), 0.35f);
        EXPECT_FLOAT_EQ(map->getCrownBox()->getScale(), 0.4f);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// Both boxes full: the crown box flies first; when its screen closes it drops back and the star
// box flies; after that screen the pop-ups come, the level start screen last.
TEST_F(MapRewards, BothBoxesFullTheCrownBoxFliesFirstThenTheStarBox) {
    box(CrownBox, 5, StateReady, 5, 5);
    box(StarBox, 20, StateReady, 20, 20);
    game->setContinue(true);
    MapUI* map = enteredMap();
    start();
    at(0.55f);
    EXPECT_EQ(map->getMapState(), MapUI::Entering);
    at(0.65f);  // no crown, no star: the boxes 0.1 s after the star step
    EXPECT_EQ(map->getMapState(), MapUI::CrownBoxFlying);
    EXPECT_EQ(map->getUIState(), BusyState);
    EXPECT_EQ(map->getCrownBox()->getAnimation()->getLastAnimationName(), "fly");
    at(0.95f);
    EXPECT_EQ(pushes(RewardBoxFlag), 0u);
    at(1.05f);  // 0.4 s of flight
    ASSERT_EQ(pushes(RewardBoxFlag), 1u);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "CrownBox");
    EXPECT_EQ(topUI()->getLocalZOrder(), 1002);
    EXPECT_EQ(pushes(LevelFlag), 0u);

    for (const char* next : {"StarBox", ""}) {
        SCOPED_TRACE(next);
        BaseUI* screen = topUI();
        engine::Node* confirm = screen->findChildByNameDepthFirst("ConfirmBtn");
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(stepUntil([this, confirm] { return ready(RewardBoxFlag) && confirm->isVisible(); }));
        step(0.5f);
        ASSERT_TRUE(player.tapWidget(screen, "ConfirmBtn"));
        if (*next) {
            ASSERT_TRUE(stepUntil([this] { return pushes(RewardBoxFlag) == 2; }, 300));
            EXPECT_EQ(topUI()->getFromUiIntent().param, "StarBox");
            EXPECT_FALSE(storage->haveRewardBox(CrownBox));
            EXPECT_EQ(pushes(LevelFlag), 0u);
        } else {
            ASSERT_TRUE(stepUntil([this] { return pushes(LevelFlag) == 1; }, 300));
            EXPECT_FALSE(storage->haveRewardBox(StarBox));
            EXPECT_EQ(map->getMapState(), MapUI::Idle);
        }
    }
}

// A full box with neither its picture (the box armatures missing) nor its screen (the layout
// does not load): it stays full for the next visit and the map comes to rest, touchable.
TEST_F(MapRewards, AFullBoxWithoutItsPictureOrItsScreenLeavesNoBusyMap) {
    engine::skeletal::Factory::getInstance()->removeSkeletonData("level");
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/no_reward_box");
    engine::LayoutLoader::clearCache();
    for (BoxId full : {CrownBox, StarBox}) {
        SCOPED_TRACE(full);
        box(CrownBox, 2, StateRunning, 5, 5);
        box(StarBox, 3, StateRunning, 20, 20);
        box(full, 20, StateReady, 20, 20);
        MapUI* map = openMap();
        ASSERT_EQ(map->getCrownBox(), nullptr);
        ASSERT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Idle; }));
        step(0.5f);
        EXPECT_TRUE(loggedAbout("43 (RewardBoxUI) cannot be made")) << ::testing::PrintToString(logged);
        EXPECT_EQ(map->getUIState(), ReadyState);
        EXPECT_TRUE(map->isTouchAvailable());
        EXPECT_TRUE(storage->haveRewardBox(full));
        manager->removeAllUI(nullptr);
        stepFrames(1);
        logged.clear();
    }
}

}  // namespace
}  // namespace quorvane::test
