/*
 * Runs actions on nodes of a live scene and checks on which frame they finish and what state they
 * leave on the node. Time moves only when a test steps the director, directly or through the
 * fixture, so each result can be worked out in frames of a sixtieth of a second. The usual probe
 * is a flag that a closing call sets: `mark` builds that call and `framesUntil` steps until the
 * flag turns true. The timing table covers plain durations, and the tests after it cover leftover
 * time, easing curves, pausing, cleanup, tags and calls that change their own node.
 */
#include "engine/action.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

class Actions : public EngineFixture {
protected:
    // The scene keeps the node alive for the test. A test that takes the node out and goes on
    // using it has to retain it first.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    // Steps frame by frame until `fired` becomes true; answers the frame count (or -1).
    int framesUntil(const bool& fired, int limit = 1000) {
        // The flag is read after each step, so the answer equals the number of steps taken,
        // starting at 1. The limit ends the loop when an action never fires, and the -1 that
        // follows matches no expected frame.
        for (int frame = 1; frame <= limit; ++frame) {
            director->step(testsupport::kFrame);
            if (fired) return frame;
        }
        return -1;
    }
};

struct TimingCase {
    const char* name;
    // A builder instead of a ready action, because the table is made before any fixture exists.
    // The action is created only when the test body calls this, and the flag it sets belongs to
    // that body.
    std::function<Action*(bool& fired)> build;
    int expectedFrame;  // the frame (counted from the one after runAction) on which `fired` turns true
};

class ActionTiming : public Actions, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ActionTiming, FiresOnTheFrameWhereItsTimeHasPassed) {
    bool fired = false;
    Node* node = addNode();
    node->runAction(GetParam().build(fired));
    EXPECT_EQ(framesUntil(fired), GetParam().expectedFrame) << GetParam().name;
}

// The call keeps a reference to the flag, not a copy, so the flag must outlive every step in which
// the action can still run.
CallFunc* mark(bool& fired) {
    return CallFunc::create([&fired] { fired = true; });
}

// Expected frames are seconds times 60. Test names may not contain spaces, so the cases are named
// by index and the readable name appears in the failure message instead.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionTiming,
    ::testing::Values(
        TimingCase{"delay half a second",
                   [](bool& f) {
                       // 0.5 s is 30 frames. The call takes no time of its own, so it runs on the
                       // very frame in which the delay ends.
                       return Sequence::create({DelayTime::create(0.5f), mark(f)});
                   },
                   30},
        TimingCase{"two delays add up exactly",
                   [](bool& f) {
                       // 15 frames and 15 frames. A frame lost at the handover between the delays
                       // would give 31.
                       return Sequence::create({DelayTime::create(0.25f), DelayTime::create(0.25f), mark(f)});
                   },
                   30},
        TimingCase{"a tenth of a second",
                   [](bool& f) {
                       // 0.1 has no exact binary value, so this guards against rounding that would
                       // push the end from frame 6 to frame 7.
                       return Sequence::create({DelayTime::create(0.1f), mark(f)});
                   },
                   6},
        TimingCase{"an instant call runs on the first frame", [](bool& f) { return mark(f); }, 1},
        TimingCase{"spawn lasts as long as its longest child",
                   [](bool& f) {
                       // The children last 12, 60 and 30 frames. The longest stands in the middle,
                       // so taking the length of the first or the last child would fail.
                       return Sequence::create(
                           {Spawn::create(
                                {DelayTime::create(0.2f), MoveBy::create(1.0f, Vec2(10, 0)), DelayTime::create(0.5f)}),
                            mark(f)});
                   },
                   60},
        TimingCase{"repeat three times a third of a second",
                   [](bool& f) {
                       // Three runs of 20 frames. A third of a second is inexact too, and its
                       // error must not build up over the runs into an extra frame.
                       return Sequence::create({Repeat::create(DelayTime::create(1.0f / 3.0f), 3), mark(f)});
                   },
                   60},
        TimingCase{"an eased move keeps its duration",
                   [](bool& f) {
                       // Easing bends the progress handed to the move, not the time it takes: 0.75
                       // s stays 45 frames.
                       return Sequence::create({EaseSineInOut::create(MoveTo::create(0.75f, Vec2(5, 5))), mark(f)});
                   },
                   45},
        TimingCase{"nested sequences",
                   [](bool& f) {
                       // 18 and 12 frames inside the inner sequence, then 30 more outside it.
                       return Sequence::create({Sequence::create({DelayTime::create(0.3f), DelayTime::create(0.2f)}),
                                                DelayTime::create(0.5f), mark(f)});
                   },
                   60}),
    [](const ::testing::TestParamInfo<TimingCase>& param) { return "Case" + std::to_string(param.index); });

