// The rating flow, its due rule, the outside links and the login callback.
#include "platform/social_manager.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/host_call.h"
#include "engine/node.h"
#include "tests/platform/bridge_fixture.h"

// Runs the rating flow, the outside links and the login against a recorded host and a fixed wall
// clock. A rating starts in rateGame, which opens the store page, and is settled when the app
// returns to the foreground, by the seconds spent away. The answer goes both to the callback and
// to the host as jniStatsRate. A login result enters through the native function declared here and
// reaches its listener on the next frame.
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_SocialManager_nativeLoginCallback(JNIEnv*, jclass, jint);

namespace quorvane::test {
namespace {

using engine::HostValue;

class Rating : public BridgeFixture {
protected:
    SocialManager* social() { return SocialManager::getInstance(); }
    // These values decide between answers 1 and 11 after a long enough absence: 11 takes day 1,
    // level 30 or more and at most 200 gold.
    void rewardConditions(int day, int level, int gold) {
        storage()->getPlayer()->day = day;
        storage()->getPlayer()->level = level;
        storage()->getItem(Gold)->amount = gold;
    }
    // Counts from kNow, not from the current clock, so calls in a row need growing numbers:
    // awayFor(40) after awayFor(30) is an absence of ten seconds. The clock must move before the
    // return, where the absence is measured.
    void awayFor(int64_t seconds) {
        toBackground();
        engine::WallClock::setFixed(kNow + seconds);
        toForeground();
    }
    std::vector<int> stats() const {
        std::vector<int> out;
        for (const auto& c : host.named("jniStatsRate")) out.push_back(c.args.at(0).asInt());
        return out;
    }
    std::vector<int> heard;
};

TEST_F(Rating, TheTimeAwayFromTheStorePageGivesTheAnswer) {
    struct Case {
        int64_t away;
        int day, level, gold;
        int answer;
    };
    // Five seconds away still give 0, six give an answer. Level 29 against 30 and gold 201 against
    // 200 turn 11 into 1, as does day 0.
    const Case cases[] = {
        {3, 1, 40, 100, 0},  {5, 1, 40, 100, 0},   {6, 0, 40, 100, 1},   {6, 1, 40, 100, 11},
        {60, 1, 29, 100, 1}, {60, 1, 30, 200, 11}, {60, 1, 30, 201, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.away << " s away, day " << c.day << ", level " << c.level << ", gold "
                                        << c.gold);
        heard.clear();
        host.calls.clear();
        // The round before left the clock ahead; without this the absence would not last c.away
        // seconds.
        engine::WallClock::setFixed(kNow);
        rewardConditions(c.day, c.level, c.gold);
        social()->addRateAmount(10);
        social()->rateGame(true, [this](int r) { heard.push_back(r); });
        EXPECT_EQ(engine::Application::getInstance()->getOpenedURLs().back(), SocialManager::kRateUrl);
        EXPECT_TRUE(heard.empty());
        awayFor(c.away);
        EXPECT_EQ(heard, std::vector<int>{c.answer});
        EXPECT_EQ(stats(), std::vector<int>{c.answer});
        EXPECT_EQ(social()->getRateAmount(), 0);
        EXPECT_FALSE(social()->isRatePending());
        // A resume without a pending rating does nothing.
        awayFor(c.away + 10);
        EXPECT_EQ(heard.size(), 1u);
    }
}

// Declining needs no trip to the background: callback and host report both run inside rateGame,
// and the count of 12 still drops to 0.
TEST_F(Rating, DecliningAnswersTwoAtOnce) {
    social()->addRateAmount(12);
    social()->rateGame(false, [this](int r) { heard.push_back(r); });
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(stats(), std::vector<int>{2});
    EXPECT_EQ(social()->getRateAmount(), 0);
    EXPECT_TRUE(engine::Application::getInstance()->getOpenedURLs().empty());
}

// With 10 wins there are two ways to be due: not yet rated and above level 20, or the reward
// conditions met with reward_rate unset. So level 30, day 1 and 150 gold is due despite rate, but
// 250 gold is not.
TEST_F(Rating, TheDialogIsDueAfterTenWinsWhenTheFlagsAllow) {
    struct Case {
        int wins, level, day, gold;
        bool rated, rewarded;
        bool due;
    };
    const Case cases[] = {
        {9, 21, 0, 500, false, false, false},  {10, 21, 0, 500, false, false, true},
        {10, 20, 0, 500, false, false, false}, {10, 21, 0, 500, true, false, false},
        {10, 30, 1, 150, true, false, true},   {10, 30, 1, 150, true, true, false},
        {10, 30, 1, 250, true, false, false},  {9, 30, 1, 150, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wins << " wins, level " << c.level);
        // A negative amount empties the counter instead of subtracting, so c.wins is the whole
        // count.
        social()->addRateAmount(-1);
        social()->addRateAmount(c.wins);
        rewardConditions(c.day, c.level, c.gold);
        storage()->getPlayer()->rate = c.rated;
        storage()->getPlayer()->reward_rate = c.rewarded;
        EXPECT_EQ(social()->isReadyRate(), c.due);
    }
    social()->addRateAmount(-1);
    EXPECT_EQ(social()->getRateAmount(), 0);
    social()->addRateAmount(3);
    EXPECT_EQ(social()->getRateAmount(), 3);
}

TEST_F(Rating, ADialogThatIsGoneHearsNoAnswer) {
    engine::Node* dialog = engine::Node::create();
    dialog->retain();
    // The node passed last guards the callback without being retained, so the release below really
    // ends it. The host report is still sent.
    social()->rateGame(true, [this](int r) { heard.push_back(r); }, dialog);
    stepFrames(1);      // the pool lets go of it
    dialog->release();  // the dialog goes before the player comes back
    awayFor(30);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(stats(), std::vector<int>{1});

    // A dialog still there hears it; one that forgot its callback does not.
    engine::Node* open = engine::Node::create();
    open->retain();
    social()->rateGame(true, [this](int r) { heard.push_back(r); }, open);
    stepFrames(1);
    awayFor(40);
    EXPECT_EQ(heard, std::vector<int>{1});
    social()->rateGame(true, [this](int r) { heard.push_back(r); }, open);
    social()->resetRateCallback();
    awayFor(50);
    EXPECT_EQ(heard, std::vector<int>{1});
    // The one reference is the test's own: neither rating tied to this node kept another.
    EXPECT_EQ(open->getReferenceCount(), 1u);
    open->release();
}

TEST_F(Rating, LinksAndLogin) {
    social()->openMoreGame(7);
    social()->openIapHelp();
    const auto& urls = engine::Application::getInstance()->getOpenedURLs();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], SocialManager::kMoreGameUrl);
    EXPECT_EQ(urls[1], SocialManager::kIapHelpUrl);
    const auto more = host.named("jniStatsMoreGame");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(more[0].args == std::vector<HostValue>{SocialManager::kMoreGameTag});

    std::vector<int> logins;
    social()->onLogin([&logins](int r) { logins.push_back(r); });
    ASSERT_EQ(host.named("jniLogin").size(), 1u);
    EXPECT_EQ(host.named("jniLogin")[0].signature, "()V");
    EXPECT_EQ(host.named("jniLogin")[0].classPath, "org/vantorix/cpp/SocialManager");
    // The result waits for the main loop, so the list is empty until a frame runs. The second
    // result finds no listener, as one onLogin hears one answer.
    Java_org_vantorix_cpp_SocialManager_nativeLoginCallback(nullptr, nullptr, 1);
    EXPECT_TRUE(logins.empty());
    stepFrames(1);
    Java_org_vantorix_cpp_SocialManager_nativeLoginCallback(nullptr, nullptr, 1);
    stepFrames(1);
    EXPECT_EQ(logins, std::vector<int>{1});
    host.answer = true;
    EXPECT_TRUE(social()->isLogin());
    EXPECT_EQ(host.named("jniIsLogin")[0].signature, "()Z");
    // Stays false although the host is set to answer true, unlike isLogin above.
    EXPECT_FALSE(social()->havePermission("email"));
}

}  // namespace
}  // namespace quorvane::test
