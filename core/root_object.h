#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <vector>

namespace quorvane {

// Base of the pooled classes: one pool of idle objects per class, so that short-lived objects
// (bubbles, score pop-ups, aim-line dots) are reused instead of rebuilt during play.
//
// Ownership: the pool system owns every pooled object for its whole life. A pooled display node
// is born with the engine reference count of one and that reference is the pool system's: it is
// never autoreleased and never released by game code. A parent holds a reference of its own
// while the node is attached. Returning a node stops its actions and schedules; destroying a
// pooled node (full pool, clearPool) detaches it from its parent first and then drops the pool
// system's reference, so a parent never holds a deleted child.
class RootObject {
public:
    using TypeIndex = uint64_t;  // 0 stands for every class

    virtual ~RootObject() { --m_live; }
    // How many pooled objects exist, on loan or idle: a count that returns to where it was
    // once a piece of the game is torn down and the pools are emptied shows nothing leaked.
    static long liveObjects() { return m_live; }
    // The class's reset: true once, from the constructors that need a first initialisation;
    // false each time the object goes into its pool and each time it comes out.
    virtual void onClear(bool first) = 0;
    virtual TypeIndex getClassTypeIndex() const = 0;
    // Gives the object back; a second return is ignored. A caller must not use the object
    // afterwards: a full pool destroys it.
    virtual void returnToPool();
    virtual bool isInPool() const { return inPool; }

    // The most recently returned object of class T, or a new one; null only when allocating fails.
    template <class T>
    static T* borrowObject();
    // Files an already reset object into its class pool, or destroys it when the pool is full.
    static void _returnObject(RootObject* obj);
    // Destroys the idle objects of one class, or of every class for 0. Objects on loan stay.
    static void clearPool(TypeIndex typeIndex);
    // The limit of one class, or the default (and every class's) for 0.
    static void setMaxCount(TypeIndex typeIndex, uint32_t count);

    // A per-class constant, never 0: the address of a static that exists once per class.
    template <class T>
    static TypeIndex typeIndexOf() {
        static const char typeIndex = 0;
        return reinterpret_cast<uintptr_t>(&typeIndex);
    }

protected:
    RootObject() : hashCode(nextSerial()) { ++m_live; }
    // A copy is a new object: its own serial number, not in a pool.
    RootObject(const RootObject&) : hashCode(nextSerial()) { ++m_live; }
    RootObject& operator=(const RootObject&) { return *this; }

    int32_t hashCode;     // serial number; nothing reads it
    bool inPool = false;  // true while the object waits in its class pool

    static int32_t m_hashCode;
    static long m_live;  // constructed less destroyed
    static uint32_t m_defaultMaxCount;
    static std::map<TypeIndex, uint32_t> m_maxCountMap;
    // The idle objects of each class in the order of their return; a class's list is created on
    // its first return and stays registered.
    static std::map<TypeIndex, std::vector<RootObject*>> m_poolsMap;

private:
    // The counter wraps instead of overflowing.
    static int32_t nextSerial() {
        const int32_t serial = m_hashCode;
        m_hashCode = static_cast<int32_t>(static_cast<uint32_t>(m_hashCode) + 1u);
        return serial;
    }
    static void destroy(RootObject* obj);
    static void trim(std::vector<RootObject*>& list, uint32_t limit);
};

// Declares a pooled class's type index; put it in the public part of every pooled class.
#define QUORVANE_POOLED_CLASS(Class)                                                                                 \
    static ::quorvane::RootObject::TypeIndex getTypeIndex() { return ::quorvane::RootObject::typeIndexOf<Class>(); } \
    ::quorvane::RootObject::TypeIndex getClassTypeIndex() const override { return getTypeIndex(); }

template <class T>
T* RootObject::borrowObject() {
    auto found = m_poolsMap.find(T::getTypeIndex());
    if (found != m_poolsMap.end() && !found->second.empty()) {
        RootObject* obj = found->second.back();
        found->second.pop_back();
        obj->onClear(false);
        obj->inPool = false;
        return static_cast<T*>(obj);
    }
    return new (std::nothrow) T();
}

}  // namespace quorvane
