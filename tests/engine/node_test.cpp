/*
 * Checks the node tree: the order of children, name searches, coordinate conversion, cascading
 * opacity, and above all the enter and exit hooks. A tree gets its hooks when its top node joins
 * or leaves the fixture's running scene, so tests that need them go through scene->addChild. The
 * later tests change the child list from inside such hooks, while the parent is still walking or
 * editing it. Where a node is inspected after its parent has dropped it, the test usually holds a
 * reference of its own through retain and release.
 */
#include "engine/node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

class Nodes : public EngineFixture {};

Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// Gives the names in the order of the child list, so one comparison checks the order as well as
// which children are there.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren()) out.push_back(child->getName());
    return out;
}

// Children with equal z keep the order in which they were added, so "a" comes before "c" at 5.
TEST_F(Nodes, ChildrenAreOrderedByLocalZThenArrival) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 5);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 5);
    parent->addChild(named("d"), 0);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "d", "a", "c"}));
    // Changing z moves a child at once, without its being added again: at 6 "a" goes behind "c".
    parent->getChildByName("a")->setLocalZOrder(6);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "d", "c", "a"}));
}

TEST_F(Nodes, LookupsByNameAndTag) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 0, 42);
    // The name passed to addChild replaces the one the node already had, so "x" can no longer be
    // found.
    parent->addChild(named("x"), 0, "renamed");
    EXPECT_EQ(parent->getChildByTag(42), child);
    EXPECT_EQ(parent->getChildByTag(43), nullptr);
    EXPECT_NE(parent->getChildByName("renamed"), nullptr);
    EXPECT_EQ(parent->getChildByName("x"), nullptr);
    parent->removeChildByTag(42);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(Nodes, TheTwoNameSearchesDifferInOrder) {
    // root: a( target#deep ), target#direct-second, where "a" comes first.
    Node* root = Node::create();
    Node* a = named("a");
    Node* deep = named("target");
    deep->setTag(1);
    a->addChild(deep);
    Node* direct = named("target");
    direct->setTag(2);
    root->addChild(a);
    root->addChild(direct);
    // Both nodes are called "target", and the tags tell which one was found. Breadth first looks
    // at all of the root's children before going deeper and meets tag 2; depth first goes down
    // into "a" and meets tag 1.
    EXPECT_EQ(root->findChildByNameBreadthFirst("target")->getTag(), 2);
    EXPECT_EQ(root->findChildByNameDepthFirst("target")->getTag(), 1);
    EXPECT_EQ(root->findChildByNameDepthFirst("missing"), nullptr);
    EXPECT_EQ(root->findChildByNameBreadthFirst(""), nullptr);
}

// Both faulty adds are refused without effect: "b" stays under "a", and neither "a" nor "c"
// changes.
TEST_F(Nodes, ANodeHasOneParentAndNoCycles) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    b->addChild(a);  // would make a cycle
    Node* c = Node::create();
    c->addChild(b);  // b already has a parent
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getChildrenCount(), 0u);
}

TEST_F(Nodes, WorldAndNodeSpaceConversionsRoundTrip) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    parent->setRotation(90.0f);  // clockwise
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);

    // The child's anchor sits at parent (10, 0) -> scaled to (20, 0) -> turned clockwise to (0, -20).
    const Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2());
    // Adding the parent's position (100, 200) to (0, -20) gives (100, 180).
    EXPECT_NEAR(anchorWorld.x, 100.0f, 1e-3);
    EXPECT_NEAR(anchorWorld.y, 180.0f, 1e-3);
    const Vec2 p(3, 7);
    const Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    // The AR variants measure from the anchor point instead of the lower left corner, so the
    // anchor itself maps back to zero.
    EXPECT_NEAR(child->convertToNodeSpaceAR(anchorWorld).x, 0.0f, 1e-3);

    const Rect box = child->getWorldBoundingBox();  // 10x20 scaled by 2 and turned: 40 wide, 20 high
    EXPECT_NEAR(box.size.width, 40.0f, 1e-3);
    EXPECT_NEAR(box.size.height, 20.0f, 1e-3);
    EXPECT_NEAR(box.midX(), 100.0f, 1e-3);
    EXPECT_NEAR(box.midY(), 180.0f, 1e-3);
}

