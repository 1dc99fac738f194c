/*
 * Implements the scene tree: ownership of children, drawing order, inherited opacity and colour,
 * transforms, and the enter and exit life cycle. A parent retains each child on insertion and
 * releases it on detachment or in its own destructor. Child order and the node-to-parent transform
 * are computed lazily: setters only mark them stale, and the next reader rebuilds them. Hooks may
 * edit the tree while it is being walked, so the life cycle methods walk retained copies and check
 * each child's state again before calling it. Actions and schedules live in the director's
 * managers, keyed by the node.
 */
#include "engine/node.h"

#include <algorithm>
#include <iterator>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"

namespace engine {

namespace {
// One counter for all nodes: a later insertion or z change gets a higher number, which breaks ties
// between siblings of equal z.
uint64_t nextArrival = 1;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
}  // namespace

Node* Node::create() {
    auto* node = new Node;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Shared by all nodes and raised when a child is inserted or detached or a z order changes, so a
// reader can compare it with a saved value to notice such edits.
uint64_t Node::graphVersion_ = 0;

Node::Node() = default;

Node::~Node() {
    // The director may already be gone at exit; nothing of ours is left in it then.
    if (Director* director = Director::peekInstance()) {
        // The managers refer to this node by address, and the update callback captures it, so its
        // entries must go before the memory does.
        director->getActionManager()->removeAllActionsFromTarget(this);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    for (Node* child : children_) {
        // Someone else may still hold the child; clearing the link first keeps it from pointing at
        // a destroyed parent.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    releaseAndNull(userObject_);
}

bool Node::init() { return true; }

// --- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the insertion, so that the child's enter hook already sees its tag.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (child->parent_ || child == this || child->isAncestorOf(this)) return;  // one parent at a time, no cycles
    // This reference is the parent's ownership; detachChild or the destructor gives it back.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival++;
    children_.push_back(child);
    childrenSorted_ = false;
    ++graphVersion_;
    // The inherited values are brought up to date before the enter hooks run, so a hook reads the
    // final opacity and colour.
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (running_) {
        // The child's enter hook may take it away again.
        child->retain();
        child->onEnter();
        // A child that joins after the parent's transition has ended would otherwise miss this
        // call. The parent and running checks cover a child whose enter hook took it away again.
        if (transitionFinished_ && child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
        child->release();
    }
    onChildrenChanged();
}

// From the back: the children added last, and the last in drawing order, are found at once, so
// that taking all of them away, last first, costs as many steps as there are children.
std::vector<Node*>::iterator Node::findChild(const Node* child) {
    const auto found = std::find(children_.rbegin(), children_.rend(), child);
    // A reverse iterator's base() lies one place past its element, hence the step back. For the
    // last child, base() is end() and prev gives the last element.
    return found == children_.rend() ? children_.end() : std::prev(found.base());
}

// Exit hooks may edit this node's children (take a sibling away, add one, remove the child
// itself): the child is looked up by identity only once they have run.
void Node::detachChild(Node* child, bool cleanup) {
    // While this is set, removeChild and removeAllChildrenWithCleanup pass over the child, so a
    // hook cannot start a second removal. parent_ stays set until the hooks and the cleanup have
    // run.
    child->detaching_ = true;
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->detaching_ = false;
    auto it = findChild(child);
    if (it == children_.end()) return;
    children_.erase(it);
    ++graphVersion_;
    child->parent_ = nullptr;
    // This may destroy the child, so it comes after the last use of the pointer.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    // A child already on its way out (its own exit hook asked again) is removed once.
    if (!child || child->parent_ != this || child->detaching_) return;
    if (findChild(child) == children_.end()) return;
    detachChild(child, cleanup);
    onChildrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// The children present at the call go, last first; a child that an exit hook adds meanwhile
// stays, and one that a hook already took away is skipped.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    if (children_.empty()) return;
    // A retained copy keeps the pointers valid while hooks edit children_. The order is the
    // drawing order, so the walk from the back takes the topmost child first.
    std::vector<Node*> leaving = getChildren();
    for (Node* child : leaving) child->retain();
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
        Node* child = *it;
        if (child->parent_ == this && !child->detaching_) detachChild(child, cleanup);
    }
    for (Node* child : leaving) child->release();
    // Reported once for the whole batch, where removeChild reports for each child.
    onChildrenChanged();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    // Lower z comes first, and equal z goes by arrival. Children with (z, arrival) of (1, 1), (0,
    // 2) and (0, 3) end up as (0, 2), (0, 3), (1, 1).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

// Returns the live vector, not a copy: adding or removing a child changes it under the caller.
// Code that may trigger hooks while looping has to copy it first.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // kInvalidTag finds nothing, even when a child carries that value.
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Node* Node::findChildByNameBreadthFirst(const std::string& name) const {
    // All direct children are tested before any subtree is entered; each child then searches its
    // own subtree in the same way.
    if (Node* direct = getChildByName(name)) return direct;
    for (Node* child : getChildren()) {
        if (Node* found = child->findChildByNameBreadthFirst(name)) return found;
    }
    return nullptr;
}

Node* Node::findChildByNameDepthFirst(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : getChildren()) {
        // A child is tested before its own descendants, and its whole subtree before the next
        // sibling.
        if (child->name_ == name) return child;
        if (Node* found = child->findChildByNameDepthFirst(name)) return found;
    }
    return nullptr;
}

bool Node::isAncestorOf(const Node* node) const {
    // The climb starts at the parent, so a node is not its own ancestor; insertChild tests for
    // that case separately. A null node gives false.
    for (const Node* p = node ? node->parent_ : nullptr; p; p = p->parent_) {
        if (p == this) return true;
    }
    return false;
}

void Node::setLocalZOrder(int z) {
    if (localZOrder_ == z) return;
    localZOrder_ = z;
    // A fresh number places the node after the siblings that already have this z. Setting the z it
    // already has returns above and leaves its place alone.
    orderOfArrival_ = nextArrival++;
    if (parent_) parent_->childrenSorted_ = false;
    ++graphVersion_;
}

void Node::setGlobalZOrder(float z) {
    if (globalZOrder_ == z) return;
    globalZOrder_ = z;
    // Sibling order depends on the local z alone, so the parent's children need no new sort here.
    ++graphVersion_;
}

// --- geometry -------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    // Only this node's own matrix goes stale. The children's matrices are relative to this node,
    // and world transforms are multiplied out on each call.
    toParentValid_ = false;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    toParentValid_ = false;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    toParentValid_ = false;
}

void Node::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    toParentValid_ = false;
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    toParentValid_ = false;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    toParentValid_ = false;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // A parent that does not cascade counts as fully opaque, so the node then shows its own
    // opacity.
    const uint8_t parentOpacity = parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is scaled back to 0..255 and rounded down: 128 under a parent showing 128 gives
    // 16384 / 255, stored as 64.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    if (!cascadeOpacity_) return;
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    // Switching the cascade off recomputes the children against 255, which gives them back their
    // own opacity.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    const Color3B parentColor = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is multiplied separately, so white leaves the node's colour unchanged: 200
    // under 255 stays 200, under 100 it becomes 78.
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                              static_cast<uint8_t>(color_.g * parentColor.g / 255),
                              static_cast<uint8_t>(color_.b * parentColor.b / 255));
    if (!cascadeColor_) return;
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

// --- transforms -----------------------------------------------------------------------------

Affine Node::getNodeToParentTransform() const {
    if (toParentValid_) return toParent_;
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = position_;
    // Here the position means the node's own (0, 0) corner. With an anchor of (2, 2) points and
    // position (10, 10), origin becomes (12, 12), and without scale or rotation tx and ty come
    // back to 10.
    if (ignoreAnchorForPosition_) origin += anchor;
    // Rotation is clockwise in degrees; the y axis points up.
    const float radians = -degreesToRadians(rotation_);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Affine t;
    // Scale applies first, then rotation. At 90 degrees c is 0 and s is -1, so the point (1, 0)
    // turns to (0, -1), a clockwise quarter turn.
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The shift is chosen so that the anchor point lands exactly on origin, which makes scale and
    // rotation work about the anchor.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    toParent_ = t;
    toParentValid_ = true;
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each parent multiplies from the left, because the node's own transform must apply first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The AR variants measure from the anchor point instead of the node's (0, 0) corner, so the
    // anchor is added before the conversion here and subtracted after it in the inverse.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- life cycle -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked: a child that a hook adds meanwhile is entered by
    // insertChild, and the running_ check below keeps one from entering twice.
    running_ = true;
    transitionFinished_ = false;
    resume();
    // A child's hook may add or remove siblings; walk a retained copy.
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
    for (Node* child : children) child->release();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
    }
    for (Node* child : children) child->release();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
    for (Node* child : children) child->release();
}

