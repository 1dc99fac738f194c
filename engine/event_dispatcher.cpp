/*
 * Keeps the registered listeners and sends touches, keys and custom events to them in priority
 * order. A touch is offered from the top down when it begins; listeners that accept it go into
 * claimers_, and its later phases reach just those. Handlers may add or remove listeners while a
 * dispatch runs: removal empties a slot in listeners_, dispatch works on lists of retained
 * listeners, and the empty slots are erased when dispatching_ is back at 0. The touch order is
 * cached and rebuilt when the node graph, the listeners or the running scene change.
 */
#include "engine/event_dispatcher.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

// The new listener belongs to the autorelease pool; registering it adds the reference that keeps
// it alive afterwards.
TouchListener* TouchListener::create() { return autoreleased(new TouchListener); }

KeyboardListener* KeyboardListener::create() { return autoreleased(new KeyboardListener); }

CustomListener* CustomListener::create(const std::string& eventName, std::function<void(CustomEvent*)> callback) {
    return autoreleased(new CustomListener(eventName, std::move(callback)));
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : listeners_) {
        if (listener) listener->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener can be registered once at a time, because its node, priority and order are stored
    // in the listener itself. The node is not retained here although hears() reads it later, so
    // its listeners must be removed before it is freed.
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    ++listenersVersion_;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    // Priority 0 is refused: before() puts negative priorities ahead of the scene graph and
    // positive ones behind it, which leaves no place for 0.
    if (!listener || listener->registered_ || priority == 0) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    ++listenersVersion_;
}

CustomListener* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                        std::function<void(CustomEvent*)> callback) {
    CustomListener* listener = CustomListener::create(eventName, std::move(callback));
    // Priority 1 puts the callback behind listeners of the same event that are tied to nodes. The
    // returned pointer carries no reference for the caller.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// A removed listener hears nothing more, not even the cancel of a touch it held.
void EventDispatcher::forget(EventListener* listener) {
    // claimers_ holds plain pointers, so the listener has to leave it before the release below,
    // which may free it.
    if (listener->kind_ == EventListener::Kind::TouchOneByOne) letGo(static_cast<TouchListener*>(listener));
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
    // touchOrder_ may still point to the freed listener; the new version makes refreshTouchOrder()
    // rebuild that list before it is read again.
    ++listenersVersion_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& slot : listeners_) {
        if (slot && slot == listener) {
            forget(slot);
            // The slot is emptied, not erased, so the loop's vector keeps its size; purgeRemoved()
            // closes the gaps.
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Fixed-priority listeners have a null node, so a null argument would otherwise match and
    // remove them all.
    if (!node) return;
    for (auto& slot : listeners_) {
        if (slot && slot->node_ == node) {
            forget(slot);
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto& slot : listeners_) {
        if (slot && slot->kind_ == EventListener::Kind::Custom &&
            static_cast<CustomListener*>(slot)->getEventName() == eventName) {
            forget(slot);
            slot = nullptr;
        }
    }
    purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& slot : listeners_) {
        if (!slot) continue;
        forget(slot);
        slot = nullptr;
    }
    purgeRemoved();
}

size_t EventDispatcher::listenerCount() const {
    // Slots emptied during a dispatch stay until it ends and must not be counted.
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const EventListener* l) { return l; }));
}

