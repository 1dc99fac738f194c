/*
 * Gives scene nodes touch handling, a pressed look and a size that can follow a loaded picture.
 * While touch is enabled a widget holds one listener whose callbacks lead into its touch handlers.
 * A claimed touch turns the highlight on, moves update it, and the end reads it to choose between
 * a click and a cancel. The handlers also send each touch up through the widget ancestors, where
 * an override can cancel it. The lookup helpers find a widget by name and queue a tap on it.
 */
#include "engine/widget.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {
namespace ui {

// --- Picture --------------------------------------------------------------------------------

Picture::~Picture() { clear(); }

// The lookup finishes before any member changes, which is what keeps the old picture on failure.
// On success one pointer is set and the other released, so that size(), which asks frame_ first,
// never answers for an earlier picture.
bool Picture::load(const std::string& name, PictureSource source) {
    if (name.empty()) return false;
    Director* director = Director::getInstance();
    if (source == PictureSource::SpriteFrame) {
        SpriteFrame* frame = director->getSpriteFrameCache()->getSpriteFrameByName(name);
        if (!frame) {
            log("picture: no sprite frame %s", name.c_str());
            return false;
        }
        assignRetained(frame_, frame);
        releaseAndNull(texture_);
    } else {
        Texture* texture = director->getTextureCache()->addImage(name);
        if (!texture) {
            log("picture: no image file %s", name.c_str());
            return false;
        }
        assignRetained(texture_, texture);
        releaseAndNull(frame_);
    }
    name_ = name;
    source_ = source;
    return true;
}

void Picture::clear() {
    releaseAndNull(texture_);
    releaseAndNull(frame_);
    name_.clear();
}

// A frame answers with its original size. The 0 x 0 of an empty picture makes adaptToPicture leave
// the widget's size alone.
Size Picture::size() const {
    if (frame_) return frame_->getOriginalSize();
    if (texture_ && texture_->hasPixelSize()) return texture_->getPixelSize();
    return {};
}

// --- Widget ---------------------------------------------------------------------------------

Widget* Widget::create() {
    auto* widget = new Widget;
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Widget::~Widget() {
    // The listener's callbacks capture this, so it must leave the dispatcher before the widget is
    // gone. With no director left, only the widget's own reference is dropped.
    if (listener_) {
        if (Director* director = Director::peekInstance())
            director->getEventDispatcher()->removeEventListener(listener_);
        releaseAndNull(listener_);
    }
}

bool Widget::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return Node::init();
}

void Widget::setTouchEnabled(bool enabled) {
    // Without this return, enabling twice would overwrite listener_ and leave the first listener
    // registered.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        if (listener_) dispatcher->removeEventListener(listener_);
        releaseAndNull(listener_);
        return;
    }
    listener_ = TouchListener::create();
    listener_->retain();
    // A new listener is made on each enabling, so a swallow setting chosen while touch was off
    // takes effect here.
    listener_->setSwallowTouches(swallowTouches_);
    listener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Clears the field directly rather than through setHighlighted, so that onLookChanged runs
    // once, with both flags already final.
    if (!enabled) highlighted_ = false;
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) return;
    bright_ = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onLookChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::setContentSize(const Size& size) {
    // An unchanged size stops here, so onSizeChanged runs only for a real change.
    if (size == getContentSize()) return;
    Node::setContentSize(size);
    onSizeChanged();
}

void Widget::adaptToPicture(const Picture& picture) {
    if (unifySize_) return;
    const Size size = picture.size();
    if (size.width > 0 && size.height > 0) setContentSize(size);
}

// Brings the point into the widget's own space, where the rectangle starts at (0, 0). The edges
// count as inside: for a size of 100 x 40, local (100, 40) hits and (101, 10) does not. The
// determinant test comes first because a flat transform has no inverse.
bool Widget::hitTest(const Vec2& worldPoint) const {
    const Affine toWorld = getNodeToWorldTransform();
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0.0f) return false;  // squashed flat: nothing to hit
    const Vec2 local = toWorld.inverse().apply(worldPoint);
    const Size& size = getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

// Checks the whole chain, since clipping panels can be nested and the point must lie inside each
// one. The walk starts at the parent, so the widget's own clipping plays no part.
bool Widget::isClippedOut(const Vec2& worldPoint) const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* widget = dynamic_cast<Widget*>(p);
        if (widget && widget->isClippingTouches() && !widget->hitTest(worldPoint)) return true;
    }
    return false;
}