void Node::onExit() {
    // A touch this node's listeners hold ends for them now, while the tree above is intact
    // (a widget tells its scroll view).
    if (Director* director = Director::peekInstance()) director->getEventDispatcher()->cancelTouchesOf(this);
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    for (Node* child : children) child->release();
    // The children have left by now. Pausing does not remove actions or schedules; only cleanup
    // does, so a node detached without cleanup can continue when onEnter resumes it.
    pause();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    // Recurses through the whole subtree, whether or not a child is running.
    for (Node* child : children) child->cleanup();
    for (Node* child : children) child->release();
}

// --- actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager()->addAction(action, this, holdsNewWork());
    return action;
}

// Only the action is passed on, while the tag variants below limit their search to this node.
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActions(this); }

// --- schedules ------------------------------------------------------------------------------

void Node::schedule(ScheduleCallback callback, const std::string& key) { schedule(std::move(callback), 0.0f, key); }

void Node::schedule(ScheduleCallback callback, float interval, const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, holdsNewWork(), key);
}

void Node::schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, holdsNewWork(), key);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    // A single call is written as interval 0 and repeat 0, so the delay alone decides when it
    // comes.
    scheduler()->schedule(std::move(callback), this, 0.0f, 0, delay, holdsNewWork(), key);
}

// The key counts together with this node, so the same key on another node is left alone.
void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a plain pointer and does not keep the node alive; the destructor drops
    // the entry.
    scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, holdsNewWork());
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::pause() {
    // Affects this node's own schedules and actions; its children keep running unless they are
    // paused themselves.
    paused_ = true;
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

}  // namespace engine
