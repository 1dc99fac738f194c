#pragma once

namespace engine {
class RefCounted;
}

// The screen a bridge's pending callback belongs to. It is held while the callback waits, so
// that its end can be seen: once the bridge's reference is the last one, the screen has gone
// and its callback must not be called. Moving to another owner lets go of the old one first.
class CallbackOwner {
public:
    CallbackOwner() = default;
    CallbackOwner(const CallbackOwner&) = delete;
    CallbackOwner& operator=(const CallbackOwner&) = delete;
    ~CallbackOwner() { clear(); }

    void watch(engine::RefCounted* owner);
    // No owner was given, or it is still there.
    bool alive() const;
    void clear();
    engine::RefCounted* get() const { return owner_; }

private:
    engine::RefCounted* owner_ = nullptr;
};
