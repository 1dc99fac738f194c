/*
 * Checks the timers and per-frame updates that nodes register: how often they fire, which time
 * they are handed, in which order they run and what pauses them. The tests advance time in two
 * ways: step and stepFrames run a series of 1/60 s frames, while director->step runs one frame of
 * the given length, which shows how a timer catches up after a long frame. Callbacks count or
 * record their runs in locals of the test, which outlive the stepping. Timers are known by their
 * key within a node, so timers that must run side by side need different keys.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

class Schedules : public EngineFixture {
protected:
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

TEST_F(Schedules, IntervalsOverTenSecondsFireTheirExactCounts) {
    struct Case {
        float interval;
        int expected;
    };
    // Intervals that are no whole number of frames keep their overshoot, and one shorter than a
    // frame fires more than once in it.
    const std::vector<Case> cases = {{1.0f / 60.0f, 600}, {0.1f, 100},  {1.0f, 10},  {0.0f, 600},          {0.5f, 20},
                                     {0.025f, 400},       {0.03f, 333}, {0.11f, 90}, {1.0f / 120.0f, 1200}};
    // Sized once before the timers are made, since each callback keeps a reference to this vector
    // and its own index by value.
    std::vector<int> fired(cases.size(), 0);
    Node* node = addNode();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each timer needs a key of its own, because scheduling under a key already in use
        // replaces the earlier timer.
        node->schedule([&fired, i](float) { ++fired[i]; }, cases[i].interval, "t" + std::to_string(i));
    }
    step(10.0f);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fired[i], cases[i].expected) << "interval " << cases[i].interval;
}

TEST_F(Schedules, EachRunIsHandedTheIntervalItStandsFor) {
    std::vector<float> passed;
    Node* node = addNode();
    node->schedule([&](float dt) { passed.push_back(dt); }, 0.1f, "acc");
    step(0.2f);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_NEAR(passed[0], 0.1f, 1e-5);
    EXPECT_NEAR(passed[1], 0.1f, 1e-5);
    // 0.025 s at 1/60 s frames: the runs land on uneven frames, yet add up to real time.
    std::vector<float> quarter;
    // One interval is one and a half frames, so the runs fall due at 0.025, 0.05 and 0.075 s and
    // land on frames 2, 3 and 5. In one second that makes 40 runs, whose times add up to 40 *
    // 0.025 = 1.
    node->schedule([&](float dt) { quarter.push_back(dt); }, 0.025f, "quarter");
    step(1.0f);
    ASSERT_EQ(quarter.size(), 40u);
    float sum = 0.0f;
    for (float dt : quarter) sum += dt;
    EXPECT_NEAR(sum, 1.0f, 1e-4);
    // Every-frame timers get the frame time.
    std::vector<float> frameTimes;
    node->schedule([&](float dt) { frameTimes.push_back(dt); }, "frame");
    director->step(0.05f);
    EXPECT_EQ(frameTimes, (std::vector<float>{0.05f}));
}

TEST_F(Schedules, ALongFrameFiresOnceForEveryIntervalThatPassed) {
    std::vector<float> tenths;
    int once = 0;
    std::vector<float> delayed;
    Node* node = addNode();
    node->schedule([&](float dt) { tenths.push_back(dt); }, 0.1f, "tenth");
    node->scheduleOnce([&](float) { ++once; }, 0.2f, "once");
    // First after 0.3 s, then two more runs 0.25 s apart: all three fall inside one second.
    node->schedule([&](float dt) { delayed.push_back(dt); }, 0.25f, 2, 0.3f, "delayed");
    // One frame of 1.05 s holds ten whole tenths with 0.05 s left over. The delayed timer falls
    // due at 0.3, 0.55 and 0.8 s, so it uses up its two repeats and is gone when the frame ends.
    director->step(1.05f);
    ASSERT_EQ(tenths.size(), 10u);
    for (float dt : tenths) EXPECT_NEAR(dt, 0.1f, 1e-6);
    EXPECT_EQ(once, 1);
    ASSERT_EQ(delayed.size(), 3u);
    EXPECT_NEAR(delayed[0], 0.3f, 1e-6);
    EXPECT_NEAR(delayed[1], 0.25f, 1e-6);
    EXPECT_FALSE(node->isScheduled("delayed"));
    // The 0.05 s left over counts towards the next run.
    director->step(0.05f);
    EXPECT_EQ(tenths.size(), 11u);
    // A frame longer than the cap fires at most kMaxRunsPerFrame times and drops the rest.
    std::vector<float> fast;
    // A frame of 1 s holds about 1000 of these intervals, far more than the cap lets through.
    node->schedule([&](float dt) { fast.push_back(dt); }, 0.001f, "fast");
    director->step(1.0f);
    EXPECT_EQ(fast.size(), Scheduler::kMaxRunsPerFrame);
    // This frame has room for one interval only. Had the dropped runs been kept as a backlog, many
    // more would fire here.
    director->step(0.0015f);
    EXPECT_EQ(fast.size(), Scheduler::kMaxRunsPerFrame + 1);
}

TEST_F(Schedules, ARunThatUnschedulesItselfStopsTheCatchUp) {
    int runs = 0;
    Node* node = addNode();
    node->schedule(
        [&](float) {
            // Ten runs are due in this frame. Unscheduling in the third must also cancel the seven
            // still owed, so the catch-up loop has to look again after each callback.
            if (++runs == 3) node->unschedule("t");
        },
        0.1f, "t");
    director->step(1.0f);
    EXPECT_EQ(runs, 3);
}

TEST_F(Schedules, RepeatAndDelayCountRuns) {
    std::vector<uint64_t> frames;
    Node* node = addNode();
    // First run after 0.5 s, then two more, a quarter second apart.
    node->schedule([&](float) { frames.push_back(director->getTotalFrames()); }, 0.25f, 2, 0.5f, "r");
    const uint64_t start = director->getTotalFrames();
    step(3.0f);
    ASSERT_EQ(frames.size(), 3u);
    // Half a second is 30 frames, and while the 30th runs only 29 are complete. The later gaps are
    // 0.25 * 60 = 15 frames.
    EXPECT_EQ(frames[0] - start, 29u);  // the counter shows completed frames while a frame runs
    EXPECT_EQ(frames[1] - frames[0], 15u);
    EXPECT_EQ(frames[2] - frames[1], 15u);
    EXPECT_FALSE(node->isScheduled("r"));
}

TEST_F(Schedules, ScheduleOnceFiresOnceAndReschedulingReplaces) {
    int first = 0, second = 0;
    Node* node = addNode();
    node->scheduleOnce([&](float) { ++first; }, 0.5f, "once");
    step(0.25f);
    node->scheduleOnce([&](float) { ++second; }, 0.5f, "once");  // replaces, and starts afresh
    // The time is now 0.65 s: the first timer would have fired at 0.5 s, and its replacement, set
    // at 0.25 s, is due at 0.75 s. The next 0.2 s passes that point.
    step(0.4f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    step(0.2f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    step(2.0f);
    EXPECT_EQ(second, 1);
}

TEST_F(Schedules, UnscheduleIsHarmlessWhenNothingIsScheduled) {
    Node* node = addNode();
    node->unschedule("nothing");
    node->unscheduleUpdate();
    node->unscheduleAllCallbacks();
    EXPECT_FALSE(node->isScheduled("nothing"));
}

TEST_F(Schedules, ACallbackMayUnscheduleItselfAndScheduleOthers) {
    int selfCalls = 0, spawned = 0;
    Node* node = addNode();
    node->schedule(
        [&](float) {
            ++selfCalls;
            // The callback goes on to read its captures after this call, so the scheduler must
            // keep it alive until it returns, even though its timer is gone.
            node->unschedule("self");
            node->schedule([&](float) { ++spawned; }, "spawned");
        },
        "self");
    stepFrames(3);
    EXPECT_EQ(selfCalls, 1);
    // Of the three frames the first runs the outer callback, which leaves two for the new one.
    EXPECT_EQ(spawned, 2);  // scheduled during a frame, it starts with the next one
}

TEST_F(Schedules, UpdatesRunByPriorityThenArrival) {
    struct Updater : Node {
        std::vector<std::string>* log = nullptr;
        std::string label;
        void update(float) override { log->push_back(label); }
    };
    std::vector<std::string> log;
    auto make = [&](const std::string& label, int priority) {
        auto* node = new Updater;
        node->log = &log;
        node->label = label;
        node->autorelease();
        scene->addChild(node);
        // Lower priorities run first, and nodes of equal priority keep the order in which they
        // were scheduled, so b0 comes before d0.
        node->scheduleUpdateWithPriority(priority);
    };
    make("b0", 0);
    make("c5", 5);
    make("a-3", -3);
    make("d0", 0);
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a-3", "b0", "d0", "c5"}));
}

TEST_F(Schedules, ANodeOutsideTheSceneIsPausedUntilItEnters) {
    int calls = 0;
    Node* node = Node::create();
    // No parent holds the node yet, so without this reference the pool would free it at the end of
    // the first frame.
    node->retain();
    node->schedule([&](float) { ++calls; }, 0.1f, "t");
    step(1.0f);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    step(1.0f);
    EXPECT_EQ(calls, 10);
    // No cleanup is asked for here, yet the timer must stop firing as soon as the node has left
    // the scene.
    node->removeFromParentAndCleanup(false);
    step(1.0f);
    EXPECT_EQ(calls, 10);
    node->release();
}

TEST_F(Schedules, StoppedAnimationAndPauseFreezeTimers) {
    int calls = 0;
    Node* node = addNode();
    node->schedule([&](float) { ++calls; }, 0.1f, "t");
    director->stopAnimation();
    step(1.0f);
    director->startAnimation();
    director->pause();
    step(1.0f);
    director->resume();
    EXPECT_EQ(calls, 0);
    // Two seconds were stepped while time stood still. Exactly ten runs in this one second show
    // that none of that time is made up for.
    step(1.0f);
    EXPECT_EQ(calls, 10);
}

TEST_F(Schedules, APausedNodeHoldsNewSchedulesAndNewActionsAlike) {
    int calls = 0;
    Node* node = addNode();
    node->pause();
    node->schedule([&](float) { ++calls; }, 0.1f, "t");
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    step(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    node->resume();
    // Timer and action both start from the resume: five runs of 0.1 s and the whole move of 0.5 s
    // fit in, and the second spent paused counts for neither.
    step(0.5f);
    EXPECT_EQ(calls, 5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    // Stopping everything does not lift a pause.
    node->pause();
    node->stopAllActions();
    node->unscheduleAllCallbacks();
    // Both are new and were added after everything had been cleared, so only the pause on the node
    // itself can hold them back.
    node->schedule([&](float) { ++calls; }, 0.1f, "t");
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    step(0.5f);
    EXPECT_EQ(calls, 5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
}

}  // namespace
