// The remote configuration: defaults, the host's answer, the roll of the ad network.
#include "platform/remote_manager.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <pthread.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/host_call.h"
#include "engine/log.h"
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

// Runs the work on a thread with a stack of a phone's secondary threads (1 MB).
void onSmallStack(std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1u << 20);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The answer is outside input: deep nesting does not reach the stack, and a text past the bound
// is not read at all.
TEST_F(Remote, DeepAnswersAreReadWithoutRecursionAndHugeOnesNotAtAll) {
    std::vector<std::string> lines;
    engine::LogSink previous = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    onSmallStack([this, &deep] { remote()->fetchCallback("ads_config", "{\"times_trigger\": 3, \"x\": " + deep + "}"); });
    EXPECT_EQ(values().times, 3) << "read whole, without recursion";

    std::string huge = R"({"times_trigger": 7, "pad": ")";
    huge += std::string(RemoteManager::kMaxAnswerBytes, 'p');
    huge += "\"}";
    remote()->fetchCallback("ads_config", huge);
    EXPECT_EQ(values().times, 3) << "past the bound";
    engine::setLogSink(previous);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("too long"), std::string::npos) << lines.back();

    std::string bounded = R"({"times_trigger": 7, "pad": ")";
    bounded += std::string(RemoteManager::kMaxAnswerBytes - bounded.size() - 2, 'p');
    bounded += "\"}";
    ASSERT_EQ(bounded.size(), RemoteManager::kMaxAnswerBytes);
    remote()->fetchCallback("ads_config", bounded);
    EXPECT_EQ(values().times, 7) << "at the bound";
}

}  // namespace
}  // namespace quorvane::test
