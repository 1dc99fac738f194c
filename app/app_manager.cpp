#include "app/app_manager.h"

#include <new>

#include "data/storage_data.h"

namespace quorvane {

AppManager* AppManager::_gInstance = nullptr;

AppManager* AppManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) AppManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void AppManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

std::string AppManager::getGlobalization(const std::string& pattern) const {
    return formatGlobalization(pattern, StorageData::getInstance()->getLanguage());
}

std::string AppManager::formatGlobalization(const std::string& pattern, const std::string& code) {
    std::string out;
    out.reserve(pattern.size() + code.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                out += code;
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace quorvane
