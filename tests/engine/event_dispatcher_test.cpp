/*
 * Checks who hears touches, keys and custom events, and in which order. Touches and keys are
 * queued on the director and delivered when a frame is stepped, while custom events are dispatched
 * at once. A touch is offered from the topmost node down; a listener that claims it hears its
 * later events, and one that also swallows it hides it from those below. Most tests compare a log
 * of lines such as "top began", so order, repeats and missing calls all show. The last part
 * repeats the main rules for layers that switch their own touch handling on and off.
 */
#include "engine/event_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

class Events : public EngineFixture {
protected:
    // A node covering a rectangle whose listener claims touches inside it and logs them.
    Node* touchable(const std::string& name, const Rect& rect, bool swallow, int z = 0, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setName(name);
        // The origin is relative to the parent, while the hit test below uses world coordinates.
        // The two agree in these tests because the parents sit at the origin.
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        (parent ? parent : scene)->addChild(node, z);
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, node](Touch* touch, Event*) {
            // Returning false leaves the touch unclaimed, so this listener hears nothing more of
            // it and the next one down is asked.
            if (!node->getWorldBoundingBox().containsPoint(touch->getLocation())) return false;
            log.push_back(node->getName() + " began");
            return true;
        };
        listener->onTouchMoved = [this, node](Touch*, Event*) { log.push_back(node->getName() + " moved"); };
        listener->onTouchEnded = [this, node](Touch*, Event*) { log.push_back(node->getName() + " ended"); };
        listener->onTouchCancelled = [this, node](Touch*, Event*) { log.push_back(node->getName() + " cancelled"); };
        // Tying the listener to the node gives it the node's place in the drawing order and makes
        // it follow the node's visibility and presence in the scene.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
    std::vector<std::string> log;
};

TEST_F(Events, ASwallowingTopMostListenerBlocksThoseBelow) {
    touchable("below", Rect(0, 0, 100, 100), false);
    // Both nodes have the same z, so the one added later lies on top.
    touchable("top", Rect(0, 0, 100, 100), true);
    tap(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "top ended"}));
}

TEST_F(Events, ANonSwallowingListenerLetsTheTouchThrough) {
    touchable("below", Rect(0, 0, 100, 100), false);
    touchable("top", Rect(0, 0, 100, 100), false);
    tap(Vec2(50, 50));
    // Each event goes through all claiming listeners, top first, before the next event is handled.
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "below began", "top ended", "below ended"}));
}

TEST_F(Events, LocalZDecidesWhoIsOnTopAndGlobalZOverrulesIt) {
    touchable("high", Rect(0, 0, 100, 100), true, 10);
    // Added later but with a lower z, so the order of adding must not decide here.
    Node* low = touchable("low", Rect(0, 0, 100, 100), true, 1);
    tap(Vec2(10, 10));
    EXPECT_EQ(log.front(), "high began");
    log.clear();
    // Any global value above that of the other node wins, even though the local z is still 1
    // against 10.
    low->setGlobalZOrder(1.0f);
    tap(Vec2(10, 10));
    EXPECT_EQ(log.front(), "low began");
}

TEST_F(Events, ChildrenSitAboveTheirParentUnlessBelowZeroZ) {
    Node* parent = touchable("parent", Rect(0, 0, 100, 100), true);
    touchable("behind", Rect(0, 0, 100, 100), true, -1, parent);
    tap(Vec2(10, 10));
    // A negative z puts the child behind its parent, and the parent swallows the touch before the
    // child is asked.
    EXPECT_EQ(log.front(), "parent began");
    log.clear();
    touchable("front", Rect(0, 0, 100, 100), true, 1, parent);
    tap(Vec2(10, 10));
    EXPECT_EQ(log.front(), "front began");
}

