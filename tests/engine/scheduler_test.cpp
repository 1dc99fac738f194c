#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    const std::vector<Case> cases = {{1.0f / 60.0f, 600}, {0.1f, 100}, {1.0f, 10}, {0.0f, 600}, {0.5f, 20}};
    std::vector<int> fired(cases.size(), 0);
    Node* node = addNode();
    for (size_t i = 0; i < cases.size(); ++i) {
        node->schedule([&fired, i](float) { ++fired[i]; }, cases[i].interval, "t" + std::to_string(i));
    }
    step(10.0f);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fired[i], cases[i].expected) << "interval " << cases[i].interval;
}

TEST_F(Schedules, CallbackReceivesTheAccumulatedTime) {
    std::vector<float> passed;
    Node* node = addNode();
    node->schedule([&](float dt) { passed.push_back(dt); }, 0.1f, "acc");
    step(0.2f);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_NEAR(passed[0], 0.1f, 1e-5);
    EXPECT_NEAR(passed[1], 0.1f, 1e-5);
}

TEST_F(Schedules, RepeatAndDelayCountRuns) {
    std::vector<uint64_t> frames;
    Node* node = addNode();
    // First run after 0.5 s, then two more, a quarter second apart.
    node->schedule([&](float) { frames.push_back(director->getTotalFrames()); }, 0.25f, 2, 0.5f, "r");
    const uint64_t start = director->getTotalFrames();
    step(3.0f);
    ASSERT_EQ(frames.size(), 3u);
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
            node->unschedule("self");
            node->schedule([&](float) { ++spawned; }, "spawned");
        },
        "self");
    stepFrames(3);
    EXPECT_EQ(selfCalls, 1);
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
    node->retain();
    node->schedule([&](float) { ++calls; }, 0.1f, "t");
    step(1.0f);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    step(1.0f);
    EXPECT_EQ(calls, 10);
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
    step(1.0f);
    EXPECT_EQ(calls, 10);
}

}  // namespace
