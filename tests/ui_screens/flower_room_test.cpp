// The flower room and its two dialogs, opened from the hub and driven by taps: the pots on their
// shelves, what each pot shows for its flower, the unlock through the save store and the hub
// planting it once the room closes, the lack-of-stars dialog's way back to a level, the speed-up
// for gold or a video moving the gold countdown by exactly what was paid for (and only while it
// runs), and the tutorial's free speed-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date_time.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "platform/iap_manager.h"
#include "scene/guide_ui.h"
#include "tests/ui_screens/flower_fixture.h"
#include "ui/flower_dialogs.h"
#include "ui/flower_room_ui.h"

namespace quorvane::test {
namespace {

constexpr int kPlantSound = 67;
constexpr int kSpeedSound = 68;

class FlowerRoom : public FlowerScreens {
protected:
    // The hub at rest, then its flower button: the hub hides and the room comes in.
    FlowerRoomUI* openRoom() {
        hub = openHub();
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        EXPECT_TRUE(stepUntil([this] {
            return ready(FarmFlag) &&
                   (hub->getMapState() == FarmUI::Idle || hub->getMapState() == FarmUI::PlantWaiting);
        }));
        EXPECT_TRUE(player.tapWidget(hub, "FlowerBtn"));
        EXPECT_TRUE(stepUntil([this] { return ready(FlowerRoomFlag); }, 300));
        return dynamic_cast<FlowerRoomUI*>(topUI());
    }
    engine::Node* widget(FlowerRoomUI* room, int pot, const char* name) {
        engine::Node* p = room->getPot(pot);
        return p ? p->findChildByNameDepthFirst(name) : nullptr;
    }
    bool shown(FlowerRoomUI* room, int pot, const char* name) {
        engine::Node* w = widget(room, pot, name);
        return w && w->isVisible();
    }
    std::string textOf(engine::Node* node) {
        auto* text = dynamic_cast<engine::ui::Text*>(node);
        return text ? text->getString() : "?";
    }
    // The pot's Speed button, then the dialog it opens.
    FlowerSpeedUI* openSpeed(FlowerRoomUI* room, int pot) {
        EXPECT_TRUE(player.tapWidget(room->getPot(pot), "SpeedBtn"));
        EXPECT_TRUE(stepUntil([this] { return ready(FlowerSpeedFlag); }, 120));
        return dynamic_cast<FlowerSpeedUI*>(topUI());
    }
    // The text of the speed-up's effect in the pot, "" without one.
    std::string effectIn(FlowerRoomUI* room, int pot) {
        for (engine::Node* child : room->getPot(pot)->getChildren()) {
            if (child->getName() == "SpeedEffect") return textOf(child->findChildByNameDepthFirst("Num"));
        }
        return "";
    }

    // The gold countdown's text as the pot should show it.
    std::string timeLeft(int i) {
        const zone::Flower* f = flower(i);
        return DateTime::FormatAuto(static_cast<int64_t>(f->timer.end - f->timer.current));
    }

