// The host's answers from a thread of its own act on the main loop, never on that thread.
#include "platform/host_inbox.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <thread>
#include <vector>

#include "platform/ads_manager.h"
#include "tests/platform/bridge_fixture.h"

extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeVideoCallback(JNIEnv*, jclass, jint);

namespace quorvane::test {
namespace {

using Inbox = BridgeFixture;

TEST_F(Inbox, AnswersFromAnotherThreadRunOnTheMainLoop) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> heard;
    std::vector<std::thread::id> where;
    AdsManager::getInstance()->showRewardedVideo("heart", [&](int r) {
        heard.push_back(r);
        where.push_back(std::this_thread::get_id());
    });
    std::thread host([] {
        // All fifty answers arrive before the main loop runs a frame, so they pile up in the
        // inbox.
        for (int i = 0; i < 50; ++i) Java_org_vantorix_cpp_AdsManager_nativeVideoCallback(nullptr, nullptr, 1);
    });
    // Joining first settles the count and lets the main thread read the vectors without a race.
    host.join();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(HostInbox::waiting(), 50u);
    stepFrames(3);
    EXPECT_EQ(HostInbox::waiting(), 0u);
    // The first answer ends the request and the other 49 find none pending.
    ASSERT_EQ(heard, std::vector<int>{1}) << "one video, one answer, however many arrive";
    EXPECT_EQ(where[0], mainThread);
}

TEST_F(Inbox, AnswersFromTheMainThreadActAtTheNextFrame) {
    int runs = 0;
    // A post from the main thread is not counted as waiting, yet it does not run inside the call
    // either.
    HostInbox::post([&runs] { ++runs; });
    EXPECT_EQ(HostInbox::waiting(), 0u);
    EXPECT_EQ(runs, 0);
    stepFrames(1);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quorvane::test
