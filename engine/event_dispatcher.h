#pragma once

#include <deque>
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
// is not running (touch listeners: a touch-began needs the node visible as well; see
// TouchListener for a claimed touch whose node hides or leaves). Fixed-priority listeners
// with a priority below 0 come before them, those above 0 after them, lower numbers first.
// The order is worked out again only after the tree or the listeners changed; a touch's
// moves and end go straight to the listeners that claimed it.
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
    // Ends, with one cancel each, the touches that listeners tied to this node hold. Nodes
    // call it as they leave the running scene.
    void cancelTouchesOf(const Node* node);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    size_t listenerCount() const;

private:
    // Retained listeners of one kind (and, for custom events, one name) in calling order.
    std::vector<EventListener*> ordered(EventListener::Kind kind, const std::string* eventName);
    // Touches need a visible node; keys and custom events only a running one.
    bool hears(const EventListener* listener, bool needsVisible) const;
    void purgeRemoved();
    void forget(EventListener* listener);

    // The drawing order of the running scene, kept while the tree stays as it is.
    void rankScene();
    static void rankNodes(Node* node, uint64_t& next);
    bool before(const EventListener* a, const EventListener* b) const;
    // Every touch listener in calling order, kept while the tree and the listeners stay.
    void refreshTouchOrder();

    void dispatchTouchBegan(Touch* touch);
    void dispatchTouchRest(TouchPhase phase, Touch* touch);
    void claim(TouchListener* listener, int touchId);
    void letGo(TouchListener* listener);
    void cancel(TouchListener* listener, Touch* touch);
    // The last state of each finger down, for cancels sent outside a dispatch.
    void rememberTouch(const Touch& touch);
    void forgetTouch(int id);
    const Touch* findTouch(int id) const;
    // A reusable list for the dispatch at the current depth.
    std::vector<TouchListener*>& batch();

    std::vector<EventListener*> listeners_;
    int dispatching_ = 0;
    bool enabled_ = true;
    uint64_t nextOrder_ = 1;

    uint64_t listenersVersion_ = 1;
    uint64_t rankedGraph_ = 0;
    const Node* rankedScene_ = nullptr;
    uint64_t orderedGraph_ = 0;
    uint64_t orderedListeners_ = 0;
    const Node* orderedScene_ = nullptr;
    std::vector<TouchListener*> touchOrder_;  // not retained; rebuilt before use once stale
    std::vector<TouchListener*> claimers_;    // listeners holding a touch, not retained
    std::vector<Touch> touches_;
    std::deque<std::vector<TouchListener*>> batches_;
};

}  // namespace engine