    FarmUI* hub = nullptr;
};

// --- the pots --------------------------------------------------------------------------------------

TEST_F(FlowerRoom, EachPotLiesOnItsShelfAndFlowersPastTheRoomLeaveTheirPotsEmpty) {
    room().flowers.resize(5);
    growing(0, 1, 2);
    growing(4, 2, 0);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    struct Case {
        int index;
        const char* floor;
        const char* pot;
    };
    for (const Case c : {Case{0, "Floor_0", "Pot_0"}, Case{4, "Floor_1", "Pot_1"}, Case{8, "Floor_2", "Pot_2"}}) {
        SCOPED_TRACE(c.index);
        engine::Node* floor = ui->findChildByNameDepthFirst(c.floor);
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(ui->getPot(c.index), floor->findChildByNameDepthFirst(c.pot));
    }
    EXPECT_EQ(ui->getPot(9), nullptr);
    EXPECT_EQ(ui->getPot(-1), nullptr);
    EXPECT_NE(ui->getPot(4)->getChildByName("flower"), nullptr);
    for (int i = 5; i < FlowerRoomUI::kPots; ++i) {
        SCOPED_TRACE(i);
        for (const char* name : {"Timer", "SpeedBtn", "UnlockBtn", "GrowBtn", "Percent"}) {
            EXPECT_FALSE(shown(ui, i, name)) << name;
        }
        EXPECT_EQ(ui->getPot(i)->getChildByName("flower"), nullptr);
    }
}

// A growing flower shows its progress and has no countdown; a producing flower shows the time to
// its gold and a speed-up while the gold grows, nothing once it is ready; a flower ready to
// upgrade offers the grow button under the finger.
TEST_F(FlowerRoom, EachPotShowsWhatItsFlowerOffers) {
    growing(0, 1, 7);  // 7 of 10
    producing(1, false, 1000);
    producing(2, true);
    growing(3, 1, 18);
    flower(3)->state = StateReady;
    room().index = 4;
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    struct Case {
        int pot;
        std::vector<const char*> shown;
    };
    const Case cases[] = {{0, {"Percent"}}, {1, {"Timer", "SpeedBtn"}}, {2, {}}, {3, {"GrowBtn"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pot);
        for (const char* name : {"Timer", "SpeedBtn", "UnlockBtn", "GrowBtn", "Percent"}) {
            bool expected = false;
            for (const char* s : c.shown) expected = expected || std::string(s) == name;
            EXPECT_EQ(shown(ui, c.pot, name), expected) << name;
        }
    }
    EXPECT_EQ(textOf(widget(ui, 0, "Percent")), "70%");
    EXPECT_EQ(textOf(widget(ui, 1, "Timer")), timeLeft(1));
    EXPECT_EQ(widget(ui, 1, "SpeedBtn")->getTag(), 1);
    // The finger stands on the ready flower's pot.
    ASSERT_NE(ui->getFinger(), nullptr);
    EXPECT_TRUE(ui->getFinger()->isVisible());
    EXPECT_EQ(ui->getFinger()->getParent(), ui->getPot(3));
    // Displays for the flowers below their top level only.
    EXPECT_NE(ui->getPot(0)->getChildByName("flower"), nullptr);
    EXPECT_EQ(ui->getPot(1)->getChildByName("flower"), nullptr);
    // The countdown runs on in the pot.
    const std::string before = timeLeft(1);
    step(1.0f);
    EXPECT_NE(timeLeft(1), before);
    EXPECT_EQ(textOf(widget(ui, 1, "Timer")), timeLeft(1));
    // The texts follow the save store within 0.1 s.
    setGold(321);
    pool(17);
    step(0.1f);
    EXPECT_EQ(ui->getGoldText()->getString(), "321");
    EXPECT_EQ(ui->getStarText()->getString(), "17");
}

// --- unlocking -------------------------------------------------------------------------------------

// The price is the flower's planting cost, bright only when the pool covers it; a dim button
// opens the lack-of-stars dialog, whose Ok closes the room with "lvl" and the hub opens the level
// start screen.
TEST_F(FlowerRoom, AnUnlockThePoolDoesNotCoverOpensTheLackOfStarsDialogAndOkLeadsToTheNextLevel) {
    producing(0, false);
    room().index = 1;  // flower 1 costs 10
    pool(9);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    auto* unlock = dynamic_cast<engine::ui::Widget*>(widget(ui, 1, "UnlockBtn"));
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(unlock->isVisible());
    EXPECT_EQ(textOf(unlock->findChildByNameDepthFirst("Num")), "10");
    EXPECT_FALSE(unlock->isBright());
    EXPECT_FALSE(ui->getFinger()->isVisible());

    clearRecords();
    ASSERT_TRUE(player.tapWidget(ui->getPot(1), "UnlockBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LackStarFlag); }, 60));
    EXPECT_EQ(topUI()->getOpener(), ui);
    EXPECT_EQ(flower(1)->state, StateLocked);
    EXPECT_FALSE(played(kPlantSound));
    ASSERT_TRUE(player.tapWidget(topUI(), "OkBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LevelFlag); }, 300));
    EXPECT_EQ(topUI()->getFromUiIntent().param, "5");
    EXPECT_EQ(topUI()->getOpener(), hub);
}

// A bright unlock plants the flower through the save store, with its effects; the hub beneath
// then plants it on its land when the room closes, as its own planting does.
TEST_F(FlowerRoom, ABrightUnlockPlantsTheFlowerAndTheHubShowsItOnItsLandWhenTheRoomCloses) {
    producing(0, false);
    room().index = 1;
    pool(12);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    auto* unlock = dynamic_cast<engine::ui::Widget*>(widget(ui, 1, "UnlockBtn"));
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(unlock->isBright());
    EXPECT_EQ(ui->getFinger()->getParent(), ui->getPot(1));
    EXPECT_TRUE(ui->getFinger()->isVisible());

    clearRecords();
    ASSERT_TRUE(player.tapWidget(ui->getPot(1), "UnlockBtn"));
    EXPECT_EQ(flower(1)->state, StateRunning);
    EXPECT_EQ(flower(1)->lvl, 1);
    EXPECT_EQ(room().star, 2);
    EXPECT_EQ(stored("flower_1", "state"), StateRunning);
    EXPECT_EQ(stored(roomKey(), "star"), 2);
    EXPECT_TRUE(played(kPlantSound));
    EXPECT_FALSE(ui->getFinger()->isVisible());
    auto* display = dynamic_cast<engine::skeletal::ArmatureDisplay*>(ui->getPot(1)->getChildByName("flower"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getArmatureName(), "Flower_1_1");
    step(0.2f);
    EXPECT_FALSE(unlock->isVisible());
    EXPECT_TRUE(shown(ui, 1, "Percent"));

    ASSERT_TRUE(player.tapWidget(ui, "MapBtn"));
    ASSERT_TRUE(stepUntil([this] { return hub->getFlowerNode(1) != nullptr; }, 300));
    EXPECT_EQ(hub->getFlowerNode(1)->getParent(), hub->getLand(1));
    EXPECT_EQ(hub->getFlowerNodes().size(), 2u);
    // Then the pop-ups, which grow it with the pool's two stars.
    ASSERT_TRUE(stepUntil([this] { return hub->getMapState() == FarmUI::Idle && flower(1)->star == 2; }, 600));
    EXPECT_EQ(room().star, 0);
}

TEST_F(FlowerRoom, TheFirstFlowersUnlockNeverHasTheRoomsFinger) {
    pool(5);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    // The hub waits for its own planting; the room offers it as well.
    EXPECT_EQ(hub->getMapState(), FarmUI::PlantWaiting);
    auto* unlock = dynamic_cast<engine::ui::Widget*>(widget(ui, 0, "UnlockBtn"));
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(unlock->isVisible());
    EXPECT_TRUE(unlock->isBright());
    EXPECT_FALSE(ui->getFinger()->isVisible());
}

// --- speeding up -----------------------------------------------------------------------------------

// With 150 gold the speed-up leaves 50 and moves the flower's gold exactly 1200 s earlier, both
// written in the frame of the press; the room shows "-20".
TEST_F(FlowerRoom, PaidWithGoldTheSpeedUpMovesTheCountdownByExactlyTwentyMinutes) {
    producing(1, false, 3000);
    room().index = 2;
    setGold(150);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    const double end = flower(1)->timer.end;
    FlowerSpeedUI* speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->getOpener(), ui);
    EXPECT_EQ(speed->getFromUiIntent().param, "1");
    clearRecords();
    ASSERT_TRUE(player.tapWidget(speed, "SpeedBtn"));
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(flower(1)->timer.end, end - 1200);
    EXPECT_EQ(flower(1)->timer.state, StateRunning);
    EXPECT_EQ(stored("Gold", "amount"), 50);
    EXPECT_EQ(stored("flower_1", "timer", "end"), end - 1200);
    EXPECT_TRUE(played(53));
    EXPECT_TRUE(played(kSpeedSound));
    EXPECT_EQ(effectIn(ui, 1), "-20");
    ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui && ui->isTouchAvailable(); }, 120));
    step(0.1f);
    // About half an hour left now (the pot shows it as of its last tick).
    const std::string shownLeft = textOf(widget(ui, 1, "Timer"));
    EXPECT_TRUE(shownLeft == timeLeft(1) || shownLeft == "29:58" || shownLeft == "29:59") << shownLeft;
    EXPECT_LE(flower(1)->timer.end - flower(1)->timer.current, 1800);
    step(1.5f);
    EXPECT_EQ(effectIn(ui, 1), "") << "the effect goes after its clip";
}

TEST_F(FlowerRoom, WithoutTheGoldTheShopOpensOverTheDialogAndNothingIsSpent) {
    IapManager::getInstance()->setIapAllow(true);
    standIns = {ShopFlag};
    producing(1, false, 3000);
    room().index = 2;
    setGold(99);
    FlowerRoomUI* ui = openRoom();
    const double end = flower(1)->timer.end;
    FlowerSpeedUI* speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(player.tapWidget(speed, "SpeedBtn"));
    EXPECT_EQ(topUI()->getUIFlag(), ShopFlag);
    EXPECT_NE(speed->getParent(), nullptr) << "the dialog stays";
    EXPECT_EQ(gold(), 99);
    EXPECT_EQ(flower(1)->timer.end, end);
}

// An earned video takes 600 s off; a cancelled one leaves the dialog open and the flower as it
// was; without a loaded video the button is dim and asks for none.
TEST_F(FlowerRoom, AnEarnedVideoTakesTenMinutesOffAndACancelledOneNothing) {
    producing(1, false, 3000);
    room().index = 2;
    setGold(0);
    videoReady(true);
    FlowerRoomUI* ui = openRoom();
    const double end = flower(1)->timer.end;
    FlowerSpeedUI* speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(player.tapWidget(speed, "VideoBtn"));
    ASSERT_EQ(videoRequests(), 1u);
    answerVideo(AdsManager::kVideoCancelled);
    stepFrames(2);
    EXPECT_TRUE(speed->isTouchAvailable());
    EXPECT_EQ(flower(1)->timer.end, end);
    ASSERT_TRUE(player.tapWidget(speed, "VideoBtn"));
    ASSERT_EQ(videoRequests(), 2u);
    answerVideo(AdsManager::kVideoEarned);
    answerVideo(AdsManager::kVideoEarned);  // a second answer grants nothing more
    stepFrames(2);
    EXPECT_EQ(flower(1)->timer.end, end - 600);
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(effectIn(ui, 1), "-10");
    ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui; }, 120));

