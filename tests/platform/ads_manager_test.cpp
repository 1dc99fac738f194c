// The advertising bridge: what it asks of the host.
#include "platform/ads_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/host_call.h"

namespace {

class ReadyHost : public engine::HostReceiver {
public:
    bool answer = false;
    std::vector<engine::HostCallInfo> calls;
    bool onHostCall(const engine::HostCallInfo& call) override {
        calls.push_back(call);
        return answer;
    }
};

class Ads : public ::testing::Test {
protected:
    void SetUp() override { engine::HostCall::setHost(&host); }
    void TearDown() override { engine::HostCall::reset(); }
    ReadyHost host;
};

TEST_F(Ads, VideoReadinessIsTheHostsAnswer) {
    AdsManager* ads = AdsManager::getInstance();
    ASSERT_NE(ads, nullptr);
    EXPECT_FALSE(ads->isVideoReceived());
    host.answer = true;
    EXPECT_TRUE(ads->isVideoReceived());
    ASSERT_EQ(host.calls.size(), 2u);
    for (const engine::HostCallInfo& call : host.calls) {
        EXPECT_EQ(call.classPath, "org/vantorix/cpp/AdsManager");
        EXPECT_EQ(call.method, "jniIsRewardedVideoReady");
        EXPECT_EQ(call.signature, "()Z");
        EXPECT_TRUE(call.args.empty());
    }
}

}  // namespace