void EventDispatcher::purgeRemoved() {
    // Inside a dispatch the empty slots stay; the outermost one calls this again after its count
    // has dropped to 0.
    if (dispatching_ > 0) return;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

bool EventDispatcher::hears(const EventListener* listener, bool needsVisible) const {
    if (!listener || !listener->registered_ || !listener->enabled_) return false;
    const Node* node = listener->node_;
    // A listener without a node depends on no scene. One with a node must be in the running tree,
    // and for touches also visible; keys and custom events reach hidden nodes too.
    if (!node) return true;
    return node->isRunning() && (!needsVisible || node->isVisibleInTree());
}

// --- order ----------------------------------------------------------------------------------

// Drawing order: children below z 0, the node, then the others.
void EventDispatcher::rankNodes(Node* node, uint64_t& next) {
    // Relies on the children being sorted by local z, since the first loop stops at the first
    // child that is not negative. For children at z -1, 0 and 2 the ranks are 1 for the first, 2
    // for the node itself, then 3 and 4, so the highest rank is the top-most.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) rankNodes(children[i], next);
    node->drawRank_ = ++next;
    for (; i < children.size(); ++i) rankNodes(children[i], next);
}

// Nodes outside the running scene keep whatever rank they had: they hear nothing, and
// entering the scene changes the graph version.
void EventDispatcher::rankScene() {
    Director* director = Director::peekInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    // The walk over the whole tree is skipped while neither graph nor scene has changed. A stored
    // version of 0 does not count as a valid ranking.
    if (rankedGraph_ == Node::getGraphVersion() && rankedScene_ == scene && rankedGraph_ != 0) return;
    uint64_t next = 0;
    if (scene) rankNodes(scene, next);
    rankedGraph_ = Node::getGraphVersion();
    rankedScene_ = scene;
}

// Fixed negatives, then the scene graph (top-most first), then fixed positives.
bool EventDispatcher::before(const EventListener* a, const EventListener* b) const {
    // With fixed priorities -5, 1 and 2 and two nodes of equal global z ranked 3 and 7, the order
    // is -5, rank 7, rank 3, 1, 2.
    const int groupA = a->node_ ? 1 : (a->fixedPriority_ < 0 ? 0 : 2);
    const int groupB = b->node_ ? 1 : (b->fixedPriority_ < 0 ? 0 : 2);
    if (groupA != groupB) return groupA < groupB;
    if (groupA == 1) {
        if (a->node_->getGlobalZOrder() != b->node_->getGlobalZOrder())
            return a->node_->getGlobalZOrder() > b->node_->getGlobalZOrder();
        if (a->node_->drawRank_ != b->node_->drawRank_) return a->node_->drawRank_ > b->node_->drawRank_;
        // Two listeners on one node: the one added later goes first. Fixed listeners of equal
        // priority go the other way, earliest first.
        return a->order_ > b->order_;
    }
    if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
    return a->order_ < b->order_;
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Kind kind, const std::string* eventName) {
    std::vector<EventListener*> result;
    bool anyNode = false;
    for (EventListener* listener : listeners_) {
        if (!listener || listener->kind_ != kind || !hears(listener, false)) continue;
        if (eventName && static_cast<CustomListener*>(listener)->getEventName() != *eventName) continue;
        result.push_back(listener);
        anyNode = anyNode || listener->node_ != nullptr;
    }
    // Ranks matter just for listeners tied to nodes, so a purely fixed list saves the tree walk.
    if (anyNode) rankScene();
    std::stable_sort(result.begin(), result.end(),
                     [this](const EventListener* a, const EventListener* b) { return before(a, b); });
    // Handlers may remove listeners still waiting in this list. The caller must release each entry
    // when its loop is done.
    for (EventListener* listener : result) listener->retain();
    return result;
}

void EventDispatcher::refreshTouchOrder() {
    Director* director = Director::peekInstance();
    const Node* scene = director ? director->getRunningScene() : nullptr;
    // Enabled state and visibility are not part of this check: the cached list also holds
    // listeners that are disabled or hidden, and hears() sorts those out at each dispatch.
    if (orderedGraph_ == Node::getGraphVersion() && orderedListeners_ == listenersVersion_ && orderedScene_ == scene)
        return;
    rankScene();
    touchOrder_.clear();
    for (EventListener* listener : listeners_) {
        if (listener && listener->registered_ && listener->kind_ == EventListener::Kind::TouchOneByOne)
            touchOrder_.push_back(static_cast<TouchListener*>(listener));
    }
    std::stable_sort(touchOrder_.begin(), touchOrder_.end(),
                     [this](const EventListener* a, const EventListener* b) { return before(a, b); });
    // The position is stored in the listener so that dispatchTouchRest() can sort a few claimers
    // without comparing nodes again.
    for (size_t i = 0; i < touchOrder_.size(); ++i) touchOrder_[i]->rank_ = i;
    orderedGraph_ = Node::getGraphVersion();
    orderedListeners_ = listenersVersion_;
    orderedScene_ = scene;
}

// --- touches --------------------------------------------------------------------------------

std::vector<TouchListener*>& EventDispatcher::batch() {
    // A deque: the lists of outer dispatches stay where they are when a nested one adds its own.
    while (batches_.size() < static_cast<size_t>(dispatching_)) batches_.emplace_back();
    // The caller must have raised dispatching_ first: depth 1 uses list 0, and a dispatch started
    // from one of its handlers uses list 1.
    std::vector<TouchListener*>& list = batches_[static_cast<size_t>(dispatching_) - 1];
    list.clear();
    return list;
}

void EventDispatcher::rememberTouch(const Touch& touch) {
    // One entry per finger, holding its latest known state, so that cancelTouchesOf() has a touch
    // to hand to the handler.
    for (Touch& known : touches_) {
        if (known.getId() == touch.getId()) {
            known = touch;
            return;
        }
    }
    touches_.push_back(touch);
}

void EventDispatcher::forgetTouch(int id) {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.getId() == id; }),
                   touches_.end());
}

