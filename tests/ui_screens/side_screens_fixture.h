#pragma once

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/clock.h"
#include "engine/settings_store.h"
#include "engine/widget.h"
#include "tests/ui_screens/level_screens_fixture.h"

namespace quorvane::test {

// The level screens' booted application, for the screens beside the levels: taps on a given
// widget, what a kill would leave on disk, and a restart from it.
class SideScreensFixture : public LevelScreensFixture {
protected:
    // Taps the widget where it stands and runs the frame that delivers the tap.
    void tapOn(engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        ASSERT_NE(widget, nullptr);
        tap(widget->getWorldCenter());
    }
    // The stored text of a key as the files on disk hold it: what a kill at this moment leaves.
    std::string onDisk(const std::string& key) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return std::string();
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    rapidjson::Document onDiskJson(const std::string& key) const {
        rapidjson::Document doc;
        const std::string text = onDisk(key);
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) doc.SetNull();
        return doc;
    }
    std::string sectionKey(int section) const { return storage->getStorageKey(section); }
    int itemOnDisk(const std::string& name) const {
        const rapidjson::Document doc = onDiskJson(name);
        return doc.IsObject() && doc.HasMember("amount") && doc["amount"].IsInt() ? doc["amount"].GetInt() : -1;
    }

    // The game is killed now, with nothing more saved, and started again from what the disk holds;
    // the stack is emptied as at the start of the test.
    void killAndRestart() {
        const std::string path = settings().getFilePath();
        const std::string file = readFile(path);
        const std::string journal = readFile(settings().getJournalPath());
        for (BaseUI* ui : held_) ui->release();
        held_.clear();
        shutdown();
        resetAll();
        writeFile(path, file);
        writeFile(path + ".journal", journal);
        engine::SettingsStore::setFilePath(path);
        engine::WallClock::setFixed(now_);
        boot();
        engine::HostCall::setHost(&host);
        stepFrames(150);
        manager = SceneManager::getInstance();
        storage = StorageData::getInstance();
        game = GameManager::getInstance();
        manager->removeAllUI(nullptr);
        stepFrames(1);
        clearRecords();
        host.calls.clear();
    }
    // Moves the wall clock on; the restart keeps it where it stands.
    void advanceClock(int64_t seconds) {
        now_ += seconds;
        engine::WallClock::setFixed(now_);
    }
    int64_t now() const { return now_; }

private:
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void writeFile(const std::string& path, const std::string& text) {
        std::remove(path.c_str());
        if (text.empty()) return;
        std::ofstream(path, std::ios::binary) << text;
    }
    int64_t now_ = kNow;
};

}  // namespace quorvane::test
