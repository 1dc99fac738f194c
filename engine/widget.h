#pragma once

#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

class SpriteFrame;
class Texture;
class TouchListener;

namespace ui {

// Where a picture name is looked up. The numbers are those that layouts and callers pass.
enum class PictureSource { File = 0, SpriteFrame = 1 };

// The picture a widget shows: a texture file or a cached sprite frame. Nothing is drawn;
// the picture keeps its name and, where it is known, its size.
class Picture {
public:
    Picture() = default;
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // False, and the picture unchanged, when the file or frame is not there.
    bool load(const std::string& name, PictureSource source);
    void clear();

    bool empty() const { return name_.empty(); }
    const std::string& name() const { return name_; }
    PictureSource source() const { return source_; }
    // 0 x 0 when the size is unknown.
    Size size() const;
    Texture* texture() const { return texture_; }
    SpriteFrame* frame() const { return frame_; }

private:
    std::string name_;
    PictureSource source_ = PictureSource::File;
    Texture* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
};

// Base of the UI widgets. A touch-enabled widget listens for touches with the scene-graph
// priority of its node and swallows the touches it claims. It claims a touch that begins
// inside its rectangle while it and its ancestors run and are visible, it is touch enabled
// and enabled, and no clipping ancestor cuts the point off. A click is a touch that ends
// inside the widget.
class Widget : public Node {
public:
    enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    static Widget* create();
    ~Widget() override;
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget takes no touch.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The bright or dimmed look; a dimmed widget still takes touches.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Pressed look, on while a claimed touch stays inside.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // With the unified size on, loading a picture keeps the widget's size; otherwise the
    // widget takes the picture's size where that is known.
    void setUnifiedSize(bool enabled) { unifySize_ = enabled; }
    bool isUnifiedSize() const { return unifySize_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether this widget's touches also pass through its widget ancestors (a scroll view
    // takes over a drag that starts on one of its buttons).
    void setPropagateTouchEvents(bool propagate) { propagateTouches_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouches_; }

    // Replaces the listeners; an empty function removes one.
    void setTouchCallback(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void setClickCallback(ClickCallback callback) { clickCallback_ = std::move(callback); }
    bool hasTouchCallback() const { return static_cast<bool>(touchCallback_); }

    // The point lies inside the widget's rectangle (in its own space, so rotation counts).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // A clipping ancestor cuts the point off.
    bool isClippedOut(const Vec2& worldPoint) const;
    // Everything a touch beginning at the point needs.
    bool canTakeTouchAt(const Vec2& worldPoint) const;
    // The world position of the middle of the widget's rectangle.
    Vec2 getWorldCenter() const;
    // The nearest ancestor that is a widget.
    Widget* getWidgetParent() const;
    // Clipping layouts cut off touches outside their rectangle.
    virtual bool isClippingTouches() const { return false; }

    // A touch of this widget ends as cancelled: no click, whatever the finger does next.
    void cancelCurrentTouch();

    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    void setContentSize(const Size& size) override;

protected:
    Widget() = default;

    // A descendant's touch on its way up; the default hands it to the next widget ancestor.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    virtual void onSizeChanged() {}
    virtual void onLookChanged() {}
    // Called after the listeners of an ended touch that stayed inside.
    virtual void onClicked() {}
    // Sets the size from a loaded picture unless the size is unified.
    void adaptToPicture(const Picture& picture);
    void propagateTouch(TouchEventType type, Touch* touch);

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

private:
    void notify(TouchEventType type);

    TouchListener* listener_ = nullptr;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool unifySize_ = false;
    bool swallowTouches_ = true;
    bool propagateTouches_ = true;
    bool touchCancelled_ = false;
    Vec2 touchBegan_;
    Vec2 touchMoved_;
    Vec2 touchEnded_;
};

// The first widget of that name in the tree under root, root included (direct children
// first, then each child's subtree); null when there is none.
Widget* findWidget(Node* root, const std::string& name);
// Queues a whole tap at the world centre of that widget; it is dispatched with the next
// frame like a finger would be, so whatever covers the widget gets it. False when no
// widget has the name.
bool queueTapOnWidget(Node* root, const std::string& name, int touchId = 0);

}  // namespace ui
}  // namespace engine
