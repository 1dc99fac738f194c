// The waiting pop-up against the bridges' own timeouts: it covers a video or a purchase for as
// long as the bridge waits for the host, through a trip to the background and back, and goes
// when the answer or the bridge's timeout comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads_manager.h"
#include "platform/iap_manager.h"
#include "scene/message_dialogs.h"
#include "scene/singleton_scene.h"
#include "tests/platform/bridge_fixture.h"

namespace quorvane::test {
namespace {

struct Request {
    const char* name;
    float timeout;
    std::function<void(std::vector<int>&)> start;
    std::function<bool()> pending;
};

const std::vector<Request>& requests() {
    static const std::vector<Request> list = {
        {"video", AdsManager::kVideoTimeout,
         [](std::vector<int>& heard) {
             AdsManager::getInstance()->showRewardedVideo("heart", [&heard](int r) { heard.push_back(r); });
         },
         [] { return AdsManager::getInstance()->isVideoPending(); }},
        {"purchase", IapManager::kPayTimeout,
         [](std::vector<int>& heard) {
             IapManager::getInstance()->onPay("Gold500", [&heard](int r) { heard.push_back(r); });
         },
         [] { return IapManager::getInstance()->isPurchasing(); }},
    };
    return list;
}

class WaitingCover : public BridgeFixture, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    // The waiting pop-up on the scene that is not on its way out.
    RequestUI* covering() const {
        for (engine::Node* child : scene()->getChildren()) {
            auto* request = dynamic_cast<RequestUI*>(child);
            if (request && request->getUIState() != ExitState) return request;
        }
        return nullptr;
    }
    bool anyRequestUI() const {
        for (engine::Node* child : scene()->getChildren()) {
            if (dynamic_cast<RequestUI*>(child)) return true;
        }
        return false;
    }
};

TEST_P(WaitingCover, CoversThePendingRequestUntilTheBridgeGivesUp) {
    const Request& request = requests()[static_cast<size_t>(std::get<0>(GetParam()))];
    const bool throughBackground = std::get<1>(GetParam());
    SCOPED_TRACE(request.name);
    std::vector<int> heard;
    request.start(heard);
    ASSERT_TRUE(request.pending());
    ASSERT_NE(covering(), nullptr);

    step(request.timeout * 0.15f + 0.013f);  // not a whole number of frames
    if (throughBackground) {
        // The host's video or store page took the player away and brought them back.
        toBackground();
        toForeground();
        stepFrames(2);
    }
    EXPECT_TRUE(request.pending());
    EXPECT_NE(covering(), nullptr) << "the request still waits for the host";

    step(request.timeout * 0.6f);  // most of the bridge's wait
    EXPECT_NE(covering(), nullptr);
    pressBack();
    EXPECT_NE(covering(), nullptr) << "the back key cannot close it";

    step(request.timeout * 0.25f - 0.5f);
    EXPECT_TRUE(request.pending());
    EXPECT_NE(covering(), nullptr) << "just before the bridge's timeout";
    EXPECT_TRUE(heard.empty());

    step(1.0f);  // the bridge gives up: the request ends as failed
    EXPECT_FALSE(request.pending());
    EXPECT_EQ(heard, std::vector<int>{0});
    step(3.0f);
    EXPECT_FALSE(anyRequestUI()) << "nothing covers once nothing is pending";
}

INSTANTIATE_TEST_SUITE_P(Bridges, WaitingCover, ::testing::Combine(::testing::Range(0, 2), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& param) {
                             return std::string(requests()[static_cast<size_t>(std::get<0>(param.param))].name) +
                                    (std::get<1>(param.param) ? "_ThroughTheBackground" : "_InTheForeground");
                         });

}  // namespace
}  // namespace quorvane::test
