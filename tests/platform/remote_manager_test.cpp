// The remote configuration: defaults, the host's answer, the roll of the ad network.
#include "platform/remote_manager.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <string>

#include "engine/host_call.h"
#include "tests/platform/bridge_fixture.h"

extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_RemoteManager_nativeFetchCallback(JNIEnv*, jclass, jstring,
                                                                                          jstring);

namespace quorvane::test {
namespace {

class Remote : public BridgeFixture {
protected:
    RemoteManager* remote() { return RemoteManager::getInstance(); }
    struct Values {
        int level, times, admob, unity, fb;
    };
    Values values() {
        return {remote()->getLevelTrigger(), remote()->getTimesTrigger(), remote()->getAdmobRatio(),
                remote()->getUnityRatio(), remote()->getFbRatio()};
    }
    // The network getAds gives for a roll: rand is seeded until its first draw gives the roll.
    int networkForRoll(int roll) {
        for (unsigned seed = 1; seed < 200000; ++seed) {
            std::srand(seed);
            if (RemoteManager::rollPercent() == roll) {
                std::srand(seed);
                return remote()->getAds();
            }
        }
        ADD_FAILURE() << "no seed rolls " << roll;
        return -1;
    }
};

TEST_F(Remote, StartsFromTheDefaultsAndAsksTheHostByKey) {
    const Values v = values();
    EXPECT_EQ(v.level, 5);
    EXPECT_EQ(v.times, 1);
    EXPECT_EQ(v.admob, 50);
    EXPECT_EQ(v.unity, 100);
    EXPECT_EQ(v.fb, 100);
    remote()->fetchRemoteConfig("ads_config");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].classPath, "org/vantorix/cpp/RemoteManager");
    EXPECT_EQ(host.calls[0].method, "jniFetchRemoteConfig");
    EXPECT_EQ(host.calls[0].signature, "(Ljava/lang/String;)V");
    EXPECT_TRUE(host.calls[0].args == std::vector<engine::HostValue>{"ads_config"});
}

TEST_F(Remote, AnswersChangeOnlyWhatTheyCarryWithinRange) {
    struct Case {
        const char* text;
        Values expect;
    };
    const Case cases[] = {
        {R"({"times_trigger": 3})", {5, 3, 50, 100, 100}},
        {R"({"admob_ratio": 0, "fb_ratio": 0, "unity_ratio": 100, "level_trigger": 9})", {9, 1, 0, 100, 0}},
        {R"({"admob_ratio": -1, "fb_ratio": -1, "unity_ratio": -1})", {5, 1, -1, -1, -1}},
        // Not parsed, not an object, cut short or with trailing text: nothing changes.
        {R"({"times_trigger": 3)", {5, 1, 50, 100, 100}},
        {R"([1, 2])", {5, 1, 50, 100, 100}},
        {R"({"times_trigger": 3} x)", {5, 1, 50, 100, 100}},
        {"", {5, 1, 50, 100, 100}},
        // Members of another type or out of range keep their value; the others apply.
        {R"({"times_trigger": "3", "admob_ratio": 70})", {5, 1, 70, 100, 100}},
        {R"({"times_trigger": 2.5, "fb_ratio": 101, "unity_ratio": 20})", {5, 1, 50, 20, 100}},
        {R"({"times_trigger": 0, "level_trigger": -4, "admob_ratio": -2})", {5, 1, 50, 100, 100}},
        {R"({"level_trigger": 4294967296, "times_trigger": 2})", {5, 2, 50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        remote()->onInit();
        remote()->fetchCallback("ads_config", c.text);
        const Values v = values();
        EXPECT_EQ(v.level, c.expect.level);
        EXPECT_EQ(v.times, c.expect.times);
        EXPECT_EQ(v.admob, c.expect.admob);
        EXPECT_EQ(v.unity, c.expect.unity);
        EXPECT_EQ(v.fb, c.expect.fb);
    }
}

TEST_F(Remote, RollRunsFromZeroToNinetyNine) {
    int low = 100;
    int high = -1;
    std::srand(7);
    for (int i = 0; i < 20000; ++i) {
        const int roll = RemoteManager::rollPercent();
        low = std::min(low, roll);
        high = std::max(high, roll);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 99);
}

TEST_F(Remote, NetworkByThresholdsInOrder) {
    // Defaults: AdMob up to 50, Facebook above.
    EXPECT_EQ(networkForRoll(0), 0);
    EXPECT_EQ(networkForRoll(50), 0);
    EXPECT_EQ(networkForRoll(51), 2);
    EXPECT_EQ(networkForRoll(99), 2);
    remote()->fetchCallback("ads_config", R"({"admob_ratio": 0, "fb_ratio": 0, "unity_ratio": 100})");
    EXPECT_EQ(networkForRoll(0), 0);
    EXPECT_EQ(networkForRoll(1), 1);
    EXPECT_EQ(networkForRoll(99), 1);
    remote()->fetchCallback("ads_config", R"({"admob_ratio": -1, "fb_ratio": -1, "unity_ratio": -1})");
    EXPECT_EQ(networkForRoll(0), 0);
    EXPECT_EQ(networkForRoll(60), 0);
    remote()->fetchCallback("ads_config", R"({"admob_ratio": 20, "fb_ratio": 40, "unity_ratio": 70})");
    EXPECT_EQ(networkForRoll(20), 0);
    EXPECT_EQ(networkForRoll(40), 2);
    EXPECT_EQ(networkForRoll(70), 1);
    EXPECT_EQ(networkForRoll(71), 0);
}

TEST_F(Remote, TheHostsAnswerActsAtTheNextFrame) {
    // A null environment reads both strings as "": the answer does not parse and changes nothing,
    // but it is still handled on the main loop and not at once.
    Java_org_vantorix_cpp_RemoteManager_nativeFetchCallback(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(engine::HostCall::pendingMainLoopTasks(), 1u);
    stepFrames(1);
    EXPECT_EQ(engine::HostCall::pendingMainLoopTasks(), 0u);
    EXPECT_EQ(values().times, 1);
}

}  // namespace
}  // namespace quorvane::test
