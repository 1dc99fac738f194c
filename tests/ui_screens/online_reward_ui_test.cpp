// The online gifts: the rows and buttons follow today's online time, each gift is paid once and
// only when the taken count rose, a video triples it, and the fourth closes the screen.
#include "ui/online_reward_ui.h"

#include <gtest/gtest.h>

#include <string>

#include "data/storage_data.h"
#include "engine/text.h"
#include "platform/ads_manager.h"
#include "tests/ui_screens/side_screens_fixture.h"

namespace quorvane::test {
namespace {

// Runs the online gift screen against a prepared record of today. played() writes the seconds,
// taken count and state, openGifts() opens the screen and lets it settle, and a press, a tap or a
// video answer then acts on it. The outcome is read from the gold, the record in storage, its copy
// on disk and the pop-ups pushed. OnlineVideo builds on the same fixture to run one video course
// for each Answer. Loops that open several screens set the record again and clear the UI between
// rounds, because storage and manager are shared by the whole test.
class OnlineGifts : public SideScreensFixture {
protected:
    void SetUp() override {
        SideScreensFixture::SetUp();
        storage->getPlayer()->attr = 6;  // "top": 15 gold for the first gift
        setGold(100);
        // With no video on offer the take button stands alone, so a test that wants the video
        // button has to ask for it.
        videoReady(false);
    }
    // Today's record: `seconds` played, `taken` gifts taken.
    void played(double seconds, int taken, int state = StateRunning) {
        zone::Online* online = storage->getOnline();
        online->timer.current = seconds;
        online->index = taken;
        online->state = state;
    }
    // The record must be set with played() before this call, since the half second of steps
    // already shows it on the rows and buttons.
    OnlineRewardUI* openGifts() {
        OnlineRewardUI* ui = openAs<OnlineRewardUI>(OnlineRewardFlag);
        step(0.5f);  // entered and ready
        return ui;
    }
    // Rows are named Online_0 to Online_3, so i counts from zero. A missing row gives null, which
    // visible() reads as hidden.
    engine::Node* row(OnlineRewardUI* ui, int i, const char* part) {
        engine::Node* r = ui->getInfoPanel()->findChildByNameDepthFirst("Online_" + std::to_string(i));
        return r ? r->findChildByNameDepthFirst(part) : nullptr;
    }
    bool visible(engine::Node* node) { return node && node->isVisible(); }
    // Gives -1 when there is no saved count, a value that no taken count can equal.
    int takenOnDisk() {
        const rapidjson::Document doc = onDiskJson(sectionKey(OnlineSection));
        return doc.IsObject() && doc.HasMember("index") ? doc["index"].GetInt() : -1;
    }
};

TEST_F(OnlineGifts, TwentyFiveMinutesReachTwoGiftsAndShowTheTakeButtonAlone) {
    played(1500, 0);
    OnlineRewardUI* ui = openGifts();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->getUIState(), ReadyState);
    // 1500 s is 25 minutes: past the marks at 10 and 20, short of the one at 40.
    EXPECT_EQ(ui->getReachedCount(), 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Reached rows 0 and 1 lose their lock, while 2 and 3 keep it. The "Get" mark stands for
        // taken, not for reached, so no row has it yet.
        EXPECT_EQ(visible(row(ui, i, "Lock")), i >= 2);
        EXPECT_FALSE(visible(row(ui, i, "Get")));
    }
    EXPECT_TRUE(visible(ui->getGetButton()));
    EXPECT_FALSE(visible(ui->getVideoButton()));
    EXPECT_EQ(ui->getGetButton()->getPosition(), engine::Vec2(330.0f, 150.0f));
    // The rows' texts and today's time.
    const int amounts[] = {15, 30, 60, 90};
    // In seconds the marks are 600, 1200, 2400 and 3600, which is why 700 elsewhere means one gift
    // reached, 1300 means two and 3700 means all four.
    const int minutes[] = {10, 20, 40, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dynamic_cast<engine::ui::Text*>(row(ui, i, "Num"))->getString(), std::to_string(amounts[i]));
        EXPECT_EQ(dynamic_cast<engine::ui::Text*>(row(ui, i, "Time"))->getString(), std::to_string(minutes[i]) + "Min");
    }
    auto* timer = dynamic_cast<engine::ui::Text*>(ui->getInfoPanel()->findChildByNameDepthFirst("Timer"));
    ASSERT_NE(timer, nullptr);
    // The seconds are left out of the comparison, as the screen has already been stepped for half
    // a second.
    EXPECT_EQ(timer->getString().substr(0, 6), "00:25:");
}

