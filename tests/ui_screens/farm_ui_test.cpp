// The farm hub: its widgets and buttons, the crowns it collects into the crown box, the box's
// flight to the reward box screen, the queue of pop-ups it opens one at a time, the package
// menu, the back key and its cat.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/screen_list.h"
#include "app/touch_player.h"
#include "data/reward_box.h"
#include "engine/layout_loader.h"
#include "engine/list_view.h"
#include "engine/loading_bar.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "game/cat.h"
#include "platform/iap_manager.h"
#include "platform/social_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/farm_ui.h"
#include "ui/level_ui.h"
#include "ui/reward_box_ui.h"

namespace quorvane::test {
namespace {

class Hub : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        // Screens of later work stand in as plain ones where a test names them.
        SceneManager::setScreenMaker([this](UIFlag flag) -> BaseUI* {
            return standIns.count(flag) ? createScreen<BaseUI>("Plain") : nullptr;
        });
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        manager->setSceneFlag(FarmFlag);
        storage->getPlayer()->level = 5;
        game->setCurrentLevel(4);
        setHearts(5, StateRunning);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        registerScreens();  // what a test took away
        LevelScreensFixture::TearDown();
    }
    // A screen that cannot be made for this test, as one not built or whose layout fails.
    void withoutScreens(std::initializer_list<UIFlag> flags) {
        for (UIFlag flag : flags) SceneManager::registerScreen(flag, nullptr);
    }

    // The hub as the loading screen opens it, without an opener.
    FarmUI* openHub() { return openAs<FarmUI>(FarmFlag); }
    // Frames until the condition holds; false when it did not within `frames`.
    bool stepUntil(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // The hub opened and come to its first idle moment (its crowns collected, its pop-ups run).
    FarmUI* settledHub() {
        FarmUI* hub = openHub();
        if (hub) {
            EXPECT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }));
        }
        return hub;
    }
    bool ready(UIFlag flag) const {
        const BaseUI* top = topUI();
        return top && top->getUIFlag() == flag && top->isTouchAvailable();
    }
    void crownBox(int amount, int state, int target, int base) {
        zone::RewardBox* box = storage->getRewardBox(CrownBox);
        box->amount = amount;
        box->state = state;
        box->target_amount = target;
        box->base_amount = base;
    }
    std::string boxText(FarmUI* hub) { return hub->getCrownBoxText() ? hub->getCrownBoxText()->getString() : "?"; }
    // What the settings file on disk holds for a key, as JSON: what a kill at this moment leaves.
    int storedInt(const std::string& key, const char* member) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return -1;
        auto it = values.find(key);
        if (it == values.end()) return -1;
        rapidjson::Document doc;
        doc.Parse(it->second.c_str());
        if (!doc.IsObject() || !doc.HasMember(member) || !doc[member].IsInt()) return -1;
        return doc[member].GetInt();
    }
    bool loggedAbout(const std::string& text) const {
        for (const std::string& line : logged) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void rateDue() {
        storage->getPlayer()->level = 25;
        storage->setRate(false);
        SocialManager::getInstance()->addRateAmount(SocialManager::kRateThreshold);
        ASSERT_TRUE(SocialManager::getInstance()->isReadyRate());
    }

    std::set<int> standIns;
    std::vector<std::string> logged;
    play::TouchPlayer player;
};

// --- widgets and buttons -------------------------------------------------------------------------

