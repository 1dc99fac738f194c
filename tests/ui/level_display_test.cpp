// The in-level display on a real boot: its score roll, star marks, settings panel, prop slots,
// balloon supply and the pop-ups it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/button.h"
#include "engine/host_call.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/skeletal_armature.h"
#include "engine/ui_layout.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "platform/ads_manager.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"
#include "ui/game_ui.h"
#include "ui/item_popups.h"

namespace quorvane::test {
namespace {

// A host with a rewarded video loaded, for as long as it lives.
struct VideoReady : engine::HostReceiver {
    VideoReady() { engine::HostCall::setHost(this); }
    ~VideoReady() override { engine::HostCall::setHost(nullptr); }
    bool onHostCall(const engine::HostCallInfo& call) override {
        return call.result == engine::HostResult::Bool && call.method == "jniIsRewardedVideoReady";
    }
};

class LevelDisplay : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        step(1.5f);  // through the boot screen to the title
        ASSERT_EQ(stackFlags(), std::vector<int>{MainFlag});
    }

    // Opens the level the way the title does and waits until the display has entered.
    GameUI* openLevel(int level, int upToState = game::Ready) {
        GameManager* manager = GameManager::getInstance();
        EXPECT_TRUE(manager->gotoGame(level));
        SceneManager::getInstance()->changeUI(TransitionFlag, MainFlag, GameFlag);
        for (int i = 0; i < 900 && manager->getGameState() != upToState; ++i) stepFrames(1);
        EXPECT_EQ(manager->getGameState(), upToState);
        return dynamic_cast<GameUI*>(manager->getGameUI());
    }

    static std::string text(engine::Node* parent, const char* name) {
        auto* t = parent ? dynamic_cast<engine::ui::Text*>(parent->findChildByNameDepthFirst(name)) : nullptr;
        return t ? t->getString() : std::string("<none>");
    }
    static engine::Node* find(engine::Node* parent, const char* name) {
        return parent ? parent->findChildByNameDepthFirst(name) : nullptr;
    }
    static std::string picture(engine::Node* node) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(node);
        return image ? image->getPictureName() : std::string("<none>");
    }
    StorageData* storage() { return StorageData::getInstance(); }
    void unlockProp(ItemID id, int amount) {
        Item* item = storage()->getItem(id);
        ASSERT_NE(item, nullptr);
        item->state = 13;
        item->amount = amount;
    }
};

TEST_F(LevelDisplay, TheScoreRollsInTenthsStepsAtLeastOneAndDropsAtOnce) {
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    engine::Node* top = find(ui->getUIPanel(), "GameTop");
    struct Case {
        int from, to;
        std::vector<std::string> shown;  // at the update, then after each frame
    };
    const std::vector<Case> cases = {
        {0, 150, {"000015", "000030", "000045", "000060", "000075", "000090", "000105", "000120", "000135", "000150"}},
        {0, 25, {"000002", "000004"}},  // 25 / 10 = 2 a step
        {0, 5, {"000001", "000002", "000003", "000004", "000005", "000005"}},  // under 10 it still moves
        {150, 100, {"000100", "000100"}},  // a lower score shows at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ui->updateScore(c.from);
        stepFrames(40);
        ASSERT_EQ(ui->getShownScore(), c.from);
        ui->updateScore(c.to);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(text(top, "ScoreNum"), c.shown[i]) << "frame " << i;
            stepFrames(1);
        }
    }
    // 0 to 25 passes 26 for one frame, then settles.
    ui->updateScore(0);
    stepFrames(40);
    ui->updateScore(25);
    stepFrames(12);
    EXPECT_EQ(text(top, "ScoreNum"), "000026");
    stepFrames(1);
    EXPECT_EQ(text(top, "ScoreNum"), "000025");
}

