#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Base of every engine object that is shared by reference count.
// A new object starts with a count of 1; autorelease() hands that reference to the pool,
// which gives it back at the end of the frame.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    void retain();
    // Drops one reference. The last one deletes the object, except while a frame runs:
    // then the object lives on in the autorelease pool until the frame ends, so code that
    // is still on the stack of the frame may keep using it.
    void release();
    RefCounted* autorelease();

    unsigned getReferenceCount() const { return refCount_; }

protected:
    RefCounted() = default;

private:
    friend class AutoreleasePool;
    unsigned refCount_ = 1;
};

// The pool drained at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    void add(RefCounted* object);
    // Releases every object added so far, including those added while draining.
    void drain();
    size_t size() const { return objects_.size(); }
    bool contains(const RefCounted* object) const;

    // While deferring, a last release() parks the object in the pool instead of deleting it.
    void setDeferring(bool deferring) { deferring_ = deferring; }
    bool isDeferring() const { return deferring_ && !draining_; }

private:
    std::vector<RefCounted*> objects_;
    bool deferring_ = false;
    bool draining_ = false;
};

// Hands a new object's first reference to the autorelease pool and answers the object:
// `return autoreleased(new MoveBy(duration, delta));` is a whole create() factory.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Retains a new value and releases the old one.
template <class T>
void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

template <class T>
void releaseAndNull(T*& slot) {
    if (slot) {
        T* old = slot;
        slot = nullptr;
        old->release();
    }
}

}  // namespace engine
