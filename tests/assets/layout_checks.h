#pragma once

// What the screen asset tests share: finding a widget by its path in a loaded layout and telling
// its kind.
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/json_tool.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "engine/widget.h"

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

}  // namespace quorvane::layout_checks