TEST_F(LevelDisplay, StarMarksStandAtTheThresholdsAndTheBarOnlyClimbs) {
    GameUI* ui = openLevel(3);
    ASSERT_NE(ui, nullptr);
    const GameInfo& info = GameManager::getInstance()->gameInfo;
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(ui->getUIPanel(), "ScoreBar"));
    ASSERT_NE(bar, nullptr);
    const float w = bar->getContentSize().width;
    const int thresholds[] = {info.one_star, info.two_star, info.three_star};
    ASSERT_EQ(ui->getStarMarks().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        engine::ui::Button* mark = ui->getStarMarks()[static_cast<size_t>(i)];
        ASSERT_NE(mark, nullptr);
        EXPECT_FLOAT_EQ(mark->getPosition().x, -85.0f + w * thresholds[i] / info.max_star) << i;
        EXPECT_FLOAT_EQ(mark->getPosition().y, 7.4f);
        EXPECT_FALSE(mark->isBright());
    }
    ui->updateScoreBar(3.7f);  // climbs toward 3 % by half a percent a frame
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.5f);
    stepFrames(10);
    EXPECT_FLOAT_EQ(bar->getPercent(), 3.0f);
    ui->updateScoreBar(1.0f);  // never down
    stepFrames(3);
    EXPECT_FLOAT_EQ(bar->getPercent(), 3.0f);
}

// A level without a full score (max_star 0 or missing) has no scale: its marks stand at the
// bar's start instead of at an infinite or undefined place.
TEST_F(LevelDisplay, StarMarksOfALevelWithoutAFullScoreStandAtTheBarsStart) {
    struct Case {
        int maxStar;
        int thresholds[3];
        float share[3];  // of the bar width, from x = -85
    };
    const Case cases[] = {
        {1000, {300, 600, 900}, {0.3f, 0.6f, 0.9f}},
        {0, {300, 600, 900}, {0, 0, 0}},
        {0, {0, 0, 0}, {0, 0, 0}},
    };
    GameInfo& info = GameManager::getInstance()->gameInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxStar);
        info.max_star = c.maxStar;
        info.one_star = c.thresholds[0];
        info.two_star = c.thresholds[1];
        info.three_star = c.thresholds[2];
        GameUI* ui = GameUI::create("GameUI");
        ASSERT_NE(ui, nullptr);
        ui->retain();
        auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(ui->getUIPanel(), "ScoreBar"));
        ASSERT_NE(bar, nullptr);
        const float w = bar->getContentSize().width;
        ASSERT_GT(w, 0.0f);
        ASSERT_EQ(ui->getStarMarks().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const engine::Vec2 at = ui->getStarMarks()[i]->getPosition();
            EXPECT_FLOAT_EQ(at.x, -85.0f + w * c.share[i]) << i;
            EXPECT_FLOAT_EQ(at.y, 7.4f) << i;
        }
        ui->release();
    }
}

// The loading screen removes the display: the game manager must not keep it, nor its board.
TEST_F(LevelDisplay, ADisplayThatGoesLeavesTheGameManagerWithoutIt) {
    GameManager* manager = GameManager::getInstance();
    GameUI* ui = GameUI::create("GameUI");
    ASSERT_NE(ui, nullptr);
    ui->retain();
    EXPECT_EQ(manager->getGameUI(), ui);
    EXPECT_NE(manager->getGameModel(), nullptr);
    EXPECT_EQ(manager->getGameModel(), ui->getGameModel());
    ui->release();
    stepFrames(1);  // the autorelease pool lets it go
    EXPECT_EQ(manager->getGameUI(), nullptr);
    EXPECT_EQ(manager->getGameModel(), nullptr);
}

TEST_F(LevelDisplay, AStarEffectLightsItsMarkWhenItLands) {
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ui->flyStarEffect(2);
    EXPECT_EQ(ui->starEffectCount(), 1u);
    EXPECT_FALSE(ui->getStarMarks()[1]->isBright());
    step(1.0f);  // 0.5 s wait, 0.6 s flight
    EXPECT_FALSE(ui->getStarMarks()[1]->isBright());
    step(0.2f);
    EXPECT_TRUE(ui->getStarMarks()[1]->isBright());
    EXPECT_FALSE(ui->getStarMarks()[0]->isBright());
    // A retry's reset removes the effect and dims the marks again.
    ui->onInit();
    EXPECT_EQ(ui->starEffectCount(), 0u);
    EXPECT_FALSE(ui->getStarMarks()[1]->isBright());
    EXPECT_EQ(text(find(ui->getUIPanel(), "GameTop"), "ScoreNum"), "000000");
}

