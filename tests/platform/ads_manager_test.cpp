// The advertising bridge: rewarded videos and their answers, interstitials and banners by the
// remote triggers and the no-ads flag, the counters of the free offers.
#include "platform/ads_manager.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/host_call.h"
#include "engine/node.h"
#include "scene/singleton_scene.h"
#include "game/game_manager.h"
#include "platform/remote_manager.h"
#include "tests/platform/bridge_fixture.h"

extern "C" {
// The entry points the Java side calls into. The tests call them directly with a null environment
// and class, so these functions have to get by without either.
JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeVideoCallback(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeInterstitialCallback(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeUpdateBanner(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeUpdateNative(JNIEnv*, jclass);
}

namespace quorvane::test {
namespace {

using engine::HostValue;

// Plays the host's answer through the native entry. It takes effect only when a frame runs, so
// callers follow it with stepFrames, whereas ads()->onVideoCallback acts within the call.
void hostAnswersVideo(int result) { Java_org_vantorix_cpp_AdsManager_nativeVideoCallback(nullptr, nullptr, result); }

// Fixture for the advertising tests. The stepping methods are made public again, and the recorded
// answers are public too, because the case tables drive the fixture through an Ads reference,
// which gives no access to protected members.
class Ads : public BridgeFixture {
public:
    using BridgeFixture::step;
    using BridgeFixture::stepFrames;

protected:
    AdsManager* ads() { return AdsManager::getInstance(); }
    // Writes the player's level straight into the save data; banners and interstitials are refused
    // at 4 and allowed from 5 with the default trigger.
    void setUnlockLevel(int level) { storage()->getPlayer()->level = level; }
    // Requests a video whose answers are counted.
    void request(const std::string& placement) {
        ads()->showRewardedVideo(placement, [this](int r) { answers.push_back(r); });
    }
public:
    // Results in the order heard. One request can leave two entries: {0, 1} is a timeout followed
    // by a late reward.
    std::vector<int> answers;
    // Stands for a screen that is still open. The manager knows nothing of it; a callback has to
    // look at it itself.
    bool screenOpen = true;
};

TEST_F(Ads, VideoReadinessIsTheHostsAnswer) {
    EXPECT_FALSE(ads()->isVideoReceived());
    host.answer = true;
    EXPECT_TRUE(ads()->isVideoReceived());
    // Two queries make two host calls, so readiness is asked afresh and the earlier false is not
    // kept.
    ASSERT_EQ(host.calls.size(), 2u);
    for (const engine::HostCallInfo& call : host.calls) {
        EXPECT_EQ(call.classPath, "org/vantorix/cpp/AdsManager");
        EXPECT_EQ(call.method, "jniIsRewardedVideoReady");
        EXPECT_EQ(call.signature, "()Z");
        EXPECT_TRUE(call.args.empty());
    }
}

TEST_F(Ads, VideoRequestWaitsReportsAndAsksOnTheRolledNetwork) {
    // This attribute value is what the statistics report below carries as "mid".
    storage()->getPlayer()->attr = 3;
    // Must come before the request, because the network is chosen while the request is made. With
    // both ratios at -1 the outcome is the same whatever is rolled.
    RemoteManager::getInstance()->fetchCallback("ads_config", R"({"admob_ratio": -1, "fb_ratio": -1})");
    request("heart");
    ASSERT_NE(lastRequest(), nullptr);
    EXPECT_EQ(lastRequest()->text, text("VideoLoading"));
    EXPECT_TRUE(requestStaysUp());
    const auto stats = statsCalls("jniStatsVideo");
    ASSERT_EQ(stats.size(), 1u);
    // A request is reported with 5 in the place where the report of an answer carries its result.
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // argument.
    EXPECT_TRUE(stats[0].args == (std::vector<HostValue>{5, "heart", "mid"}));
    const auto shows = host.named("jniShowRewardedVideoAds");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].classPath, "org/vantorix/cpp/AdsManager");
    EXPECT_EQ(shows[0].signature, "(I)V");
    EXPECT_TRUE(shows[0].args == std::vector<HostValue>{1});  // only Unity's threshold can be met
    EXPECT_TRUE(ads()->isVideoPending());
    EXPECT_EQ(ads()->getPlacement(), "heart");
}

// Runs one full request and answer per result code. Codes 0, 1 and 2 bring a text and reset the
// free-offer counter; other codes still end the request and reach the callback, but close the
// pop-up without a text and leave the counter alone.
TEST_F(Ads, VideoResultsByCode) {
    struct Case {
        int result;
        const char* text;  // the pop-up's text key; null: closed without a text
        float seconds;
        bool resetsCounter;
    };
    const Case cases[] = {
        {1, "VideoSuccess", 0.2f, true},
        {2, "VideoCancle", 2.0f, true},
        {0, "VideoFailed", 2.0f, true},
        {3, nullptr, 0.0f, false},
        {-7, nullptr, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        answers.clear();
        shown.clear();
        // Dropping the earlier calls lets the statistics be counted per case: one report for the
        // request and one for its answer.
        host.calls.clear();
        // Set to 4 in each round, so that a reset to 0 can be told from a counter that was left
        // alone.
        ads()->setReviveAmount(4);
        request("revive");
        hostAnswersVideo(c.result);
        EXPECT_TRUE(answers.empty()) << "the answer acts on the main loop, not at once";
        stepFrames(1);
        ASSERT_EQ(answers, std::vector<int>{c.result});
        ASSERT_NE(lastRequest(), nullptr);
        // A null key skips the text lookup and expects an empty text instead.
        EXPECT_EQ(lastRequest()->text, c.text ? text(c.text) : std::string());
        EXPECT_FLOAT_EQ(lastRequest()->seconds, c.seconds);
        EXPECT_EQ(ads()->getReviveAmount(), c.resetsCounter ? 0 : 4);
        const auto stats = statsCalls("jniStatsVideo");
        ASSERT_EQ(stats.size(), 2u);
        EXPECT_EQ(stats[1].args[0].asInt(), c.result);
        EXPECT_EQ(stats[1].args[1].asString(), "revive");
        EXPECT_FALSE(ads()->isVideoPending());
        EXPECT_EQ(ads()->getPlacement(), "");
    }
}

// Each placement resets its own counter or none: "gold" clears gold, "double" clears double, and
// "heart" leaves all three at 3. The revive counter stays at 3 throughout, since "revive" is not
// among the placements tried here.
TEST_F(Ads, CountersResetOnlyForTheirPlacements) {
    const char* const placements[] = {"gold", "double", "heart"};
    for (const char* placement : placements) {
        SCOPED_TRACE(placement);
        ads()->setGoldAmount(3);
        ads()->setReviveAmount(3);
        ads()->setDoubleAmount(3);
        request(placement);
        // Called directly, so no frame is needed before the checks. Result 2 is a cancelled video,
        // which shows that the reset does not depend on a reward.
        ads()->onVideoCallback(2);
        EXPECT_EQ(ads()->getGoldAmount(), std::string(placement) == "gold" ? 0 : 3);
        EXPECT_EQ(ads()->getDoubleAmount(), std::string(placement) == "double" ? 0 : 3);
        EXPECT_EQ(ads()->getReviveAmount(), 3);
    }
}

// Every way the host can get it wrong ends with the pop-up gone, nothing pending and the
// screen's callback heard at most once.
TEST_F(Ads, HostFaultsEndInAUsableScreenWithAtMostOneAnswer) {
    // One way for the host to misbehave: the function plays the host after a request has been
    // made, and expect lists what the screen's callback hears, in order.
    struct Case {
        const char* name;
        std::function<void(Ads&)> host;
        std::vector<int> expect;
    };
    const std::vector<Case> cases = {
        {"no answer", [](Ads& t) { t.step(AdsManager::kVideoTimeout + 0.5f); }, {0}},
        {"answer twice",
         [](Ads& t) {
             // Both answers are queued before a frame runs. The first ends the request, so the
             // second finds nothing pending and is dropped.
             hostAnswersVideo(1);
             hostAnswersVideo(1);
             t.stepFrames(2);
         },
         {1}},
        {"answer twice in two frames",
         [](Ads& t) {
             // Here the first answer has already been delivered when the second arrives, so
             // dropping duplicates cannot rest on their sharing a frame.
             hostAnswersVideo(1);
             t.stepFrames(1);
             hostAnswersVideo(1);
             t.stepFrames(1);
         },
         {1}},
        {"result out of range",
         [](Ads& t) {
             // An unknown code is handed to the screen unchanged, so a callback must be ready for
             // values other than 0, 1 and 2.
             hostAnswersVideo(42);
             t.stepFrames(1);
         },
         {42}},
        {"earned after the timeout: delivered once",
         [](Ads& t) {
             // The timeout answers 0 and leaves the request open to a late reward. The first 1 is
             // delivered and uses that up; the second is dropped, which gives {0, 1}.
             t.step(AdsManager::kVideoTimeout + 0.5f);
             hostAnswersVideo(1);
             t.stepFrames(1);
             hostAnswersVideo(1);
             t.stepFrames(1);
         },
         {0, 1}},
        {"cancelled after the timeout, then earned",
         [](Ads& t) {
             // A late cancel is not passed on, since the screen has already heard 0, but it ends
             // the wait for a late reward. The 1 after it therefore goes nowhere.
             t.step(AdsManager::kVideoTimeout + 0.5f);
             hostAnswersVideo(2);
             t.stepFrames(1);
             hostAnswersVideo(1);
             t.stepFrames(1);
         },
         {0}},
        {"answer after the screen closed",
         [](Ads& t) {
             // Closed after the request was made. The list stays empty because the callback checks
             // the flag, as a real screen without an owner node would have to.
             t.screenOpen = false;
             hostAnswersVideo(1);
             t.stepFrames(1);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        shown.clear();
        // An earlier case may have closed the screen, and the cases share one fixture.
        screenOpen = true;
        ads()->showRewardedVideo("double", [this](int r) {
            if (screenOpen) answers.push_back(r);  // a closed screen ignores its answer
        });
        c.host(*this);
        EXPECT_EQ(answers, c.expect);
        EXPECT_FALSE(ads()->isVideoPending());
        // The last thing shown in the pop-up must have a closing time; a negative one would mean
        // it still covers the screen.
        EXPECT_FALSE(requestStaysUp());
        // The next request is served normally.
        screenOpen = true;
        answers.clear();
        // After the "no answer" case a late reward is still awaited at this point. The new request
        // has to take over the next answer, or the list would not be exactly {1}.
        request("heart");
        ads()->onVideoCallback(1);
        EXPECT_EQ(answers, std::vector<int>{1});
    }
}

// Only one request can be pending. A new one first completes the old one with 0, including its
// counter reset and its report, and then starts its own wait.
TEST_F(Ads, ASecondRequestAnswersTheFirstAsFailed) {
    std::vector<int> first;
    ads()->setReviveAmount(3);
    ads()->showRewardedVideo("revive", [&first](int r) { first.push_back(r); });
    request("daily");
    EXPECT_EQ(first, std::vector<int>{0}) << "its screen is not left waiting";
    EXPECT_EQ(ads()->getReviveAmount(), 0);
    // Failing the first request must not leave its closing pop-up as the last one shown, or the
    // player could touch the screen while the second video loads.
    EXPECT_TRUE(requestStaysUp()) << "the second request is covered";
    EXPECT_EQ(ads()->getPlacement(), "daily");
    const auto stats = statsCalls("jniStatsVideo");
    // In order: 5 for "revive", 0 for "revive", 5 for "daily". The old request is closed in the
    // statistics before the new one is opened.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[1].args[0].asInt(), 0);
    EXPECT_EQ(stats[1].args[1].asString(), "revive");
    EXPECT_EQ(stats[2].args[0].asInt(), 5);
    EXPECT_EQ(stats[2].args[1].asString(), "daily");
    hostAnswersVideo(1);
    stepFrames(1);
    EXPECT_EQ(first, std::vector<int>{0});
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(statsCalls("jniStatsVideo").back().args[1].asString(), "daily");
}

// A video that timed out is answered "failed"; an "earned" that still comes for it is the
// player's, once, unless a newer request has taken the host's next answer.
TEST_F(Ads, AnEarnedAnswerAfterTheTimeoutReachesTheTimedOutRequestOnce) {
    request("heart");
    step(AdsManager::kVideoTimeout + 0.25f);
    ASSERT_EQ(answers, std::vector<int>{0});
    EXPECT_FALSE(ads()->isVideoPending());
    // The request is no longer pending, yet it is remembered for one late answer. These are two
    // separate states, and a new request may start in this one.
    EXPECT_TRUE(ads()->isLateVideoAwaited());
    shown.clear();
    hostAnswersVideo(1);
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    ASSERT_NE(lastRequest(), nullptr);
    EXPECT_EQ(lastRequest()->text, text("VideoSuccess"));
    EXPECT_FLOAT_EQ(lastRequest()->seconds, 0.2f);
    EXPECT_EQ(statsCalls("jniStatsVideo").back().args[0].asInt(), 1);
    EXPECT_FALSE(ads()->isLateVideoAwaited());
    // The late reward has been used up, so a repeat must not pay the player twice.
    hostAnswersVideo(1);
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));

    // A newer request takes the next answer: the timed-out one hears nothing more.
    answers.clear();
    std::vector<int> newer;
    request("heart");
    step(AdsManager::kVideoTimeout + 0.25f);
    // Starting a request gives up the wait for the timed-out one. Of the two rewards that follow,
    // the first belongs to "daily" and the second to nobody.
    ads()->showRewardedVideo("daily", [&newer](int r) { newer.push_back(r); });
    EXPECT_FALSE(ads()->isLateVideoAwaited());
    hostAnswersVideo(1);
    stepFrames(1);
    hostAnswersVideo(1);
    stepFrames(1);
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_EQ(newer, std::vector<int>{1});

    // The owner of a timed-out request that has gone hears nothing late either, whether it went
    // before the timeout or after it.
    for (const bool beforeTheTimeout : {true, false}) {
        SCOPED_TRACE(beforeTheTimeout);
        answers.clear();
        engine::Node* screen = engine::Node::create();
        scene()->addChild(screen);
        // The last argument names the node that owns the callback. Once that node has left the
        // scene, neither the timeout's 0 nor a late 1 may be delivered.
        ads()->showRewardedVideo("heart", [this](int r) { answers.push_back(r); }, screen);
        if (beforeTheTimeout) {
            screen->removeFromParent();
            stepFrames(1);
        }
        step(AdsManager::kVideoTimeout + 0.25f);
        EXPECT_EQ(answers, beforeTheTimeout ? std::vector<int>{} : std::vector<int>{0});
        if (!beforeTheTimeout) screen->removeFromParent();  // (the other has been let go by now)
        stepFrames(1);
        hostAnswersVideo(1);
        stepFrames(1);
        EXPECT_EQ(answers, beforeTheTimeout ? std::vector<int>{} : std::vector<int>{0});
    }
}

// A callback may start a request while its own answer is still being handled. The finished request
// must be cleared before the callback runs; clearing it afterwards would wipe out the new one, and
// the 2 below would reach nobody.
TEST_F(Ads, ACallbackMayAskForTheNextVideo) {
    ads()->showRewardedVideo("heart", [this](int r) {
        answers.push_back(r);
        request("daily");
    });
    ads()->onVideoCallback(1);
    EXPECT_TRUE(ads()->isVideoPending());
    EXPECT_EQ(ads()->getPlacement(), "daily");
    ads()->onVideoCallback(2);
    EXPECT_EQ(answers, (std::vector<int>{1, 2}));
}

TEST_F(Ads, InterstitialsAndBannersByTriggersAndTheNoAdsFlag) {
    // Counts the host calls afresh at each use, so the numbers compared below are running totals
    // for the whole test.
    auto interstitials = [this] { return host.named("jniShowInterstitialAds").size(); };
    auto banners = [this] { return host.named("jniShowBannerAds").size(); };
    // Below the level trigger: nothing, but the count grows.
    setUnlockLevel(4);
    ads()->showBannerAds();
    ads()->showInterstitialAds(0, nullptr);
    EXPECT_EQ(banners(), 0u);
    EXPECT_EQ(interstitials(), 0u);
    // A level end counts even when the level trigger refuses the interstitial.
    EXPECT_EQ(ads()->getInterstitialAmount(), 1);
    EXPECT_FALSE(ads()->getIsBanner());
    // From the level trigger on, every level end with the default count trigger.
    setUnlockLevel(5);
    ads()->showBannerAds();
    EXPECT_EQ(banners(), 1u);
    EXPECT_TRUE(ads()->getIsBanner());
    ads()->showInterstitialAds(1, nullptr);
    EXPECT_EQ(interstitials(), 1u);
    // Showing an interstitial sets the count back to 0, and the next round of counting starts from
    // there.
    EXPECT_EQ(ads()->getInterstitialAmount(), 0);
    ASSERT_EQ(host.named("jniShowInterstitialAds")[0].signature, "(I)V");
    // Kinds other than 0 and 1 do not count.
    ads()->showInterstitialAds(5, nullptr);
    EXPECT_EQ(interstitials(), 1u);
    // A count trigger of 3: every third level end.
    RemoteManager::getInstance()->fetchCallback("ads_config", R"({"times_trigger": 3})");
    // The count starts at 0 here and both kinds raise it, so interstitials come at the third and
    // the sixth call, taking the total from 1 to 3.
    for (int i = 0; i < 6; ++i) ads()->showInterstitialAds(i % 2, nullptr);
    EXPECT_EQ(interstitials(), 3u);
    EXPECT_FALSE(ads()->isLevelAds(-1));
    // No ads: neither, and the count stays; videos still work.
    storage()->getPlayer()->no_ads = true;
    ads()->setIsBanner(false);
    ads()->showBannerAds();
    // Three calls would reach the count trigger of 3, so their staying silent comes from the
    // no-ads flag. The count is not raised either.
    ads()->showInterstitialAds(0, nullptr);
    ads()->showInterstitialAds(0, nullptr);
    ads()->showInterstitialAds(0, nullptr);
    EXPECT_EQ(banners(), 1u);
    EXPECT_EQ(interstitials(), 3u);
    EXPECT_EQ(ads()->getInterstitialAmount(), 0);
    request("heart");
    EXPECT_EQ(host.named("jniShowRewardedVideoAds").size(), 1u);
}

TEST_F(Ads, TheHostsBannerAndNativeUpdates) {
    setUnlockLevel(10);
    // The flag decides what the host's banner update does: while it is set the update shows the
    // banner, on the next frame and not within the call.
    ads()->setIsBanner(true);
    Java_org_vantorix_cpp_AdsManager_nativeUpdateBanner(nullptr, nullptr);
    EXPECT_TRUE(host.named("jniShowBannerAds").empty());
    stepFrames(1);
    EXPECT_EQ(host.named("jniShowBannerAds").size(), 1u);
    ads()->hideBannerAds();
    Java_org_vantorix_cpp_AdsManager_nativeUpdateBanner(nullptr, nullptr);
    stepFrames(1);
    EXPECT_EQ(host.named("jniShowBannerAds").size(), 1u);
    // Once the banner has been hidden, the same update shows none: the shows stay at 1 while the
    // hides reach 2.
    EXPECT_EQ(host.named("jniHideBannerAds").size(), 2u);
    EXPECT_EQ(host.named("jniHideBannerAds")[0].signature, "()V");

    Java_org_vantorix_cpp_AdsManager_nativeUpdateNative(nullptr, nullptr);
    stepFrames(1);
    const auto natives = host.named("jniHideNativeAds");
    ASSERT_EQ(natives.size(), 1u);
    EXPECT_EQ(natives[0].signature, "(Z)V");
    EXPECT_TRUE(natives[0].args == std::vector<HostValue>{false});

    // With the record emptied, a single host call made in response to the interstitial's result
    // would be noticed.
    host.calls.clear();
    Java_org_vantorix_cpp_AdsManager_nativeInterstitialCallback(nullptr, nullptr, 1);
    stepFrames(1);
    EXPECT_TRUE(host.calls.empty());
}

// Level results feed the free offers. After results 0 and 2 both counters read 2; result 1 then
// raises only the double counter, to 3, and clears both video props.
TEST_F(Ads, LevelEndsCountForTheFreeRevive) {
    GameManager* game = GameManager::getInstance();
    game->setGameVideoItem(NoItem);
    game->setLevelVideoItem(AddFive);
    storage()->getItem(FireBall)->state = 13;  // usable, none held
    storage()->getItem(FireBall)->amount = 0;
    ads()->recordCount(0);
    EXPECT_FALSE(ads()->isReviveFree());
    ads()->recordCount(2);
    EXPECT_EQ(ads()->getReviveAmount(), 2);
    EXPECT_EQ(ads()->getDoubleAmount(), 2);
    // The count alone is not enough: with the same 2 the revive is free only while the host says
    // yes.
    host.answer = false;
    EXPECT_FALSE(ads()->isReviveFree());
    host.answer = true;
    EXPECT_TRUE(ads()->isReviveFree());
    EXPECT_EQ(game->getGameVideoItem(), FireBall);  // a lost level chooses the in-level video prop
    ads()->recordCount(1);
    EXPECT_EQ(game->getGameVideoItem(), NoItem);
    EXPECT_EQ(game->getLevelVideoItem(), NoItem);
    EXPECT_EQ(ads()->getReviveAmount(), 2);
    EXPECT_EQ(ads()->getDoubleAmount(), 3);
    EXPECT_TRUE(ads()->isDoubleFree());
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// The owner node guards only the callback. The counter reset, the end of the pending state and the
// statistics report belong to the manager and happen even when the screen has gone.
TEST_F(Ads, AScreenThatHasGoneHearsNoAnswerButTheCountersDo) {
    engine::Node* screen = engine::Node::create();
    scene()->addChild(screen);
    ads()->setReviveAmount(3);
    ads()->showRewardedVideo("revive", [this](int r) { answers.push_back(r); }, screen);
    stepFrames(1);
    screen->removeFromParent();  // the screen closes while the video plays
    stepFrames(1);
    hostAnswersVideo(1);
    stepFrames(1);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ads()->getReviveAmount(), 0);
    EXPECT_FALSE(ads()->isVideoPending());
    EXPECT_EQ(statsCalls("jniStatsVideo").back().args[0].asInt(), 1);

    // A screen still there hears it, and may close itself in its callback.
    engine::Node* open = engine::Node::create();
    scene()->addChild(open);
    // The callback removes its own owner from the scene, so the code delivering the answer must
    // not rely on that node once the callback has returned.
    ads()->showRewardedVideo("heart", [this, open](int r) {
        answers.push_back(r);
        open->removeFromParent();
    }, open);
    hostAnswersVideo(2);
    stepFrames(1);
    EXPECT_EQ(answers, std::vector<int>{2});
}

}  // namespace
}  // namespace quorvane::test
