// The hub's pop-ups through real taps and frames: the daily reward's week and its gift taken
// once (doubled after a video), the lucky draw's weighted prize, its turning wheel and the
// countdown that reaches the disk with the prize, and the star panel that only the back key
// closes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/date_time.h"
#include "tests/ui_screens/store_fixture.h"
#include "ui/hub_popups.h"

namespace quorvane::test {
namespace {

// --- daily reward ----------------------------------------------------------------------------

class DailyReward : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        setGold(100);
    }
    DailyRewardUI* openDay(int day, int state) {
        zone::DailyReward* record = storage->getDailyReward();
        record->day = day;
        record->state = state;
        return openReady<DailyRewardUI>(DailyRewardFlag);
    }
    static std::string day(const char* name, int i) { return std::string(name) + "_" + std::to_string(i); }
};

TEST_F(DailyReward, EachDayLooksAsTodayAndTheRecordSay) {
    // Per day: tab bright, "Got" shown, "Got" bright, "Link" shown, "Link" bright.
    struct Look {
        bool tab, got, gotBright, link, linkBright;
    };
    struct Case {
        int state;
        bool buttons;
        std::vector<Look> days;
    };
    const Look before{true, true, true, true, true};
    const Look after{false, false, false, true, false};
    const Case cases[] = {
        {StateAvailable,
         true,
         {{true, true, true, false, true}, before, {false, true, false, true, true}, after, after, after, after}},
        {StateTaken,
         false,
         {{true, true, true, false, true},
          before,
          {true, true, true, true, true},
          {false, true, false, true, true},
          after,
          after,
          after}},
        {StateLocked,
         false,
         {{true, true, true, false, true}, before, {false, true, false, true, true}, after, after, after, after}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        DailyRewardUI* ui = openDay(2, c.state);
        ASSERT_NE(ui, nullptr);
        engine::Node* info = ui->getInfoPanel();
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const Look& look = c.days[static_cast<size_t>(i)];
            const std::string panel = day("DayPanel", i);
            EXPECT_EQ(bright(info, day("Day", i)), look.tab);
            EXPECT_EQ(bright(info, day("Day", i) + "/Num"), look.tab);
            EXPECT_EQ(shown(info, panel + "/Got"), look.got);
            if (look.got) {
                EXPECT_EQ(bright(info, panel + "/Got"), look.gotBright);
            }
            EXPECT_EQ(shown(info, panel + "/Link"), look.link);
            EXPECT_EQ(bright(info, panel + "/Link"), look.linkBright);
        }
        EXPECT_EQ(shown(info, "GetBtn"), c.buttons);
        EXPECT_EQ(shown(info, "VideoBtn"), c.buttons);
        manager->popUI(ui);
        stepFrames(1);
    }
}

TEST_F(DailyReward, ThePanelOfTheFirstTabShowsTheFirstDaysItemsAndThreeItemsSpreadAcrossThePanel) {
    DailyRewardUI* ui = openDay(6, StateAvailable);
    ASSERT_NE(ui, nullptr);
    // Day index 0 is the table's "Day_1": one item of 100 gold.
    engine::Node* first = widget(ui->getInfoPanel(), "DayPanel_0");
    ASSERT_NE(first, nullptr);
    std::vector<engine::Node*> items;
    for (engine::Node* child : first->getChildren()) {
        if (child->getName() == "ItemNodeB") items.push_back(child);
    }
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(textOf(items[0], "Num"), "100");
    EXPECT_EQ(widget<engine::ui::ImageView>(items[0], "Icon")->getPictureName(), "Gold.png");

    // The seventh day holds three: 110 apart from x = 100 - 55 x 3, at y 8 and scale 0.65.
    engine::Node* last = widget(ui->getInfoPanel(), "DayPanel_6");
    ASSERT_NE(last, nullptr);
    items.clear();
    for (engine::Node* child : last->getChildren()) {
        if (child->getName() == "ItemNodeB") items.push_back(child);
    }
    ASSERT_EQ(items.size(), 3u);
    const float xs[] = {-65.0f, 45.0f, 155.0f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(items[k]->getPositionX(), xs[k]);
        EXPECT_FLOAT_EQ(items[k]->getPositionY(), 8.0f);
        EXPECT_FLOAT_EQ(items[k]->getScale(), 0.65f);
    }
    EXPECT_EQ(textOf(items[0], "Num"), UITool::HeartToString(3600));
    EXPECT_EQ(widget<engine::ui::ImageView>(items[0], "Icon")->getPictureName(), "HeartEndless.png");
    EXPECT_EQ(widget<engine::ui::ImageView>(last, "Panel")->getPictureName(), "dailyUI(1).png");
    EXPECT_EQ(ui->getPendingRewards().size(), 3u);
}