TEST_F(Events, AnInvisibleNodeOrOneOutsideTheSceneTakesNoTouch) {
    touchable("below", Rect(0, 0, 100, 100), true);
    Node* hidden = touchable("hidden", Rect(0, 0, 100, 100), true);
    hidden->setVisible(false);
    tap(Vec2(10, 10));
    EXPECT_EQ(log.front(), "below began");
    log.clear();
    Node* gone = touchable("gone", Rect(0, 0, 100, 100), true);
    // Held by the test, so the node and its listener still exist; being outside the scene is the
    // only reason it is passed over.
    gone->retain();
    gone->removeFromParentAndCleanup(false);
    tap(Vec2(10, 10));
    EXPECT_EQ(log.front(), "below began");
    gone->release();
}

TEST_F(Events, AListenerThatHidesItsNodeOnBeganIsCancelledOnceAndStealsNothingLater) {
    touchable("below", Rect(0, 0, 300, 100), true);
    Node* hider = touchable("hider", Rect(0, 0, 100, 100), true);
    // Its listener hides its own node as it takes the touch.
    director->getEventDispatcher()->removeEventListenersForTarget(hider);
    TouchListener* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, hider](Touch* touch, Event*) {
        if (!hider->getWorldBoundingBox().containsPoint(touch->getLocation())) return false;
        log.push_back("hider began");
        // The node disappears during the very call that claims the touch, so the claim is made by
        // a node that is already hidden.
        hider->setVisible(false);
        return true;
    };
    listener->onTouchMoved = [this](Touch*, Event*) { log.push_back("hider moved"); };
    listener->onTouchEnded = [this](Touch*, Event*) { log.push_back("hider ended"); };
    listener->onTouchCancelled = [this](Touch*, Event*) { log.push_back("hider cancelled"); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, hider);

    // All three events are delivered in one frame. The began is claimed, the move finds the node
    // hidden and becomes the cancel, and the end has no one left to go to.
    director->queueTouchBegan(0, Vec2(50, 50));
    director->queueTouchMoved(0, Vec2(60, 50));
    director->queueTouchEnded(0, Vec2(60, 50));
    stepFrames(1);
    // The claimed began stays swallowed; the claim ends with one cancel.
    EXPECT_EQ(log, (std::vector<std::string>{"hider began", "hider cancelled"}));

    // Shown again, it declines a touch beside it: that touch is the lower node's, whole.
    log.clear();
    hider->setVisible(true);
    // x = 250 lies outside the upper node, which ends at 100, but inside the lower one, which ends
    // at 300. The touch id is 0 again, so a claim left over from the first touch would show up
    // here.
    director->queueTouchBegan(0, Vec2(250, 50));
    director->queueTouchMoved(0, Vec2(260, 50));
    director->queueTouchEnded(0, Vec2(260, 50));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"below began", "below moved", "below ended"}));
}

TEST_F(Events, AClaimingNodeHiddenMidTouchIsCancelledAtTheNextEventOnly) {
    touchable("below", Rect(0, 0, 100, 100), false);
    // Neither node swallows, so both claim the touch and the lower one can go on alone.
    Node* top = touchable("top", Rect(0, 0, 100, 100), false);
    director->queueTouchBegan(0, Vec2(50, 50));
    stepFrames(1);
    top->setVisible(false);
    // Hiding alone sends nothing. The cancel is sent when this move is delivered, and the lower
    // node gets the move as usual.
    director->queueTouchMoved(0, Vec2(55, 50));
    stepFrames(1);
    top->setVisible(true);  // too late: the touch is no longer its
    director->queueTouchMoved(0, Vec2(60, 50));
    director->queueTouchEnded(0, Vec2(60, 50));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "below began", "top cancelled", "below moved", "below moved",
                                             "below ended"}));
}

