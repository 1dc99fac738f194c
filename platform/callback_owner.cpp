/*
 * Keeps one counted reference to a screen, so a count of 1 means that nothing but this watcher
 * holds it.
 */
#include "platform/callback_owner.h"

#include "engine/ref_counted.h"

void CallbackOwner::watch(engine::RefCounted* owner) {
    if (owner == owner_) return;
    clear();
    if (owner) owner->retain();
    owner_ = owner;
}

bool CallbackOwner::alive() const { return !owner_ || owner_->getReferenceCount() > 1; }

void CallbackOwner::clear() {
    engine::RefCounted* old = owner_;
    // Emptied before the release, which may destroy the owner.
    owner_ = nullptr;
    if (old) old->release();
}
