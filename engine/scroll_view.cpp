/*
 * Shows part of a larger container through a clipped view and moves it by drags, jumps and timed
 * scrolls. Children are passed on to the container, while the container itself is the view's own
 * child. Touches, from the view's own handlers or through interceptTouchEvent, run through
 * pressed, moved and released, and a quick release starts a timed scroll that update() advances.
 * These routes end in moveContainerTo, which clamps the position and reports a change. Listeners
 * may call back into the view in the middle of a step, so the touch and timed-scroll paths hold a
 * reference to it while they dispatch.
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"

namespace engine {
namespace ui {

// The inner container tells its scroll view when its children change.
class ScrollView::Container : public Layout {
public:
    static Container* create(ScrollView* owner) {
        auto* container = new Container(owner);
        if (!container->init()) {
            delete container;
            return nullptr;
        }
        container->autorelease();
        return container;
    }

    void detach() { owner_ = nullptr; }

protected:
    void onChildrenChanged() override {
        if (owner_) owner_->onContainerChildrenChanged();
    }

private:
    explicit Container(ScrollView* owner) : owner_(owner) {}
    ScrollView* owner_;
};

namespace {

float clampPercent(float percent) {
    // std::clamp would pass NaN through, as its comparisons are all false, and the container's
    // position would become NaN.
    if (std::isnan(percent)) return 0.0f;
    return std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace

ScrollView* ScrollView::create() {
    auto* view = new ScrollView;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::~ScrollView() {
    // The container is released only after this body has run, and others may hold it longer.
    // Clearing its back pointer keeps a later child change from calling a destroyed view.
    if (container_) static_cast<Container*>(container_)->detach();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    container_ = Container::create(this);
    if (!container_) return false;
    // The call is qualified because this class's own addChild would try to put the container into
    // itself.
    Node::addChild(container_, 0);
    // Starting at the view's size leaves no room to scroll until setInnerContainerSize makes the
    // container larger.
    container_->setContentSize(getContentSize());
    return true;
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) { container_->addChild(child, localZOrder, tag); }

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    container_->addChild(child, localZOrder, name);
}

void ScrollView::addChild(Node* child, int localZOrder) { container_->addChild(child, localZOrder); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Only the container's children are routed to it; anything else, null included, goes to the
    // base class.
    if (child && child->getParent() == container_) {
        container_->removeChild(child, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { container_->removeAllChildrenWithCleanup(cleanup); }

const Size& ScrollView::getInnerContainerSize() const { return container_->getContentSize(); }

const Vec2& ScrollView::getInnerContainerPosition() const { return container_->getPosition(); }

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // Copied, not referenced, because the old height is still needed after the resize.
    const Size old = container_->getContentSize();
    const Size fitted(std::max(size.width, view.width), std::max(size.height, view.height));
    container_->setContentSize(fitted);
    Vec2 position = container_->getPosition();
    // Positions are measured from the bottom, so growth must lower the container to hold its top
    // edge. At y -200, growing from 300 to 400 high gives y -300, and the top stays at 100.
    position.y += old.height - fitted.height;
    moveContainerTo(position);
}

void ScrollView::setInnerContainerPosition(const Vec2& position) { moveContainerTo(position); }

void ScrollView::onSizeChanged() {
    // A size change can arrive before init() has made the container.
    if (!container_) return;
    // Setting the same size again stretches a container that is now smaller than the view and
    // clamps its position to the new range.
    setInnerContainerSize(container_->getContentSize());
}

Vec2 ScrollView::clampPosition(const Vec2& position) const {
    const Size& view = getContentSize();
    const Size& inner = container_->getContentSize();
    // The outer min keeps the lower bound at or below 0, as std::clamp requires. A view 100 wide
    // over a container 300 wide allows x from -200 to 0.
    const float minX = std::min(0.0f, view.width - inner.width);
    const float minY = std::min(0.0f, view.height - inner.height);
    return {std::clamp(position.x, minX, 0.0f), std::clamp(position.y, minY, 0.0f)};
}

void ScrollView::dispatch(EventType type) {
    if (!eventCallback_) return;
    // The copy keeps the function alive if the listener replaces or removes itself during the
    // call.
    EventCallback callback = eventCallback_;
    callback(this, type);
}

bool ScrollView::moveContainerTo(const Vec2& position) {
    const Vec2 clamped = clampPosition(position);
    // Pushing against an edge clamps to the same position, so it sends no event and callers see
    // false.
    if (clamped == container_->getPosition()) return false;
    container_->setPosition(clamped);
    dispatch(EventType::ContainerMoved);
    return true;
}

void ScrollView::jumpToVerticalPercent(float percent) {
    stopAutoScroll();
    const float range = container_->getContentSize().height - getContentSize().height;
    const float minY = -std::max(0.0f, range);
    // Percent 0 is the lowest position, which shows the top. With a range of 200, 25 percent gives
    // -200 + 50 = -150.
    moveContainerTo(Vec2(container_->getPositionX(), minY + clampPercent(percent) * -minY / 100.0f));
}

void ScrollView::jumpToHorizontalPercent(float percent) {
    stopAutoScroll();
    const float range = container_->getContentSize().width - getContentSize().width;
    // Horizontally the scale runs the other way: 0 percent is x 0 and 100 percent is x -range.
    moveContainerTo(Vec2(-std::max(0.0f, range) * clampPercent(percent) / 100.0f, container_->getPositionY()));
}

void ScrollView::scrollToVerticalPercent(float percent, float seconds, bool attenuated) {
    // Written as a negation so that a NaN time also jumps.
    if (!(seconds > 0.0f)) {
        jumpToVerticalPercent(percent);
        return;
    }
    const float range = container_->getContentSize().height - getContentSize().height;
    const float minY = -std::max(0.0f, range);
    startAutoScroll(Vec2(container_->getPositionX(), minY + clampPercent(percent) * -minY / 100.0f), seconds,
                    attenuated);
}

void ScrollView::scrollToHorizontalPercent(float percent, float seconds, bool attenuated) {
    if (!(seconds > 0.0f)) {
        jumpToHorizontalPercent(percent);
        return;
    }
    const float range = container_->getContentSize().width - getContentSize().width;
    startAutoScroll(Vec2(-std::max(0.0f, range) * clampPercent(percent) / 100.0f, container_->getPositionY()), seconds,
                    attenuated);
}

float ScrollView::getVerticalPercent() const {
    const float range = container_->getContentSize().height - getContentSize().height;
    // With nothing to scroll the percent is 0, which also avoids dividing by zero.
    if (range <= 0.0f) return 0.0f;
    return (container_->getPositionY() + range) * 100.0f / range;
}

float ScrollView::getHorizontalPercent() const {
    const float range = container_->getContentSize().width - getContentSize().width;
    if (range <= 0.0f) return 0.0f;
    return -container_->getPositionX() * 100.0f / range;
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    // A scroll already under way sends its AutoScrollEnded before the new one sends
    // ScrollingBegan.
    stopAutoScroll();
    autoFrom_ = container_->getPosition();
    // Clamping the target here makes the whole path end inside the range, so the easing is not cut
    // short at an edge.
    autoTo_ = clampPosition(target);
    autoElapsed_ = 0;
    autoDuration_ = seconds;
    autoAttenuated_ = attenuated;
    autoScrolling_ = true;
    scheduleUpdate();
    retain();
    dispatch(EventType::ScrollingBegan);
    release();
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    // Cleared before the event goes out, so a listener that calls stopAutoScroll again returns at
    // once.
    autoScrolling_ = false;
    unscheduleUpdate();
    retain();
    dispatch(EventType::AutoScrollEnded);
    release();
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Removal with cleanup drops the schedule; a scroll still under way picks up again.
    if (autoScrolling_) scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!autoScrolling_) {
        unscheduleUpdate();
        return;
    }
    retain();
    autoElapsed_ += dt;
    // The small margin lets a sum of frame times that falls just short of the duration count as
    // arrival.
    const bool arrived = autoElapsed_ + 1e-6 >= autoDuration_;
    float t = arrived ? 1.0f : static_cast<float>(autoElapsed_ / autoDuration_);
    if (autoAttenuated_) {
        // Quintic ease-out: fast at first, coming to rest at the end.
        const float rest = 1.0f - t;
        // Halfway through the time, rest is 0.5 and t becomes 1 - 0.03125, so about 97 percent of
        // the way is done.
        t = 1.0f - rest * rest * rest * rest * rest;
    }
    const Vec2 position = arrived ? autoTo_ : autoFrom_ + (autoTo_ - autoFrom_) * t;
    // The flag is read again because a ContainerMoved listener may have stopped the scroll.
    if (moveContainerTo(position) && autoScrolling_) dispatch(EventType::Scrolling);
    if (arrived && autoScrolling_) stopAutoScroll();
    release();
}

// --- dragging -------------------------------------------------------------------------------

void ScrollView::pressed(Touch* touch) {
    if (touchId_ != -1) return;  // one finger drags at a time
    stopAutoScroll();
    touchId_ = touch->getId();
    dragging_ = false;
    pressPoint_ = touch->getLocation();
    samples_.clear();
}

void ScrollView::moved(Touch* touch, Widget* sender) {
    if (touch->getId() != touchId_ || direction_ == Direction::None) return;
    if (!dragging_) {
        // Travel below the threshold is not made up later. Three moves of 4 points one way reach
        // 4, 8 and 12, so the third starts the drag and moves the container by 4.
        if (touch->getLocation().distance(pressPoint_) < kDragThreshold) return;
        dragging_ = true;
        dispatch(EventType::ScrollingBegan);
    }
    // Once dragging, the button under the finger gets no click.
    if (sender && sender != this) sender->cancelCurrentTouch();
    Vec2 delta = touch->getDelta();
    // The locked axis is zeroed before the sample is stored, so the glide after release keeps to
    // the same direction.
    if (direction_ == Direction::Vertical) delta.x = 0.0f;
    if (direction_ == Direction::Horizontal) delta.y = 0.0f;
    Director* director = Director::getInstance();
    samples_.push_back({director->getTotalTime(), delta});
    while (samples_.size() > 16) samples_.pop_front();
    if (moveContainerTo(container_->getPosition() + delta)) dispatch(EventType::Scrolling);
}

// Ends the tracked touch. carryOn is false for a cancelled touch, which ends the drag without a
// glide.
void ScrollView::released(Touch* touch, bool carryOn) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    if (!dragging_) return;
    dragging_ = false;
    dispatch(EventType::ScrollingEnded);
    if (!carryOn || !inertia_ || samples_.empty()) return;
    // The finger's speed over the last tenth of a second carries the container on. Each
    // move covers the frame before it.
    Director* director = Director::getInstance();
    const double now = director->getTotalTime();
    Vec2 travelled;
    double first = now;
    double last = -1.0;
    for (const Sample& sample : samples_) {
        if (now - sample.time > 0.1) continue;
        travelled += sample.delta;
        first = std::min(first, sample.time);
        last = std::max(last, sample.time);
    }
    // No sample fell inside the window: the finger rested before lifting, so nothing glides.
    if (last < 0.0) return;
    // The added frame covers the first sample's own move and keeps the span above zero for a
    // single sample. Three samples 1/60 s apart span 2/60 + 1/60 = 0.05 s, so 30 points of travel
    // give 600 points per second and a glide of 120 points.
    const double span = last - first + director->getAnimationInterval();
    const Vec2 velocity = travelled * static_cast<float>(1.0 / span);
    if (velocity.length() < 1.0f) return;
    // The ease-out starts at five times its average speed: a fifth of the way per second
    // of glide continues at the finger's own speed.
    startAutoScroll(container_->getPosition() + velocity * (kInertiaSeconds / 5.0f), kInertiaSeconds, true);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // With touch off, the view leaves the event to the base class and does not drag.
    if (!isTouchEnabled()) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    // Listeners called below may drop the last reference to the view, so it is held until the
    // switch is done.
    retain();
    switch (type) {
        case TouchEventType::Began:
            pressed(touch);
            break;
        case TouchEventType::Moved:
            moved(touch, sender);
            break;
        case TouchEventType::Ended:
            released(touch, true);
            break;
        case TouchEventType::Cancelled:
            released(touch, false);
            break;
    }
    release();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // A touch the base class refuses must not start tracking, or touchId_ would stay taken.
    if (!Layout::onTouchBegan(touch, event)) return false;
    retain();
    pressed(touch);
    release();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    retain();
    Layout::onTouchMoved(touch, event);
    // Passing this as the sender keeps moved() from cancelling the view's own touch.
    moved(touch, this);
    release();
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    retain();
    Layout::onTouchEnded(touch, event);
    released(touch, true);
    release();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    retain();
    Layout::onTouchCancelled(touch, event);
    released(touch, false);
    release();
}

}  // namespace ui
}  // namespace engine