TEST_F(Events, AClaimingNodeThatLeavesIsCancelledAtOnceAndNeverHearsTheRest) {
    touchable("below", Rect(0, 0, 100, 100), false);
    Node* parent = Node::create();
    scene->addChild(parent, 5);
    // This node swallows, so the one below never claims the touch and cannot take it over later.
    touchable("leaver", Rect(0, 0, 100, 100), true, 0, parent);
    director->queueTouchBegan(0, Vec2(50, 50));
    stepFrames(1);
    parent->retain();
    parent->removeFromParentAndCleanup(false);  // its subtree leaves with it
    // No frame has been stepped since the removal, so the cancel must come from the removal
    // itself.
    EXPECT_EQ(log, (std::vector<std::string>{"leaver began", "leaver cancelled"}));
    scene->addChild(parent, 5);  // back before the finger lifts
    // Being back in the scene does not bring the claim back, so these two events reach nobody.
    director->queueTouchMoved(0, Vec2(60, 50));
    director->queueTouchEnded(0, Vec2(60, 50));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"leaver began", "leaver cancelled"}));
    // The next touch is an ordinary one.
    log.clear();
    tap(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"leaver began", "leaver ended"}));
    parent->release();
}

TEST_F(Events, OnlyTheClaimingListenerHearsMovesAndTheEnd) {
    touchable("a", Rect(0, 0, 100, 100), false);
    touchable("b", Rect(200, 0, 100, 100), false);
    director->queueTouchBegan(0, Vec2(210, 10));
    // The finger moves out of "b" and into "a". The claim decides who hears the move, not the
    // position, so "a" stays silent.
    director->queueTouchMoved(0, Vec2(20, 10));
    director->queueTouchEnded(0, Vec2(20, 10));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "b moved", "b ended"}));
}

TEST_F(Events, InputIsDispatchedAtTheStartOfTheNextFrame) {
    touchable("a", Rect(0, 0, 100, 100), true);
    director->queueTap(Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    // A tap is two queued events, a began and an ended.
    EXPECT_EQ(director->queuedInputCount(), 2u);
    stepFrames(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(director->queuedInputCount(), 0u);
}

TEST_F(Events, AListenerRemovedDuringDispatchIsNotCalledAgain) {
    Node* a = touchable("a", Rect(0, 0, 100, 100), false);
    touchable("b", Rect(0, 0, 100, 100), false);
    // "b" is on top; when it begins it removes "a" from the scene.
    TouchListener* remover = TouchListener::create();
    remover->onTouchBegan = [a](Touch*, Event*) {
        // This takes "a" out while the touch is still being handed round and before its turn
        // comes. The dispatcher must skip it, although it was present when the dispatch began.
        a->removeFromParent();
        // Not claiming lets the touch go on to "b".
        return false;
    };
    // A negative priority places the remover ahead of the listeners tied to nodes.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(remover, -1);
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "b ended"}));
}

TEST_F(Events, KeysReachListenersUntilOneStopsThem) {
    std::vector<std::string> keys;
    Node* node = Node::create();
    scene->addChild(node);
    KeyboardListener* first = KeyboardListener::create();
    first->onKeyPressed = [&](KeyCode code, Event* event) {
        keys.push_back("first " + std::to_string(static_cast<int>(code)));
        // Stops this one event only. The release is an event of its own, and the first listener
        // has no handler for it, so the second one still hears it.
        event->stopPropagation();
    };
    KeyboardListener* second = KeyboardListener::create();
    second->onKeyPressed = [&](KeyCode, Event*) { keys.push_back("second"); };
    second->onKeyReleased = [&](KeyCode, Event*) { keys.push_back("second released"); };
    // The negative priority is what puts this listener before the one tied to a node.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(first, -5);
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(second, node);
    director->queueKey(KeyCode::Back, true);
    director->queueKey(KeyCode::Back, false);
    stepFrames(1);
    // 6 is the numeric value of the Back key, so renumbering the key codes changes this text.
    EXPECT_EQ(keys, (std::vector<std::string>{"first 6", "second released"}));
}