TEST_F(Actions, ASequenceHandsEachStepsLeftoverTimeToTheNext) {
    // 0.11 s is no whole number of frames: each move ends 0.0067 s or 0.0133 s into a frame,
    // and that time belongs to the next move.
    bool fired = false;
    Node* node = addNode();
    // The moves go right, up and back left, so x and y show which move is running and how far it
    // has come.
    node->runAction(Sequence::create({MoveBy::create(0.11f, Vec2(110, 0)), MoveBy::create(0.11f, Vec2(0, 110)),
                                      MoveBy::create(0.11f, Vec2(-110, 0)), mark(fired)}));
    // For example, frame 7 is at 0.1167 s, which is 0.0067 s past the first move, so y should be
    // about 6.67. If the leftover time were dropped, y would still be 0 there.
    const struct {
        int frame;
        float x, y;
    } checks[] = {
        {7, 110.0f, 110.0f * (7.0f / 60 - 0.11f) / 0.11f},             // 0.0067 s into the second move
        {10, 110.0f, 110.0f * (10.0f / 60 - 0.11f) / 0.11f},           // 0.0567 s into it
        {14, 110.0f - 110.0f * (14.0f / 60 - 0.22f) / 0.11f, 110.0f},  // 0.0133 s into the third
    };
    // The count carries on from one check to the next, so the inner loop steps 7, then 3, then 4
    // frames. The last check leaves it at 14, and the final call fires 6 frames later.
    int frame = 0;
    for (const auto& check : checks) {
        for (; frame < check.frame; ++frame) director->step(testsupport::kFrame);
        EXPECT_NEAR(node->getPositionX(), check.x, 0.01f) << "frame " << check.frame;
        EXPECT_NEAR(node->getPositionY(), check.y, 0.01f) << "frame " << check.frame;
    }
    // 0.33 s in all: the 20th frame, not the 21st that three moves of 7 whole frames would take.
    EXPECT_EQ(frame + framesUntil(fired), 20);
    // The third move takes back the 110 that the first one added to x.
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-3);
}

TEST_F(Actions, RepeatCountsItsRunsAndCallsEachOnce) {
    int calls = 0;
    Node* node = addNode();
    // Four runs of 0.1 s are over after 0.4 s. The rest of the second shows that no fifth run
    // follows and that the finished action is taken off the node.
    node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 4));
    step(1.0f);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatForeverKeepsGoingAtItsPace) {
    int calls = 0;
    Node* node = addNode();
    node->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })})));
    // The twentieth call falls due right at the end of the 10 s, so even a small delay added on
    // each round would leave the count at 19.
    step(10.0f);
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(Actions, MovesScalesRotatesAndFadesReachTheirEnds) {
    Node* node = addNode();
    node->setPosition(10, 20);
    // Five actions run side by side, each on a different property, so none may disturb another.
    node->runAction(MoveTo::create(0.5f, Vec2(110, 220)));
    node->runAction(ScaleTo::create(0.5f, 2.0f, -1.0f));
    node->runAction(RotateBy::create(0.5f, 90.0f));
    node->runAction(FadeTo::create(0.5f, 55));
    node->runAction(TintTo::create(0.5f, 10, 20, 30));
    // Halfway, x has gone from 10 to 60 and the rotation has reached 45.
    step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 60.0f, 0.01f);
    EXPECT_NEAR(node->getRotation(), 45.0f, 0.01f);
    step(0.25f);
    // The end values are compared more tightly than the halfway ones: the last update has to land
    // on the target and not merely near it.
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 220.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), -1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    EXPECT_EQ(node->getOpacity(), 55);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, TwoMovesOnOneNodeAddUp) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    // Both moves write the same position, so each has to add its own change to what is there. If
    // each wrote its start plus its progress, the last one would win and x would stay 0.
    node->runAction(MoveBy::create(1.0f, Vec2(0, 50)));
    step(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0f);
}

TEST_F(Actions, JumpPeaksMidwayAndLandsOnTarget) {
    Node* node = addNode();
    node->runAction(JumpTo::create(1.0f, Vec2(100, 0), 80.0f, 1));
    // With a single jump the arc is highest at half time: the full 80 in height and half of the
    // 100 in distance.
    step(0.5f);
    EXPECT_NEAR(node->getPositionY(), 80.0f, 0.01f);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 0.01f);
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    // An absolute tolerance, because EXPECT_FLOAT_EQ allows almost no deviation when the expected
    // value is zero.
    EXPECT_NEAR(node->getPositionY(), 0.0f, 1e-4);
}