// Asked only when a touch begins. Later moves and the end test just the rectangle and the
// clipping.
bool Widget::canTakeTouchAt(const Vec2& worldPoint) const {
    return touchEnabled_ && enabled_ && isRunning() && isVisibleInTree() && hitTest(worldPoint) &&
           !isClippedOut(worldPoint);
}

Vec2 Widget::getWorldCenter() const {
    const Size& size = getContentSize();
    return convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

Widget* Widget::getWidgetParent() const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(p)) return widget;
    }
    return nullptr;
}

// The flag outlasts the highlight: it keeps onTouchMoved from lighting the widget again and makes
// onTouchEnded report a cancel. The next begin, end or cancel resets it.
void Widget::cancelCurrentTouch() {
    touchCancelled_ = true;
    setHighlighted(false);
}

// The sender stays the widget that was touched, however far the event climbs. An override that
// does not call this version ends the climb at its own widget.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::propagateTouch(TouchEventType type, Touch* touch) {
    // Only the touched widget's setting is asked; the default intercept passes events on without
    // looking at the ancestors' settings.
    if (!propagateTouches_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::notify(TouchEventType type) {
    if (touchCallback_) {
        // The callback may close the screen that holds this widget.
        TouchCallback callback = touchCallback_;
        callback(this, type);
    }
}

// Returning false leaves the touch unclaimed. Once claimed, the result is true whatever the
// callbacks do. The retain keeps the widget alive until the last line, even if a callback drops
// the other references.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    touchBegan_ = touch->getLocation();
    if (!canTakeTouchAt(touchBegan_)) return false;
    retain();
    touchCancelled_ = false;
    setHighlighted(true);
    notify(TouchEventType::Began);
    propagateTouch(TouchEventType::Began, touch);
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMoved_ = touch->getLocation();
    retain();
    // The highlight follows the finger: sliding off turns it off and sliding back turns it on. It
    // is set before the ancestors see the move, so a cancel from one of them has the last word.
    setHighlighted(!touchCancelled_ && hitTest(touchMoved_) && !isClippedOut(touchMoved_));
    propagateTouch(TouchEventType::Moved, touch);
    notify(TouchEventType::Moved);
    release();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    retain();
    // Ancestors come first, so one that has taken over the drag can still cancel the touch before
    // the click is decided.
    propagateTouch(TouchEventType::Ended, touch);
    // Must be worked out before the next two lines reset the state it reads. The highlight is part
    // of the test, so a widget disabled under a resting finger gives no click.
    const bool inside = !touchCancelled_ && highlighted_ && hitTest(touchEnded_) && !isClippedOut(touchEnded_);
    setHighlighted(false);
    touchCancelled_ = false;
    if (inside) {
        notify(TouchEventType::Ended);
        if (clickCallback_) {
            ClickCallback click = clickCallback_;
            click(this);
        }
        onClicked();
    } else {
        // The widget's own callback hears of a release outside as Cancelled, although the
        // ancestors were told Ended.
        notify(TouchEventType::Cancelled);
    }
    release();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    retain();
    propagateTouch(TouchEventType::Cancelled, touch);
    setHighlighted(false);
    touchCancelled_ = false;
    notify(TouchEventType::Cancelled);
    release();
}

// --- lookup helpers -------------------------------------------------------------------------

Widget* findWidget(Node* root, const std::string& name) {
    // An empty name is refused, as it would match any node that has no name.
    if (!root || name.empty()) return nullptr;
    if (root->getName() == name) {
        if (auto* widget = dynamic_cast<Widget*>(root)) return widget;
    }
    // Direct children first, then each child's subtree, skipping nodes that are no widgets.
    for (Node* child : root->getChildren()) {
        if (child->getName() != name) continue;
        if (auto* widget = dynamic_cast<Widget*>(child)) return widget;
    }
    // Depth first from here: a match deep in the first child's subtree wins over a shallower one
    // below the second child. A node with the right name that is no widget does not stop the
    // search.
    for (Node* child : root->getChildren()) {
        if (Widget* found = findWidget(child, name)) return found;
    }
    return nullptr;
}

bool queueTapOnWidget(Node* root, const std::string& name, int touchId) {
    Widget* widget = findWidget(root, name);
    if (!widget) return false;
    // The position is taken now, so a widget that moves before the tap is dispatched can be
    // missed. True means queued, not hit.
    Director::getInstance()->queueTap(widget->getWorldCenter(), touchId);
    return true;
}

}  // namespace ui
}  // namespace engine
