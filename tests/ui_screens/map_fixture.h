#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/reward_box.h"
#include "engine/image_view.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/text.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/map_node.h"
#include "ui/map_ui.h"

namespace quorvane::test {

// The island map opened as the loading screen opens it, on a save whose levels below `unlock`
// are won with three stars. Screens of later work stand in as plain ones where a test names
// them; what the map logs is kept.
class MapFixture : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        SceneManager::setScreenMaker([this](UIFlag flag) -> BaseUI* {
            return standIns.count(flag) ? createScreen<BaseUI>("Plain") : nullptr;
        });
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        manager->setSceneFlag(MapFlag);
        reached(5);
        game->setCurrentLevel(4);
        setHearts(5, StateRunning);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        SceneManager::setScreenMaker(nullptr);
        LevelScreensFixture::TearDown();
    }

    // Levels 1 to unlock - 1 won with three stars, `unlock` open and current, the rest locked.
    void reached(int unlock) {
        for (int n = 1; n <= StorageData::kLevelCount; ++n) {
            Level& record = storage->getLevel(n);
            record.state = n <= unlock ? StateUnlocked : StateLocked;
            record.star = record.real_star = n < unlock ? 3 : 0;
        }
        storage->getPlayer()->level = unlock;
        storage->setCurrentLevel(unlock);
    }

    MapUI* openMap() { return openAs<MapUI>(MapFlag); }
    bool stepUntil(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // The map opened and come to rest after its post-level sequence.
    MapUI* settledMap() {
        MapUI* map = openMap();
        if (map) {
            EXPECT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Idle; }));
        }
        return map;
    }
    // Opened and its enter clip over: the post-level sequence is about to start.
    MapUI* enteredMap() {
        MapUI* map = openMap();
        if (map) {
            EXPECT_TRUE(stepUntil([map] { return map->getMapState() == MapUI::Entering; }));
        }
        return map;
    }
    bool ready(UIFlag flag) const {
        const BaseUI* top = topUI();
        return top && top->getUIFlag() == flag && top->isTouchAvailable();
    }
    void box(BoxId id, int amount, int state, int target, int base) {
        zone::RewardBox* record = storage->getRewardBox(id);
        record->amount = amount;
        record->state = state;
        record->target_amount = target;
        record->base_amount = base;
    }
    static std::string text(engine::ui::Text* label) { return label ? label->getString() : "?"; }
    // What the settings file on disk holds for a key's member: what a kill now leaves.
    int storedInt(const std::string& key, const char* member) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return -1;
        auto it = values.find(key);
        if (it == values.end()) return -1;
        rapidjson::Document doc;
        doc.Parse(it->second.c_str());
        if (!doc.IsObject() || !doc.HasMember(member) || !doc[member].IsInt()) return -1;
        return doc[member].GetInt();
    }
    int storedPool() const { return storedInt(storage->getStorageKey(FlowerRoomSection), "star"); }
    bool loggedAbout(const std::string& part) const {
        for (const std::string& line : logged) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // The island indexes in view, front to back.
    static std::vector<int> islands(const MapUI* map) {
        std::vector<int> out;
        for (const MapNode* island : map->getMapNodes()) out.push_back(island->getIndex());
        return out;
    }
    // The level's button (its "Level" picture, the touch target) on the shown island, or null.
    static engine::ui::ImageView* levelButton(const MapUI* map, int level) {
        const MapNode* island = map->getMapNode(level);
        engine::Node* button = island ? island->getLevelNode(level) : nullptr;
        return button ? dynamic_cast<engine::ui::ImageView*>(button->findChildByNameDepthFirst("Level")) : nullptr;
    }
    static engine::Node* buttonPart(const MapUI* map, int level, const char* name) {
        const MapNode* island = map->getMapNode(level);
        engine::Node* button = island ? island->getLevelNode(level) : nullptr;
        return button ? button->findChildByNameDepthFirst(name) : nullptr;
    }
    // A finger drag over the map in `frames` moves, one a frame, then a lift.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int frames) {
        touchBegan(from);
        stepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            touchMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            stepFrames(1);
        }
        touchEnded(to);
        stepFrames(1);
    }

    std::set<int> standIns;
    std::vector<std::string> logged;
};

}  // namespace quorvane::test