// Get grants each amount of today's items once, doubled after an earned video; the gift and the
// day's mark are on disk together, the item pop-up shows them and the calendar closes.
TEST_F(DailyReward, TodaysGiftIsTakenOnceAtItsAmountsOrTwiceThemAfterAVideo) {
    struct Case {
        const char* button;
        int factor;
    };
    for (const Case& c : {Case{"GetBtn", 1}, Case{"VideoBtn", 2}}) {
        SCOPED_TRACE(c.button);
        const int gold0 = gold();
        const int rainbow0 = storage->getItemAmount(RainbowBall);
        DailyRewardUI* ui = openDay(1, StateAvailable);  // "Day_2": a rainbow ball and 50 gold
        ASSERT_NE(ui, nullptr);
        clearRecords();
        ASSERT_TRUE(press(c.button));
        if (c.factor == 2) {
            EXPECT_EQ(ui->getUIState(), BusyState);
            EXPECT_EQ(AdsManager::getInstance()->getPlacement(), "daily");
            pressBack();
            EXPECT_TRUE(onStack(ui));
            answerVideo(AdsManager::kVideoEarned);
            answerVideo(AdsManager::kVideoEarned);
        }
        EXPECT_EQ(gold(), gold0 + 50 * c.factor);
        EXPECT_EQ(storage->getItemAmount(RainbowBall), rainbow0 + c.factor);
        EXPECT_EQ(storage->getDailyReward()->state, StateTaken);
        stepFrames(1);  // the frame's writes reach the disk
        EXPECT_EQ(storedSection(DailyRewardSection, "state"), StateTaken);
        EXPECT_EQ(stored("Gold", "amount"), gold0 + 50 * c.factor);
        EXPECT_EQ(stored("RainbowBall", "amount"), rainbow0 + c.factor);
        EXPECT_EQ(pushes(GetItemFlag), 1u);
        step(1.0f);
        EXPECT_FALSE(onStack(ui));
        step(2.0f);
        EXPECT_EQ(gold(), gold0 + 50 * c.factor);
    }
}

TEST_F(DailyReward, AVideoNotEarnedLeavesTheGiftToTake) {
    DailyRewardUI* ui = openDay(0, StateAvailable);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("VideoBtn"));
    answerVideo(AdsManager::kVideoCancelled);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    EXPECT_EQ(storage->getDailyReward()->state, StateAvailable);
    EXPECT_EQ(gold(), gold0);
    ASSERT_TRUE(press("GetBtn"));
    EXPECT_EQ(gold(), gold0 + 100);
}

// The answer is checked against the record as it is then: a gift taken meanwhile is not given again.
TEST_F(DailyReward, AnEarnedVideoForADayTakenMeanwhileGrantsNothing) {
    DailyRewardUI* ui = openDay(0, StateAvailable);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("VideoBtn"));
    storage->signinDaily();
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(gold(), gold0);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    ASSERT_TRUE(press("GetBtn"));
    EXPECT_EQ(gold(), gold0);
    EXPECT_TRUE(onStack(ui));
}

