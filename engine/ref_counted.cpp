#include "engine/ref_counted.h"

#include <algorithm>
#include <cassert>

namespace engine {

RefCounted::~RefCounted() = default;

void RefCounted::retain() {
    assert(refCount_ > 0 && "retain of a freed object");
    ++refCount_;
}

void RefCounted::release() {
    assert(refCount_ > 0 && "release of a freed object");
    if (refCount_ == 1 && AutoreleasePool::instance().isDeferring()) {
        // Keep the reference and let the pool drop it when the frame ends.
        AutoreleasePool::instance().add(this);
        return;
    }
    if (--refCount_ == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(RefCounted* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    const bool wasDraining = draining_;
    draining_ = true;
    // Releasing may add more objects (a destructor autoreleasing something); take them too.
    while (!objects_.empty()) {
        std::vector<RefCounted*> batch;
        batch.swap(objects_);
        for (RefCounted* object : batch) object->release();
    }
    draining_ = wasDraining;
}

bool AutoreleasePool::contains(const RefCounted* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
