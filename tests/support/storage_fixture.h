#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/storage_data.h"
#include "tests/support/engine_fixture.h"

namespace testsupport {

// A fresh save store on a settings file of the test's own, the asset configuration, a frozen
// clock and a seeded rand, beside a running director. Every singleton the store reaches is reset
// before and after. The load stages run one per frame, as the boot screen runs them, so their
// flushes are written once at the end of each frame.
class StorageFixture : public EngineFixture {
protected:
    static constexpr int64_t kNow = 1700000000;  // 2023-11-14, frozen

    void SetUp() override;
    void TearDown() override;

    quorvane::StorageData* storage() { return quorvane::StorageData::getInstance(); }
    engine::SettingsStore& settings();

    // Runs the function inside one director frame.
    void inFrame(const std::function<void()>& work);
    // The configuration tables' five stages.
    void loadConfig();
    // The save store's six stages (the configuration first when it is not loaded).
    void loadStorage();
    // Runs the save store's stages up to and including `last`.
    void loadStages(int last);
    // A new process on the same settings file: the store and the save store start again and load.
    void restart(bool load = true);

    // Puts a text under a key of the settings file before the save store starts.
    void preset(const std::string& key, const std::string& value);
    std::string stored(const std::string& key);
    // The key's text in the settings file on disk, unflushed writes left out.
    std::string onDisk(const std::string& key) const { return testsupport::onDisk(path, key); }
    bool has(const std::string& key);
    // Every key and text as the settings file holds them after a flush.
    std::map<std::string, std::string> snapshot();

    // The asset files given here are found before the real ones: path -> text.
    void overrideAssets(const std::map<std::string, std::string>& files);
    // The real data/storage.json with a member replaced, or removed when `json` is empty.
    static std::string templateWith(const std::string& member, const std::string& json);

    // Log lines since the last call.
    std::vector<std::string> takeLog();

    std::string path;
    std::string assetsDir;
    std::vector<std::string> log;
    std::vector<std::string> searchPaths;
};

}  // namespace testsupport
