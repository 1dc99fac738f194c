// The settings file (and, after a NUL byte, its journal) through the store's own load; then the
// store writes, starts again and must read back exactly what it held, through its journal and
// through a fold.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/settings_store.h"
#include "fuzz/fuzz_target.h"

namespace {

using Values = std::map<std::string, std::string>;

// A new start on the same files; its values must be `expected`.
engine::SettingsStore& startAgain(const std::string& path, const Values& expected, const char* after) {
    engine::SettingsStore::destroyInstance();
    engine::SettingsStore::setFilePath(path);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    if (store.loadFailed()) fuzz::fail("settings", "the store's own files do not load");
    if (store.entries() != expected) fuzz::fail("settings", after);
    Values onDisk;
    if (!engine::SettingsStore::readFiles(path, onDisk) || onDisk != expected) {
        fuzz::fail("settings", "the files do not read as the store holds them");
    }
    return store;
}

}  // namespace

GLIMWICK_FUZZ_TARGET(settings) {
    // Nothing a load left beside the last input (a file kept aside) may reach this one.
    std::filesystem::remove_all(fuzz::scratchDir() + "/settings");
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const size_t fileBytes = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    const std::string path = fuzz::writeFile("settings/settings.txt", data, fileBytes);
    if (nul) fuzz::writeFile("settings/settings.txt.journal", data + fileBytes + 1, size - fileBytes - 1);
    engine::SettingsStore::setFilePath(path);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    for (const char* key : {"", "a", "level", "player", "music"}) {
        (void)store.getStringForKey(key);
        (void)store.getIntegerForKey(key);
        (void)store.getBoolForKey(key);
        (void)store.getFloatForKey(key);
        (void)store.getDoubleForKey(key);
    }

    // Changes of every kind: a new key, a key with the characters the format escapes, a
    // replaced value, a deleted key.
    store.setStringForKey("fuzz.new", std::string(reinterpret_cast<const char*>(data), fileBytes < 64 ? fileBytes : 64));
    store.setStringForKey("fuzz\t\n\\\r", "a\tb\nc\\d\re");
    if (!store.entries().empty()) {
        const std::string first = store.entries().begin()->first;
        store.setStringForKey(first, "replaced");
        if (store.entries().size() > 2) store.deleteValueForKey(std::prev(store.entries().end())->first);
    }
    if (!store.flush()) fuzz::fail("settings", "a write failed");
    Values expected = store.entries();
    engine::SettingsStore& again = startAgain(path, expected, "a start after a write lost or changed values");

    // Folded into a new generation of the file.
    again.setJournalLimit(1);
    again.setIntegerForKey("fuzz.counter", 7);
    if (!again.flush()) fuzz::fail("settings", "a fold failed");
    expected = again.entries();
    startAgain(path, expected, "a start after a fold lost or changed values");
    engine::SettingsStore::destroyInstance();
    return 0;
}