const Touch* EventDispatcher::findTouch(int id) const {
    for (const Touch& known : touches_) {
        if (known.getId() == id) return &known;
    }
    return nullptr;
}

void EventDispatcher::claim(TouchListener* listener, int touchId) {
    // A negative claimedTouch_ means no claim, so touch ids must be 0 or more. A listener holds
    // one touch and stands in claimers_ once: claiming finger 2 while holding finger 1 just
    // replaces the id.
    if (listener->claimedTouch_ < 0) claimers_.push_back(listener);
    listener->claimedTouch_ = touchId;
}

void EventDispatcher::letGo(TouchListener* listener) {
    if (listener->claimedTouch_ < 0) return;
    listener->claimedTouch_ = -1;
    claimers_.erase(std::remove(claimers_.begin(), claimers_.end(), listener), claimers_.end());
}

void EventDispatcher::cancel(TouchListener* listener, Touch* touch) {
    // The claim goes before the handler runs, so a cancel triggered from inside the handler does
    // not find it again. The caller keeps the listener retained, as the handler may remove it.
    letGo(listener);
    if (!listener->registered_ || !listener->onTouchCancelled) return;
    TouchEvent event(TouchPhase::Cancelled, touch);
    event.setCurrentTarget(listener->getNode());
    listener->onTouchCancelled(touch, &event);
}

void EventDispatcher::cancelTouchesOf(const Node* node) {
    if (claimers_.empty() || !node) return;
    // Each cancel lets one claim go; a handler may let others go or remove listeners.
    for (size_t guard = claimers_.size(); guard > 0; --guard) {
        auto it = std::find_if(claimers_.begin(), claimers_.end(),
                               [node](const TouchListener* l) { return l->node_ == node; });
        if (it == claimers_.end()) return;
        TouchListener* listener = *it;
        const Touch* known = findTouch(listener->claimedTouch_);
        Touch touch = known ? *known : Touch(listener->claimedTouch_, Vec2());
        listener->retain();
        // Counted as a dispatch, so slots emptied by the handler stay in place and a touch it
        // dispatches gets its own list from batch().
        ++dispatching_;
        cancel(listener, &touch);
        --dispatching_;
        listener->release();
    }
    purgeRemoved();
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch) {
    if (!enabled_ || !touch) return;
    ++dispatching_;
    if (phase == TouchPhase::Began) {
        dispatchTouchBegan(touch);
    } else {
        dispatchTouchRest(phase, touch);
    }
    --dispatching_;
    purgeRemoved();
}

void EventDispatcher::dispatchTouchBegan(Touch* touch) {
    const int id = touch->getId();
    std::vector<TouchListener*>& listeners = batch();
    // A new touch under a known id: whoever still holds the old one is done with it.
    for (TouchListener* listener : claimers_) {
        if (listener->claimedTouch_ == id) listeners.push_back(listener);
    }
    // The holders are collected and retained before the first cancel, since cancel() takes entries
    // out of claimers_ and its handler may remove other listeners.
    for (TouchListener* listener : listeners) listener->retain();
    for (TouchListener* listener : listeners) {
        if (listener->claimedTouch_ == id) cancel(listener, touch);
    }
    for (TouchListener* listener : listeners) listener->release();
    listeners.clear();

    // Stored before the handlers run, so a cancelTouchesOf() from one of them finds this touch.
    // The order is refreshed after the cancels above, whose handlers may have changed the tree or
    // the listeners.
    rememberTouch(*touch);
    refreshTouchOrder();
    for (TouchListener* listener : touchOrder_) {
        if (hears(listener, true)) listeners.push_back(listener);
    }
    for (TouchListener* listener : listeners) listener->retain();
    TouchEvent event(TouchPhase::Began, touch);
    for (TouchListener* listener : listeners) {
        if (!hears(listener, true)) continue;  // an earlier handler hid it or took it away
        event.setCurrentTarget(listener->getNode());
        // A listener without onTouchBegan cannot claim a touch, so it does not get the later
        // phases either.
        const bool claimed = listener->onTouchBegan ? listener->onTouchBegan(touch, &event) : false;
        // If the handler removed its own listener, the claim is dropped and the touch goes on to
        // the next one, even if this one swallows.
        if (claimed && listener->registered_) {
            // A handler that hid or removed its own node as it claimed gets its cancel now;
            // the touch it took stays swallowed.
            if (hears(listener, true)) {
                claim(listener, id);
            } else {
                cancel(listener, touch);
            }
            // Swallowing needs a claim. If A on top swallows but returns false and B below it
            // swallows and returns true, both are called and C beneath them is not.
            if (listener->swallow_) break;
        }
        if (event.isStopped()) break;
    }
    for (TouchListener* listener : listeners) listener->release();
}

