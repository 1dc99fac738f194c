/*
 * Exercises the object pool: borrowing, returning, limits and clearing, first with plain counting
 * objects and then with display nodes attached to a running scene. The counting type derives from
 * the pooled base, which lets its static helpers read the pool's own maps for the assertions.
 * Pools, limits and counters are static and outlive a test, so both fixtures clear them before and
 * after each one. The node tests add what a scene brings in: reference counts, parents, pending
 * actions and deletion in the middle of a frame.
 */
#include "core/root_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/date_time.h"
#include "core/root_node.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/scene.h"

namespace quorvane {
namespace {

// Counts what the pool does to it.
struct Probe : RootObject {
    QUORVANE_POOLED_CLASS(Probe)
    Probe() { ++constructed; }
    ~Probe() override { ++destroyed; }
    // Splits the calls by the flag, so a test can tell the first-use reset from the resets that
    // returning and borrowing run.
    void onClear(bool first) override { ++(first ? firstClears : clears); }

    int32_t serial() const { return hashCode; }
    int clears = 0;
    int firstClears = 0;

    static int constructed;
    static int destroyed;

    // The pool's bookkeeping, for the assertions.
    static size_t idle(TypeIndex index) {
        // Uses find because operator[] would insert an empty list and make hasList true from then
        // on.
        auto found = m_poolsMap.find(index);
        return found == m_poolsMap.end() ? 0 : found->second.size();
    }
    static bool hasList(TypeIndex index) { return m_poolsMap.count(index) != 0; }
    static int32_t nextSerial() { return m_hashCode; }
    // Restores the default as well as the per-class limits; the over-limit test counts on exactly
    // 3000.
    static void forgetLimits() {
        m_maxCountMap.clear();
        m_defaultMaxCount = 3000;
    }
};
int Probe::constructed = 0;
int Probe::destroyed = 0;

// Shares Probe's counters but has a type index, and so a pool, of its own.
struct OtherProbe : Probe {
    QUORVANE_POOLED_CLASS(OtherProbe)
};

// Must not be returned in any test: clearing a pool empties its list but leaves it registered, so
// one return would break the check that no list exists, depending on test order.
struct NeverReturned : Probe {
    QUORVANE_POOLED_CLASS(NeverReturned)
};

class Pools : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        // Comes before the counters are zeroed, because deleting leftover probes raises destroyed.
        RootObject::clearPool(0);
        Probe::forgetLimits();
        Probe::constructed = 0;
        Probe::destroyed = 0;
    }
};

TEST_F(Pools, BorrowFromAnEmptyPoolConstructsWithTheNextSerial) {
    const int32_t serial = Probe::nextSerial();
    Probe* probe = RootObject::borrowObject<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->serial(), serial);
    EXPECT_EQ(Probe::nextSerial(), serial + 1);
    EXPECT_FALSE(probe->isInPool());
    EXPECT_EQ(probe->firstClears, 0);  // borrowObject never runs the first-use reset
    EXPECT_EQ(probe->clears, 0);
    // Every pooled class shares the counter, plain values included.
    const DateTime date;
    EXPECT_EQ(Probe::nextSerial(), serial + 2);
    // The pool keeps no hold on a borrowed plain object, so clearPool would not free it and the
    // test has to.
    delete probe;
}

TEST_F(Pools, ReturnThenBorrowGivesTheSameObjectClearedOnEachWay) {
    Probe* probe = RootObject::borrowObject<Probe>();
    probe->returnToPool();
    EXPECT_TRUE(probe->isInPool());
    EXPECT_EQ(probe->clears, 1);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probe);
    // One clear on the way in and one on the way out make 2 after a round trip.
    EXPECT_EQ(probe->clears, 2);
    EXPECT_FALSE(probe->isInPool());
    EXPECT_EQ(Probe::constructed, 1);
    delete probe;
}

// The list works as a stack. After returns of 0, 1 and 2 the borrows give 2, then 1; returning 1
// puts it back on top, so it comes out again before 0.
TEST_F(Pools, MostRecentlyReturnedObjectIsBorrowedNext) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 3; ++i) probes.push_back(RootObject::borrowObject<Probe>());
    for (Probe* probe : probes) probe->returnToPool();
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[2]);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[1]);
    probes[1]->returnToPool();
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[1]);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[0]);
    EXPECT_EQ(Probe::constructed, 3);
    for (Probe* probe : probes) delete probe;
}