TEST_F(Actions, BezierEndsAtItsEndPoint) {
    Node* node = addNode();
    // A start away from the origin tells absolute points from relative ones: relative points would
    // end at (205, -35).
    node->setPosition(5, 5);
    node->runAction(BezierTo::create(0.5f, BezierConfig{Vec2(0, 100), Vec2(100, 100), Vec2(200, -40)}));
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -40.0f);
}

TEST_F(Actions, EasingsStartAtZeroEndAtOneAndBackOutOvershoots) {
    // Stands in for the eased action and stores each progress value it is given, so the curve can
    // be read without a node property in between.
    struct Probe : IntervalAction {
        Probe() : IntervalAction(1.0f) {}
        void update(float t) override { seen.push_back(t); }
        std::vector<float> seen;
    };
    std::vector<std::pair<const char*, std::function<EaseAction*(IntervalAction*)>>> eases = {
        {"sine in", [](IntervalAction* a) { return EaseSineIn::create(a); }},
        {"sine out", [](IntervalAction* a) { return EaseSineOut::create(a); }},
        {"sine in-out", [](IntervalAction* a) { return EaseSineInOut::create(a); }},
        {"back out", [](IntervalAction* a) { return EaseBackOut::create(a); }},
        {"in-out rate 2", [](IntervalAction* a) { return EaseInOut::create(a, 2.0f); }},
    };
    for (auto& [name, make] : eases) {
        auto* probe = new Probe;  // our reference outlives the finished ease
        Node* node = addNode();
        node->runAction(make(probe));
        step(1.0f);
        // An empty list has to end the test here, since front() and back() below need at least one
        // element.
        ASSERT_FALSE(probe->seen.empty()) << name;
        // The first value comes one frame in, not at zero. Sine out, for instance, already stands
        // at about 0.026 by then.
        EXPECT_NEAR(probe->seen.front(), 0.0f, 0.1f) << name;  // one frame in
        EXPECT_FLOAT_EQ(probe->seen.back(), 1.0f) << name;
        const float peak = *std::max_element(probe->seen.begin(), probe->seen.end());
        // Converted to a string so that the text is compared. Two `const char*` would compare
        // addresses.
        if (std::string(name) == "back out") {
            EXPECT_GT(peak, 1.05f);
        } else {
            EXPECT_LE(peak, 1.0f) << name;
        }
        probe->release();
    }
}

TEST_F(Actions, EasingsTakeTheirShapeInTheMiddleOfTheRange) {
    struct Probe : IntervalAction {
        Probe() : IntervalAction(1.0f) {}
        // Only the latest value matters here. The starting -1 equals none of the expected values,
        // so a probe that was never updated fails.
        void update(float t) override { last = t; }
        float last = -1.0f;
    };
    // Values at a quarter, a half and three quarters of a one-second action.
    const struct {
        const char* name;
        std::function<EaseAction*(IntervalAction*)> make;
        // Rate 2 squares the progress going in (0.25 gives 0.0625) and takes its root going out
        // (0.25 gives 0.5). The out curves mirror the in curves: back out at a quarter is 1 -
        // 0.18259 = 0.81741.
        float at[3];
    } cases[] = {
        {"sine in", [](IntervalAction* a) { return EaseSineIn::create(a); }, {0.07612f, 0.29289f, 0.61732f}},
        {"sine out", [](IntervalAction* a) { return EaseSineOut::create(a); }, {0.38268f, 0.70711f, 0.92388f}},
        {"sine in-out", [](IntervalAction* a) { return EaseSineInOut::create(a); }, {0.14645f, 0.5f, 0.85355f}},
        {"back in", [](IntervalAction* a) { return EaseBackIn::create(a); }, {-0.06414f, -0.08770f, 0.18259f}},
        {"back out", [](IntervalAction* a) { return EaseBackOut::create(a); }, {0.81741f, 1.08770f, 1.06414f}},
        {"in rate 2", [](IntervalAction* a) { return EaseIn::create(a, 2.0f); }, {0.0625f, 0.25f, 0.5625f}},
        {"out rate 2", [](IntervalAction* a) { return EaseOut::create(a, 2.0f); }, {0.5f, 0.70711f, 0.86603f}},
        {"in-out rate 2", [](IntervalAction* a) { return EaseInOut::create(a, 2.0f); }, {0.125f, 0.5f, 0.875f}},
    };
    for (const auto& c : cases) {
        auto* probe = new Probe;
        Node* node = addNode();
        node->runAction(c.make(probe));
        for (float expected : c.at) {
            // The steps add up, so the samples fall at 0.25, 0.5 and 0.75 s and the action is
            // still running when the loop ends.
            step(0.25f);
            EXPECT_NEAR(probe->last, expected, 1e-4) << c.name;
        }
        probe->release();
    }
}

