// The assets of a shot's effects: every layout, widget, clip, armature, font, particle file
// and sprite frame the shot's code looks up by name, and the bubble table's effect entries.
#include <gtest/gtest.h>

#include <string>

#include "data/json_tool.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/widget.h"
#include "game/word_art.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using ShotAssets = testsupport::EngineFixture;

// Loads by name the resources a shot's effects rely on and checks that they have the parts the
// game asks for. Layouts, sprite sheets and skeletons are loaded first, because widgets, frames
// and armatures are then looked up in what was loaded. Two helpers serve the tests: one looks for
// a clip in a layout's timeline and counts a missing timeline as a missing clip, the other
// searches a node tree by name. The first three tests use fixed lists, while the last takes its
// effects from the bubble table, so new table entries are checked without a change here.
bool hasClip(const std::string& layout, const std::string& clip) {
    engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(layout);
    return timeline && timeline->hasClip(clip);
}

// The first node of that name under root, in any depth.
engine::Node* findNode(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    // Depth first: a child's whole subtree is searched before its next sibling, so with duplicate
    // names the first in that order wins.
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findNode(child, name)) return found;
    }
    return nullptr;
}

TEST_F(ShotAssets, TheScoreNumberAndThePraiseBannerHaveTheirWidgetsAndClips) {
    engine::Node* score = engine::LayoutLoader::load("prefabs/ScoreEffect.csb");
    ASSERT_NE(score, nullptr) << engine::LayoutLoader::lastError();
    EXPECT_NE(score->getChildByName<engine::ui::TextBMFont>("Num"), nullptr);  // a direct child
    EXPECT_TRUE(hasClip("prefabs/ScoreEffect.csb", "show"));

    engine::Node* banner = engine::LayoutLoader::load("prefabs/WordArt.csb");
    ASSERT_NE(banner, nullptr) << engine::LayoutLoader::lastError();
    // A dynamic_cast of null gives null, so a missing widget and a widget of another class fail
    // the same check.
    EXPECT_NE(dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(banner, "Word")), nullptr);
    // findNode accepts any engine node, so it can reach a particle system that is nested deeper in
    // the banner.
    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(findNode(banner, "Particle")), nullptr);
    EXPECT_TRUE(hasClip("prefabs/WordArt.csb", "idle"));

    // The frames must be in the cache before the lookups below. Without the sheet the eight
    // levels, 0 to 7, could not be judged.
    ASSERT_TRUE(director->getSpriteFrameCache()->addSpriteFramesWithFile("ui/wordart.plist"));
    for (int level = 0; level < 8; ++level) {
        EXPECT_NE(director->getSpriteFrameCache()->getSpriteFrameByName(WordArt::pictureOf(level)), nullptr) << level;
    }
}

TEST_F(ShotAssets, TheFiveScoreFontsLoad) {
    for (const char* font : {"font/zi.fnt", "font/lan.fnt", "font/lv.fnt", "font/huang.fnt", "font/hong.fnt"}) {
        // A new text object for each font keeps one result from depending on the font set before
        // it.
        engine::ui::TextBMFont* text = engine::ui::TextBMFont::create();
        EXPECT_TRUE(text->setFontFile(font)) << font;
    }
}

TEST_F(ShotAssets, TheEffectArmaturesAndParticlesExist) {
    auto* factory = engine::skeletal::Factory::getInstance();
    ASSERT_NE(factory->loadSkeletonData("dragon/effect/effect_ske.json"), nullptr);
    ASSERT_NE(factory->loadTextureAtlasData("dragon/effect/effect_tex.json"), nullptr);
    struct Case {
        const char* armature;
        std::vector<std::string> clips;
    };
    // LightSpot is asked for two clips, the other two armatures for one. A clip is looked up on a
    // built display, since the animation belongs to the armature.
    for (const Case& c : {Case{"ClearEft", {"die"}}, Case{"LightDie", {"die"}}, Case{"LightSpot", {"idle", "die"}}}) {
        engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(c.armature);
        ASSERT_NE(display, nullptr) << c.armature;
        for (const std::string& clip : c.clips) EXPECT_TRUE(display->getAnimation()->hasAnimation(clip)) << clip;
        display->dispose();
    }
    for (const char* file : {"fx/fx_missile.plist", "fx/fx_add_star.plist"}) {
        EXPECT_NE(engine::ParticleSystem::create(file), nullptr) << file;
    }
    rapidjson::Document textures;
    ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", textures));
    // The loads above read the files directly, so they would pass even if the resource table did
    // not mention them. These checks ask for the entries in its "game" group. The dragonBones
    // entry is the path without the _ske and _tex endings used above.
    auto listed = [&textures](const char* table, const char* entry) {
        return testsupport::resourceListed(textures, table, "game", entry);
    };
    EXPECT_TRUE(listed("dragonBones", "dragon/effect/effect"));
    EXPECT_TRUE(listed("dragonBonesName", "effect"));
    EXPECT_TRUE(listed("plist", "ui/wordart.plist"));
    EXPECT_TRUE(listed("texture", "ui/wordart.png"));
}

TEST_F(ShotAssets, EveryPopAndHitEffectOfTheBubbleTableNamesWhatItsTypeNeeds) {
    rapidjson::Document table;
    ASSERT_TRUE(JsonTool::loadJson("data/bubbleInfo.json", table));
    auto* factory = engine::skeletal::Factory::getInstance();
    // An effect may name an armature of either skeleton, so both are loaded before a display is
    // built.
    factory->loadSkeletonData("dragon/bubble/bubble_ske.json");
    factory->loadSkeletonData("dragon/effect/effect_ske.json");
    int prefabs = 0;
    for (const auto& kind : table.GetObject()) {
        for (const char* name : {"die", "hit"}) {
            const auto member = kind.value.FindMember(name);
            // Both entries are optional: a bubble kind without a die or hit object is skipped.
            if (member == kind.value.MemberEnd() || !member->value.IsObject()) continue;
            const std::string where = std::string(kind.name.GetString()) + "." + name;
            const std::string type = JsonTool::GetString(member->value, "type", "");
            const std::string file = JsonTool::GetString(member->value, "file", "");
            // Each type reads the file entry differently: as a particle file, an armature name or
            // a layout path. A new type needs its own branch here to be checked.
            if (type == "particle") {
                EXPECT_NE(engine::ParticleSystem::create(file), nullptr) << where;
            } else if (type == "dragon") {
                engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(file);
                ASSERT_NE(display, nullptr) << where;
                // The clip carries the name of the table member, so a "hit" entry needs an
                // armature with a "hit" clip. The prefab branch follows the same rule.
                EXPECT_TRUE(display->getAnimation()->hasAnimation(name)) << where;
                display->dispose();
            } else if (type == "prefab") {
                ++prefabs;
                engine::Node* prefab = engine::LayoutLoader::load(file);
                ASSERT_NE(prefab, nullptr) << where;
                EXPECT_NE(dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab, "Img1")), nullptr) << where;
                EXPECT_NE(dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab, "Img2")), nullptr) << where;
                EXPECT_TRUE(hasClip(file, name)) << where;
            }
        }
    }
    // Keeps the prefab branch from passing unused: with no such entry in the table its checks
    // would not run.
    EXPECT_GE(prefabs, 1);
}

}  // namespace
}  // namespace quorvane
