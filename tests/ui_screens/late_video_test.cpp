// A screen's rewarded video against the bridge's timeout and a second request: the heart a
// video earned after the bridge gave up is the player's, once, whether the heart screen still
// stands or has gone; the revive offer outlives a video the host never answered, so that its
// late "earned" still revives; and a request that another one replaces leaves its screen usable.
#include <gtest/gtest.h>

#include "platform/ads_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/heart_ui.h"
#include "ui/relife_ui.h"

namespace quorvane::test {
namespace {

class LateVideo : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        videoReady(true);
        setHearts(3, StateRunning);
    }
    int hearts() { return storage->getHeart()->amount; }
    bool anyBusy() {
        for (BaseUI* ui : scene()->getUIStack()) {
            if (ui->getUIState() == BusyState) return true;
        }
        return false;
    }
};

TEST_F(LateVideo, AnEarnedAnswerAfterTheTimeoutGivesTheHeartOnce) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the heart screen has gone" : "the heart screen still stands");
        setHearts(3, StateRunning);
        HeartUI* screen = openAs<HeartUI>(HeartFlag);
        step(0.4f);
        ASSERT_EQ(screen->getUIState(), ReadyState);
        ASSERT_TRUE(press("VideoBtn"));
        ASSERT_EQ(screen->getUIState(), BusyState);

        step(AdsManager::kVideoTimeout + 0.5f);  // the bridge gives up: "failed"
        EXPECT_EQ(screen->getUIState(), ReadyState);
        EXPECT_EQ(hearts(), 3);
        const size_t itemPopUps = pushes(GetItemFlag);
        if (gone) {
            manager->popUI(screen);
            stepFrames(2);
        }

        answerVideo(AdsManager::kVideoEarned);  // the host's answer, at last
        step(1.0f);
        EXPECT_EQ(hearts(), 4);
        // The screen shows the heart it grants; without it the heart is simply the player's.
        EXPECT_EQ(pushes(GetItemFlag), itemPopUps + (gone ? 0 : 1));
        answerVideo(AdsManager::kVideoEarned);
        step(1.0f);
        EXPECT_EQ(hearts(), 4) << "once";
        EXPECT_FALSE(anyBusy());
        manager->removeAllUI(nullptr);
        stepFrames(2);
    }
}

TEST_F(LateVideo, ARequestThatAnotherReplacesLeavesItsScreenUsable) {
    HeartUI* screen = openAs<HeartUI>(HeartFlag);
    step(0.4f);
    ASSERT_TRUE(press("VideoBtn"));
    ASSERT_EQ(screen->getUIState(), BusyState);
    // Another request before the host has answered this one.
    int heard = -1;
    AdsManager::getInstance()->showRewardedVideo(AdsManager::kDaily, [&heard](int r) { heard = r; });
    EXPECT_EQ(screen->getUIState(), ReadyState);
    EXPECT_EQ(hearts(), 3);
    answerVideo(AdsManager::kVideoEarned);
    step(1.0f);
    EXPECT_EQ(heard, AdsManager::kVideoEarned) << "the answer is the newer request's";
    EXPECT_EQ(hearts(), 3);
    EXPECT_FALSE(anyBusy());
    ASSERT_TRUE(press("VideoBtn"));
    EXPECT_EQ(screen->getUIState(), BusyState) << "and it can ask again";
}

// The revive offer, its video asked for: a video the host answers as not earned fails the level,
// but one it leaves unanswered until the bridge's timeout refuses nothing, so the level goes on
// under the offer (now without its video button, the free revive used) and an "earned" that
// still comes for it while the offer stands revives, once.
class LateRevive : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        enterTestLevel();
        videoReady(true);
        AdsManager::getInstance()->setReviveAmount(2);  // a free revive
    }
    // The offer over the level, its video button pressed.
    RelifeUI* askVideo() {
        auto* offer = openAs<RelifeUI>(RelifeFlag, std::string(), display);
        step(0.4f);
        EXPECT_TRUE(videoButton(offer)->isVisible());
        EXPECT_TRUE(press("VideoBtn"));
        EXPECT_EQ(offer->getUIState(), BusyState);
        return offer;
    }
    static engine::Node* videoButton(RelifeUI* offer) { return offer->getRoot()->findChildByNameDepthFirst("VideoBtn"); }
    bool failed() const { return game->getGameState() == game::Failed || pushes(FailFlag) > 0; }
};

TEST_F(LateRevive, AVideoUnansweredUntilTheTimeoutLeavesTheOfferAndItsLateEarnedRevivesOnce) {
    RelifeUI* offer = askVideo();
    step(AdsManager::kVideoTimeout - 0.5f);
    EXPECT_EQ(offer->getUIState(), BusyState) << "the bridge still waits";
    step(1.0f);  // the bridge gives up
    EXPECT_EQ(offer->getUIState(), ReadyState);
    EXPECT_NE(offer->getParent(), nullptr);
    EXPECT_FALSE(failed());
    EXPECT_FALSE(videoButton(offer)->isVisible());
    EXPECT_FLOAT_EQ(offer->getRoot()->findChildByNameDepthFirst("PlayOnBtn")->getPosition().x, 330.0f);
    step(5.0f);
    EXPECT_FALSE(failed());

    answerVideo(AdsManager::kVideoEarned);  // the host, at last
    step(1.0f);
    EXPECT_EQ(game->getReviveAmout(), 1);
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_FALSE(failed());
    answerVideo(AdsManager::kVideoEarned);
    step(1.0f);
    EXPECT_EQ(game->getReviveAmout(), 1) << "once";
    for (BaseUI* ui : scene()->getUIStack()) EXPECT_NE(ui->getUIState(), BusyState) << ui->getName();
}

TEST_F(LateRevive, AVideoRefusedOrAnOfferLeftFailsTheLevelAndALateEarnedRevivesNothing) {
    struct Case {
        const char* name;
        int answer;          // the host's answer, or -1: none before the bridge's timeout
        bool leaveTheOffer;  // then the player leaves the offer with its exit button
    };
    const Case cases[] = {
        {"failed", AdsManager::kVideoFailed, false},
        {"cancelled", AdsManager::kVideoCancelled, false},
        {"unanswered, then the offer left", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fails = game->getFailNum();
        RelifeUI* offer = askVideo();
        if (c.answer >= 0) {
            answerVideo(c.answer);
        } else {
            step(AdsManager::kVideoTimeout + 0.5f);
            ASSERT_EQ(pushes(FailFlag), 0u);
        }
        if (c.leaveTheOffer) {
            ASSERT_TRUE(press("ExitBtn"));
        }
        step(1.0f);
        EXPECT_EQ(offer->getParent(), nullptr);
        EXPECT_EQ(game->getGameState(), game::Failed);
        EXPECT_EQ(pushes(FailFlag), 1u);
        EXPECT_EQ(game->getFailNum(), fails + 1);

        answerVideo(AdsManager::kVideoEarned);
        step(1.0f);
        EXPECT_EQ(game->getReviveAmout(), 0);
        EXPECT_EQ(game->getGameState(), game::Failed);
        EXPECT_EQ(pushes(FailFlag), 1u);
        EXPECT_EQ(scene()->getUIStack().back()->getUIFlag(), FailFlag);
        manager->removeAllUI(nullptr);
        stepFrames(2);
        clearRecords();
        display = openDisplay();
        AdsManager::getInstance()->setReviveAmount(2);
    }
}

}  // namespace
}  // namespace quorvane::test
