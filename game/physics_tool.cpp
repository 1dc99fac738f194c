/*
 * Keeps one shared PhysicsTool, built and initialised on the first getInstance call, which answers
 * null if the allocation fails.
 */
#include "game/physics_tool.h"

#include <new>

namespace quorvane {

PhysicsTool* PhysicsTool::_gInstance = nullptr;

PhysicsTool* PhysicsTool::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) PhysicsTool();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void PhysicsTool::destroyInstance() { engine::releaseAndNull(_gInstance); }

}  // namespace quorvane