// A video that ran past its time and is earned after all while the calendar is already closing:
// the gift is taken once, doubled, and the closing screen leaves once.
TEST_F(DailyReward, AVideoEarnedLateWhileTheCalendarClosesGivesTheDoubledGiftOnce) {
    DailyRewardUI* ui = openDay(0, StateAvailable);  // 100 gold
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("VideoBtn"));
    step(AdsManager::kVideoTimeout + 0.5f);  // the bridge ends it as failed
    ASSERT_EQ(ui->getUIState(), ReadyState);
    ASSERT_TRUE(press("ExitBtn"));
    ASSERT_EQ(ui->getUIState(), ExitState);
    step(0.2f);  // the exit clip, of a third of a second, half played
    answerVideo(AdsManager::kVideoEarned);
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(gold(), gold0 + 200);
    EXPECT_EQ(storage->getDailyReward()->state, StateTaken);
    // The exit goes on where it was: it does not start again.
    step(0.2f);
    EXPECT_FALSE(onStack(ui));
    step(3.0f);
    EXPECT_EQ(gold(), gold0 + 200);
    for (BaseUI* screen : scene()->getUIStack()) EXPECT_NE(screen->getUIState(), BusyState) << screen->getName();
}

TEST_F(DailyReward, ADayMissingFromTheTableIsTakenWithoutAPopUp) {
    useAssets("store_week");  // a week whose third day has no items
    DailyRewardUI* ui = openDay(2, StateAvailable);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->getPendingRewards().empty());
    const int gold0 = gold();
    clearRecords();
    ASSERT_TRUE(press("GetBtn"));
    EXPECT_EQ(storage->getDailyReward()->state, StateTaken);
    EXPECT_EQ(gold(), gold0);
    step(1.0f);
    EXPECT_FALSE(onStack(ui));
    EXPECT_EQ(pushes(GetItemFlag), 0u);
}

// A table entry below zero is a gift of nothing: taking the day never takes the player's gold.
TEST_F(DailyReward, AGiftBelowZeroInTheTableTakesNothingAway) {
    useAssets("store_taking_week");  // the first day: -80 gold and two rainbow balls
    for (const char* button : {"GetBtn", "VideoBtn"}) {
        SCOPED_TRACE(button);
        const int gold0 = gold();
        const int rainbow0 = storage->getItemAmount(RainbowBall);
        DailyRewardUI* ui = openDay(0, StateAvailable);
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(press(button));
        const int factor = UITool::isEqualString(button, "VideoBtn") ? 2 : 1;
        if (factor == 2) answerVideo(AdsManager::kVideoEarned);
        EXPECT_EQ(storage->getDailyReward()->state, StateTaken);
        EXPECT_EQ(gold(), gold0);
        EXPECT_EQ(storage->getItemAmount(RainbowBall), rainbow0 + 2 * factor);
        step(1.0f);
        EXPECT_FALSE(onStack(ui));
        if (onStack(ui)) manager->popUI(ui);
        stepFrames(1);
    }
}

// --- lucky draw ------------------------------------------------------------------------------

class LuckyDraw : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        setGold(100);
        setHearts(3, StateRunning);  // not unlimited: the prize is slot 2, 100 gold
    }
    LuckyDrawUI* openWheel(int state) {
        storage->resetLuckyDrawTimer(state, kNow);
        return openReady<LuckyDrawUI>(LuckyDrawFlag);
    }
    zone::Timer& draw() { return *storage->getLuckyDraw(); }
};

TEST_F(LuckyDraw, ThePrizeSlotFollowsTheHeartsAndTheGold) {
    struct Case {
        const char* name;
        bool unlimited;
        int gold;
        std::set<int> slots;
    };
    const Case cases[] = {
        {"hearts not unlimited", false, 5000, {2}},
        {"unlimited, 999 gold", true, 999, {1, 3, 5, 7}},
        {"unlimited, 1000 gold", true, 1000, {0, 4, 6}},
    };
    LuckyDrawUI* ui = openWheel(StateFree);
    ASSERT_NE(ui, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unlimited) {
            setHearts(10, StateUnlimited);
        } else {
            setHearts(3, StateRunning);
        }
        setGold(c.gold);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(ui->randomLuckDraw());
        EXPECT_EQ(seen, c.slots);
    }
}