TEST_F(Pools, DoubleReturnPoolsOnce) {
    Probe* probe = RootObject::borrowObject<Probe>();
    probe->returnToPool();
    probe->returnToPool();
    // Calls the static function directly, so the guard against a second filing is checked there
    // too and not just in returnToPool.
    RootObject::_returnObject(probe);
    EXPECT_EQ(Probe::idle(Probe::getTypeIndex()), 1u);
    EXPECT_EQ(probe->clears, 1);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probe);
    Probe* fresh = RootObject::borrowObject<Probe>();
    EXPECT_NE(fresh, probe);  // a second copy was never filed
    EXPECT_EQ(Probe::constructed, 2);
    delete probe;
    delete fresh;
}

TEST_F(Pools, ReturnBeyondThreeThousandDeletesTheObject) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 3001; ++i) probes.push_back(RootObject::borrowObject<Probe>());
    for (int i = 0; i < 3000; ++i) probes[i]->returnToPool();
    EXPECT_EQ(Probe::destroyed, 0);
    // The list already holds 3000, so this return deletes the object and probes[3000] must not be
    // used afterwards.
    probes[3000]->returnToPool();
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(Probe::idle(Probe::getTypeIndex()), 3000u);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[2999]);  // the pool kept the earlier ones
    // The other 2999 are idle and go with the clearPool in TearDown.
    delete probes[2999];
}

TEST_F(Pools, ClearPoolOfOneClassLeavesTheOthers) {
    Probe* probe = RootObject::borrowObject<Probe>();
    OtherProbe* other = RootObject::borrowObject<OtherProbe>();
    ASSERT_NE(Probe::getTypeIndex(), OtherProbe::getTypeIndex());
    probe->returnToPool();
    other->returnToPool();

    RootObject::clearPool(OtherProbe::getTypeIndex());
    // The deleted object is an OtherProbe, but its base destructor raises the shared counter.
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(Probe::idle(OtherProbe::getTypeIndex()), 0u);
    EXPECT_TRUE(Probe::hasList(OtherProbe::getTypeIndex()));  // the list stays registered
    EXPECT_EQ(Probe::idle(Probe::getTypeIndex()), 1u);

    RootObject::clearPool(0);
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(Probe::idle(Probe::getTypeIndex()), 0u);
    // The allocator may hand out an old address again, so a new serial, not a different pointer,
    // proves that the object was constructed.
    const int32_t serial = Probe::nextSerial();
    Probe* fresh = RootObject::borrowObject<Probe>();
    EXPECT_EQ(fresh->serial(), serial);  // built anew
    delete fresh;
}

TEST_F(Pools, ClassThatNeverReturnedHasNoListAndClearingItDoesNothing) {
    NeverReturned* loaned = RootObject::borrowObject<NeverReturned>();
    EXPECT_FALSE(Probe::hasList(NeverReturned::getTypeIndex()));
    RootObject::clearPool(NeverReturned::getTypeIndex());
    EXPECT_FALSE(Probe::hasList(NeverReturned::getTypeIndex()));
    EXPECT_EQ(Probe::destroyed, 0);  // objects on loan are never touched
    delete loaned;
}

TEST_F(Pools, LowerLimitCutsTheListAndKeepsTheEarliestReturns) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 4; ++i) probes.push_back(RootObject::borrowObject<Probe>());
    for (Probe* probe : probes) probe->returnToPool();
    // Four are idle and the limit becomes 2, so probes[2] and probes[3] are deleted while 0 and 1
    // stay, with 1 on top.
    RootObject::setMaxCount(Probe::getTypeIndex(), 2);
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(RootObject::borrowObject<Probe>(), probes[1]);
    probes[1]->returnToPool();
    RootObject::borrowObject<Probe>()->returnToPool();
    OtherProbe* other = RootObject::borrowObject<OtherProbe>();
    RootObject::setMaxCount(0, 0);  // the default and every class's own limit
    EXPECT_EQ(Probe::idle(Probe::getTypeIndex()), 0u);
    other->returnToPool();  // nothing is kept any more
    // Two were cut by the limit of 2, two by the limit of 0, and the OtherProbe was deleted on its
    // return, which makes 5.
    EXPECT_EQ(Probe::destroyed, 5);
}

// --- pooled display nodes ------------------------------------------------------------------

// A pooled node whose reset leaves it on its parent, as the aim-line dots do.
class StayingNode : public engine::Node, public RootObject {
public:
    QUORVANE_POOLED_CLASS(StayingNode)
    StayingNode() { ++alive; }
    ~StayingNode() override { --alive; }
    void onClear(bool) override {}
    static int alive;
};
int StayingNode::alive = 0;