TEST_F(LevelDisplay, TheSettingsPanelOpensOnlyWhileAimingAndRestoresTouchesOnlyFromItsOwnWait) {
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->isTouchAvailable());
    ui->onTouchKeyBack();
    EXPECT_TRUE(ui->isSettingsOpen());
    EXPECT_EQ(ui->getUIState(), BusyState);
    step(0.5f);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    // Something that took the display over while the clip ran keeps it.
    ui->updateSet(false);
    ui->setUIState(OpenState);
    step(0.5f);
    EXPECT_EQ(ui->getUIState(), OpenState);
    EXPECT_FALSE(ui->isSettingsOpen());
    ui->setUIState(ReadyState);
    // Outside state 12 the back key leaves the panel alone.
    GameManager::getInstance()->setGameState(game::Flying);
    ui->onTouchKeyBack();
    EXPECT_FALSE(ui->isSettingsOpen());
}

// The closed panel is hidden: a tap where its Home button stands gives nothing up (it reaches
// the board below). It shows from the first frames of its opening and hides once its closing
// clip has ended.
TEST_F(LevelDisplay, TheClosedSettingsPanelTakesNoTouches) {
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    engine::Node* panel = find(ui->getUIPanel(), "SetNode");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    ui->onTouchKeyBack();
    step(0.1f);  // mid-way through the 0.25 s opening
    EXPECT_TRUE(panel->isVisible());
    step(0.3f);
    ASSERT_TRUE(ui->isSettingsOpen());
    ui->onTouchKeyBack();
    step(0.1f);  // still closing
    EXPECT_TRUE(panel->isVisible());
    step(0.3f);
    EXPECT_FALSE(ui->isSettingsOpen());
    EXPECT_FALSE(panel->isVisible());

    const size_t before = stackFlags().size();
    ASSERT_TRUE(press("HomeBtn"));
    step(0.5f);
    EXPECT_EQ(stackFlags().size(), before) << "no give-up screen";
    EXPECT_FALSE(ui->isSettingsOpen());
}

// Home and Retry close the open panel and hand the level on; the panel's clip ending under
// what they opened leaves the display untouchable.
class SettingsButtons : public LevelDisplay, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(SettingsButtons, CloseThePanelAndHandTheLevelOn) {
    const auto [button, opened] = GetParam();
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ui->onTouchKeyBack();
    step(0.5f);
    ASSERT_TRUE(ui->isSettingsOpen());
    ASSERT_TRUE(press(button));
    EXPECT_FALSE(ui->isSettingsOpen());
    step(0.5f);
    EXPECT_EQ(stackFlags().back(), opened);
    EXPECT_FALSE(ui->isTouchAvailable());
}

INSTANTIATE_TEST_SUITE_P(HomeAndRetry, SettingsButtons,
                         ::testing::Values(std::make_pair("HomeBtn", static_cast<int>(GiveUpFlag)),
                                           std::make_pair("RetryBtn", static_cast<int>(LevelFlag))),
                         [](const auto& param) { return std::string(param.param.first); });

