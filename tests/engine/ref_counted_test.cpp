/*
 * Checks when reference-counted nodes are freed: after an autorelease, after retain and release
 * inside and outside a frame, together with their parent, and when a slot changes hands. Each test
 * makes Tracked nodes, whose static counter rises in the constructor and falls in the destructor,
 * and then steps frames so that the pool drains. The counter tells whether an object is gone
 * without reading a pointer that may already dangle.
 */
#include "engine/ref_counted.h"

#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

struct Tracked : Node {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    static Tracked* make() {
        auto* t = new Tracked;
        t->autorelease();
        return t;
    }
};
int Tracked::alive = 0;

class RefCounting : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The counter is static and outlives a test, so each test starts it again from zero.
        Tracked::alive = 0;
    }
};

TEST_F(RefCounting, AutoreleasedObjectLivesUntilThePoolDrains) {
    Tracked* t = Tracked::make();
    EXPECT_EQ(t->getReferenceCount(), 1u);
    EXPECT_EQ(Tracked::alive, 1);
    // The pool held the only reference, so the end of this frame takes the count from 1 to 0. From
    // here on t dangles and only the counter may be read.
    stepFrames(1);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCounting, RetainKeepsAnAutoreleasedObject) {
    Tracked* t = Tracked::make();
    t->retain();
    stepFrames(2);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
    EXPECT_EQ(Tracked::alive, 0);  // outside a frame the last release frees at once
}

TEST_F(RefCounting, ANodeThatRemovesItselfInItsOwnCallbackStaysValidUntilTheFrameEnds) {
    Tracked* t = Tracked::make();
    scene->addChild(t);
    bool sawAliveAfterRemoval = false;
    t->schedule(
        [&, t](float) {
            t->removeFromParent();
            // Still ours to touch for the rest of this frame.
            sawAliveAfterRemoval = Tracked::alive == 1 && t->getParent() == nullptr && t->getName().empty();
            t->setName("after");
        },
        "bye");
    stepFrames(1);
    EXPECT_TRUE(sawAliveAfterRemoval);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCounting, ReleasedDuringAFrameButRetainedAgainSurvives) {
    // It is not autoreleased, so no pool reference can hide a free that comes too early.
    Tracked* t = new Tracked;  // count 1, held by the test
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->scheduleOnce(
        [&, t](float) {
            t->release();  // the last reference, but the frame is running
            t->retain();   // someone takes it again before the frame ends
        },
        0.0f, "k");
    stepFrames(2);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCounting, ParentHoldsChildrenAndFreesThemWithIt) {
    Node* parent = Node::create();
    parent->retain();
    // Each child has two references at first, the pool's and the parent's. After the frame the
    // parent's is the only one left, so releasing the parent frees both.
    parent->addChild(Tracked::make());
    parent->addChild(Tracked::make());
    stepFrames(1);
    EXPECT_EQ(Tracked::alive, 2);
    parent->release();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCounting, AssignRetainedSwapsReferences) {
    Tracked* a = Tracked::make();
    Tracked* b = Tracked::make();
    Tracked* slot = nullptr;
    assignRetained(slot, a);
    // Taking b gives up the slot's reference to a, which then lives on the pool's alone and goes
    // with the next frame, while b stays.
    assignRetained(slot, b);
    stepFrames(1);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(slot, b);
    releaseAndNull(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
