// The level editor's assets: its two layouts and its panel prefab have every widget the editor
// looks up, of the kind it uses, and the clips it plays; every palette entry and button can be
// tapped (on screen, not under another widget) and no widget covers the grid's open area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/check_box.h"
#include "engine/file_utils.h"
#include "engine/layout_loader.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "game/bubble_kinds.h"
#include "tests/assets/layout_checks.h"

namespace quorvane {
namespace {

using namespace layout_checks;

const char* const kFields[] = {"Level",        "ShootAmount",  "BubbleType",     "TargetAmount", "RandomBubbleType",
                               "OneStarScore", "TwoStarScore", "ThreeStarScore", "MaxStarScore"};
const char* const kButtons[] = {"BackBtn",  "SaveBtn",    "LevelPanel", "Delete",   "ModeStar",
                                "ModeBird", "ModeSprite", "ModeAnimal", "ModeWitch"};

std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> cases = {
        {"ui/EditorStartUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"UIPanel", Kind::Layout}, {"UIPanel/Level/Text", Kind::Widget}, {"UIPanel/EditorBtn", Kind::Button}}},
        {"ui/EditorLevelUI.csb",
         {"enter", "exit"},
         {{"UIPanel", Kind::Layout},
          {"UIPanel/LevelInfoPanel", Kind::Layout},
          {"UIPanel/LevelInfoPanel/Guide", Kind::Widget},
          {"UIPanel/LevelInfoPanel/ModeSelect", Kind::Node},
          {"UIPanel/BubblePanel", Kind::Layout},
          {"UIPanel/BubblePanel/BubbleSelect", Kind::Node}}},
        {"prefabs/EidtorLevelPanel.csb", {"show", "hide"}, {}},
    };
    for (const char* field : kFields) {
        cases[1].widgets.push_back({std::string("UIPanel/LevelInfoPanel/") + field + "/Text", Kind::Widget});
    }
    for (const char* button : kButtons) cases[1].widgets.push_back({std::string("UIPanel/") + button, Kind::Button});
    for (int kind = 0; kind < bubble_kinds::kCount; ++kind) {
        cases[1].widgets.push_back({std::string("UIPanel/BubblePanel/") + bubble_kinds::name(kind), Kind::Widget});
    }
    return cases;
}

class EditorAssets : public AssetFixture<Preload::Nothing> {
protected:
    // The layout as a screen gets it: sized to the 1080 x 1440 visible area of the desktop frame.
    static engine::Node* loadScreen(const std::string& file) {
        engine::LayoutOptions options;
        options.fitVisibleSize = true;
        engine::Node* root = engine::LayoutLoader::load(file, options);
        if (root) root->setContentSize(engine::Size(1080.0f, 1440.0f));
        return root;
    }
    static engine::Rect worldRect(const engine::ui::Widget* w) {
        const engine::Vec2 a = w->convertToWorldSpace(engine::Vec2());
        const engine::Vec2 b =
            w->convertToWorldSpace(engine::Vec2(w->getContentSize().width, w->getContentSize().height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
};

TEST_F(EditorAssets, EveryLayoutHasItsWidgetsAndClips) {
    for (const LayoutCase& expected : layoutCases())
        ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::Unchecked));
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist("res/gameBg/Bg_Animal.jpg"));
}

TEST_F(EditorAssets, TheFieldsAreTextFieldsAndTheGuideACheckBox) {
    engine::Node* start = engine::LayoutLoader::load("ui/EditorStartUI.csb");
    ASSERT_NE(start, nullptr);
    auto* level = dynamic_cast<engine::ui::TextField*>(findPath(start, "UIPanel/Level/Text"));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isTouchEnabled());
    engine::Node* editor = engine::LayoutLoader::load("ui/EditorLevelUI.csb");
    ASSERT_NE(editor, nullptr);
    for (const char* field : kFields) {
        auto* text =
            dynamic_cast<engine::ui::TextField*>(findPath(editor, std::string("LevelInfoPanel/") + field + "/Text"));
        ASSERT_NE(text, nullptr) << field;
        EXPECT_TRUE(text->isTouchEnabled()) << field;
        // Long enough for a number above the editor's bound, so that a refusal can be typed.
        EXPECT_TRUE(!text->isMaxLengthEnabled() || text->getMaxLength() >= 5) << field;
    }
    EXPECT_NE(dynamic_cast<engine::ui::CheckBox*>(findPath(editor, "LevelInfoPanel/Guide")), nullptr);
}

// Every palette entry and button takes a tap at its centre: it lies on screen, and no other
// touch-taking widget lies over its centre. The grid's open area (from y 820 up to 150 below the
// top) is free of widgets that would take its touches.
TEST_F(EditorAssets, EveryEntryCanBeTappedAndTheGridsOpenAreaIsFree) {
    engine::Node* root = loadScreen("ui/EditorLevelUI.csb");
    ASSERT_NE(root, nullptr);
    std::vector<engine::ui::Widget*> touchable;
    forEachNode(root, [&touchable](engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        if (widget && widget->isTouchEnabled() && widget->isVisible()) touchable.push_back(widget);
    });
    std::vector<std::string> tapped;
    for (const char* button : kButtons) tapped.push_back(button);
    for (const char* field : kFields) tapped.push_back(std::string(field) + "/Text");
    for (int kind = 0; kind < bubble_kinds::kCount; ++kind) tapped.push_back(bubble_kinds::name(kind));
    tapped.push_back("Guide");
    for (const std::string& path : tapped) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(findPath(root, path));
        ASSERT_NE(widget, nullptr) << path;
        const engine::Vec2 centre = widget->getWorldCenter();
        EXPECT_TRUE(engine::Rect(0, 0, 1080, 1440).containsPoint(centre)) << path;
        for (const engine::ui::Widget* other : touchable) {
            if (other == widget) continue;
            // A panel under its own entries is fine; anything else over the centre is not.
            bool ancestor = false;
            for (const engine::Node* p = widget->getParent(); p && !ancestor; p = p->getParent()) ancestor = p == other;
            if (ancestor) continue;
            const bool descendant = [&] {
                for (const engine::Node* p = other->getParent(); p; p = p->getParent()) {
                    if (p == widget) return true;
                }
                return false;
            }();
            if (descendant) continue;
            EXPECT_FALSE(worldRect(other).containsPoint(centre)) << path << " lies under " << other->getName();
        }
    }
    const engine::Rect open(0.0f, 820.0f, 1080.0f, 1440.0f - 970.0f);
    for (const engine::ui::Widget* widget : touchable) {
        EXPECT_FALSE(worldRect(widget).intersectsRect(open)) << widget->getName() << " covers the grid";
    }
}

}  // namespace
}  // namespace quorvane