TEST_F(Actions, PauseWhenTheNodeLeavesAndResumeWhenItComesBack) {
    Node* node = addNode();
    // Leaving the parent gives up the scene's reference, so the test needs its own to keep the
    // node usable.
    node->retain();
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    step(0.5f);
    node->removeFromParentAndCleanup(false);
    // A whole second outside the scene must not count: x stays at the 30 reached in the first
    // half, and the action remains listed.
    step(1.0f);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    // Only the half second that was left is needed to reach 60, so the move continues and does not
    // start over.
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    node->release();
}

TEST_F(Actions, CleanupStopsActionsAndRemovalWithoutCleanupKeepsThem) {
    bool fired = false;
    Node* kept = addNode();
    Node* cleaned = addNode();
    kept->retain();
    cleaned->retain();
    kept->runAction(Sequence::create({DelayTime::create(0.2f), mark(fired)}));
    cleaned->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    Node* other = addNode();
    other->addChild(kept);  // moved to a new parent, its action resumes
    // The delay has not advanced before this point, so it needs all of these 0.2 s, spent under
    // the new parent.
    step(0.2f);
    EXPECT_TRUE(fired);
    kept->release();
    cleaned->release();
}

TEST_F(Actions, TagsFindAndStopActions) {
    Node* node = addNode();
    Action* move = MoveBy::create(1.0f, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(DelayTime::create(1.0f));
    // The lookup has to answer the very object that was started, not just one with the same tag.
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // The delay without a tag is left running.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, ACallThatStopsItsOwnNodeEndsTheSequenceSafely) {
    int after = 0;
    Node* node = addNode();
    // The first call removes the sequence while the sequence is still being stepped. The sequence
    // has to get through that and must not go on to its second call.
    node->runAction(Sequence::create(
        {CallFunc::create([node] { node->stopAllActions(); }), CallFunc::create([&after] { ++after; })}));
    step(0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RemoveSelfInASequenceLeavesTheNodeAliveUntilTheFrameEnds) {
    Node* node = addNode();
    bool afterRemoval = false;
    // The test holds no reference to the node, so it does not touch the node again after stepping.
    node->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { afterRemoval = true; })}));
    step(0.2f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(afterRemoval);  // cleanup stopped the rest of the sequence
}

TEST_F(Actions, AnActionStartedInsideACallWaitsForTheNextFrame) {
    int frameOfCall = -1;
    bool fired = false;
    Node* node = addNode();
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&, node] {
                                          // The call comes on the 6th step, when the counter has
                                          // gone up by 5. The nested delay runs from the 7th step
                                          // to the 36th, and the difference read afterwards is 36
                                          // - 5 = 31. Counting the call's own frame towards the
                                          // delay would give 30.
                                          frameOfCall = static_cast<int>(director->getTotalFrames());
                                          node->runAction(Sequence::create({DelayTime::create(0.5f), mark(fired)}));
                                      })}));
    for (int i = 0; i < 200 && !fired; ++i) director->step(testsupport::kFrame);
    ASSERT_TRUE(fired);
    // During a frame the counter still shows the frames before it; the nested delay fires on
    // the 30th frame after the call's own frame.
    EXPECT_EQ(static_cast<int>(director->getTotalFrames()) - frameOfCall, 31);
}

TEST_F(Actions, ShowHideAndPlace) {
    Node* node = addNode();
    // Neither action takes time, so both are done within a step of 0.02 s, little more than one
    // frame.
    node->runAction(Sequence::create({Hide::create(), Place::create(Vec2(3, 4))}));
    step(0.02f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    node->runAction(Show::create());
    step(0.02f);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(Actions, RotateToTakesTheShorterWay) {
    Node* node = addNode();
    node->setRotation(350.0f);
    // The plain difference is -340 degrees, while the shorter way is +20. The rotation therefore
    // passes 360 and ends at 370, without being wrapped back to 10.
    node->runAction(RotateTo::create(0.5f, 10.0f));
    step(0.25f);
    EXPECT_NEAR(node->getRotation(), 360.0f, 0.01f);
    step(0.25f);
    EXPECT_NEAR(node->getRotation(), 370.0f, 0.01f);
}

TEST_F(Actions, ZeroDurationIntervalFinishesOnItsFirstStep) {
    Node* node = addNode();
    // Progress is elapsed time over duration, which has no meaning for a duration of zero, so the
    // action must go straight to its end.
    node->runAction(MoveTo::create(0.0f, Vec2(9, 9)));
    step(0.02f);
    EXPECT_EQ(node->getPosition(), Vec2(9, 9));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
