// The level start screen: Play and its hearts, the pre-level props, the bonus box and the
// back key.
#include <gtest/gtest.h>

#include "data/json_tool.h"
#include "engine/skeletal_armature.h"
#include "game/bubble.h"
#include "scene/guide_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/level_ui.h"

namespace quorvane::test {
namespace {

class LevelStart : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        // The prop offer is another screen's: a plain one stands in for it.
        SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
            return flag == PropFlag ? createScreen<BaseUI>("Plain") : nullptr;
        });
        manager->setSceneFlag(FarmFlag);
        for (ItemID id : {MagicArray, AddFive}) {
            Item* item = storage->getItem(id);
            item->state = StateUnlocked;
            item->amount = 0;
        }
        game->gameInfo = GameInfo();
    }
    LevelUI* openLevel(int level) {
        LevelUI* ui = openAs<LevelUI>(LevelFlag, std::to_string(level));
        step(0.5f);  // the entry clip
        return ui;
    }
    void setUnlock(int level) { storage->getPlayer()->level = level; }
    const GameInfo& info() { return game->gameInfo; }
};

TEST_F(LevelStart, EndlessHeartsSpendNoneAndTheLevelStartsOneAndAHalfSecondsAfterPlay) {
    setHearts(4, StateUnlimited, 3600);
    LevelUI* ui = openLevel(5);
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->getUIState(), ReadyState);
    ASSERT_TRUE(press("PlayBtn"));
    EXPECT_EQ(ui->getUIState(), BusyState);
    step(1.45f);
    EXPECT_EQ(pushes(TransitionFlag), 0u);  // the heart is still flying, or the 0.5 s wait runs
    step(0.1f);
    EXPECT_EQ(pushes(TransitionFlag), 1u);
    EXPECT_EQ(game->getCurrentLevel(), 5);
    EXPECT_EQ(storage->getHeart()->amount, 4);
}

TEST_F(LevelStart, PlaySpendsOneHeartAndALevelThatCannotLoadGivesItBack) {
    setHearts(5, StateRunning);
    LevelUI* ui = openLevel(341);  // no file for level 341
    ASSERT_TRUE(press("PlayBtn"));
    EXPECT_EQ(storage->getHeart()->amount, 4);
    step(1.6f);
    EXPECT_EQ(storage->getHeart()->amount, 5);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    EXPECT_EQ(pushes(TransitionFlag), 0u);
    EXPECT_EQ(topUI(), ui);
}