void EventDispatcher::dispatchTouchRest(TouchPhase phase, Touch* touch) {
    const int id = touch->getId();
    // An end or cancel is not stored: the entry keeps the last position until forgetTouch() below,
    // after the handlers have run.
    if (phase == TouchPhase::Moved) rememberTouch(*touch);
    std::vector<TouchListener*>& listeners = batch();
    for (TouchListener* listener : claimers_) {
        if (listener->claimedTouch_ == id) listeners.push_back(listener);
    }
    if (listeners.size() > 1) {
        // claimers_ is in the order of claiming, which need not be the order on screen. A single
        // holder needs no sorting, so the refresh is saved for the usual one-finger case.
        refreshTouchOrder();
        std::sort(listeners.begin(), listeners.end(),
                  [](const TouchListener* a, const TouchListener* b) { return a->rank_ < b->rank_; });
    }
    for (TouchListener* listener : listeners) listener->retain();
    TouchEvent event(phase, touch);
    for (TouchListener* listener : listeners) {
        if (listener->claimedTouch_ != id) continue;  // let go meanwhile
        if (!hears(listener, true)) {
            // Its node hid or left, or it was disabled: the touch ends for it here.
            cancel(listener, touch);
        } else {
            event.setCurrentTarget(listener->getNode());
            if (phase == TouchPhase::Moved) {
                if (listener->onTouchMoved) listener->onTouchMoved(touch, &event);
            } else {
                // Let go before the handler, so that hiding or removing the node in it brings no
                // cancel on top of the end, and the listener is free for a new touch.
                letGo(listener);
                auto& call = phase == TouchPhase::Ended ? listener->onTouchEnded : listener->onTouchCancelled;
                if (call) call(touch, &event);
            }
        }
        if (listener->swallow_ || event.isStopped()) break;
    }
    for (TouchListener* listener : listeners) listener->release();
    if (phase != TouchPhase::Moved) {
        // Whoever is left holding this touch (below a swallower) lets go without a word.
        for (size_t i = claimers_.size(); i > 0; --i) {
            if (claimers_[i - 1]->claimedTouch_ == id) letGo(claimers_[i - 1]);
        }
        forgetTouch(id);
    }
}

// --- keys and custom events -----------------------------------------------------------------

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    // The list comes back retained, so it stays valid if a handler removes listeners; the check in
    // the loop then skips those removed or disabled meanwhile.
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
    // The event lives on the stack until all listeners have been called, so they must not keep its
    // pointer.
    CustomEvent event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    if (event->getType() == Event::Type::Touch) {
        auto* touch = static_cast<TouchEvent*>(event);
        // Touch and key events are unpacked and listeners get a new event object, so a stop set by
        // a listener does not show in the one passed in.
        dispatchTouch(touch->getPhase(), touch->getTouch());
        return;
    }
    if (event->getType() == Event::Type::Keyboard) {
        auto* key = static_cast<KeyboardEvent*>(event);
        dispatchKey(key->getKeyCode(), key->isPressed());
        return;
    }
    // Whatever is neither touch nor keyboard is cast, so an event of type Custom has to be a
    // CustomEvent. Listeners get the caller's own object: after the call it still shows whether
    // one of them stopped it and which node was the last target.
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
