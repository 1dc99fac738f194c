/*
 * Checks that a pooled node gives up a claimed touch when it goes back to the pool, so the rest of
 * the gesture never reaches the next borrower. The node registers one listener in its constructor
 * and passes each touch event to a replaceable callback, so the same object can speak for two
 * borrowers in turn. Touches are queued on the director and arrive when a frame is stepped.
 */
#include "core/root_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "tests/support/engine_fixture.h"

namespace quorvane {
namespace {

// A pooled node that listens for touches for its whole life and tells its current borrower.
class TouchTarget : public RootNode {
public:
    QUORVANE_POOLED_CLASS(TouchTarget)

    TouchTarget() {
        setContentSize(engine::Size(100, 100));
        auto* listener = engine::TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            if (!getWorldBoundingBox().containsPoint(touch->getLocation())) return false;
            tell("began");
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch*, engine::Event*) { tell("moved"); };
        listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { tell("ended"); };
        listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { tell("cancelled"); };
        // Runs once per object, not once per borrow, so the listener stays registered through
        // every return.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }

    std::function<void(const std::string&)> borrower;

private:
    void tell(const std::string& what) {
        if (borrower) borrower(what);
    }
};

class PooledTouches : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        // Index 0 empties the pools of all classes, before the base teardown runs.
        RootObject::clearPool(0);
        testsupport::EngineFixture::TearDown();
    }
};

TEST_F(PooledTouches, ATouchClaimedBeforeTheReturnNeverReachesTheNextBorrower) {
    std::vector<std::string> heard;
    TouchTarget* node = RootObject::borrowObject<TouchTarget>();
    node->borrower = [&heard](const std::string& what) { heard.push_back("A " + what); };
    scene->addChild(node);
    director->queueTouchBegan(0, engine::Vec2(50, 50));
    director->queueTouchMoved(0, engine::Vec2(55, 50));
    stepFrames(1);

    node->returnToPool();  // the finger is still down
    // The cancel comes from inside returnToPool, with no frame stepped in between, while A's
    // callback is still set.
    EXPECT_EQ(heard, (std::vector<std::string>{"A began", "A moved", "A cancelled"}));
    // The same object must come back, or the checks below would say nothing about reuse.
    ASSERT_EQ(RootObject::borrowObject<TouchTarget>(), node);
    node->borrower = [&heard](const std::string& what) { heard.push_back("B " + what); };
    scene->addChild(node);
    director->queueTouchMoved(0, engine::Vec2(60, 50));
    director->queueTouchEnded(0, engine::Vec2(60, 50));
    stepFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A began", "A moved", "A cancelled"}));

    // A touch of its own reaches the new borrower.
    heard.clear();
    tap(engine::Vec2(50, 50));
    EXPECT_EQ(heard, (std::vector<std::string>{"B began", "B ended"}));
    node->returnToPool();
}

}  // namespace
}  // namespace quorvane
