#include <gtest/gtest.h>

#include "engine/layout_loader.h"
#include "engine/timeline.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::LayoutLoader;
using engine::Node;
using engine::Timeline;

// prefabs/Slow24.csb runs at 24 frames a second: "fade" is frames 0 to 12 (0.5 s, opacity 0
// to 240), "nudge" frames 12 to 19 (7 frames, 0.2917 s, x 0 to 70).
class TimelineRate : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        node_ = LayoutLoader::load("prefabs/Slow24.csb");
        ASSERT_NE(node_, nullptr) << LayoutLoader::lastError();
        scene_->addChild(node_);
        timeline_ = LayoutLoader::loadTimeline("prefabs/Slow24.csb");
        ASSERT_NE(timeline_, nullptr);
        timeline_->retain();
    }
    void TearDown() override {
        if (timeline_) timeline_->release();
        PlatformTest::TearDown();
    }
    // Steps 1/60 s frames until the clip's end callback has run; answers the frame count.
    int framesUntilEnd(int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            frames(1);
            if (ended_) return frame;
        }
        return -1;
    }

    Node* node_ = nullptr;
    Timeline* timeline_ = nullptr;
    bool ended_ = false;
};

TEST_F(TimelineRate, AClipRunsAtItsLayoutsOwnFrameRate) {
    EXPECT_FLOAT_EQ(timeline_->getFrameRate(), 24.0f);
    timeline_->setClipEndCallback("fade", [this] { ended_ = true; });
    ASSERT_TRUE(timeline_->play("fade", false));
    node_->runAction(timeline_);
    frames(15);  // 0.25 s: half of the clip's 12 frames
    EXPECT_NEAR(timeline_->getCurrentFrame(), 6.0f, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 120);
    EXPECT_FALSE(ended_);
    EXPECT_EQ(framesUntilEnd(), 15) << "12 frames at 24 a second end where 0.5 s has passed";
    EXPECT_EQ(node_->getOpacity(), 240);
}

TEST_F(TimelineRate, AClipOfNoWholeNumberOfFramesEndsOnTheFirstFrameAfterItsLength) {
    timeline_->setClipEndCallback("nudge", [this] { ended_ = true; });
    ASSERT_TRUE(timeline_->play("nudge", false));
    node_->runAction(timeline_);
    frames(9);  // 0.15 s of 7 / 24 s
    EXPECT_NEAR(node_->getPositionX(), 70.0f * 0.15f / (7.0f / 24.0f), 0.01f);
    EXPECT_EQ(framesUntilEnd(), 9) << "7 / 24 s = 0.2917 s: the 18th frame of 1/60 s";
    EXPECT_FLOAT_EQ(node_->getPositionX(), 70.0f);
}

TEST_F(TimelineRate, ALoopingClipWrapsAtItsOwnLength) {
    ASSERT_TRUE(timeline_->play("fade", true));
    node_->runAction(timeline_);
    frames(45);  // 0.75 s: half a second round, then a quarter into the next
    EXPECT_NEAR(timeline_->getCurrentFrame(), 6.0f, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 120);
    EXPECT_TRUE(timeline_->isPlaying());
}

}  // namespace
}  // namespace enginetest
