#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/event_listener.h"

namespace engine {

class Node;

// Delivers touches, keys and custom events to listeners.
// Listeners tied to a node are ordered by the node's place in the running scene (top-most
// first: higher global z, then later in drawing order) and hear nothing while their node
// is not running or not visible. Fixed-priority listeners with a priority below 0 come
// before them, those above 0 after them, lower numbers first.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A custom listener with fixed priority 1.
    CustomListener* addCustomEventListener(const std::string& eventName, std::function<void(CustomEvent*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    void dispatchTouch(TouchPhase phase, Touch* touch);
    void dispatchKey(KeyCode code, bool pressed);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    size_t listenerCount() const;

private:
    // Retained listeners of one kind (and, for custom events, one name) in calling order.
    std::vector<EventListener*> ordered(EventListener::Kind kind, const std::string* eventName) const;
    // Touches need a visible node; keys and custom events only a running one.
    bool hears(const EventListener* listener, bool needsVisible) const;
    void purgeRemoved();

    std::vector<EventListener*> listeners_;
    int dispatching_ = 0;
    bool enabled_ = true;
    uint64_t nextOrder_ = 1;
};

}  // namespace engine
