/*
 * Runs the save store on a settings file named after the test, with a fixed clock, a seeded rand
 * and the log captured in a vector. SetUp removes leftover files before it points the settings
 * store at the path, and TearDown undoes this after the singletons are gone. Loading advances by
 * one onLoad per director frame, the configuration before the save store. A restart is played
 * within one process by flushing, dropping the singletons and initialising again.
 */
#include "tests/support/storage_fixture.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_manager.h"
#include "core/root_object.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "platform/ads_manager.h"
#include "platform/bridge_screens.h"
#include "platform/iap_manager.h"
#include "platform/remote_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"
#include "scene/sound_manager.h"

namespace testsupport {

namespace {

void resetSingletons() {
    quorvane::StorageData::destroyInstance();
    quorvane::LocalData::destroyInstance();
    quorvane::SoundManager::destroyInstance();
    quorvane::AppManager::destroyInstance();
    StatsManager::destroyInstance();
    AdsManager::destroyInstance();
    IapManager::destroyInstance();
    RemoteManager::destroyInstance();
    SocialManager::destroyInstance();
    quorvane::GuideManager::destroyInstance();
    quorvane::BridgeScreens::setListener(nullptr);
}

// A parameterised test has slashes in its name, which would act as folders in the file path:
// "Suite/0.Name" becomes "Suite_0.Name".
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

void StorageFixture::SetUp() {
    EngineFixture::SetUp();
    resetSingletons();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    searchPaths = files.getSearchPaths();
    path = files.getWritablePath() + "storage-" + testName() + ".txt";
    assetsDir = files.getWritablePath() + "assets-" + testName() + "/";
    // The empty suffix is the settings file itself; the others are its side files. All go, so that
    // nothing from an earlier run with the same name is read back.
    for (const char* suffix : {"", ".journal", ".tmp", ".broken", ".journal.broken"}) {
        std::remove((path + suffix).c_str());
    }
    engine::SettingsStore::setFilePath(path);
    engine::WallClock::setFixed(kNow);
    std::srand(1);
    engine::setLogSink([this](const std::string& line) { log.push_back(line); });
}

void StorageFixture::TearDown() {
    // The singletons go while the settings path is still the test's own, so anything they write on
    // the way out lands in a file that is removed below.
    resetSingletons();
    // The sink holds `this`, so it must be taken out before the fixture is destroyed.
    engine::setLogSink(nullptr);
    engine::SettingsStore::setFilePath("");
    for (const char* suffix : {"", ".journal", ".tmp", ".broken", ".journal.broken"}) {
        std::remove((path + suffix).c_str());
    }
    std::system(("rm -rf '" + assetsDir + "'").c_str());
    engine::FileUtils::getInstance().setSearchPaths(searchPaths);
    engine::WallClock::reset();
    quorvane::RootObject::clearPool(0);
    EngineFixture::TearDown();
}

void StorageFixture::inFrame(const std::function<void()>& work) {
    // With a delay of zero the work runs in the step below, so it is done when inFrame returns.
    scene->scheduleOnce([work](float) { work(); }, 0.0f, "storage-fixture-frame");
    director->step(kFrame);
}

engine::SettingsStore& StorageFixture::settings() { return engine::SettingsStore::getInstance(); }

void StorageFixture::loadConfig() {
    quorvane::LocalData* local = quorvane::LocalData::getInstance();
    while (!local->isComplete()) inFrame([local] { local->onLoad(); });
}

// `last` is inclusive: with 2, the loop ends once the current stage is 3. Stages already run are
// not repeated, so a test can call this again with a higher number.
void StorageFixture::loadStages(int last) {
    if (!quorvane::LocalData::getInstance()->isComplete()) loadConfig();
    while (storage()->getLoadStage() <= last && !storage()->isComplete()) inFrame([this] { storage()->onLoad(); });
}

void StorageFixture::loadStorage() { loadStages(quorvane::StorageData::kLoadStages - 1); }

void StorageFixture::restart(bool load) {
    // Pending writes go to disk first, because the new start is to find what a normal exit would
    // leave. With `load` false only onInit runs, and the test drives the stages itself.
    settings().flush();
    resetSingletons();
    engine::SettingsStore::setFilePath(path);
    storage()->onInit();
    if (load) loadStorage();
}

void StorageFixture::preset(const std::string& key, const std::string& value) {
    settings().setStringForKey(key, value);
}

std::string StorageFixture::stored(const std::string& key) { return settings().getStringForKey(key, ""); }

bool StorageFixture::has(const std::string& key) { return settings().hasKey(key); }

std::map<std::string, std::string> StorageFixture::snapshot() {
    settings().flush();
    std::map<std::string, std::string> values;
    engine::SettingsStore::readFiles(path, values);
    return values;
}

void StorageFixture::overrideAssets(const std::map<std::string, std::string>& files) {
    engine::FileUtils& utils = engine::FileUtils::getInstance();
    for (const auto& [name, text] : files) {
        const std::string full = assetsDir + name;
        // Names may hold folders: "data/storage.json" needs "data/" created under the assets
        // folder before the write.
        utils.createDirectories(full.substr(0, full.find_last_of('/') + 1));
        ASSERT_TRUE(utils.writeStringToFile(text, full)) << full;
    }
    // The folder joins the search paths once, however often a test adds files.
    bool present = false;
    for (const std::string& p : utils.getSearchPaths()) present = present || p == assetsDir;
    if (!present) utils.addSearchPath(assetsDir, true);
}

std::string StorageFixture::templateWith(const std::string& member, const std::string& json) {
    rapidjson::Document doc;
    EXPECT_TRUE(quorvane::JsonTool::loadJson("data/storage.json", doc));
    // AddMember does not look for an existing name, so without the removal the document would hold
    // the member twice.
    doc.RemoveMember(member.c_str());
    if (!json.empty()) {
        rapidjson::Document value;
        value.Parse(json.c_str());
        EXPECT_FALSE(value.HasParseError()) << json;
        rapidjson::Value name(member.c_str(), doc.GetAllocator());
        // The parsed value dies with this block, so it is copied into memory owned by the
        // document.
        rapidjson::Value copy(value, doc.GetAllocator());
        doc.AddMember(name, copy, doc.GetAllocator());
    }
    return quorvane::JsonTool::docToString(doc);
}

std::vector<std::string> StorageFixture::takeLog() {
    std::vector<std::string> lines;
    lines.swap(log);
    return lines;
}

}  // namespace testsupport