TEST_F(Hub, TheStartButtonCarriesTheHighestUnlockedLevelAndTheShopShowsOnlyWhenPurchasesAreAllowed) {
    for (bool purchases : {false, true}) {
        SCOPED_TRACE(purchases);
        IapManager::getInstance()->setIapAllow(purchases);
        storage->getPlayer()->level = purchases ? 12 : 400;  // above 340 the button shows 340
        FarmUI* hub = openHub();
        ASSERT_NE(hub, nullptr);
        engine::Node* start = hub->getDownNode()->findChildByNameDepthFirst("StartBtn");
        EXPECT_EQ(start->getTag(), purchases ? 12 : 340);
        EXPECT_EQ(hub->getLevelText()->getString(), purchases ? "12" : "340");
        EXPECT_EQ(hub->getDownNode()->findChildByNameDepthFirst("ShopBtn")->isVisible(), purchases);
        EXPECT_EQ(hub->getDownNode()->findChildByNameDepthFirst("MoreBtn")->isVisible(), !purchases);
        ASSERT_NE(hub->getLotteryTip(), nullptr);
        ASSERT_NE(hub->getDailyTip(), nullptr);
        EXPECT_FALSE(hub->getDailyTip()->isVisible());
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(Hub, AnEmptyCurrentLevelTakesTheSaveStoresOne) {
    game->setCurrentLevel(0);
    openHub();
    EXPECT_EQ(game->getCurrentLevel(), storage->getCurrentLevel());
    EXPECT_NE(game->getCurrentLevel(), 0);
}

TEST_F(Hub, EachButtonOpensItsScreenOverTheHubAtItsDepth) {
    standIns = {SetFlag, MoreFlag, LuckyDrawFlag, DailyRewardFlag, StarRewardFlag};
    struct Case {
        const char* button;
        UIFlag flag;
        int z;
    };
    const Case cases[] = {{"SetBtn", SetFlag, 1002},         {"MoreBtn", MoreFlag, 1002},
                          {"LotteryBtn", LuckyDrawFlag, 1002}, {"DailyBtn", DailyRewardFlag, 1002},
                          {"StarBtn", StarRewardFlag, 1000}};
    FarmUI* hub = settledHub();
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(ready(FarmFlag));
        ASSERT_TRUE(player.tapWidget(hub, c.button));
        BaseUI* top = topUI();
        ASSERT_NE(top, hub);
        EXPECT_EQ(top->getUIFlag(), c.flag);
        EXPECT_EQ(top->getLocalZOrder(), c.z);
        EXPECT_EQ(top->getOpener(), hub);  // the hub stays beneath and hears the result
        EXPECT_TRUE(hub->isVisible());
        pressBack();
        stepFrames(1);
        EXPECT_EQ(topUI(), hub);
    }
    // The crown box button only answers the press.
    ASSERT_TRUE(player.tapWidget(hub, "CrownBtn"));
    EXPECT_EQ(topUI(), hub);
    EXPECT_TRUE(hub->isTouchAvailable());
}

TEST_F(Hub, AButtonWhoseScreenIsNotBuiltLeavesTheHubReadyAndAFlowerRoomThatCannotBeMadeBringsItBackInSight) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/no_flower_room");
    engine::LayoutLoader::clearCache();
    withoutScreens({DailyRewardFlag});
    FarmUI* hub = settledHub();
    ASSERT_TRUE(player.tapWidget(hub, "DailyBtn"));
    EXPECT_EQ(topUI(), hub);
    EXPECT_TRUE(hub->isTouchAvailable());

    // The flower room is pushed once the hub has hidden; its layout does not load, so the hub
    // comes back, visible and taking touches, with the top bar.
    ASSERT_TRUE(player.tapWidget(hub, "FlowerBtn"));
    EXPECT_EQ(hub->getUIState(), HideState);
    ASSERT_TRUE(stepUntil([hub] { return hub->isTouchAvailable(); }, 120));
    EXPECT_TRUE(hub->isVisible());
    EXPECT_EQ(topUI(), hub);
}