// The screen taken away before the level it paid for starts (by a change of place while the
// heart flies, or during the wait after it): the heart comes back, on the disk too, and no level
// starts behind the player's back.
TEST_F(LevelStart, AScreenGoneBeforeItsLevelStartsGivesTheHeartBack) {
    struct Case {
        const char* name;
        float after;  // seconds after Play
        bool change;  // a change of place to the hub begins, rather than the screens being removed
    };
    const Case cases[] = {
        {"removed while the heart flies", 0.4f, false},
        {"removed in the wait after it", 1.2f, false},
        {"a change of place begun while it flies", 0.4f, true},
        {"a change of place begun just before the level would start", 1.45f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHearts(5, StateRunning);
        storage->saveHeart();
        openLevel(5);
        ASSERT_TRUE(press("PlayBtn"));
        EXPECT_EQ(storage->getHeart()->amount, 4);
        step(c.after);
        if (c.change) {
            manager->changeUI(LoadFlag, FarmFlag, FarmFlag);
        } else {
            manager->removeAllUI(nullptr);
        }
        step(1.5f);
        EXPECT_EQ(storage->getHeart()->amount, 5);
        EXPECT_EQ(pushes(TransitionFlag), 0u);
        zone::Heart disk;
        ASSERT_EQ(JsonTool::formatHeart(disk, onDisk(storage->getStorageKey(HeartSection))), "success");
        EXPECT_EQ(disk.amount, 5);
        step(3.0f);  // the change of place, when one began, comes to its end
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// A screen that closes after starting its level keeps the heart spent.
TEST_F(LevelStart, AHeartSpentOnALevelThatStartedStaysSpent) {
    setHearts(5, StateRunning);
    openLevel(5);
    ASSERT_TRUE(press("PlayBtn"));
    step(1.6f);
    ASSERT_EQ(pushes(TransitionFlag), 1u);
    LevelUI* ui = dynamic_cast<LevelUI*>(held_.back());
    step(1.0f);
    ASSERT_EQ(ui->getParent(), nullptr);  // closed with its clip
    EXPECT_EQ(storage->getHeart()->amount, 4);
    zone::Heart disk;
    ASSERT_EQ(JsonTool::formatHeart(disk, onDisk(storage->getStorageKey(HeartSection))), "success");
    EXPECT_EQ(disk.amount, 4);  // the change of place saved it
}

TEST_F(LevelStart, NoHeartsAndNoGuideOpensTheHeartRefillAndSpendsNothing) {
    setHearts(0, StateRunning);
    LevelUI* ui = openLevel(5);
    ASSERT_TRUE(press("PlayBtn"));
    step(0.5f);  // this screen hides first
    EXPECT_EQ(pushes(HeartFlag), 1u);
    EXPECT_EQ(storage->getHeart()->amount, 0);
    EXPECT_EQ(pushes(TransitionFlag), 0u);
    EXPECT_EQ(ui->getUIState(), HideState);  // behind the heart screen until it closes
}

TEST_F(LevelStart, AnOwnedPropIsChosenAndUnchosenByItsWidget) {
    storage->getItem(AddFive)->amount = 2;
    openLevel(5);
    ASSERT_TRUE(press("AddFiveProp"));
    EXPECT_TRUE(info().add_five);
    EXPECT_FALSE(info().magic_array);
    ASSERT_TRUE(press("AddFiveProp"));
    EXPECT_FALSE(info().add_five);
    EXPECT_EQ(storage->getItem(AddFive)->amount, 2);  // choosing spends nothing here
    // An owned prop chosen here is paid for when the level uses it.
    ASSERT_TRUE(press("AddFiveProp"));
    EXPECT_FALSE(info().add_five_free);
    EXPECT_TRUE(GameManager::getInstance()->useItem(AddFive));
    EXPECT_EQ(storage->getItem(AddFive)->amount, 1);
}

TEST_F(LevelStart, ALockedPropDoesNothing) {
    storage->getItem(MagicArray)->state = 12;
    storage->getItem(MagicArray)->amount = 3;
    LevelUI* ui = openLevel(5);
    ASSERT_TRUE(press("MagicArrayProp"));
    EXPECT_FALSE(info().magic_array);
    EXPECT_EQ(ui->getPendingProp(), NoItem);
}

TEST_F(LevelStart, APropBoughtThroughTheOfferIsChosenOnceTheShowClipEnds) {
    LevelUI* ui = openLevel(5);
    ASSERT_TRUE(press("AddFiveProp"));
    EXPECT_EQ(ui->getPendingProp(), AddFive);
    EXPECT_FALSE(info().add_five);
    step(0.5f);  // this screen hides, then the offer comes
    BaseUI* offer = topUI();
    ASSERT_NE(offer, ui);
    ASSERT_EQ(offer->getUIFlag(), PropFlag);
    EXPECT_EQ(offer->getFromUiIntent().param, "3");
    storage->getItem(AddFive)->amount = 1;  // bought there
    offer->onExitUI("exit");
    step(0.1f);
    EXPECT_FALSE(info().add_five);  // the show clip still plays
    step(0.5f);
    EXPECT_TRUE(info().add_five);
    EXPECT_EQ(ui->getPendingProp(), NoItem);
    EXPECT_EQ(ui->getUIState(), ReadyState);
}

TEST_F(LevelStart, AnOfferClosedWithoutBuyingLeavesThePropUnchosen) {
    LevelUI* ui = openLevel(5);
    ASSERT_TRUE(press("MagicArrayProp"));
    step(0.5f);
    ASSERT_EQ(topUI()->getUIFlag(), PropFlag);
    topUI()->onExitUI("exit");
    step(0.6f);
    EXPECT_FALSE(info().magic_array);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    EXPECT_EQ(pushes(PropFlag), 1u);  // nothing more opens
}

TEST_F(LevelStart, BelowUnlockLevelElevenTheBoxOpensFreeAndSetsOneFlag) {
    setUnlock(8);
    LevelUI* ui = openLevel(6);
    ASSERT_NE(ui->getFinger(), nullptr);
    EXPECT_TRUE(ui->getFinger()->isVisible());
    ASSERT_TRUE(press("BoxBtn"));
    EXPECT_EQ(videoRequests(), 0u);
    EXPECT_NE(info().add_five, info().magic_array);
    EXPECT_FALSE(ui->getFinger()->isVisible());
    ASSERT_NE(ui->getBoxBubble(), nullptr);
    EXPECT_EQ(ui->getBoxBubble()->getParent()->getParent(), ui->getBox());  // in the slot "bubble"
    // The box opens once: its button is gone.
    EXPECT_FALSE(press("BoxBtn") && (info().add_five && info().magic_array));
    // The box's prop is a gift: the level that uses it spends none of the player's.
    const ItemID gift = info().add_five ? AddFive : MagicArray;
    EXPECT_TRUE(info().add_five ? info().add_five_free : info().magic_array_free);
    const int owned = storage->getItem(gift)->amount;
    EXPECT_TRUE(GameManager::getInstance()->useItem(gift));
    EXPECT_EQ(storage->getItem(gift)->amount, owned);
}

TEST_F(LevelStart, FromUnlockLevelElevenTheBoxCostsAVideo) {
    setUnlock(15);
    LevelUI* ui = openLevel(12);
    ASSERT_TRUE(press("BoxBtn"));
    EXPECT_EQ(videoRequests(), 1u);
    EXPECT_EQ(ui->getUIState(), BusyState);
    answerVideo(AdsManager::kVideoFailed);
    EXPECT_FALSE(info().add_five || info().magic_array);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    step(2.5f);  // the failure text goes
    ASSERT_TRUE(press("BoxBtn"));
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_NE(info().add_five, info().magic_array);
}

TEST_F(LevelStart, TheVideoBadgeSitsOnTheBoxOnlyFromUnlockLevelElevenAndGoesWhenItOpens) {
    for (int unlock : {10, 11}) {
        SCOPED_TRACE(unlock);
        setUnlock(unlock);
        LevelUI* ui = openLevel(6);
        engine::Node* badge = ui->getInfoPanel()->getChildByName("VideoNode");
        if (unlock < LevelUI::kBoxFreeBelow) {
            EXPECT_EQ(badge, nullptr);
        } else {
            ASSERT_NE(badge, nullptr);
            EXPECT_TRUE(badge->isVisible());
            EXPECT_FLOAT_EQ(badge->getScale(), 0.8f);
            EXPECT_EQ(badge->getPosition(), engine::Vec2(420.0f, 130.0f));
            ASSERT_TRUE(press("BoxBtn"));
            answerVideo(AdsManager::kVideoEarned);
            EXPECT_FALSE(badge->isVisible());
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(LevelStart, BelowLevelFiveThereIsNoFinger) {
    setUnlock(8);
    LevelUI* ui = openLevel(3);
    EXPECT_EQ(ui->getFinger(), nullptr);
}

TEST_F(LevelStart, BackInsideALevelClearsBothChoicesAndGoesToTheHub) {
    manager->setSceneFlag(GameFlag);
    storage->getItem(AddFive)->amount = 1;
    storage->getItem(MagicArray)->amount = 1;
    openLevel(5);
    ASSERT_TRUE(press("AddFiveProp"));
    ASSERT_TRUE(press("MagicArrayProp"));
    pressBack();
    EXPECT_FALSE(info().add_five);
    EXPECT_FALSE(info().magic_array);
    EXPECT_EQ(pushes(LoadFlag), 1u);
}

TEST_F(LevelStart, BackIsIgnoredAfterPlayAndWhileAGuideRuns) {
    setHearts(3, StateRunning);
    LevelUI* ui = openLevel(341);
    ASSERT_TRUE(press("PlayBtn"));
    pressBack();
    EXPECT_EQ(ui->getUIState(), BusyState);
    EXPECT_NE(ui->getParent(), nullptr);
    step(1.6f);  // level 341 cannot load: the screen comes back
    ASSERT_EQ(ui->getUIState(), ReadyState);
    // A guide's overlay up: back does nothing.
    zone::Guide& guide = storage->getGuide(6);
    guide.state = StateUnlocked;
    guide.level = 7;
    ASSERT_TRUE(GuideManager::getInstance()->checkGuide(7, 6));
    stepFrames(2);
    ASSERT_TRUE(GuideManager::getInstance()->isGuiding(-1));
    pressBack();
    EXPECT_NE(ui->getParent(), nullptr);
    EXPECT_NE(ui->getUIState(), ExitState);
}

}  // namespace
}  // namespace quorvane::test
