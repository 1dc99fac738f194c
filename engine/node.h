#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref_counted.h"
#include "engine/scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;

// A node of the scene graph. Children are kept ordered by local z, then by arrival.
class Node : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    virtual bool init();

    // --- tree -----------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup stops the child's actions and schedules (and those of its subtree).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Direct children first, then each child's subtree in child order.
    Node* findChildByNameBreadthFirst(const std::string& name) const;
    // Depth-first, pre-order: a child, then its subtree, then the next child.
    Node* findChildByNameDepthFirst(const std::string& name) const;
    bool isAncestorOf(const Node* node) const;

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    // Arrival order among siblings; the later arrival of equal local z sits on top.
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }
    // Counts every change of any tree's shape or drawing order (children joining or leaving,
    // local or global z); whoever orders nodes by the tree keeps its order while it stays.
    static uint64_t getGraphVersion() { return graphVersion_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // A free slot for game data; the node does not own it.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setUserObject(RefCounted* object) { assignRetained(userObject_, object); }
    RefCounted* getUserObject() const { return userObject_; }
    // Which entry of a layout file made this node; timelines of that file find it by this
    // number. 0 for nodes that no layout made.
    void setTimelineTag(int tag) { timelineTag_ = tag; }
    int getTimelineTag() const { return timelineTag_; }

    // --- geometry -------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Normalised position of the node's own point that sits at its position.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // When set, the position places the node's lower-left corner and the anchor only pivots.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchorForPosition_ = ignore;
        toParentValid_ = false;
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY) {
        setScaleX(scaleX);
        setScaleY(scaleY);
    }
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; nodes scaled unevenly have no single scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- appearance -----------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- transforms -----------------------------------------------------------------------
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The same, with node points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // The node's rectangle in its parent's space and in world space.
    Rect getBoundingBox() const;
    Rect getWorldBoundingBox() const;

    // --- life cycle -----------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions --------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ------------------------------------------------------------------------
    // Every frame.
    void schedule(ScheduleCallback callback, const std::string& key);
    // Every `interval` seconds.
    void schedule(ScheduleCallback callback, float interval, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
    // Once, after `delay` seconds. Scheduling the same key again replaces it.
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Pauses or resumes this node's actions and schedules (not its children's). Actions and
    // schedules added while the node is paused (or outside a running scene) wait as well, until
    // resume (or entering the scene); stopping them does not lift the pause.
    void pause();
    void resume();

protected:
    Node();

    // Called when a child joins or leaves; for nodes that lay their children out.
    virtual void onChildrenChanged() {}

private:
    friend class EventDispatcher;

    void insertChild(Node* child, int localZOrder);
    void sortChildren() const;
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    void detachChild(Node* child, bool cleanup);
    std::vector<Node*>::iterator findChild(const Node* child);
    // New actions and schedules start paused.
    bool holdsNewWork() const { return paused_ || !running_; }

    static uint64_t graphVersion_;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;

    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    int timelineTag_ = 0;
    std::string name_;
    void* userData_ = nullptr;
    RefCounted* userObject_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorForPosition_ = false;
    // The transform to the parent, kept until position, anchor, size, scale or rotation
    // change: most nodes keep them while their transform is asked for many times a frame.
    mutable Affine toParent_;
    mutable bool toParentValid_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool transitionFinished_ = false;
    bool detaching_ = false;  // its exit hooks are running on the way out of its parent
    bool paused_ = false;
    uint64_t drawRank_ = 0;  // place in the running scene's drawing order, kept by the dispatcher
};

}  // namespace engine