TEST_F(LuckyDraw, TheSlotsShowHeartGrantsAsTimesAndOtherPrizesAsCounts) {
    LuckyDrawUI* ui = openWheel(StateFree);
    ASSERT_NE(ui, nullptr);
    engine::Node* wheel = widget(ui->getInfoPanel(), "SpinPanel");
    EXPECT_EQ(textOf(wheel, "Reward_7/Num"), "30m");  // 1800 s of unlimited hearts
    EXPECT_EQ(textOf(wheel, "Reward_4/Num"), "1");    // one heart
    EXPECT_EQ(textOf(wheel, "Reward_2/Num"), "x100");
    EXPECT_EQ(textOf(wheel, "Reward_6/Num"), "x300");
    EXPECT_EQ(widget<engine::ui::ImageView>(wheel, "Reward_3/Icon")->getPictureName(), "FireBall.png");
    EXPECT_EQ(ui->getSlot(), 2);
    EXPECT_EQ(ui->getPrize().id, "Gold");
    EXPECT_EQ(ui->getPrize().amount, 100);
}

// The free spin turns the wheel for 3 s (eased) and rests 0.3 s; then the countdown and the prize
// are on disk together, and the item pop-up takes over.
TEST_F(LuckyDraw, AFreeSpinTurnsTheWheelThenSavesThePrizeWithTheCountdown) {
    LuckyDrawUI* ui = openWheel(StateFree);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(shown(ui->getInfoPanel(), "SpinBtn"));
    EXPECT_FALSE(shown(ui->getInfoPanel(), "VideoTip"));
    EXPECT_FALSE(shown(ui->getInfoPanel(), "Timer"));
    game->setTipLucky(3);
    game->setTipLuckyLimit(4);
    const int gold0 = gold();
    clearRecords();
    ASSERT_TRUE(press("SpinBtn"));
    EXPECT_EQ(ui->getUIState(), BusyState);
    EXPECT_EQ(game->getTipLucky(), 0);
    EXPECT_EQ(game->getTipLuckyLimit(), 0);
    engine::Node* wheel = widget(ui->getInfoPanel(), "SpinPanel");
    step(1.0f);
    const float third = wheel->getRotation();
    step(2.05f);
    // Several turns, stopping with slot 2 under the pointer.
    const float turned = wheel->getRotation();
    EXPECT_GT(turned, 5.0f * 360.0f);
    EXPECT_NEAR(std::fmod(turned, 360.0f), std::fmod(LuckyDrawUI::spinAngle(2), 360.0f), 0.01f);
    // A third of the time in, the sine ease has gone a quarter of the way.
    EXPECT_NEAR(third, 0.25f * turned, 25.0f);
    EXPECT_EQ(gold(), gold0);
    EXPECT_EQ(draw().state, StateFree);
    step(0.2f);  // 3.25 s
    EXPECT_EQ(gold(), gold0);
    step(0.1f);  // 3.35 s
    EXPECT_EQ(gold(), gold0 + 100);
    EXPECT_EQ(draw().state, StateReady);
    EXPECT_EQ(draw().end, static_cast<double>(kNow + 240));
    // What a kill now would leave: no free spin on disk, the prize with it.
    EXPECT_EQ(storedSection(LuckyDrawSection, "state"), StateReady);
    EXPECT_EQ(stored("Gold", "amount"), gold0 + 100);
    EXPECT_EQ(pushes(GetItemFlag), 1u);
    step(1.0f);
    EXPECT_FALSE(onStack(ui));
    EXPECT_EQ(gold(), gold0 + 100);
}

