// The jitter actions: how far they move a node over their time, the random draws they make,
// and that the node ends exactly where it started.
#include "game/shake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/node.h"
#include "tests/support/engine_fixture.h"

namespace quorvane::test {
namespace {

// Runs the two jitter actions on a node parked at a fixed start and compares its offset with a
// limit that follows progress: growing for Shake, shrinking for FallOffShake. Some tests hand the
// action to the node and step the engine's frames. Others call startWithTarget and then update or
// step the action by hand, which needs a retained action. The offsets are random, so motion is
// checked by limits, by an exact return to the start and by a flag that the node moved, except
// where a test replays the random seed.
const engine::Vec2 kStart(100.0f, 200.0f);

class ShakeTest : public testsupport::EngineFixture {
protected:
    // The position is set before an action starts, so the place the action returns to is the
    // kStart the tests compare with.
    engine::Node* placed() {
        engine::Node* node = engine::Node::create();
        node->setPosition(kStart);
        scene->addChild(node);
        return node;
    }
    // The divisor is 2 to the power 31, so the result stays below 1 where RAND_MAX is 2147483647.
    // It has to match the action's own scaling of rand(), or the replayed draws would not agree.
    static double fraction() { return static_cast<double>(std::rand()) / 2147483648.0; }
};

TEST_F(ShakeTest, AShakeWidensToItsStrengthAndEndsExactlyAtItsStart) {
    engine::Node* node = placed();
    const float duration = 0.37f;  // not a whole number of frames
    Shake* shake = Shake::create(duration, 10.0f);
    ASSERT_NE(shake, nullptr);
    node->runAction(shake);
    bool moved = false;
    // With a frame of 1/60 s, 22 frames make 0.367 s and 23 make 0.383 s, so the action finishes
    // on the last pass of this loop.
    for (int frame = 1; frame <= 23; ++frame) {
        stepFrames(1);
        const float t = std::min(1.0f, frame * testsupport::kFrame / duration);
        const engine::Vec2 offset = node->getPosition() - kStart;
        moved = moved || offset.x != 0.0f;
        // The last frame is left out of the limits because the stricter check after the loop
        // covers it: no offset at all.
        if (frame < 23) {
            EXPECT_LE(std::fabs(offset.x), 10.0f * t + 1e-3f) << frame;
            EXPECT_LE(std::fabs(offset.y), 10.0f * t + 1e-3f) << frame;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), kStart) << "exactly, whatever the last offset was";
}

TEST_F(ShakeTest, AShakeStoppedEarlyPutsTheNodeBack) {
    for (bool fallOff : {false, true}) {
        SCOPED_TRACE(fallOff ? "fall-off" : "growing");
        engine::Node* node = placed();
        // Both branches are cast to Action so that the conditional has a single type.
        engine::Action* shake = fallOff ? static_cast<engine::Action*>(FallOffShake::create(1.0f, 10.0f))
                                        : static_cast<engine::Action*>(Shake::create(1.0f, 10.0f));
        node->runAction(shake);
        stepFrames(20);
        // Without this, a shake that did nothing would pass the check after stopAction.
        ASSERT_NE(node->getPosition(), kStart);
        node->stopAction(shake);
        EXPECT_EQ(node->getPosition(), kStart);
    }
}

TEST_F(ShakeTest, AnUpdateDrawsXThenYAndScalesByProgress) {
    engine::Node* node = placed();
    Shake* shake = Shake::createWithStrength(1.0f, 8.0f, 4.0f);
    shake->retain();
    shake->startWithTarget(node);
    // The seed is set twice. The first run yields the two draws the test expects, the second lets
    // the action take the same two. A draw of 0.75 at strength 8 gives 2 * 0.75 * 8 - 8 = 4,
    // halved to 2 px at progress 0.5.
    std::srand(7);
    const double ux = fraction();
    const double uy = fraction();
    std::srand(7);
    shake->update(0.5f);
    EXPECT_NEAR(node->getPosition().x, kStart.x + (2.0 * ux * 8.0 - 8.0) * 0.5, 1e-4);
    EXPECT_NEAR(node->getPosition().y, kStart.y + (2.0 * uy * 4.0 - 4.0) * 0.5, 1e-4);
    shake->update(0.0f);
    EXPECT_EQ(node->getPosition(), kStart) << "no jitter at progress 0";
    shake->release();
}

TEST_F(ShakeTest, AFallOffShakeNarrowsToNothing) {
    engine::Node* node = placed();
    const float duration = 0.45f;
    FallOffShake* shake = FallOffShake::create(duration, 10.0f);
    ASSERT_NE(shake, nullptr);
    shake->retain();
    shake->startWithTarget(node);
    float elapsed = 0.0f;
    bool moved = false;
    for (int frame = 1; frame <= 28; ++frame) {
        shake->step(testsupport::kFrame);
        elapsed += testsupport::kFrame;
        // The share of time left: at 0.225 s of 0.45 s it is 0.5, so the offset may reach 5 px of
        // the full 10. It is held at 0 once the duration has passed.
        const float factor = std::max(0.0f, (duration - elapsed) / duration);
        const engine::Vec2 offset = node->getPosition() - kStart;
        moved = moved || offset.x != 0.0f;
        EXPECT_LE(std::fabs(offset.x), 10.0f * factor + 1e-3f) << frame;
        EXPECT_LE(std::fabs(offset.y), 10.0f * factor + 1e-3f) << frame;
    }
    EXPECT_TRUE(moved);
    // Past its duration (28 frames are more than 0.45 s) it no longer moves the node.
    EXPECT_EQ(node->getPosition(), kStart);
    shake->release();
}

TEST_F(ShakeTest, NoStrengthOnAnAxisKeepsTheNodeOnIt) {
    for (bool fallOff : {false, true}) {
        SCOPED_TRACE(fallOff ? "fall-off" : "growing");
        engine::Node* node = placed();
        node->runAction(fallOff ? static_cast<engine::Action*>(FallOffShake::createWithStrength(0.5f, 0.0f, 6.0f))
                                : static_cast<engine::Action*>(Shake::createWithStrength(0.5f, 0.0f, 6.0f)));
        bool movedY = false;
        for (int frame = 0; frame < 25; ++frame) {
            stepFrames(1);
            // The comparison is exact, since a strength of 0 leaves nothing for the random draw to
            // scale.
            EXPECT_EQ(node->getPosition().x, kStart.x) << frame;
            movedY = movedY || node->getPosition().y != kStart.y;
        }
        EXPECT_TRUE(movedY);
    }
}

TEST_F(ShakeTest, ADurationThatIsNoNumberMakesNoAction) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    // Callers get null for such a duration and must check for it before running the action.
    for (float duration : bad) {
        EXPECT_EQ(Shake::create(duration, 1.0f), nullptr);
        EXPECT_EQ(FallOffShake::createWithStrength(duration, 1.0f, 1.0f), nullptr);
    }
    Shake* shake = Shake::createWithStrength(0.2f, 3.0f, 5.0f);
    ASSERT_NE(shake, nullptr);
    EXPECT_FLOAT_EQ(shake->getDuration(), 0.2f);
    EXPECT_FLOAT_EQ(shake->getStrengthX(), 3.0f);
    EXPECT_FLOAT_EQ(shake->getStrengthY(), 5.0f);
}

}  // namespace
}  // namespace quorvane::test