TEST_F(Hub, StartOpensTheLevelStartScreenAndClearsTheContinueFlagSoNoSecondOneIsQueued) {
    FarmUI* hub = settledHub();
    game->setContinue(true);
    ASSERT_TRUE(player.tapWidget(hub, "StartBtn"));
    EXPECT_FALSE(game->isContinue());
    ASSERT_NE(topUI(), hub);
    EXPECT_EQ(topUI()->getUIFlag(), LevelFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(topUI()->getLocalZOrder(), 1000);
    // The cat jumps onto the start screen's panel.
    EXPECT_NE(hub->getCat(), nullptr);
    EXPECT_EQ(game->getCat(), hub->getCat());

    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    ASSERT_TRUE(player.tapWidget(topUI(), "ExitBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FarmFlag); }));
    hub->autoPopupUI();
    EXPECT_EQ(topUI(), hub);
    EXPECT_EQ(manager->pendingCount(), 0u);
}

TEST_F(Hub, AllLevelsPassedTheStartButtonSaysComeSoonAndTheContinueFlagOpensNothing) {
    storage->getPlayer()->level = 341;
    storage->getLuckyDraw()->state = StateRunning;  // no wheel to offer
    game->setContinue(true);
    FarmUI* hub = settledHub();
    EXPECT_EQ(topUI(), hub);
    EXPECT_EQ(pushes(LevelFlag), 0u);
    ASSERT_TRUE(player.tapWidget(hub, "StartBtn"));
    ASSERT_NE(topUI(), nullptr);
    EXPECT_EQ(topUI()->getUIFlag(), RequestFlag);
    EXPECT_EQ(pushes(LevelFlag), 0u);
    step(1.5f);  // it closes after 1 s
    EXPECT_EQ(topUI(), hub);
}

// --- the back key ---------------------------------------------------------------------------------

TEST_F(Hub, TheBackKeyOpensTheExitDialogOnlyWhileTheHubTakesTouches) {
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Entering; }));
    pressBack();  // busy: the crowns are on their way
    EXPECT_EQ(pushes(ExitFlag), 0u);
    ASSERT_TRUE(stepUntil([hub] { return hub->isTouchAvailable(); }));
    pressBack();
    ASSERT_EQ(pushes(ExitFlag), 1u);
    EXPECT_EQ(topUI()->getUIFlag(), ExitFlag);
    EXPECT_EQ(topUI()->getLocalZOrder(), 1004);
    EXPECT_EQ(topUI()->getOpener(), hub);
}

// --- the crowns -----------------------------------------------------------------------------------

TEST_F(Hub, TheBoxTextCountsTheCurrentTierAndTheBarIsAlwaysFull) {
    struct Case {
        int amount, state, target, base;
        const char* text;
    };
    const Case cases[] = {{25, StateRunning, 30, 10, "5/10"},
                          {18, StateRunning, 30, 10, "0/10"},   // never below 0
                          {30, StateRunning, 30, 10, "10/10"},  // reached: the whole tier
                          {12, StateReady, 30, 10, "10/10"},
                          {12, StateUnset, 30, 10, ""},
                          {2147483647, StateRunning, -2147483647, 2147483647, "2147483647/2147483647"}};
    for (const Case& c : cases) {
        zone::RewardBox box;
        box.amount = c.amount;
        box.state = c.state;
        box.target_amount = c.target;
        box.base_amount = c.base;
        EXPECT_EQ(FarmUI::boxText(box), c.text) << c.amount << " " << c.state;
    }
    crownBox(25, StateRunning, 30, 10);
    FarmUI* hub = openHub();
    EXPECT_EQ(boxText(hub), "5/10");
    ASSERT_NE(hub->getCrownBoxBar(), nullptr);
    EXPECT_FLOAT_EQ(hub->getCrownBoxBar()->getPercent(), 100.0f);
    ASSERT_NE(hub->getCrownBox(), nullptr);
    EXPECT_EQ(hub->getCrownBox()->getAnimation()->getLastAnimationName(), "idle");
}

TEST_F(Hub, AnEarnedCrownIsCountedTwoAndAHalfSecondsAfterItAppearsAndSavedWithItsBox) {
    for (int state : {StateFirstCrown, StateReplayCrown}) {
        SCOPED_TRACE(state);
        storage->getLevel(4).state = state;
        crownBox(25, StateRunning, 30, 10);
        clearRecords();
        FarmUI* hub = openHub();
        ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Entering; }));
        EXPECT_EQ(hub->getUIState(), BusyState);
        step(0.5f);  // the crown appears
        ASSERT_NE(hub->getObtainedCrown(), nullptr);
        EXPECT_EQ(sounds(), (std::vector<int>{56, 62}));
        step(2.45f);
        EXPECT_EQ(boxText(hub), "5/10");
        EXPECT_EQ(storage->getLevel(4).state, state);
        step(0.1f);
        EXPECT_EQ(boxText(hub), "6/10");
        EXPECT_EQ(storage->getLevel(4).state, StateDone);
        EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, 26);
        EXPECT_EQ(storedInt("level_4", "state"), StateDone);
        EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
        EXPECT_TRUE(hub->isTouchAvailable());
        // Collected once: the hub's next visit shows no crown.
        manager->removeAllUI(nullptr);
        stepFrames(1);
        clearRecords();
        FarmUI* again = settledHub();
        EXPECT_EQ(boxText(again), "6/10");
        EXPECT_EQ(sounds(), std::vector<int>{});
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(Hub, NoCrownEarnedTheHubGoesStraightOnToItsPopUps) {
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Entering; }));
    step(0.45f);
    EXPECT_EQ(hub->getUIState(), BusyState);
    step(0.1f);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
    EXPECT_TRUE(hub->isTouchAvailable());
    EXPECT_EQ(hub->getObtainedCrown(), nullptr);
    EXPECT_EQ(sounds(), std::vector<int>{});
}