    videoReady(false);
    speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    auto* video = dynamic_cast<engine::ui::Widget*>(speed->findChildByNameDepthFirst("VideoBtn"));
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isBright());
    ASSERT_TRUE(player.tapWidget(speed, "VideoBtn"));
    EXPECT_EQ(videoRequests(), 2u);
    EXPECT_TRUE(speed->isTouchAvailable());
}

// The gold that comes while the dialog is open leaves nothing to shorten: nothing is charged and
// the dialog closes; a video earned after that changes nothing either.
TEST_F(FlowerRoom, ACountdownThatEndedMeanwhileIsNotChargedFor) {
    for (bool video : {false, true}) {
        SCOPED_TRACE(video);
        producing(1, false, 3000);
        room().index = 2;
        setGold(150);
        videoReady(true);
        FlowerRoomUI* ui = openRoom();
        ASSERT_NE(ui, nullptr);
        flower(1)->timer.end = flower(1)->timer.current + 2.0;  // two seconds left from now
        FlowerSpeedUI* speed = openSpeed(ui, 1);
        ASSERT_NE(speed, nullptr);
        if (video) {
            ASSERT_TRUE(player.tapWidget(speed, "VideoBtn"));
        }
        step(2.5f);
        ASSERT_EQ(flower(1)->timer.state, StateReady);
        const double end = flower(1)->timer.end;
        if (video) {
            answerVideo(AdsManager::kVideoEarned);
            stepFrames(2);
        } else {
            ASSERT_TRUE(player.tapWidget(speed, "SpeedBtn"));
        }
        EXPECT_EQ(gold(), 150);
        EXPECT_EQ(flower(1)->timer.end, end);
        EXPECT_EQ(flower(1)->timer.state, StateReady);
        EXPECT_EQ(flower(1)->state, StateAvailable);
        ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui; }, 120));
        EXPECT_EQ(effectIn(ui, 1), "");
        EXPECT_FALSE(shown(ui, 1, "SpeedBtn")) << "the gold is ready: nothing more to offer";
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// A speed-up past the end makes the gold ready; the flower goes on producing, so the hub offers
// its harvest once the room closes.
TEST_F(FlowerRoom, ASpeedUpPastTheEndMakesTheGoldReadyAndTheHarvestShowsOnTheHub) {
    producing(1, false, 1000);
    room().index = 2;
    setGold(100);
    FlowerRoomUI* ui = openRoom();
    FlowerSpeedUI* speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(player.tapWidget(speed, "SpeedBtn"));
    EXPECT_EQ(flower(1)->timer.state, StateReady);
    EXPECT_EQ(flower(1)->state, StateAvailable);
    EXPECT_EQ(stored("flower_1", "state"), StateAvailable);
    ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui && ui->isTouchAvailable(); }, 120));
    ASSERT_TRUE(player.tapWidget(ui, "MapBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(FarmFlag); }, 300));
    step(1.0f);
    FlowerNode* node = hub->getFlowerNode(1);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->canHarvest(), engine::Vec2());
    const int before = gold();
    ASSERT_TRUE(player.tapWidget(node, "Produce"));
    EXPECT_EQ(gold(), before + flower(1)->produce);
}

