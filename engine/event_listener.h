#pragma once

#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/ref_counted.h"

namespace engine {

class Node;

class EventListener : public RefCounted {
public:
    enum class Kind { TouchOneByOne, Keyboard, Custom };

    Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The node whose place in the scene graph orders this listener; null for fixed priority.
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

// Receives one touch at a time. onTouchBegan claims the touch by answering true; only a
// claiming listener hears the rest of it. A swallowing listener that claims hides the touch
// from the listeners below it. When the claiming listener's node hides, leaves the running
// scene or the listener is disabled, the touch ends for it with one onTouchCancelled and the
// claim is let go: at once when the node leaves, at the touch's next event otherwise.
class TouchListener : public EventListener {
public:
    static TouchListener* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    TouchListener() : EventListener(Kind::TouchOneByOne) {}
    friend class EventDispatcher;
    bool swallow_ = false;
    int claimedTouch_ = -1;  // the id of the touch it holds, -1 for none
    size_t rank_ = 0;        // its place in the dispatcher's touch order
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() : EventListener(Kind::Keyboard) {}
};

class CustomListener : public EventListener {
public:
    static CustomListener* create(const std::string& eventName, std::function<void(CustomEvent*)> callback);

    const std::string& getEventName() const { return eventName_; }
    void call(CustomEvent* event) const {
        if (callback_) callback_(event);
    }

private:
    CustomListener(std::string eventName, std::function<void(CustomEvent*)> callback)
        : EventListener(Kind::Custom), eventName_(std::move(eventName)), callback_(std::move(callback)) {}
    std::string eventName_;
    std::function<void(CustomEvent*)> callback_;
};

}  // namespace engine