TEST_F(Events, CustomEventsCarryNameAndDataToTiedListenersWhileRunning) {
    int value = 7;
    std::vector<int> seen;
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // The event carries a bare pointer, so sender and listener have to agree on its type.
    dispatcher->addCustomEventListener("ping",
                                       [&](CustomEvent* e) { seen.push_back(*static_cast<int*>(e->getUserData())); });
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    CustomListener* tied = CustomListener::create("ping", [&](CustomEvent*) { seen.push_back(-1); });
    dispatcher->addEventListenerWithSceneGraphPriority(tied, node);
    // The handlers have run by the time this returns, so a pointer to a local variable is enough
    // and no frame is needed.
    dispatcher->dispatchCustomEvent("ping", &value);
    dispatcher->dispatchCustomEvent("other", &value);
    // The listener tied to the node comes before the one added by name. The event "other" adds
    // nothing, since no listener has that name.
    EXPECT_EQ(seen, (std::vector<int>{-1, 7}));
    seen.clear();
    // The test still holds the node, so its listener exists but must keep quiet outside the scene.
    node->removeFromParent();
    dispatcher->dispatchCustomEvent("ping", &value);
    EXPECT_EQ(seen, (std::vector<int>{7}));
    node->release();
    stepFrames(1);  // the pool lets go of the node, and its listeners go with it
    // Only the listener added by name is left.
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
}

}  // namespace

namespace {

class LayerTouches : public EngineFixture {};

// Counts each kind of touch call. `claim` can be changed between taps to let touches through.
struct CountingLayer : Layer {
    int began = 0, ended = 0, cancelled = 0, moved = 0;
    bool claim = true;
    static CountingLayer* make() {
        auto* layer = new CountingLayer;
        layer->init();
        // Hands the first reference to the pool, so the layer has to be added to a parent before
        // the pool is next emptied.
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return claim;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    void onTouchMoved(Touch*, Event*) override { ++moved; }
    void onTouchCancelled(Touch*, Event*) override { ++cancelled; }
};

TEST_F(LayerTouches, ALayerTakesTouchesOnlyOnceEnabledAndSwallowsWhatItClaims) {
    CountingLayer* below = CountingLayer::make();
    CountingLayer* top = CountingLayer::make();
    scene->addChild(below);
    scene->addChild(top);
    // Only the lower layer listens at first. The upper one covers it but must not block the tap.
    below->setTouchEnabled(true);
    tap(Vec2(100, 100));
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(top->began, 0);
    top->setTouchEnabled(true);
    tap(Vec2(100, 100));
    EXPECT_EQ(top->began, 1);
    EXPECT_EQ(top->ended, 1);
    EXPECT_EQ(below->began, 1);  // swallowed by the top layer
    // Still enabled, but it now declines, and a touch is swallowed only if it is claimed.
    top->claim = false;
    tap(Vec2(100, 100));
    EXPECT_EQ(below->began, 2);  // not claimed, so it goes through
    top->setTouchEnabled(false);
    EXPECT_FALSE(top->isTouchEnabled());
}

TEST_F(LayerTouches, ALayerHiddenMidTouchHearsOneCancelAndNothingMore) {
    CountingLayer* layer = CountingLayer::make();
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    // The first frame delivers one began and one move while the layer is visible.
    director->queueTouchBegan(0, Vec2(100, 100));
    director->queueTouchMoved(0, Vec2(110, 100));
    stepFrames(1);
    layer->setVisible(false);
    // Of these three events the first turns into the cancel and the other two are dropped, so the
    // count of moves stays at 1 and no end is heard.
    director->queueTouchMoved(0, Vec2(120, 100));
    director->queueTouchMoved(0, Vec2(130, 100));
    director->queueTouchEnded(0, Vec2(130, 100));
    stepFrames(1);
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->moved, 1);
    EXPECT_EQ(layer->cancelled, 1);
    EXPECT_EQ(layer->ended, 0);
}

}  // namespace
