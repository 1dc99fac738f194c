#include "core/root_object.h"

#include <utility>

#include "engine/director.h"
#include "engine/node.h"

namespace quorvane {

int32_t RootObject::m_hashCode = 0;
long RootObject::m_live = 0;
uint32_t RootObject::m_defaultMaxCount = 3000;
std::map<RootObject::TypeIndex, uint32_t> RootObject::m_maxCountMap;
std::map<RootObject::TypeIndex, std::vector<RootObject*>> RootObject::m_poolsMap;

void RootObject::returnToPool() {
    if (isInPool()) return;
    onClear(false);
    // A pooled node must not act once it is back: its delayed calls would fire after the next
    // borrower has taken it. Without a director nothing can be pending.
    if (auto* node = dynamic_cast<engine::Node*>(this); node && engine::Director::peekInstance()) node->cleanup();
    _returnObject(this);
}

void RootObject::_returnObject(RootObject* obj) {
    if (!obj || obj->inPool) return;
    const TypeIndex index = obj->getClassTypeIndex();
    auto limit = m_maxCountMap.find(index);
    const uint32_t maxCount = limit != m_maxCountMap.end() ? limit->second : m_defaultMaxCount;
    std::vector<RootObject*>& list = m_poolsMap[index];
    if (list.size() < maxCount) {
        obj->inPool = true;
        list.push_back(obj);
    } else {
        destroy(obj);
    }
}

void RootObject::destroy(RootObject* obj) {
    obj->inPool = false;
    if (auto* node = dynamic_cast<engine::Node*>(obj)) {
        // Never delete a child that a parent still holds: detach, then drop the pool's reference.
        // During a frame the engine defers the last release to the frame's end.
        node->removeFromParentAndCleanup(engine::Director::peekInstance() != nullptr);
        node->release();
    } else if (auto* counted = dynamic_cast<engine::RefCounted*>(obj)) {
        counted->release();
    } else {
        delete obj;
    }
}

void RootObject::trim(std::vector<RootObject*>& list, uint32_t limit) {
    if (list.size() <= limit) return;
    // Destroying may return other objects to the pools; work on a list of our own.
    std::vector<RootObject*> extra(list.begin() + limit, list.end());
    list.resize(limit);
    for (RootObject* obj : extra) destroy(obj);
}

void RootObject::clearPool(TypeIndex typeIndex) {
    if (typeIndex != 0) {
        auto found = m_poolsMap.find(typeIndex);
        if (found != m_poolsMap.end()) trim(found->second, 0);
        return;
    }
    for (auto& entry : m_poolsMap) trim(entry.second, 0);
}

void RootObject::setMaxCount(TypeIndex typeIndex, uint32_t count) {
    if (typeIndex != 0) {
        auto found = m_poolsMap.find(typeIndex);
        if (found != m_poolsMap.end()) trim(found->second, count);
        m_maxCountMap[typeIndex] = count;
        return;
    }
    m_defaultMaxCount = count;
    for (auto& entry : m_poolsMap) {
        trim(entry.second, count);
        auto limit = m_maxCountMap.find(entry.first);
        if (limit != m_maxCountMap.end()) limit->second = count;
    }
}

}  // namespace quorvane
