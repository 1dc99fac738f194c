#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/ui_layout.h"

namespace engine {
namespace ui {

// A clipping window onto a larger inner container. Children added to the scroll view go
// into the container. The container always stays within its range (no bounce): along an
// axis its position lies between (view size - container size) and 0.
//
// Events: every change of the container's position sends ContainerMoved; a drag or an
// automatic scroll sends ScrollingBegan when it starts and Scrolling each time it moves the
// container (after ContainerMoved); a drag sends ScrollingEnded when the finger lifts and an
// automatic scroll sends AutoScrollEnded when it arrives or is interrupted. A jump moves at
// once and sends only ContainerMoved.
class ScrollView : public Layout {
public:
    enum class Direction { None = 0, Vertical = 1, Horizontal = 2, Both = 3 };
    // The numbers are the event codes that callers compare.
    enum class EventType {
        ScrolledToTop = 0,
        ScrolledToBottom = 1,
        ScrolledToLeft = 2,
        ScrolledToRight = 3,
        Scrolling = 4,
        BouncedTop = 5,
        BouncedBottom = 6,
        BouncedLeft = 7,
        BouncedRight = 8,
        ContainerMoved = 9,
        ScrollingBegan = 10,
        ScrollingEnded = 11,
        AutoScrollEnded = 12,
    };
    using EventCallback = std::function<void(ScrollView* sender, EventType type)>;

    // A finger must move this far (design points) before a press becomes a drag.
    static constexpr float kDragThreshold = 10.0f;
    // A release carries the drag on for this long, easing to rest.
    static constexpr float kInertiaSeconds = 1.0f;

    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    Layout* getInnerContainer() const { return container_; }
    // At least the view's size. Growing keeps the container's top edge where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setInertiaEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaEnabled() const { return inertia_; }

    // Vertical percent 0 shows the container's top, 100 its bottom; horizontal 0 shows its
    // left end, 100 its right end. Values are kept within 0 to 100.
    void jumpToVerticalPercent(float percent);
    void jumpToHorizontalPercent(float percent);
    void jumpToTop() { jumpToVerticalPercent(0.0f); }
    void jumpToBottom() { jumpToVerticalPercent(100.0f); }
    // Scrolls over the time on the frame clock; attenuated, it starts fast and eases to
    // rest. A time of 0 or less jumps.
    void scrollToVerticalPercent(float percent, float seconds, bool attenuated);
    void scrollToHorizontalPercent(float percent, float seconds, bool attenuated);
    float getVerticalPercent() const;
    float getHorizontalPercent() const;

    bool isAutoScrolling() const { return autoScrolling_; }
    void stopAutoScroll();
    // A finger is dragging the container.
    bool isDragging() const { return dragging_; }

    // Replaces the listener; an empty function removes it.
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    void update(float dt) override;
    void onEnter() override;

protected:
    ScrollView() = default;

    void onSizeChanged() override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // Called whenever the container's children change (items come and go).
    virtual void onContainerChildrenChanged() {}

private:
    class Container;

    Vec2 clampPosition(const Vec2& position) const;
    // Moves the container; answers whether it moved.
    bool moveContainerTo(const Vec2& position);
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void dispatch(EventType type);

    void pressed(Touch* touch);
    void moved(Touch* touch, Widget* sender);
    void released(Touch* touch, bool carryOn);

    Layout* container_ = nullptr;  // a child, kept by the tree
    Direction direction_ = Direction::Vertical;
    bool inertia_ = true;
    EventCallback eventCallback_;

    bool autoScrolling_ = false;
    bool autoAttenuated_ = false;
    Vec2 autoFrom_;
    Vec2 autoTo_;
    double autoElapsed_ = 0;
    double autoDuration_ = 0;

    int touchId_ = -1;
    bool dragging_ = false;
    Vec2 pressPoint_;
    struct Sample {
        double time;
        Vec2 delta;
    };
    std::deque<Sample> samples_;
};

}  // namespace ui
}  // namespace engine
