// The settings file, through the store's own load (its file path set to the input).
#include <filesystem>

#include "engine/settings_store.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(settings) {
    // Nothing a load left beside the last input (a file kept aside) may reach this one.
    std::filesystem::remove_all(fuzz::scratchDir() + "/settings");
    const std::string path = fuzz::writeFile("settings/settings.txt", data, size);
    engine::SettingsStore::setFilePath(path);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    for (const char* key : {"", "a", "level", "player", "music"}) {
        (void)store.getStringForKey(key);
        (void)store.getIntegerForKey(key);
        (void)store.getBoolForKey(key);
        (void)store.getFloatForKey(key);
        (void)store.getDoubleForKey(key);
    }
    engine::SettingsStore::destroyInstance();
    return 0;
}
