#pragma once

// What the flower screens' tests share: the booted game with the flower room's records set by
// hand, the hub opened as the loading screen opens it, frames until a condition holds, what the
// settings file on disk holds (what a kill leaves), and a start again on such a file.
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/touch_player.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "scene/guide_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/farm_ui.h"
#include "ui/flower_node.h"

namespace quorvane::test {

class FlowerScreens : public LevelScreensFixture {
protected:
    // The settings file and its journal as they are on disk.
    struct Disk {
        std::string file;
        std::string journal;
    };

    void SetUp() override {
        LevelScreensFixture::SetUp();
        prepare();
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        LevelScreensFixture::TearDown();
    }
    // What each test's game has: screens of later work as plain stand-ins, the hub's place, a
    // player at level 5 with hearts, and a room whose records the test sets.
    void prepare() {
        SceneManager::setScreenMaker([this](UIFlag flag) -> BaseUI* {
            return standIns.count(flag) ? createScreen<BaseUI>("Plain") : nullptr;
        });
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        manager->setSceneFlag(FarmFlag);
        storage->getPlayer()->level = 5;
        game->setCurrentLevel(4);
        setHearts(5, StateRunning);
    }

    zone::FlowerRoom& room() { return *storage->getFlowerRoom(); }
    zone::Flower* flower(int i) { return storage->getFlower(i); }
    void pool(int stars) { room().star = stars; }
    // A planted flower growing at a level with stars toward it.
    void growing(int i, int lvl, int star) {
        zone::Flower* f = flower(i);
        f->state = StateRunning;
        f->lvl = lvl;
        f->star = star;
    }
    // A flower at its top level: its gold ready, or growing for `left` seconds.
    void producing(int i, bool ready, int64_t left = 3600) {
        zone::Flower* f = flower(i);
        f->state = StateAvailable;
        f->lvl = f->max_lvl;
        f->star = 0;
        f->timer.state = ready ? StateReady : StateRunning;
        f->timer.start = static_cast<double>(kNow);
        f->timer.current = static_cast<double>(kNow);
        f->timer.end = static_cast<double>(kNow + left);
    }

    FarmUI* openHub() { return openAs<FarmUI>(FarmFlag); }
    bool stepUntil(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // Frames until the condition holds; -1 when it did not within `frames`.
    int framesUntil(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return i;
            stepFrames(1);
        }
        return done() ? frames : -1;
    }
    bool ready(UIFlag flag) const {
        const BaseUI* top = topUI();
        return top && top->getUIFlag() == flag && top->isTouchAvailable();
    }
    bool played(int sound) const {
        for (int s : sounds()) {
            if (s == sound) return true;
        }
        return false;
    }
    // A member of a key's JSON text in the settings file on disk; -1 when missing.
    double stored(const std::string& key, const char* member, const char* inner = nullptr) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return -1;
        auto it = values.find(key);
        if (it == values.end()) return -1;
        rapidjson::Document doc;
        doc.Parse(it->second.c_str());
        if (!doc.IsObject() || !doc.HasMember(member)) return -1;
        const rapidjson::Value* value = &doc[member];
        if (inner) {
            if (!value->IsObject() || !value->HasMember(inner)) return -1;
            value = &(*value)[inner];
        }
        return value->IsNumber() ? value->GetDouble() : -1;
    }
    std::string roomKey() const { return storage->getStorageKey(FlowerRoomSection); }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::string();
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void putFile(const std::string& path, const std::string& text) {
        if (text.empty()) {
            std::remove(path.c_str());
            return;
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    Disk onDiskNow() const { return {fileText(settings().getFilePath()), fileText(settings().getJournalPath())}; }
    // The game killed now and started again on what the disk held then, booted to the title and
    // its stack emptied as at the start of a test.
    void startAgainOn(const Disk& disk) {
        const std::string path = settings().getFilePath();
        const int64_t now = engine::WallClock::now();
        for (BaseUI* ui : held_) ui->release();
        held_.clear();
        shutdown();
        resetAll();
        engine::WallClock::setFixed(now);
        putFile(path, disk.file);
        putFile(path + ".journal", disk.journal);
        engine::SettingsStore::setFilePath(path);
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures");
        boot();
        engine::HostCall::setHost(&host);
        stepFrames(150);
        manager = SceneManager::getInstance();
        storage = StorageData::getInstance();
        game = GameManager::getInstance();
        manager->removeAllUI(nullptr);
        stepFrames(1);
        clearRecords();
        SceneManager::setScreenMaker([this](UIFlag flag) -> BaseUI* {
            return standIns.count(flag) ? createScreen<BaseUI>("Plain") : nullptr;
        });
        manager->setSceneFlag(FarmFlag);
    }

    std::set<int> standIns;
    std::vector<std::string> logged;
    play::TouchPlayer player;
};

}  // namespace quorvane::test