// A crown earned on a level that is no longer the current one (the game was killed between
// the win and the hub) is collected too, after the current level's.
TEST_F(Hub, EveryEarnedCrownIsCollectedTheCurrentLevelsFirst) {
    storage->getLevel(2).state = StateReplayCrown;
    storage->getLevel(4).state = StateFirstCrown;
    crownBox(0, StateRunning, 5, 5);
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Entering; }));
    step(3.05f);
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
    EXPECT_EQ(storage->getLevel(2).state, StateReplayCrown);
    EXPECT_EQ(boxText(hub), "1/5");
    EXPECT_EQ(hub->getUIState(), BusyState);
    step(2.5f);
    EXPECT_EQ(storage->getLevel(2).state, StateDone);
    EXPECT_EQ(boxText(hub), "2/5");
    EXPECT_EQ(storedInt("level_2", "state"), StateDone);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
}

TEST_F(Hub, TheCrownThatFillsTheBoxFliesItToTheRewardBoxScreenAndTheBoxDropsBackWithItsNextTier) {
    storage->getLevel(4).state = StateFirstCrown;
    crownBox(4, StateRunning, 5, 5);
    const int gold = this->gold();
    game->setContinue(true);
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Entering; }));
    step(3.05f);
    EXPECT_EQ(boxText(hub), "5/5");
    EXPECT_EQ(hub->getMapState(), FarmUI::CrownBoxFlying);
    EXPECT_EQ(hub->getUIState(), BusyState);
    // A kill now keeps the crown and the full box: both were written together.
    EXPECT_EQ(storedInt("level_4", "state"), StateDone);
    EXPECT_EQ(storedInt(storage->getStorageKey(CrownBoxSection), "state"), StateReady);
    EXPECT_EQ(hub->getCrownBox()->getAnimation()->getLastAnimationName(), "fly");

    step(0.3f);
    EXPECT_EQ(pushes(RewardBoxFlag), 0u);
    step(0.1f);  // the 0.4 s flight is over
    ASSERT_EQ(pushes(RewardBoxFlag), 1u);
    auto* box = dynamic_cast<RewardBoxUI*>(topUI());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getFromUiIntent().param, "CrownBox");
    EXPECT_EQ(box->getLocalZOrder(), 1002);
    EXPECT_EQ(pushes(LevelFlag), 0u);  // the box comes before the pop-ups

    engine::Node* confirm = box->findChildByNameDepthFirst("ConfirmBtn");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(stepUntil([this, confirm] { return ready(RewardBoxFlag) && confirm->isVisible(); }));
    step(0.5f);  // the button grows in
    ASSERT_TRUE(player.tapWidget(box, "ConfirmBtn"));
    EXPECT_EQ(this->gold(), gold + 100);  // the first tier's reward, once
    ASSERT_TRUE(stepUntil([this] { return pushes(LevelFlag) == 1; }, 120));
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
    EXPECT_EQ(boxText(hub), "0/10");  // the next tier: 5 to 15
    EXPECT_EQ(hub->getCrownBox()->getAnimation()->getLastAnimationName(), "idle");
    // It jumps back into its place from (150, 0) in 0.3 s.
    const float x = hub->getCrownBox()->getPosition().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LE(x, 150.0f);
    step(0.35f);
    EXPECT_NEAR(hub->getCrownBox()->getPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(hub->getCrownBox()->getPosition().y, 0.0f, 1e-3f);
    EXPECT_EQ(this->gold(), gold + 100);
    EXPECT_EQ(topUI()->getUIFlag(), LevelFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
}

// More crowns than one tier holds: after its screen the box, still full, flies again at once and
// its screen opens again for the next tier, each tier paid once; then the pop-ups.
TEST_F(Hub, ABoxStillFullAfterItsScreenFliesAgainForTheNextTier) {
    storage->getLevel(4).state = StateFirstCrown;
    crownBox(14, StateRunning, 5, 5);
    const int gold = this->gold();
    game->setContinue(true);
    FarmUI* hub = openHub();
    for (int tier = 0; tier < 2; ++tier) {
        SCOPED_TRACE(tier);
        ASSERT_TRUE(stepUntil([this, tier] { return pushes(RewardBoxFlag) == static_cast<size_t>(tier + 1); }));
        EXPECT_EQ(hub->getUIState(), OpenState);
        auto* box = dynamic_cast<RewardBoxUI*>(topUI());
        ASSERT_NE(box, nullptr);
        engine::Node* confirm = box->findChildByNameDepthFirst("ConfirmBtn");
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(stepUntil([this, confirm] { return ready(RewardBoxFlag) && confirm->isVisible(); }));
        step(0.5f);  // the button grows in
        ASSERT_TRUE(player.tapWidget(box, "ConfirmBtn"));
        stepFrames(1);
        if (tier == 0) {
            EXPECT_EQ(hub->getMapState(), FarmUI::CrownBoxFlying);
            EXPECT_EQ(hub->getUIState(), BusyState);
            EXPECT_EQ(pushes(LevelFlag), 0u);
        }
    }
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(pushes(RewardBoxFlag), 2u);
    EXPECT_EQ(this->gold(), gold + 100 + 150);
    EXPECT_EQ(storage->getRewardBox(CrownBox)->index, 2);
    EXPECT_EQ(boxText(hub), "0/15");
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
}

// A reward box screen that cannot be made (its layout does not load) leaves no busy hub behind:
// the box drops back, stays full for the next visit, and the pop-ups run.
TEST_F(Hub, AFullBoxWhoseScreenCannotBeMadeDropsBackAndTheHubGoesOn) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/no_reward_box");
    engine::LayoutLoader::clearCache();
    crownBox(5, StateReady, 5, 5);
    game->setContinue(true);
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_TRUE(loggedAbout("43 (RewardBoxUI) cannot be made")) << ::testing::PrintToString(logged);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
    EXPECT_TRUE(storage->haveRewardBox(CrownBox));
    EXPECT_EQ(boxText(hub), "5/5");
    // Back on the hub, the box does not fly again this visit.
    ASSERT_TRUE(player.tapWidget(topUI(), "ExitBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FarmFlag); }));
    step(1.0f);
    EXPECT_EQ(hub->getMapState(), FarmUI::Idle);
    EXPECT_TRUE(hub->isTouchAvailable());
    EXPECT_EQ(pushes(RewardBoxFlag), 0u);
}

// With its screen unmade, the box does not hand its turn to an offer queued before the hub came:
// the crowns still waiting are collected and the hub's own pop-ups are queued behind the offer.
TEST_F(Hub, AFullBoxWhoseScreenCannotBeMadeLeavesTheRestOfTheVisitToRunInOrder) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/no_reward_box");
    engine::LayoutLoader::clearCache();
    standIns = {StarterPackFlag};
    IapManager::getInstance()->setIapAllow(true);
    storage->getStarterPack()->state = StateOffer;
    storage->getLuckyDraw()->state = StateRunning;  // no wheel to offer
    storage->getLevel(4).state = StateFirstCrown;
    storage->getLevel(2).state = StateFirstCrown;
    crownBox(4, StateRunning, 5, 5);
    game->setContinue(true);
    FarmUI* hub = openHub();
    ASSERT_TRUE(stepUntil([this] { return ready(StarterPackFlag); }));
    EXPECT_TRUE(loggedAbout("43 (RewardBoxUI) cannot be made")) << ::testing::PrintToString(logged);
    EXPECT_EQ(storage->getLevel(4).state, StateDone);
    EXPECT_EQ(storage->getLevel(2).state, StateDone);
    EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, 6);
    EXPECT_EQ(storedInt("level_2", "state"), StateDone);
    EXPECT_EQ(topUI()->getOpener(), hub);
    EXPECT_EQ(manager->pendingCount(), 1u);  // the level start screen waits behind the offer
    pressBack();
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(pushes(RewardBoxFlag), 0u);
}