TEST_F(Nodes, NegativeScaleMirrorsAroundTheAnchor) {
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    node->setScaleX(-1.0f);
    // The anchor is at the node's left edge here, so the right edge at x = 10 flips over to -10.
    const Vec2 right = node->convertToWorldSpace(Vec2(10, 0));
    EXPECT_FLOAT_EQ(right.x, -10.0f);
}

// The displayed opacity is the node's own opacity scaled by what the parent passes down, and each
// parent decides for itself whether to pass anything. With cascading on at both levels, 128 * 128
// / 255 is about 64.
TEST_F(Nodes, OpacityCascadesOnlyWhereEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
}

TEST_F(Nodes, EnterAndExitHooksRunOnceInTreeOrder) {
    std::vector<std::string> log;
    // Each override writes to the log before it calls the base method, so the log shows the order
    // in which the nodes are reached, parent before child.
    struct Hooked : Node {
        std::vector<std::string>* log = nullptr;
        void onEnter() override {
            log->push_back("enter " + getName());
            Node::onEnter();
        }
        void onEnterTransitionDidFinish() override {
            log->push_back("finished " + getName());
            Node::onEnterTransitionDidFinish();
        }
        void onExitTransitionDidStart() override {
            log->push_back("exit-start " + getName());
            Node::onExitTransitionDidStart();
        }
        void onExit() override {
            log->push_back("exit " + getName());
            Node::onExit();
        }
    };
    auto make = [&](const std::string& name) {
        auto* n = new Hooked;
        n->log = &log;
        n->setName(name);
        // Hands the reference from new to the autorelease pool, so the tree's own reference
        // decides how long the node lives.
        n->autorelease();
        return n;
    };
    Hooked* parent = make("p");
    parent->addChild(make("c"));
    // Adding a child to a parent that is not running calls no hooks; they come when the parent
    // joins the scene.
    EXPECT_TRUE(log.empty());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    // The whole subtree enters first, and a second pass reports the finish. Leaving has two passes
    // as well.
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "finished p", "finished c"}));
    log.clear();
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"exit-start p", "exit-start c", "exit p", "exit c"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(Nodes, VisibilityInTreeNeedsEveryAncestor) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_TRUE(child->isVisibleInTree());
    parent->setVisible(false);
    EXPECT_FALSE(child->isVisibleInTree());
    // Hiding the parent does not touch the child's own flag, so the child shows again as soon as
    // the parent does.
    EXPECT_TRUE(child->isVisible());
}

TEST_F(Nodes, SpritesFromMissingFilesOrFramesAreNone) {
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A failed setTexture reports false and leaves the sprite without a picture name.
    EXPECT_FALSE(empty->setTexture("no/such/picture.png"));
    EXPECT_TRUE(empty->getPictureName().empty());
}

// A child whose exit hook runs a given action (typically: take a sibling away).
struct ExitHook : Node {
    // May be empty, in which case the node leaves without any extra action.
    std::function<void()> onLeave;
    static ExitHook* make(const std::string& name) {
        auto* node = new ExitHook;
        node->setName(name);
        node->autorelease();
        return node;
    }
    void onExit() override {
        if (onLeave) {
            // The action is copied and the member cleared before the call. If the action makes
            // this node exit again, the nested onExit finds nothing to call, and the copy keeps
            // the running function alive meanwhile.
            std::function<void()> call = onLeave;
            onLeave = nullptr;  // once
            call();
        }
        Node::onExit();
    }
};

// "b" stands in front of "a", so removing it from the hook shifts "a" from index 1 to 0. A removal
// that trusted the index found before the hook would then erase "c".
TEST_F(Nodes, AnExitHookThatRemovesASiblingLeavesAConsistentList) {
    Node* parent = Node::create();
    scene->addChild(parent);
    ExitHook* a = ExitHook::make("a");
    Node* b = named("b");
    Node* c = named("c");
    parent->addChild(b);
    parent->addChild(a);
    parent->addChild(c);
    // The hook makes the parent drop "b", and "b" is inspected afterwards, so the test holds its
    // own reference.
    b->retain();
    a->onLeave = [parent, b] { parent->removeChild(b); };
    parent->removeChild(a);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"c"}));
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(b->isRunning());
    b->release();
}