TEST_F(LuckyDraw, AVideoSpinCoolsTheWheelDownForFourMinutes) {
    LuckyDrawUI* ui = openWheel(StateReady);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(shown(ui->getInfoPanel(), "SpinBtn"));
    EXPECT_TRUE(shown(ui->getInfoPanel(), "VideoTip"));
    const int gold0 = gold();

    // Not earned: nothing turns, the wheel waits again.
    ASSERT_TRUE(press("SpinBtn"));
    EXPECT_EQ(AdsManager::getInstance()->getPlacement(), "lucky_draw");
    answerVideo(AdsManager::kVideoFailed);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    EXPECT_EQ(draw().state, StateReady);

    ASSERT_TRUE(press("SpinBtn"));
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(ui->getUIState(), BusyState);
    step(3.4f);
    EXPECT_EQ(gold(), gold0 + 100);
    EXPECT_EQ(draw().state, StateRunning);
    EXPECT_EQ(storedSection(LuckyDrawSection, "state"), StateRunning);
    step(1.0f);
    EXPECT_FALSE(onStack(ui));

    // A wheel opened now counts the four minutes down and offers no spin.
    draw().current = draw().end - 240.0;
    auto* again = dynamic_cast<LuckyDrawUI*>(open(LuckyDrawFlag));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(textOf(again->getInfoPanel(), "Timer"), "04:00");
    ASSERT_TRUE(stepUntil([again] { return again->getUIState() == ReadyState; }));
    EXPECT_FALSE(shown(again->getInfoPanel(), "SpinBtn"));
    EXPECT_FALSE(shown(again->getInfoPanel(), "VideoTip"));
    EXPECT_TRUE(shown(again->getInfoPanel(), "Timer"));
    EXPECT_EQ(textOf(again->getInfoPanel(), "Timer"), "03:59");
    press("SpinBtn");
    EXPECT_EQ(videoRequests(), 2u);
    EXPECT_EQ(again->getUIState(), ReadyState);
}

// The video was for a draw that was ready: one that is free again, or cooling, when the answer
// comes is not spun by it.
TEST_F(LuckyDraw, AnEarnedVideoSpinsOnlyAWheelStillReadyForIt) {
    LuckyDrawUI* ui = openWheel(StateReady);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("SpinBtn"));
    storage->resetLuckyDrawTimer(StateRunning, kNow);
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    step(4.0f);
    EXPECT_EQ(gold(), gold0);
    EXPECT_TRUE(onStack(ui));
}

// A video that ran past its time and is earned after all while the wheel is already closing:
// there is no turn left to show it, so the prize and the countdown are kept at once, once.
TEST_F(LuckyDraw, AVideoEarnedLateWhileTheWheelClosesKeepsThePrizeOnce) {
    LuckyDrawUI* ui = openWheel(StateReady);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("SpinBtn"));
    step(AdsManager::kVideoTimeout + 0.5f);  // the bridge ends it as failed
    ASSERT_EQ(ui->getUIState(), ReadyState);
    ASSERT_TRUE(press("ExitBtn"));
    ASSERT_EQ(ui->getUIState(), ExitState);
    clearRecords();
    answerVideo(AdsManager::kVideoEarned);
    answerVideo(AdsManager::kVideoEarned);
    EXPECT_EQ(gold(), gold0 + 100);
    EXPECT_EQ(draw().state, StateRunning);
    stepFrames(1);  // the frame's writes reach the disk
    EXPECT_EQ(storedSection(LuckyDrawSection, "state"), StateRunning);
    EXPECT_EQ(stored("Gold", "amount"), gold0 + 100);
    step(4.0f);
    EXPECT_FALSE(onStack(ui));
    EXPECT_EQ(gold(), gold0 + 100);
    for (BaseUI* screen : scene()->getUIStack()) EXPECT_NE(screen->getUIState(), BusyState) << screen->getName();
}

// A change of place that takes the wheel away mid-turn leaves the draw as it was: nothing was won.
TEST_F(LuckyDraw, AWheelTakenAwayMidTurnGrantsNothingAndKeepsTheFreeSpin) {
    LuckyDrawUI* ui = openWheel(StateFree);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("SpinBtn"));
    step(1.0f);
    clearRecords();
    manager->removeAllUI(nullptr);
    step(4.0f);
    EXPECT_EQ(gold(), gold0);
    EXPECT_EQ(draw().state, StateFree);
    EXPECT_EQ(pushes(GetItemFlag), 0u);
}

