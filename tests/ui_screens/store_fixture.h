#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>

#include "data/local_data.h"
#include "engine/image_view.h"
#include "engine/settings_store.h"
#include "engine/ui_layout.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "platform/iap_manager.h"
#include "scene/ui_tool.h"
#include "tests/ui_screens/level_screens_fixture.h"

namespace quorvane::test {

// The level screens' application on a device that allows purchases, with what the hub's pop-ups
// and the store need to be looked at: the disk as a kill would leave it, widgets by name.
class StoreFixture : public LevelScreensFixture {
protected:
    StoreFixture() { host.answers["jniCheckAllowIap"] = true; }

    // Steps frames until the condition holds; false when `frames` pass first.
    bool stepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // Opens a screen of the code and waits until it takes touches; held until the test ends.
    template <class T>
    T* openReady(UIFlag flag, const std::string& param = std::string(), BaseUI* opener = nullptr) {
        T* ui = openAs<T>(flag, param, opener);
        if (ui) {
            EXPECT_TRUE(stepUntil([ui] { return ui->getUIState() == ReadyState; })) << ui->getName();
        }
        return ui;
    }
    static bool onStack(BaseUI* ui) { return ui && ui->getParent() != nullptr; }

    // A member of the record stored under `key` in the settings files, as a kill now would leave
    // them; -1 when there is none.
    int stored(const std::string& key, const char* member) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return -1;
        auto it = values.find(key);
        if (it == values.end()) return -1;
        rapidjson::Document doc;
        doc.Parse(it->second.c_str());
        if (!doc.IsObject() || !doc.HasMember(member) || !doc[member].IsNumber()) return -1;
        return doc[member].IsInt() ? doc[member].GetInt() : static_cast<int>(doc[member].GetDouble());
    }
    int storedSection(int section, const char* member) const {
        return stored(StorageData::getInstance()->getStorageKey(section), member);
    }

    template <class T = engine::Node>
    static T* widget(engine::Node* root, const std::string& path) {
        engine::Node* node = root;
        size_t start = 0;
        while (node) {
            const size_t slash = path.find('/', start);
            node = node->findChildByNameDepthFirst(path.substr(start, slash == std::string::npos ? slash : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return dynamic_cast<T*>(node);
    }
    static std::string textOf(engine::Node* root, const std::string& path) {
        auto* text = widget<engine::ui::Text>(root, path);
        return text ? text->getString() : std::string("?");
    }
    static bool bright(engine::Node* root, const std::string& path) {
        auto* w = widget<engine::ui::Widget>(root, path);
        return w && w->isBright();
    }
    static bool shown(engine::Node* root, const std::string& path) {
        engine::Node* node = widget(root, path);
        return node && node->isVisible();
    }
    // Data files found before the game's own for the rest of the test.
    void useAssets(const char* folder) {
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/" + folder);
    }
    // The configuration tables read again, through the folders now in use.
    void reloadTables() {
        LocalData* local = LocalData::getInstance();
        local->onClear(false);
        while (!local->isComplete()) inFrame([local] { local->onLoad(); });
    }
};

}  // namespace quorvane::test