TEST_F(Nodes, RemoveAllChildrenSurvivesExitHooksThatEditTheList) {
    Node* parent = Node::create();
    scene->addChild(parent);
    ExitHook* last = ExitHook::make("last");
    ExitHook* middle = ExitHook::make("middle");
    Node* first = named("first");
    parent->addChild(first);
    parent->addChild(middle);
    parent->addChild(last);
    // Removal goes last first: "last" takes "middle" away, "middle" would take "first".
    last->onLeave = [parent, middle] { parent->removeChild(middle); };
    middle->onLeave = [parent, first] { parent->removeChild(first); };
    first->retain();
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(first->isRunning());
    first->release();

    // A hook that adds a sibling keeps it: only the children present at the call go.
    ExitHook* adder = ExitHook::make("adder");
    parent->addChild(adder);
    parent->addChild(named("plain"));
    adder->onLeave = [parent] { parent->addChild(named("newcomer")); };
    parent->removeAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"newcomer"}));
    // The parent is still in the scene, so a child added in the middle of the removal is running
    // as well.
    EXPECT_TRUE(parent->getChildByName("newcomer")->isRunning());
}

TEST_F(Nodes, AChildRemovingItselfFromItsOwnExitHookIsRemovedOnce) {
    Node* parent = Node::create();
    scene->addChild(parent);
    ExitHook* self = ExitHook::make("self");
    parent->addChild(self);
    parent->addChild(named("other"));
    // This starts a second removal of the same child while removeChild is still busy with the
    // first one.
    self->onLeave = [self] { self->removeFromParent(); };
    self->retain();
    // Taken after retain, so the count covers the test's reference as well as the parent's. A
    // second release by the parent would show up as held - 2.
    const unsigned held = self->getReferenceCount();
    parent->removeChild(self);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"other"}));
    EXPECT_EQ(self->getParent(), nullptr);
    EXPECT_EQ(self->getReferenceCount(), held - 1);  // the parent's reference went exactly once
    self->release();
}

// Here the whole parent leaves, and "remover" exits first and removes "victim" before the walk
// gets to it. "victim" must still end up stopped, and exactly one child stays in the list.
TEST_F(Nodes, EnterAndExitWalksSurviveHooksThatAddAndRemoveSiblings) {
    Node* parent = Node::create();
    ExitHook* remover = ExitHook::make("remover");
    Node* victim = named("victim");
    parent->addChild(remover);
    parent->addChild(victim);
    scene->addChild(parent);
    victim->retain();
    remover->onLeave = [parent, victim] { parent->removeChild(victim); };
    parent->removeFromParent();  // the walk of the parent's exit meets a removed sibling
    EXPECT_FALSE(remover->isRunning());
    EXPECT_FALSE(victim->isRunning());
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"remover"}));
    victim->release();
}

TEST_F(Nodes, AChildThatLeavesInItsOwnEnterHookGetsNoFinishedHook) {
    struct Leaver : Node {
        int finished = 0;
        void onEnter() override {
            Node::onEnter();
            // The node is already running when it removes itself, so addChild has to notice on
            // return that the child is gone and skip the second hook.
            removeFromParent();
        }
        void onEnterTransitionDidFinish() override {
            ++finished;
            Node::onEnterTransitionDidFinish();
        }
    };
    auto* leaver = new Leaver;  // our reference keeps it
    scene->addChild(leaver);
    EXPECT_EQ(leaver->getParent(), nullptr);
    EXPECT_FALSE(leaver->isRunning());
    EXPECT_EQ(leaver->finished, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    leaver->release();
}

// The plain case, without hooks that interfere. Only "a" is retained, and only "a" is inspected
// after the removal.
TEST_F(Nodes, RemoveAllChildrenExitsThemAll) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    a->retain();
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getParent(), nullptr);
    a->release();
}

}  // namespace