// The video was watched: a wheel taken away mid-turn after it still gives what the video earned.
TEST_F(LuckyDraw, AVideoSpinTakenAwayMidTurnKeepsItsPrizeAndCountdown) {
    LuckyDrawUI* ui = openWheel(StateReady);
    ASSERT_NE(ui, nullptr);
    const int gold0 = gold();
    ASSERT_TRUE(press("SpinBtn"));
    answerVideo(AdsManager::kVideoEarned);
    step(1.0f);
    clearRecords();
    manager->removeAllUI(nullptr);
    EXPECT_EQ(gold(), gold0 + 100);
    EXPECT_EQ(draw().state, StateRunning);
    stepFrames(1);
    EXPECT_EQ(storedSection(LuckyDrawSection, "state"), StateRunning);
    EXPECT_EQ(stored("Gold", "amount"), gold0 + 100);
    step(4.0f);
    EXPECT_EQ(gold(), gold0 + 100);
    EXPECT_EQ(pushes(GetItemFlag), 0u);
}

TEST_F(LuckyDraw, TheBackKeyNeverClosesASpinningWheelButAlwaysGrowsTheTipLimit) {
    LuckyDrawUI* ui = openWheel(StateFree);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(press("SpinBtn"));
    ASSERT_EQ(game->getTipLuckyLimit(), 0);
    step(1.0f);
    pressBack();
    EXPECT_TRUE(onStack(ui));
    EXPECT_EQ(ui->getUIState(), BusyState);
    EXPECT_EQ(game->getTipLuckyLimit(), 2);
    step(3.0f);
    EXPECT_EQ(draw().state, StateReady);

    // Closing without a spin grows it too.
    LuckyDrawUI* again = openWheel(StateReady);
    ASSERT_NE(again, nullptr);
    game->setTipLucky(5);
    ASSERT_TRUE(press("ExitBtn"));
    EXPECT_EQ(game->getTipLucky(), 0);
    EXPECT_EQ(game->getTipLuckyLimit(), 4);
    step(1.0f);
    EXPECT_FALSE(onStack(again));
}

// A wheel whose drawn slot holds nothing to win offers no spin: the free spin is not used up for
// nothing. A table longer than the wheel fills its eight slots.
TEST_F(LuckyDraw, ASlotWithoutAPrizeOffersNoSpin) {
    struct Case {
        const char* folder;
        bool prize;
    };
    for (const Case& c : {Case{"store_short_wheel", false}, Case{"store_empty_prize", false},
                          Case{"store_long_wheel", true}}) {
        SCOPED_TRACE(c.folder);
        useAssets(c.folder);
        reloadTables();
        const int gold0 = gold();
        LuckyDrawUI* ui = openWheel(StateFree);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->hasPrize(), c.prize);
        EXPECT_EQ(shown(ui->getInfoPanel(), "SpinBtn"), c.prize);
        if (c.prize) {
            ASSERT_TRUE(press("SpinBtn"));
        } else {
            ui->onTEnd(widget<engine::ui::Widget>(ui->getInfoPanel(), "SpinBtn"));  // what a tap would reach
        }
        step(4.0f);
        EXPECT_EQ(draw().state, c.prize ? StateReady : StateFree);
        EXPECT_EQ(gold(), gold0 + (c.prize ? 7 : 0));
        if (onStack(ui)) manager->popUI(ui);
        stepFrames(1);
    }
}

// --- star panel ------------------------------------------------------------------------------

TEST_F(StoreFixture, TheStarPanelMarksTheStarTipAndOnlyTheBackKeyClosesIt) {
    game->setTipStar(false);
    game->addItem(Gold, 5, 2);
    StarRewardUI* ui = openAs<StarRewardUI>(StarRewardFlag);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(game->getTipStar());
    // Still entering: the back key leaves it open but empties the granted items.
    ASSERT_NE(ui->getUIState(), ReadyState);
    pressBack();
    EXPECT_TRUE(game->getItems().empty());
    EXPECT_TRUE(onStack(ui));
    ASSERT_TRUE(stepUntil([ui] { return ui->getUIState() == ReadyState; }));
    ASSERT_TRUE(press("GetBtn"));
    step(1.0f);
    EXPECT_TRUE(onStack(ui));
    EXPECT_EQ(ui->getUIState(), ReadyState);
    pressBack();
    step(1.0f);
    EXPECT_FALSE(onStack(ui));
}

}  // namespace
}  // namespace quorvane::test