TEST_F(OnlineGifts, TheVideoButtonShowsOnlyWithAVideoAndLessThanFiveHundredGold) {
    struct Case {
        bool video;
        int gold;
        bool shown;
        engine::Vec2 take;
    };
    // 499 and 500 are the two sides of the gold limit; the last row has little gold but no video.
    // The take button stands at x 195 beside the video button and at 330 alone.
    const Case cases[] = {{true, 499, true, {195.0f, 150.0f}},
                          {true, 500, false, {330.0f, 150.0f}},
                          {false, 10, false, {330.0f, 150.0f}}};
    played(700, 0);
    OnlineRewardUI* ui = openGifts();
    ASSERT_NE(ui, nullptr);
    // One screen stays open for all the cases, so the refresh has to move the take button back as
    // well as aside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        videoReady(c.video);
        setGold(c.gold);
        step(0.2f);  // the 0.1 s refresh
        EXPECT_EQ(visible(ui->getVideoButton()), c.shown);
        EXPECT_TRUE(visible(ui->getGetButton()));
        EXPECT_EQ(ui->getGetButton()->getPosition(), c.take);
    }
}

TEST_F(OnlineGifts, EachClassGetsItsGoldForTheFirstGiftAndItIsSavedWithTheCount) {
    // Pairs of attr and gold for the first gift. The values 0 and 9 get 20, the same as 4 and 5.
    const int byClass[][2] = {{1, 30}, {3, 30}, {4, 20}, {5, 20}, {6, 15}, {0, 20}, {9, 20}};
    for (const auto& [attr, expected] : byClass) {
        SCOPED_TRACE(attr);
        storage->getPlayer()->attr = attr;
        setGold(100);
        played(700, 0);
        OnlineRewardUI* ui = openGifts();
        ASSERT_NE(ui, nullptr);
        // Cleared after opening, so that the pushes counted below come from the press alone.
        clearRecords();
        ASSERT_TRUE(press("GetBtn"));
        EXPECT_EQ(gold(), 100 + expected);
        EXPECT_EQ(storage->getOnline()->index, 1);
        EXPECT_EQ(takenOnDisk(), 1);
        EXPECT_EQ(itemOnDisk("Gold"), 100 + expected);
        EXPECT_EQ(pushes(GetItemFlag), 1u);
        // Nothing more waits: the button goes at once.
        EXPECT_FALSE(visible(ui->getGetButton()));
        // Takes away the gift screen and its pop-up, so the next round's press by name meets only
        // the new screen.
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// The store answers the unchanged count when nothing more was reached: a press on a button that
// has not been refreshed yet pays nothing, and neither does one with no gift reached.
TEST_F(OnlineGifts, APressWithNothingNewReachedPaysNothing) {
    const struct {
        double seconds;
        int taken;
    } cases[] = {{700, 1}, {0, 0}, {1300, 2}, {700, 3}};
    // In {700, 3} one gift is reached but three are taken: the count must neither pay nor fall
    // back to 1. Gold is not reset between rounds, since each must leave it at 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        played(c.seconds, c.taken);
        OnlineRewardUI* ui = openGifts();
        ASSERT_NE(ui, nullptr);
        ui->getGetButton()->setVisible(true);  // as it stood before the refresh
        clearRecords();
        tapOn(ui->getGetButton());
        EXPECT_EQ(gold(), 100);
        EXPECT_EQ(storage->getOnline()->index, c.taken);
        EXPECT_EQ(pushes(GetItemFlag), 0u);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(OnlineGifts, TheFourthGiftEndsTheDayShowsEveryRowTakenAndCloses) {
    // 3700 s is past the last mark of 3600 s, and with three taken only the fourth gift is left.
    played(3700, 3);
    OnlineRewardUI* ui = openGifts();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(press("GetBtn"));
    EXPECT_EQ(gold(), 100 + 90);
    EXPECT_EQ(storage->getOnline()->index, 4);
    // Taking the last gift also moves the record out of StateRunning, and haveOnline() turns false
    // with it.
    EXPECT_EQ(storage->getOnline()->state, StateReady);
    EXPECT_FALSE(storage->haveOnline());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(visible(row(ui, i, "Lock"))) << i;
        EXPECT_TRUE(visible(row(ui, i, "Get"))) << i;
    }
    EXPECT_EQ(ui->getUIState(), ExitState);
    step(1.0f);
    EXPECT_EQ(ui->getParent(), nullptr);
    EXPECT_EQ(pushes(GetItemFlag), 1u);
}

// The order matters: answerName() uses the value as an index into its list of names.
enum class Answer { Earned, Failed, Twice, None, AfterClose };

class OnlineVideo : public OnlineGifts, public ::testing::WithParamInterface<Answer> {};

TEST_P(OnlineVideo, PaysTheGiftOnceTripledOnlyWhenEarned) {
    played(700, 0);
    videoReady(true);
    OnlineRewardUI* ui = openGifts();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(visible(ui->getVideoButton()));
    clearRecords();
    ASSERT_TRUE(press("VideoBtn"));
    ASSERT_EQ(videoRequests(), 1u);
    EXPECT_EQ(AdsManager::getInstance()->getPlacement(), "online");
    EXPECT_EQ(ui->getUIState(), BusyState);
    // press() is true here although no gold comes, so its result tells that the button was
    // pressed, not that a gift was paid.
    ASSERT_TRUE(press("GetBtn"));  // nothing acts while the video plays
    pressBack();
    EXPECT_EQ(gold(), 100);

    int expected = 0;
    switch (GetParam()) {
        case Answer::Earned:
            answerVideo(AdsManager::kVideoEarned);
            expected = 45;
            break;
        case Answer::Failed:
            answerVideo(AdsManager::kVideoFailed);
            expected = 15;  // a video not earned still gives the plain gift
            break;
        case Answer::Twice:
            answerVideo(AdsManager::kVideoEarned);
            // The second answer must add nothing: 45 is 3 x 15 once, not 90.
            answerVideo(AdsManager::kVideoEarned);
            expected = 45;
            break;
        case Answer::None:
            step(AdsManager::kVideoTimeout + 1.0f);  // the bridge ends it as failed
            expected = 15;
            break;
        case Answer::AfterClose:
            manager->popUI(ui);
            // Lets the closed screen go before the answer comes, so the payment can't depend on it
            // being open.
            stepFrames(2);
            answerVideo(AdsManager::kVideoEarned);
            expected = 45;  // what was earned is kept, without the pop-up
            break;
    }
    step(0.5f);
    EXPECT_EQ(gold(), 100 + expected);
    EXPECT_EQ(storage->getOnline()->index, 1);
    EXPECT_EQ(takenOnDisk(), 1);
    EXPECT_EQ(itemOnDisk("Gold"), 100 + expected);
    EXPECT_EQ(pushes(GetItemFlag), GetParam() == Answer::AfterClose ? 0u : 1u);
    // After AfterClose the screen has no parent and its state is not looked at; in the other
    // courses it must have left BusyState.
    if (ui->getParent()) {
        EXPECT_EQ(ui->getUIState(), ReadyState);
    }
}

std::string answerName(const ::testing::TestParamInfo<Answer>& param) {
    // Must follow the order of Answer. GoogleTest wants these names unique and made of letters,
    // digits or underscores.
    const char* const names[] = {"Earned", "Failed", "Twice", "NoAnswer", "AnswerAfterClose"};
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, OnlineVideo,
                         ::testing::Values(Answer::Earned, Answer::Failed, Answer::Twice, Answer::None,
                                           Answer::AfterClose),
                         answerName);

// A video the bridge ends as failed at its timeout pays its gift plain; an "earned" that comes for
// it later makes that same gift three times over, once, and never takes the next gift.
TEST_F(OnlineGifts, ALateEarnedAnswerAfterTheTimeoutTriplesItsOwnGiftOnly) {
    enum class Gone { Never, AfterTheTimeout, BeforeTheTimeout };  // when the screen goes
    struct Case {
        const char* name;
        double seconds;  // 700: one gift reached, 1500: two
        Gone gone;
    };
    const Case cases[] = {{"one gift, open", 700, Gone::Never},
                          {"two gifts, open", 1500, Gone::Never},
                          {"two gifts, closed after the timeout", 1500, Gone::AfterTheTimeout},
                          {"two gifts, gone before the timeout", 1500, Gone::BeforeTheTimeout}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setGold(100);
        played(c.seconds, 0);
        videoReady(true);
        OnlineRewardUI* ui = openGifts();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(press("VideoBtn"));
        if (c.gone == Gone::BeforeTheTimeout) {
            manager->popUI(ui);
            stepFrames(2);
        }
        step(AdsManager::kVideoTimeout + 1.0f);  // no answer: failed, the plain gift while the screen is there
        // The plain gift makes 100 + 15 = 115. With the screen gone before the timeout nothing is
        // paid yet and the count stays 0.
        EXPECT_EQ(gold(), c.gone == Gone::BeforeTheTimeout ? 100 : 115);
        EXPECT_EQ(storage->getOnline()->index, c.gone == Gone::BeforeTheTimeout ? 0 : 1);
        if (c.gone == Gone::AfterTheTimeout) {
            ASSERT_TRUE(press("ExitBtn"));
            step(1.0f);
            ASSERT_EQ(ui->getParent(), nullptr);
        }
        answerVideo(AdsManager::kVideoEarned);
        answerVideo(AdsManager::kVideoEarned);
        step(0.5f);
        // All courses end at 100 + 45: from 115 the late answer adds the missing 30, from 100 it
        // adds the whole 45. The repeated answer adds nothing.
        EXPECT_EQ(gold(), 145);
        EXPECT_EQ(itemOnDisk("Gold"), 145);
        // Still 1 with 1500 s played, where a second gift is reached and waiting.
        EXPECT_EQ(storage->getOnline()->index, 1);
        EXPECT_EQ(takenOnDisk(), 1);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(OnlineGifts, TheBackKeyAndTheExitButtonClose) {
    for (bool back : {true, false}) {
        played(0, 0);
        OnlineRewardUI* ui = openGifts();
        ASSERT_NE(ui, nullptr);
        if (back) {
            pressBack();
        } else {
            ASSERT_TRUE(press("ExitBtn"));
        }
        // The state changes at once, but the screen leaves its parent only after the second
        // stepped below.
        EXPECT_EQ(ui->getUIState(), ExitState);
        step(1.0f);
        EXPECT_EQ(ui->getParent(), nullptr);
    }
}

}  // namespace
}  // namespace quorvane::test
