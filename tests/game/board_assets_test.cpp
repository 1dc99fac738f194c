// The board's assets: the armatures with the slots, bones and clips the code asks for, the
// launcher and background layouts, the fonts, the aim-line dots, the prop sparkle and one
// background for every kind of level.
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
#include "game/sight_line.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using BoardAssets = testsupport::EngineFixture;

// Names are checked with EXPECT inside the loops, so one run lists each missing slot, bone and
// clip of an armature. The loads and the build use ASSERT because the lines after them need their
// results.
TEST_F(BoardAssets, TheArmaturesHaveTheirSlotsBonesAndClips) {
    auto* factory = engine::skeletal::Factory::getInstance();
    // The base is a path without its ending: "dragon/cat/cat" gives dragon/cat/cat_ske.json and
    // dragon/cat/cat_tex.json. The armature is the name inside that data and is passed to the
    // factory on its own.
    struct Case {
        const char* base;
        const char* armature;
        std::vector<std::string> slots, bones, clips;
    };
    // Twenty names in all: "bubble", then trunk1 to trunk19. The numbering starts at 1, so a rig
    // counted from trunk0 would fail at trunk19.
    std::vector<std::string> catBones = {"bubble"};
    for (int i = 1; i <= 19; ++i) catBones.push_back("trunk" + std::to_string(i));
    const Case cases[] = {
        {"dragon/cat/cat", "Cat", {"bubble", "line"}, catBones, {"idle", "nervous", "shoot", "cry", "happy"}},
        {"dragon/emitter/emitter", "Emitter", {"bubble"}, {}, {"idle", "tip"}},
        {"dragon/topline/topline", "TopLine", {}, {}, {"idle"}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(factory->loadSkeletonData(std::string(c.base) + "_ske.json"), nullptr) << c.base;
        ASSERT_NE(factory->loadTextureAtlasData(std::string(c.base) + "_tex.json"), nullptr) << c.base;
        engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(c.armature);
        ASSERT_NE(display, nullptr) << c.armature;
        for (const std::string& slot : c.slots) EXPECT_NE(display->getArmature()->getSlot(slot), nullptr) << slot;
        for (const std::string& bone : c.bones) EXPECT_NE(display->getArmature()->getBone(bone), nullptr) << bone;
        for (const std::string& clip : c.clips) EXPECT_TRUE(display->getAnimation()->hasAnimation(clip)) << clip;
        display->dispose();
    }
    // The shot's throw ends, so the cat returns to rest; its moods loop.
    engine::skeletal::ArmatureDisplay* cat = factory->buildArmatureDisplay("Cat");
    scene->addChild(cat);
    // The same -1 is passed for "shoot" and "idle", yet one must stop and the other go on, so the
    // number of plays has to come from the clip's own data. The throw has to end within one
    // second.
    cat->getAnimation()->play("shoot", -1);
    step(1.0f);
    EXPECT_FALSE(cat->getAnimation()->isPlaying());
    cat->getAnimation()->play("idle", -1);
    step(5.0f);
    EXPECT_TRUE(cat->getAnimation()->isPlaying());
    cat->dispose();
    // Unlike the displays in the loop, this one was given a parent, so it is also taken out of the
    // scene.
    cat->removeFromParentAndCleanup(true);
}

TEST_F(BoardAssets, TheLayoutsHoldTheWidgetsTheBoardLooksUp) {
    engine::Node* emitter = engine::LayoutLoader::load("prefabs/Emitter.csb");
    ASSERT_NE(emitter, nullptr) << engine::LayoutLoader::lastError();
    for (const char* name : {"Emitter", "Emitter2"}) {
        // The cast gives null both for a missing widget and for one of another type, so a single
        // assert covers a renamed and a retyped widget.
        auto* widget = dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(emitter, name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(widget->isTouchEnabled()) << name;
    }
    auto* count = dynamic_cast<engine::ui::TextBMFont*>(engine::ui::findWidget(emitter, "Num"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getFontFile(), "font/shoot_num.fnt");
    // The clips are loaded by a separate call from the same layout file, so a layout that loads
    // well does not prove that its clips are there.
    engine::Timeline* clips = engine::LayoutLoader::loadTimeline("prefabs/Emitter.csb");
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(clips->hasClip("tip"));
    EXPECT_TRUE(clips->hasClip("exit"));
    engine::Node* background = engine::LayoutLoader::load("prefabs/GameBg.csb");
    ASSERT_NE(background, nullptr) << engine::LayoutLoader::lastError();
    EXPECT_NE(dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(background, "Bg")), nullptr);
}

TEST_F(BoardAssets, FontsDotsSparkleAndBackgroundsExist) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    for (const char* font : {"font/shoot_num.fnt", "font/shoot_less_num.fnt"}) EXPECT_TRUE(files.isFileExist(font));
    // The frames must be in the cache before the lookups by name below, which would otherwise find
    // nothing from this sheet.
    ASSERT_TRUE(director->getSpriteFrameCache()->addSpriteFramesWithFile("ui/sight.plist"));
    // Eight frames, for kinds -1 to 6. The names come from SightNode::frameName(), so the check
    // follows the code if its naming changes.
    for (int kind = -1; kind <= 6; ++kind) {
        EXPECT_NE(director->getSpriteFrameCache()->getSpriteFrameByName(SightNode::frameName(kind)), nullptr) << kind;
    }
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create("fx/fx_use_prop.plist");
    EXPECT_NE(sparkle, nullptr);
    // This list is written by hand and not read from the level data, so a new kind of level needs
    // its name added here. "Star" stands for res/gameBg/Bg_Star.jpg, the same pattern the
    // background builds.
    for (const char* kind : {"Star", "Bird", "Sprite", "Animal", "Witch"}) {
        EXPECT_TRUE(files.isFileExist(std::string("res/gameBg/Bg_") + kind + ".jpg")) << kind;
    }
    // The boot loads the board's armatures and dots with the game group.
    rapidjson::Document textures;
    ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", textures));
    auto listed = [&textures](const char* table, const char* entry) {
        return testsupport::resourceListed(textures, table, "game", entry);
    };
    // The entries are the base paths used in the armature test, without the _ske.json and
    // _tex.json endings, while the dots are listed with their full file name.
    EXPECT_TRUE(listed("dragonBones", "dragon/cat/cat"));
    EXPECT_TRUE(listed("dragonBones", "dragon/emitter/emitter"));
    EXPECT_TRUE(listed("dragonBones", "dragon/topline/topline"));
    EXPECT_TRUE(listed("plist", "ui/sight.plist"));
}

}  // namespace
}  // namespace quorvane
