#include "engine/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

TouchListener* TouchListener::create() {
    auto* listener = new TouchListener;
    listener->autorelease();
    return listener;
}

KeyboardListener* KeyboardListener::create() {
    auto* listener = new KeyboardListener;
    listener->autorelease();
    return listener;
}

CustomListener* CustomListener::create(const std::string& eventName, std::function<void(CustomEvent*)> callback) {
    auto* listener = new CustomListener(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : listeners_) {
        if (listener) listener->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_ || priority == 0) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

CustomListener* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                        std::function<void(CustomEvent*)> callback) {
    CustomListener* listener = CustomListener::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& slot : listeners_) {
        if (slot == listener) {
            slot->registered_ = false;
            slot->node_ = nullptr;
            slot->release();
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    for (auto& slot : listeners_) {
        if (slot && slot->node_ == node) {
            slot->registered_ = false;
            slot->node_ = nullptr;
            slot->release();
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto& slot : listeners_) {
        if (slot && slot->kind_ == EventListener::Kind::Custom &&
            static_cast<CustomListener*>(slot)->getEventName() == eventName) {
            slot->registered_ = false;
            slot->node_ = nullptr;
            slot->release();
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& slot : listeners_) {
        if (!slot) continue;
        slot->registered_ = false;
        slot->node_ = nullptr;
        slot->release();
        slot = nullptr;
    }
    purgeRemoved();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const EventListener* l) { return l; }));
}

void EventDispatcher::purgeRemoved() {
    if (dispatching_ > 0) return;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

bool EventDispatcher::hears(const EventListener* listener, bool needsVisible) const {
    if (!listener || !listener->registered_ || !listener->enabled_) return false;
    const Node* node = listener->node_;
    if (!node) return true;
    return node->isRunning() && (!needsVisible || node->isVisibleInTree());
}

namespace {

// Drawing order of the running scene: children below z 0, the node, then the others.
void rankNodes(const Node* node, std::unordered_map<const Node*, size_t>& ranks) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) rankNodes(children[i], ranks);
    ranks[node] = ranks.size();
    for (; i < children.size(); ++i) rankNodes(children[i], ranks);
}

}  // namespace

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Kind kind, const std::string* eventName) const {
    std::vector<EventListener*> result;
    bool anyNode = false;
    for (EventListener* listener : listeners_) {
        if (!listener || listener->kind_ != kind || !hears(listener, kind == EventListener::Kind::TouchOneByOne))
            continue;
        if (eventName && static_cast<CustomListener*>(listener)->getEventName() != *eventName) continue;
        result.push_back(listener);
        anyNode = anyNode || listener->node_ != nullptr;
    }
    std::unordered_map<const Node*, size_t> ranks;
    if (anyNode) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) rankNodes(scene, ranks);
    }
    auto rank = [&](const EventListener* l) -> size_t {
        auto it = ranks.find(l->node_);
        return it == ranks.end() ? 0 : it->second;
    };
    std::stable_sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        // Fixed negatives, then the scene graph (top-most first), then fixed positives.
        const int groupA = a->node_ ? 1 : (a->fixedPriority_ < 0 ? 0 : 2);
        const int groupB = b->node_ ? 1 : (b->fixedPriority_ < 0 ? 0 : 2);
        if (groupA != groupB) return groupA < groupB;
        if (groupA == 1) {
            if (a->node_->getGlobalZOrder() != b->node_->getGlobalZOrder())
                return a->node_->getGlobalZOrder() > b->node_->getGlobalZOrder();
            const size_t ra = rank(a), rb = rank(b);
            if (ra != rb) return ra > rb;
            return a->order_ > b->order_;
        }
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    });
    for (EventListener* listener : result) listener->retain();
    return result;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch) {
    if (!enabled_ || !touch) return;
    ++dispatching_;
    std::vector<EventListener*> listeners = ordered(EventListener::Kind::TouchOneByOne, nullptr);
    TouchEvent event(phase, touch);
    for (EventListener* base : listeners) {
        auto* listener = static_cast<TouchListener*>(base);
        if (!hears(listener, true)) {
            if (phase != TouchPhase::Began && listener->claimedTouch_ == touch->getId()) listener->claimedTouch_ = -1;
            continue;
        }
        event.setCurrentTarget(listener->getNode());
        bool swallowed = false;
        if (phase == TouchPhase::Began) {
            const bool claimed = listener->onTouchBegan ? listener->onTouchBegan(touch, &event) : false;
            if (claimed && listener->registered_) {
                listener->claimedTouch_ = touch->getId();
                swallowed = listener->swallow_;
            }
        } else if (listener->claimedTouch_ == touch->getId()) {
            if (phase == TouchPhase::Moved) {
                if (listener->onTouchMoved) listener->onTouchMoved(touch, &event);
            } else {
                listener->claimedTouch_ = -1;
                auto& call = phase == TouchPhase::Ended ? listener->onTouchEnded : listener->onTouchCancelled;
                if (call) call(touch, &event);
            }
            swallowed = listener->swallow_;
        }
        if (swallowed || event.isStopped()) break;
    }
    for (EventListener* listener : listeners) listener->release();
    --dispatching_;
    purgeRemoved();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    std::vector<EventListener*> listeners = ordered(EventListener::Kind::Keyboard, nullptr);
    KeyboardEvent event(code, pressed);
    for (EventListener* base : listeners) {
        if (!hears(base, false)) continue;
        auto* listener = static_cast<KeyboardListener*>(base);
        event.setCurrentTarget(listener->getNode());
        auto& call = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (call) call(code, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* listener : listeners) listener->release();
    --dispatching_;
    purgeRemoved();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    CustomEvent event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    if (event->getType() == Event::Type::Touch) {
        auto* touch = static_cast<TouchEvent*>(event);
        dispatchTouch(touch->getPhase(), touch->getTouch());
        return;
    }
    if (event->getType() == Event::Type::Keyboard) {
        auto* key = static_cast<KeyboardEvent*>(event);
        dispatchKey(key->getKeyCode(), key->isPressed());
        return;
    }
    auto* custom = static_cast<CustomEvent*>(event);
    ++dispatching_;
    std::vector<EventListener*> listeners = ordered(EventListener::Kind::Custom, &custom->getEventName());
    for (EventListener* base : listeners) {
        auto* listener = static_cast<CustomListener*>(base);
        if (!hears(listener, false)) continue;
        custom->setCurrentTarget(listener->getNode());
        listener->call(custom);
        if (custom->isStopped()) break;
    }
    for (EventListener* listener : listeners) listener->release();
    --dispatching_;
    purgeRemoved();
}

}  // namespace engine
