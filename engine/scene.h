#pragma once

#include "engine/node.h"

namespace engine {

// The root of a running tree; it fills the visible area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

class Event;
class Touch;
class TouchListener;

// A full-screen container node. It can take touches itself, one at a time: once touch
// handling is on, onTouchBegan decides the claim and a claimed touch is swallowed unless
// swallowing is turned off.
class Layer : public Node {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    // The default claims every touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer() = default;

private:
    TouchListener* touchListener_ = nullptr;
    bool swallowsTouches_ = true;
};

// A layer with a plain colour (nothing is drawn here; the colour is kept).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

protected:
    LayerColor() = default;
};

}  // namespace engine