class PooledNodes : public ::testing::Test {
protected:
    void SetUp() override {
        RootObject::clearPool(0);
        Probe::forgetLimits();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step(0);
    }
    void TearDown() override {
        // Idle nodes are deleted while the director still exists; destroying the director comes
        // last.
        RootObject::clearPool(0);
        Probe::forgetLimits();
        engine::Director::destroyInstance();
    }
    // Runs whole frames of 1/60 s, rounded to the nearest count: 0.5 s gives 30 and 0.1 s gives 6.
    // The do-while runs the body at least once, so step(0) is a single frame.
    static void step(float seconds) {
        const float frame = 1.0f / 60;
        int frames = static_cast<int>(seconds / frame + 0.5f);
        do {
            engine::Director::getInstance()->step(frame);
        } while (--frames > 0);
    }

    engine::Scene* scene_ = nullptr;
};

TEST_F(PooledNodes, ReturnedNodeNeverRunsItsDelayedCallAfterItIsBorrowedAgain) {
    RootNode* node = RootObject::borrowObject<RootNode>();
    scene_->addChild(node);
    int actionCalls = 0;
    int scheduleCalls = 0;
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([&actionCalls] { ++actionCalls; })}));
    node->scheduleOnce([&scheduleCalls](float) { ++scheduleCalls; }, 0.5f, "later");
    // Only 0.1 s of the 0.5 s delays has passed, so both calls are still pending when the node is
    // returned.
    step(0.1f);

    node->returnToPool();
    EXPECT_EQ(node->getParent(), nullptr);
    ASSERT_EQ(RootObject::borrowObject<RootNode>(), node);
    scene_->addChild(node);
    step(1.0f);
    EXPECT_EQ(actionCalls, 0);
    EXPECT_EQ(scheduleCalls, 0);

    // The next borrower's own actions run as usual.
    node->runAction(engine::CallFunc::create([&actionCalls] { ++actionCalls; }));
    step(0.1f);
    EXPECT_EQ(actionCalls, 1);
    node->returnToPool();
}

TEST_F(PooledNodes, NodeMayReturnItselfFromItsClosingAnimation) {
    RootNode* node = RootObject::borrowObject<RootNode>();
    scene_->addChild(node);
    // The return happens while the engine is running this very action, so the reset has to cope
    // with stopping the sequence that called it.
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.2f), engine::CallFunc::create([node] { node->returnToPool(); })}));
    step(0.5f);
    EXPECT_TRUE(node->isInPool());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(node->getReferenceCount(), 1u);  // only the pool's reference is left
}

TEST_F(PooledNodes, PoolHoldsOneReferenceAndAParentItsOwn) {
    RootNode* node = RootObject::borrowObject<RootNode>();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    scene_->addChild(node);
    // The parent adds a reference on top of the one the node has on loan, and gives it up when the
    // return detaches the node.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    step(0.1f);  // the frame's end releases nothing of a pooled node
    EXPECT_EQ(node->getReferenceCount(), 2u);
    node->returnToPool();
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST_F(PooledNodes, FullPoolDetachesTheNodeBeforeDeletingIt) {
    RootObject::setMaxCount(StayingNode::getTypeIndex(), 1);
    StayingNode* kept = RootObject::borrowObject<StayingNode>();
    StayingNode* extra = RootObject::borrowObject<StayingNode>();
    scene_->addChild(kept);
    scene_->addChild(extra);
    kept->returnToPool();
    EXPECT_EQ(kept->getParent(), scene_);  // this class's reset leaves it attached
    // The single place is taken by kept, so extra is deleted. Its reset did not detach it, so the
    // pool has to, or the scene would keep a pointer to a dead child.
    extra->returnToPool();
    EXPECT_EQ(StayingNode::alive, 1);
    ASSERT_EQ(scene_->getChildrenCount(), 1u);
    EXPECT_EQ(scene_->getChildren()[0], kept);

    // The idle node is still a child of the scene here, so clearing the pool has to detach it as
    // well.
    RootObject::clearPool(StayingNode::getTypeIndex());
    EXPECT_EQ(StayingNode::alive, 0);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    step(0.1f);  // the scene's frame walks its children: none may be dangling
}

TEST_F(PooledNodes, NodeDeletedInsideAFrameLivesUntilTheFrameEnds) {
    // With a limit of 0 nothing is kept, so the return below deletes the node.
    RootObject::setMaxCount(StayingNode::getTypeIndex(), 0);
    StayingNode* node = RootObject::borrowObject<StayingNode>();
    scene_->addChild(node);
    // No real count can be -1, so a callback that never ran would fail the check.
    int aliveAfterReturn = -1;
    node->runAction(engine::CallFunc::create([node, &aliveAfterReturn] {
        node->returnToPool();
        aliveAfterReturn = StayingNode::alive;
    }));
    step(0);
    EXPECT_EQ(aliveAfterReturn, 1);  // still on the frame's stack
    EXPECT_EQ(StayingNode::alive, 0);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace quorvane