// Under the flower tutorial the speed-up is free: nothing granted, nothing spent, and the back
// key does not close the dialog.
TEST_F(FlowerRoom, TheTutorialsSpeedUpIsFree) {
    producing(1, false, 3000);
    room().index = 2;
    setGold(0);
    FlowerRoomUI* ui = openRoom();
    ASSERT_NE(ui, nullptr);
    const double end = flower(1)->timer.end;
    // The tutorial at its hidden step, as after the hub's flower button.
    storage->getGuide(FlowerRoomUI::kFlowerGuide).state = StateUnlocked;
    GuideManager* guides = GuideManager::getInstance();
    ASSERT_TRUE(guides->checkGuide(-1, FlowerRoomUI::kFlowerGuide));
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    guides->onStep(nullptr);
    ASSERT_TRUE(stepUntil([guides] { return !guides->getGuideUI()->isVisible(); }));

    // The room's Speed button is the tutorial's step, and its dialog opens.
    FlowerSpeedUI* speed = openSpeed(ui, 1);
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(guides->isGuiding(FlowerRoomUI::kFlowerGuide));
    EXPECT_GE(guides->getGuide()->step, 3);
    ASSERT_TRUE(stepUntil([guides] { return guides->getGuideUI()->getState() == GuideUI::kWaiting; }));
    pressBack();
    EXPECT_EQ(topUI(), speed);
    ASSERT_TRUE(player.tapWidget(speed, "SpeedBtn"));
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(flower(1)->timer.end, end - 1200);
    ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui; }, 120));
    EXPECT_EQ(effectIn(ui, 1), "-20");
    EXPECT_EQ(gold(), 0);
}