// Neither the box to fly nor its screen: the hub takes touches all the same, with nothing over it.
TEST_F(Hub, AFullBoxWithoutItsDisplayOrItsScreenLeavesTheHubTakingTouches) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/no_reward_box");
    engine::LayoutLoader::clearCache();
    engine::skeletal::Factory::getInstance()->removeSkeletonData("level");
    storage->getLuckyDraw()->state = StateRunning;  // no wheel to offer
    crownBox(5, StateReady, 5, 5);
    FarmUI* hub = openHub();
    ASSERT_EQ(hub->getCrownBox(), nullptr);
    ASSERT_TRUE(stepUntil([hub] { return hub->getMapState() == FarmUI::Idle; }));
    stepFrames(2);
    EXPECT_EQ(topUI(), hub);
    EXPECT_TRUE(hub->isTouchAvailable());
    pressBack();
    EXPECT_EQ(pushes(ExitFlag), 1u);
}

// --- the pop-up queue -----------------------------------------------------------------------------

TEST_F(Hub, DuePopUpsOpenOneAtATimeHighestCodeFirstAndTheLevelStartScreenLast) {
    standIns = {DailyRewardFlag};
    storage->getDailyReward()->state = StateAvailable;
    storage->getLuckyDraw()->state = StateRunning;
    ASSERT_NO_FATAL_FAILURE(rateDue());
    game->setContinue(true);  // a won level left with Next
    FarmUI* hub = settledHub();
    ASSERT_NE(topUI(), hub);
    EXPECT_EQ(topUI()->getUIFlag(), DailyRewardFlag);
    EXPECT_EQ(topUI()->getLocalZOrder(), 1002);
    EXPECT_EQ(manager->pendingCount(), 2u);  // the rating prompt and the level start screen wait
    pressBack();  // the daily reward closes
    ASSERT_TRUE(stepUntil([this] { return ready(RateFlag); }));
    EXPECT_EQ(topUI()->getOpener(), hub);
    ASSERT_TRUE(player.tapWidget(topUI(), "ExitBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "25");
    EXPECT_EQ(manager->pendingCount(), 0u);
    const std::vector<int> opened = pushedFlags();
    EXPECT_EQ(std::vector<int>(opened.begin() + 1, opened.end()),
              (std::vector<int>{DailyRewardFlag, RateFlag, LevelFlag}));
}

// A queued code without a screen (not built yet, or a layout that does not load) is logged and
// dropped; the next one opens, so the level start screen still comes.
TEST_F(Hub, AQueuedScreenThatCannotBeMadeIsLoggedAndTheNextOneOpens) {
    withoutScreens({DailyRewardFlag, StarterPackFlag, SpecialPackFlag, LuckyDrawFlag});
    storage->getDailyReward()->state = StateAvailable;
    storage->getLuckyDraw()->state = StateRunning;
    game->setContinue(true);
    FarmUI* hub = settledHub();
    ASSERT_NE(topUI(), hub);
    EXPECT_EQ(topUI()->getUIFlag(), LevelFlag);
    EXPECT_EQ(manager->pendingCount(), 0u);
    EXPECT_TRUE(loggedAbout("34 (DailyRewardUI) cannot be made")) << ::testing::PrintToString(logged);

    // Nothing that can be made: the hub stays idle and takes touches.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    game->setContinue(false);
    for (UIFlag flag : {StarterPackFlag, SpecialPackFlag, LuckyDrawFlag}) manager->insertUiItent(flag, PushAtStart, 1002, "");
    FarmUI* again = settledHub();
    EXPECT_EQ(topUI(), again);
    EXPECT_TRUE(again->isTouchAvailable());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(manager->pendingCount(), 0u);
}

TEST_F(Hub, AScreenClosingWithLvlQueuesAndOpensTheStartScreenOfTheHighestUnlockedLevel) {
    standIns = {StarRewardFlag};
    FarmUI* hub = settledHub();
    ASSERT_TRUE(player.tapWidget(hub, "StarBtn"));
    BaseUI* panel = topUI();
    ASSERT_EQ(panel->getUIFlag(), StarRewardFlag);
    UiIntent result = panel->getFromUiIntent();
    result.param = "lvl";
    panel->setFromUiIntent(result);
    pressBack();
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(topUI()->getOpener(), hub);
}

// Only the card that is queued marks its item as announced; an item whose card cannot be
// queued yet (one card already waits) keeps its mark for a later visit.
TEST_F(Hub, ANewItemIsMarkedAnnouncedOnlyWhenItsCardIsQueued) {
    storage->getItem(RainbowBall)->state = StateNew;
    storage->getItem(FireBall)->state = StateNew;
    manager->insertUiItent(NewItemFlag, PushAtStart, 1000, std::to_string(static_cast<int>(LightningBall)));
    FarmUI* hub = settledHub();
    ASSERT_NE(topUI(), hub);
    EXPECT_EQ(topUI()->getUIFlag(), NewItemFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, std::to_string(static_cast<int>(LightningBall)));
    EXPECT_EQ(storage->getItem(RainbowBall)->state, StateNew);
    EXPECT_EQ(storage->getItem(FireBall)->state, StateNew);
    ASSERT_TRUE(stepUntil([this] { return ready(NewItemFlag); }));
    ASSERT_TRUE(player.tapWidget(topUI(), "ConfirmBtn"));
    ASSERT_TRUE(stepUntil([this, hub] { return topUI() == hub && hub->isTouchAvailable(); }));

    // The next visit shows the first one in item order, and marks only it.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    settledHub();
    ASSERT_EQ(topUI()->getUIFlag(), NewItemFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, std::to_string(static_cast<int>(RainbowBall)));
    EXPECT_EQ(storage->getItem(RainbowBall)->state, StateUnlocked);
    EXPECT_EQ(storedInt("RainbowBall", "state"), StateUnlocked);
    EXPECT_EQ(storage->getItem(FireBall)->state, StateNew);
}

TEST_F(Hub, TheTipsShowWithinASecondWhatIsAvailable) {
    FarmUI* hub = settledHub();
    storage->getDailyReward()->state = StateAvailable;
    storage->getLuckyDraw()->state = StateFree;
    step(1.05f);
    EXPECT_TRUE(hub->getDailyTip()->isVisible());
    EXPECT_TRUE(hub->getLotteryTip()->isVisible());
    storage->getDailyReward()->state = StateTaken;
    storage->getLuckyDraw()->state = StateRunning;
    step(1.05f);
    EXPECT_FALSE(hub->getDailyTip()->isVisible());
    EXPECT_FALSE(hub->getLotteryTip()->isVisible());
}

// --- the package menu -----------------------------------------------------------------------------

TEST_F(Hub, AStarterOfferReadyToStartIsQueuedAndOneRunningShowsInTheMenuWhileItRuns) {
    IapManager::getInstance()->setIapAllow(true);
    storage->getStarterPack()->state = StateOffer;
    FarmUI* hub = openHub();
    const UiIntent* queued = manager->findUiItent();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->flag, StarterPackFlag);
    EXPECT_EQ(queued->z, 1000);
    EXPECT_TRUE(hub->getMenuList()->getItems().empty());
    manager->removeAllUI(nullptr);
    manager->removeUiItent(StarterPackFlag);
    stepFrames(1);

    storage->getStarterPack()->state = StateRunning;
    hub = openHub();
    ASSERT_NE(hub->getMenuList()->getItemByTag(StarterPackFlag), nullptr);
    ASSERT_NE(hub->getStarterPack(), nullptr);
    EXPECT_EQ(manager->findUiItent(), nullptr);
    for (int state : {StateWaiting, StateNew}) {
        storage->getStarterPack()->state = state;
        step(0.1f);
        EXPECT_EQ(hub->getMenuList()->getItemByTag(StarterPackFlag), nullptr) << state;
        EXPECT_EQ(hub->getStarterPack(), nullptr);
        storage->getStarterPack()->state = StateRunning;
        step(0.1f);
        EXPECT_NE(hub->getMenuList()->getItemByTag(StarterPackFlag), nullptr) << state;
        EXPECT_NE(hub->getStarterPack(), nullptr);
    }
    EXPECT_EQ(hub->getMenuList()->getItems().size(), 1u);
}

TEST_F(Hub, TheSpecialEntryIsAddedOnlyPastLevelTwentyOneWithoutAStarterOfferAndWithPurchases) {
    struct Case {
        bool purchases;
        int starter;
        int level;
        bool entry;
    };
    const Case cases[] = {{true, StateLocked, 22, true},  {true, StateLocked, 21, false},
                          {true, StateWaiting, 40, true}, {true, StateRunning, 40, false},
                          {true, StateOffer, 40, false},  {false, StateLocked, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.starter) + " " + std::to_string(c.level));
        IapManager::getInstance()->setIapAllow(c.purchases);
        storage->getStarterPack()->state = c.starter;
        storage->getPlayer()->level = c.level;
        FarmUI* hub = openHub();
        EXPECT_EQ(hub->getMenuList()->getItemByTag(SpecialPackFlag) != nullptr, c.entry);
        EXPECT_EQ(hub->getSpecialPack() != nullptr, c.entry);
        manager->removeAllUI(nullptr);
        while (const UiIntent* queued = manager->findUiItent()) manager->removeUiItent(queued->flag);
        stepFrames(1);
    }
}