TEST_F(LevelDisplay, TheBalloonShowsItsCountdownItsLightOrNothing) {
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    engine::Node* balloon = ui->getBalloon();
    ASSERT_NE(balloon, nullptr);
    engine::Node* timer = find(balloon, "Timer");
    engine::Node* light = find(balloon, "LightNode");
    zone::Timer* record = storage()->getBalloon();
    struct Case {
        int state;
        double left;
        bool shown, lit, timerShown;
        const char* text;
    };
    const Case cases[] = {
        {1, 239.5, true, false, true, "03:59"},
        {1, 59.0, true, false, true, "00:59"},
        {1, -1e300, true, false, true, "00:00"},  // a broken record: nothing left, and no overflow
        {7, 0.0, true, true, false, nullptr},
        {12, 0.0, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        record->state = c.state;
        record->current = 1000.0;
        record->end = 1000.0 + c.left;
        ui->updateBalloon();
        EXPECT_EQ(balloon->isVisible(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(light->isVisible(), c.lit);
        EXPECT_EQ(timer->getParent()->isVisible(), c.timerShown);
        if (c.text) {
            EXPECT_EQ(text(balloon, "Timer"), c.text);
        }
    }
    // A touch while it counts opens nothing; a ready balloon opens the supply.
    record->state = 1;
    record->end = record->current + 100.0;
    ui->showSupply();
    step(0.5f);
    EXPECT_EQ(stackFlags(), std::vector<int>{GameFlag});
    record->state = 7;
    ui->showSupply();
    step(0.5f);
    EXPECT_EQ(stackFlags().back(), SupplyFlag);
}

// The supply taken in a level: its gold, its prop and the balloon's cool-down are on the disk once
// the answer's frame has ended, so that a process killed then does not offer the supply again.
TEST_F(LevelDisplay, TheBalloonsSupplyAndItsCoolDownAreOnTheDiskTogether) {
    VideoReady host;
    storage()->resetBalloonTimer(7, 0);
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(press("Balloon"));
    step(1.0f);  // the display hides, then the supply enters
    ASSERT_EQ(stackFlags().back(), SupplyFlag);
    ASSERT_TRUE(topUI()->isTouchAvailable());
    ASSERT_TRUE(press("VideoBtn"));
    const int gold = storage()->getItemAmount(Gold);
    AdsManager::getInstance()->onVideoCallback(AdsManager::kVideoEarned);
    stepFrames(1);
    ASSERT_GT(storage()->getItemAmount(Gold), gold);
    EXPECT_EQ(onDisk("Gold"), JsonTool::formatItemToString(*storage()->getItem(Gold)));
    for (ItemID prop : {RainbowBall, FireBall, LightningBall}) {
        EXPECT_EQ(onDisk(itemName(prop)), JsonTool::formatItemToString(*storage()->getItem(prop))) << itemName(prop);
    }
    zone::Timer disk;
    const std::string text = onDisk(storage()->getStorageKey(BalloonSection));
    ASSERT_EQ(JsonTool::formatTimer(disk, text), "success") << text;
    EXPECT_EQ(disk.state, 1);
    EXPECT_EQ(disk.end - disk.current, 240.0);
}

TEST_F(LevelDisplay, APropSlotShowsItsAmountAndAnEmptyOneOpensTheOffer) {
    unlockProp(FireBall, 0);
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ui->updateProp(FireBall, false);
    engine::Node* slot = ui->findPropSlot(FireBall);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(picture(find(slot, "Panel")), "uiGame(7).png");
    EXPECT_FALSE(find(slot, "Num")->isVisible());
    EXPECT_EQ(picture(find(slot, "Icon")), "FireBallUnlock.png");

    // A touch on it while aiming offers one.
    auto* prop = dynamic_cast<engine::ui::Widget*>(find(slot, "Prop"));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->getTag(), FireBall);
    ui->onTouchProp(prop, BaseUI::TouchType::Ended);
    step(0.5f);
    ASSERT_EQ(stackFlags().back(), PropFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "8");

    storage()->getItem(FireBall)->amount = 1;
    ui->updateProp(FireBall, false);
    EXPECT_EQ(picture(find(slot, "Panel")), "uiGame(30).png");
    EXPECT_TRUE(find(slot, "Num")->isVisible());
    EXPECT_EQ(text(slot, "Num"), "1");
}

// During the prop's guide its slot shows no amount, a touch pre-uses it without owning any and
// using it spends nothing; another prop is paid for.
TEST_F(LevelDisplay, TheGuidedPropIsFreeAndItsSlotShowsNoAmount) {
    unlockProp(FireBall, 0);
    unlockProp(LightningBall, 2);
    zone::Guide& guide = storage()->getGuide(FireBall - 4);  // the guide that teaches it
    guide.state = 13;                                         // armed
    guide.level = 2;
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    ui->updateProp(FireBall, false);
    engine::Node* slot = ui->findPropSlot(FireBall);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(find(slot, "Panel")->isVisible());
    EXPECT_FALSE(find(slot, "Num")->isVisible());
    EXPECT_TRUE(find(slot, "UnlockLvl")->isVisible());

    GameManager* manager = GameManager::getInstance();
    ASSERT_EQ(manager->getGameState(), game::Ready);
    auto* prop = dynamic_cast<engine::ui::Widget*>(find(slot, "Prop"));
    ASSERT_NE(prop, nullptr);
    ui->onTouchProp(prop, BaseUI::TouchType::Ended);
    EXPECT_EQ(manager->getGameState(), game::PropArmed) << "pre-used, not offered";
    step(0.5f);
    EXPECT_EQ(stackFlags().back(), GameFlag);
    ui->useProp(FireBall);
    EXPECT_EQ(storage()->getItemAmount(FireBall), 0);
    ui->useProp(LightningBall);
    EXPECT_EQ(storage()->getItemAmount(LightningBall), 1);
    EXPECT_EQ(text(ui->findPropSlot(LightningBall), "Num"), "1");
}

TEST_F(LevelDisplay, TheVideoBadgeIsMadeAgainAfterAResetRemovedIt) {
    unlockProp(FireBall, 0);
    unlockProp(LightningBall, 0);
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    GameManager::getInstance()->setGameVideoItem(LightningBall);
    ui->updateProp(LightningBall, false);
    engine::Node* badge = ui->getVideoBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getParent(), ui->findPropSlot(LightningBall));
    EXPECT_FALSE(badge->isVisible()) << "no video is loaded";
    ui->onReset(false);
    EXPECT_EQ(ui->getVideoBadge(), nullptr);
    ui->updateProp(LightningBall, false);  // must not touch the removed badge
    ASSERT_NE(ui->getVideoBadge(), nullptr);
    EXPECT_EQ(ui->getVideoBadge()->getParent(), ui->findPropSlot(LightningBall));
}

// With a video loaded the video prop's slot carries the badge; a touch on any slot hides it, and
// a level with no video item hides it at the next refresh.
TEST_F(LevelDisplay, TheVideoBadgeShowsOnlyWithAVideoLoadedAndATouchHidesIt) {
    unlockProp(FireBall, 1);
    unlockProp(LightningBall, 0);
    VideoReady host;
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    GameManager::getInstance()->setGameVideoItem(LightningBall);
    ui->updateProp(LightningBall, false);
    ASSERT_NE(ui->getVideoBadge(), nullptr);
    EXPECT_TRUE(ui->getVideoBadge()->isVisible());
    EXPECT_EQ(ui->getVideoBadge()->getParent(), ui->findPropSlot(LightningBall));
    EXPECT_EQ(ui->getVideoBadge()->getTag(), LightningBall);
    auto* fire = dynamic_cast<engine::ui::Widget*>(find(ui->findPropSlot(FireBall), "Prop"));
    ASSERT_NE(fire, nullptr);
    ui->onTouchProp(fire, BaseUI::TouchType::Ended);
    EXPECT_FALSE(ui->getVideoBadge()->isVisible());
    ui->updateProp(LightningBall, false);
    EXPECT_TRUE(ui->getVideoBadge()->isVisible());
    GameManager::getInstance()->setGameVideoItem(NoItem);
    ui->updateProp(FireBall, false);
    EXPECT_FALSE(ui->getVideoBadge()->isVisible());
}

TEST_F(LevelDisplay, ThePropTipPointsAtTheOwnedPropAndResetsTheMissCount) {
    unlockProp(RainbowBall, 0);
    unlockProp(FireBall, 2);
    unlockProp(LightningBall, 0);
    GameUI* ui = openLevel(2);
    ASSERT_NE(ui, nullptr);
    GameManager::getInstance()->setTipProp(2);
    ui->tipPropAI();
    ASSERT_NE(ui->getFinger(), nullptr);
    EXPECT_EQ(ui->getFinger()->getParent(), ui->findPropSlot(FireBall));
    EXPECT_EQ(GameManager::getInstance()->getTipProp(), 0);
    step(1.0f);
    EXPECT_EQ(ui->getFinger()->getOpacity(), 255);
    step(2.0f);
    EXPECT_EQ(ui->getFinger()->getOpacity(), 0);
    // Nothing owned: no tip and the count stays.
    storage()->getItem(FireBall)->amount = 0;
    GameManager::getInstance()->setTipProp(3);
    ui->tipPropAI();
    EXPECT_EQ(GameManager::getInstance()->getTipProp(), 3);
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// The board's own tests run a display without a layout: what the game manager calls on it must
// not reach for widgets it does not have.
TEST_F(LevelDisplay, ADisplayWithoutItsLayoutTakesTheGameManagersCalls) {
    GameUI* bare = GameUI::create();
    ASSERT_NE(bare, nullptr);
    bare->retain();
    for (int star = 0; star <= 4; ++star) bare->flyStarEffect(star);
    bare->updateScore(120);
    bare->updateScoreBar(40.0f);
    bare->updateTarget("1/3");
    bare->completeTarget();
    for (ItemID id : {RainbowBall, FireBall, LightningBall}) {
        EXPECT_EQ(bare->updateProp(id, false), nullptr);
        bare->preuseProp(id);
        bare->giveupProp(id);
    }
    bare->tipPropAI();
    bare->updateBalloon();
    bare->onReset(false);
    EXPECT_EQ(bare->getShownScore(), 12);
    bare->release();
}

}  // namespace
}  // namespace quorvane::test
