#pragma once

// What the screen asset tests share: finding a widget by its path in a loaded layout and telling
// its kind, checking a row of a table of layouts or armatures, and the fixture that loads the
// sheets and skeletal data of the resource groups first.
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/json_tool.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/loading_bar.h"
#include "engine/node.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui_layout.h"
#include "engine/widget.h"
#include "tests/support/resource_groups.h"

namespace quorvane::layout_checks {

enum class Kind { Node, Layout, Button, ImageView, Text, LoadingBar, Widget };

// Names from the root down, each found anywhere below the one before ("CenterPanel/InfoPanel/Info").
// One widget a screen's code looks up, and one layout file with its clips and widgets: a row of
// the screen asset tests' tables.
struct Widget {
    std::string path;  // names from the root down, each found anywhere below the one before
    Kind kind;
};
struct LayoutCase {
    const char* file;
    std::vector<const char*> clips;
    std::vector<Widget> widgets;
};

inline engine::Node* findPath(engine::Node* root, const std::string& path) {
    engine::Node* node = root;
    size_t start = 0;
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = node->findChildByNameDepthFirst(name);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

inline bool isKind(engine::Node* node, Kind kind) {
    switch (kind) {
        case Kind::Node:
            return node != nullptr;
        case Kind::Layout:
            return dynamic_cast<engine::ui::Layout*>(node) != nullptr;
        case Kind::Button:
            return dynamic_cast<engine::ui::Button*>(node) != nullptr;
        case Kind::ImageView:
            return dynamic_cast<engine::ui::ImageView*>(node) != nullptr;
        case Kind::Text:
            return dynamic_cast<engine::ui::Text*>(node) != nullptr;
        case Kind::LoadingBar:
            return dynamic_cast<engine::ui::LoadingBar*>(node) != nullptr;
        case Kind::Widget:
            return dynamic_cast<engine::ui::Widget*>(node) != nullptr;
    }
    return false;
}

inline void forEachNode(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    visit(node);
    for (engine::Node* child : node->getChildren()) forEachNode(child, visit);
}

// An asset's JSON; an empty object (and a failed expectation) when it does not load.
inline rapidjson::Document load(const std::string& path) {
    rapidjson::Document doc;
    EXPECT_TRUE(JsonTool::loadJson(path, doc)) << path;
    if (!doc.IsObject()) doc.SetObject();
    return doc;
}

// Whether a sheet loaded into the director's cache has the frame.
inline bool hasFrame(const std::string& name) {
    return engine::Director::getInstance()->getSpriteFrameCache()->getSpriteFrameByName(name) != nullptr;
}

// Whether checkLayout also checks that every picture an image or a button of the layout shows is
// a frame of a loaded sheet.
enum class Pictures { InSheets, Unchecked };

// The layout loads, has each widget of the row by its path with its kind, and its timeline each
// clip. Wrapped in ASSERT_NO_FATAL_FAILURE, a layout or timeline that does not load ends the test.
inline void checkLayout(const LayoutCase& expected, Pictures pictures) {
    SCOPED_TRACE(expected.file);
    engine::Node* root = engine::LayoutLoader::load(expected.file);
    ASSERT_NE(root, nullptr) << engine::LayoutLoader::lastError();
    for (const Widget& w : expected.widgets) EXPECT_TRUE(isKind(findPath(root, w.path), w.kind)) << w.path;
    engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(expected.file);
    ASSERT_NE(timeline, nullptr);
    for (const char* clip : expected.clips) EXPECT_TRUE(timeline->hasClip(clip)) << clip;
    if (pictures == Pictures::Unchecked) return;
    forEachNode(root, [](engine::Node* node) {
        std::string picture;
        if (auto* image = dynamic_cast<engine::ui::ImageView*>(node)) picture = image->getPictureName();
        if (auto* button = dynamic_cast<engine::ui::Button*>(node)) picture = button->getNormalPicture().name();
        if (!picture.empty()) {
            EXPECT_TRUE(hasFrame(picture)) << node->getName() << ": " << picture;
        }
    });
}

// One armature a screen builds, with the clips it plays and the slots it uses.
struct ArmatureCase {
    std::string name;
    std::vector<const char*> clips;
    std::vector<const char*> slots = {};
};

// The armature builds from the loaded skeletal data and has each clip and slot. Wrapped in
// ASSERT_NO_FATAL_FAILURE, an armature that does not build ends the test.
inline void checkArmature(const ArmatureCase& expected) {
    SCOPED_TRACE(expected.name);
    engine::skeletal::ArmatureDisplay* display =
        engine::skeletal::Factory::getInstance()->buildArmatureDisplay(expected.name);
    ASSERT_NE(display, nullptr);
    for (const char* clip : expected.clips) EXPECT_TRUE(display->getAnimation()->hasAnimation(clip)) << clip;
    for (const char* slot : expected.slots) EXPECT_NE(display->getArmature()->getSlot(slot), nullptr) << slot;
    display->dispose();
}

// The skeletal data and atlases of the resource groups' "dragonBones" entries: of `group`, or of
// every group when it is null.
inline void loadSkeletalData(const rapidjson::Value& table, const char* group = nullptr) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (const std::string& base : testsupport::resourceEntries(table, "dragonBones", group)) {
        factory->loadSkeletonData(base + "_ske.json");
        factory->loadTextureAtlasData(base + "_tex.json");
    }
}

// What an asset test loads before each test, of the resource groups of data/ui_texture.json, as
// the boot screen loads them: nothing, the sprite sheets of every group, or those and the
// skeletal data (of every group, or of one).
enum class Preload { Nothing, Sheets, SheetsAndSkeletal };

// The asset tests' fixture: a fresh layout cache, what it preloads, and a director and skeletal
// factory torn down after each test.
template <Preload kPreload>
class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::LayoutLoader::clearCache();
        if (kPreload == Preload::Nothing) return;
        ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", table));
        engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
        for (const std::string& sheet : testsupport::resourceEntries(table, "plist")) {
            cache->addSpriteFramesWithFile(sheet);
        }
        if (kPreload == Preload::SheetsAndSkeletal) loadSkeletalData(table, skeletalGroup());
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::skeletal::Factory::destroyInstance();
    }
    // The one group whose skeletal data is preloaded; null for every group's.
    virtual const char* skeletalGroup() const { return nullptr; }
    rapidjson::Document table;  // data/ui_texture.json, unless nothing is preloaded
};

}  // namespace quorvane::layout_checks
