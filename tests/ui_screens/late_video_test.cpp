// A screen's rewarded video against the bridge's timeout and a second request: the heart a
// video earned after the bridge gave up is the player's, once, whether the heart screen still
// stands or has gone; and a request that another one replaces leaves its screen usable.
#include <gtest/gtest.h>

#include "platform/ads_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/heart_ui.h"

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

}  // namespace
}  // namespace quorvane::test