TEST_F(Hub, APackageEntryOpensItsOfferAndItsDisplayCyclesThroughItsFourClips) {
    standIns = {SpecialPackFlag};
    IapManager::getInstance()->setIapAllow(true);
    storage->getPlayer()->level = 30;
    storage->getLuckyDraw()->state = StateRunning;  // no wheel to offer
    FarmUI* hub = settledHub();
    engine::skeletal::ArmatureDisplay* pack = hub->getSpecialPack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getPosition(), engine::Vec2(60.0f, 60.0f));
    // idle1 twice (2 s), change1 once at 1.5 (1/3 s), idle2 three times (3 s), change2, idle1.
    std::vector<std::string> seen{pack->getAnimation()->getLastAnimationName()};
    for (int frame = 0; frame < 60 * 7; ++frame) {
        stepFrames(1);
        const std::string& now = pack->getAnimation()->getLastAnimationName();
        if (now != seen.back()) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"idle1", "change1", "idle2", "change2", "idle1"}));

    engine::Node* entry = hub->getMenuList()->getItemByTag(SpecialPackFlag);
    ASSERT_NE(entry, nullptr);
    tap(dynamic_cast<engine::ui::Widget*>(entry)->getWorldCenter());
    ASSERT_NE(topUI(), hub);
    EXPECT_EQ(topUI()->getUIFlag(), SpecialPackFlag);
    EXPECT_EQ(topUI()->getLocalZOrder(), 1002);
}

// --- the cat ----------------------------------------------------------------------------------------

TEST_F(Hub, TheHubsCatIsTheGameManagersUntilTheHubGoes) {
    FarmUI* hub = openHub();
    Cat* cat = hub->getCat();
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(game->getCat(), cat);
    EXPECT_EQ(cat->getParent(), hub->getCenterPanel());
    EXPECT_EQ(cat->getTag(), FarmUI::kCatTag);
    EXPECT_EQ(cat->getLocalZOrder(), FarmUI::kCatTag);
    EXPECT_EQ(cat->getPosition(), engine::Vec2(280.0f, 350.0f));
    EXPECT_NE(cat->getBody(), nullptr);
    EXPECT_EQ(cat->getSightLine(), nullptr);  // no aim line on the hub
    manager->removeAllUI(nullptr);
    for (BaseUI* ui : held_) ui->release();
    held_.clear();
    stepFrames(2);
    EXPECT_EQ(game->getCat(), nullptr);
}

}  // namespace
}  // namespace quorvane::test