TEST_F(FlowerRoom, TheDialogsCloseEmptyHandedWithTheirExitAndTheBackKey) {
    producing(1, false, 3000);
    room().index = 2;
    setGold(500);
    FlowerRoomUI* ui = openRoom();
    const double end = flower(1)->timer.end;
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        FlowerSpeedUI* speed = openSpeed(ui, 1);
        ASSERT_NE(speed, nullptr);
        clearRecords();
        if (back) {
            pressBack();
        } else {
            ASSERT_TRUE(player.tapWidget(speed, "ExitBtn"));
        }
        ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui && ui->isTouchAvailable(); }, 120));
        EXPECT_EQ(gold(), 500);
        EXPECT_EQ(flower(1)->timer.end, end);
        EXPECT_FALSE(played(kSpeedSound));
    }
    // The lack-of-stars dialog's close button hands back nothing: the room stays.
    pool(0);
    room().index = 2;
    step(0.1f);
    ASSERT_TRUE(player.tapWidget(ui->getPot(2), "UnlockBtn"));
    ASSERT_TRUE(stepUntil([this] { return ready(LackStarFlag); }, 60));
    ASSERT_TRUE(player.tapWidget(topUI(), "ExitBtn"));
    ASSERT_TRUE(stepUntil([this, ui] { return topUI() == ui && ui->isTouchAvailable(); }, 120));
    step(0.5f);
    EXPECT_EQ(topUI(), ui);
}

}  // namespace
}  // namespace quorvane::test
