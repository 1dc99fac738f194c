#include "scene/sound_manager.h"

#include <new>

#include "data/json_tool.h"
#include "data/storage_data.h"

namespace quorvane {

SoundManager* SoundManager::_gInstance = nullptr;

SoundManager* SoundManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) SoundManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void SoundManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

SoundManager::~SoundManager() = default;

bool SoundManager::init() { return true; }

int SoundManager::playSound(int /*number*/) { return kNoAudio; }

}  // namespace quorvane
