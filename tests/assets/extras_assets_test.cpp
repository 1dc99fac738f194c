// The assets of the witch girl, the level-goal intro, the magic jars and the blurred sprite:
// their layouts with the widgets and clips the code names, the armatures with their clips in
// the group the boot screen loads, the jar pictures in a sheet it loads, the particles and the
// blur shader with the uniforms the sprite sets.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/shader.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "game/girl.h"
#include "game/magic_jar.h"
#include "game/sprite_blur.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/resource_groups.h"
#include "ui/game_target_ui.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// Each entry gives a file, its clips and its widgets with their kinds. "Hot" is asked for as a
// plain node here; the layout test then checks that it is a particle system.
const std::vector<LayoutCase> kLayouts = {
    {"ui/GameTargetUI.csb", {"enter", "exit"}, {{"CenterPanel", Kind::Layout}}},
    {MagicJar::kPrefabFile,
     {"show", "idle", "hide"},
     {{"Back", Kind::ImageView}, {"Front", Kind::ImageView}, {"Water", Kind::ImageView}, {"Hot", Kind::Node}}},
};

// One armature goes by three names: the path the boot group lists, the name its data is registered
// under, and the name a display is built from.
struct ArmatureCase {
    // A path without its ending: the test appends "_ske.json" for the skeleton and "_tex.json" for
    // the atlas.
    const char* base;  // the boot group's entry
    const char* name;  // its registered name
    const char* armature;
    std::vector<const char*> clips;
};

// The armature names come from the classes that use them, so a change there is checked against the
// assets at once. The clips are written out here and have to be kept in step by hand.
const std::vector<ArmatureCase> kArmatures = {
    {"dragon/witch/witch", "witch", Girl::kArmature,
     {"idleA", "idleB", "idleC", "shoot", "fail", "sucB", "startA", "startB"}},
    {"dragon/gametarget/gametarget", "gametarget", GameTargetUI::kArmature,
     {"StarShow", "BirdShow", "SpriteShow", "AnimalShow", "WitchShow"}},
};

class ExtrasAssets : public testsupport::EngineFixture {
protected:
    // The layout cache is emptied so that a test does not get a layout left over from an earlier
    // one. GoogleTest skips the test body after a fatal failure in SetUp, so the tests can rely on
    // the groups being loaded.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::LayoutLoader::clearCache();
        ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", groups));
    }
    rapidjson::Document groups;
};

TEST_F(ExtrasAssets, EveryLayoutHasItsWidgetsAndClips) {
    // A fatal failure inside checkLayout only leaves that function; the macro around it is what
    // ends the test as well.
    for (const LayoutCase& expected : kLayouts) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::Unchecked));
    engine::Node* jar = engine::LayoutLoader::load(MagicJar::kPrefabFile);
    ASSERT_NE(jar, nullptr);
    // The cast gives null both when the node is missing and when it is of another type, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(findPath(jar, "Hot")), nullptr) << "a particle system";
}

TEST_F(ExtrasAssets, TheArmaturesLoadWithTheGameGroupAndHaveTheirClips) {
    auto* factory = engine::skeletal::Factory::getInstance();
    for (const ArmatureCase& c : kArmatures) {
        SCOPED_TRACE(c.armature);
        // The two tables hold different things for the same skeleton: the path to load, and the
        // registered name.
        EXPECT_TRUE(testsupport::resourceListed(groups, "dragonBones", "game", c.base));
        EXPECT_TRUE(testsupport::resourceListed(groups, "dragonBonesName", "game", c.name));
        // The skeleton and its atlas are loaded before the display is built from them, and a
        // failed load ends the test here.
        ASSERT_NE(factory->loadSkeletonData(std::string(c.base) + "_ske.json"), nullptr);
        ASSERT_NE(factory->loadTextureAtlasData(std::string(c.base) + "_tex.json"), nullptr);
        // Shows that loading the file registered the data under the very name the group lists.
        EXPECT_NE(factory->getSkeletonData(c.name), nullptr) << "registered under its name";
        engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(c.armature);
        ASSERT_NE(display, nullptr);
        for (const char* clip : c.clips) EXPECT_TRUE(display->getAnimation()->hasAnimation(clip)) << clip;
    }
}

TEST_F(ExtrasAssets, TheJarPicturesAreInASheetTheBootLoads) {
    engine::SpriteFrameCache* sheets = director->getSpriteFrameCache();
    EXPECT_TRUE(testsupport::resourceListed(groups, "plist", "game", "ui/jar.plist"));
    EXPECT_TRUE(testsupport::resourceListed(groups, "texture", "game", "ui/jar.png"));
    // The sheet is added before the frames are looked up, because the cache finds them by name
    // only.
    ASSERT_TRUE(sheets->addSpriteFramesWithFile("ui/jar.plist"));
    for (const char* colour : {"Red", "Blue", "Violet"}) {
        for (const char* part : {"Back", "Front", "Water"}) {
            // Builds names such as "RedJar_Back.png", nine in all for three colours and three
            // parts.
            const std::string frame = std::string(colour) + "Jar_" + part + ".png";
            EXPECT_NE(sheets->getSpriteFrameByName(frame), nullptr) << frame;
        }
    }
}

TEST_F(ExtrasAssets, TheJarsParticlesAndFontsExistAndTheSpraysEnd) {
    for (const char* colour : {"blue", "orange", "yellow"}) {
        SCOPED_TRACE(colour);
        // The colour goes into the middle of the name, as in "particle/FX_blueHot.plist".
        engine::ParticleSystem* hot = engine::ParticleSystem::create(std::string("particle/FX_") + colour + "Hot.plist");
        engine::ParticleSystem* spray =
            engine::ParticleSystem::create(std::string("particle/FX_") + colour + "Spray.plist");
        ASSERT_NE(hot, nullptr);
        ASSERT_NE(spray, nullptr);
        // A negative duration stands for an effect that does not end by itself, while zero or more
        // stands for one that does.
        EXPECT_LT(hot->getDuration(), 0.0f) << "hot while shown";
        EXPECT_GE(spray->getDuration(), 0.0f) << "a spray finishes, so it can remove itself";
    }
    for (const char* font : {"font/lv.fnt", "font/huang.fnt", "font/zi.fnt"}) {
        EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(font)) << font;
    }
}

TEST_F(ExtrasAssets, TheBlurShaderDeclaresTheUniformsTheSpriteSets) {
    std::string source;
    ASSERT_TRUE(engine::FileUtils::getInstance().readText(SpriteBlur::kShaderFile, source));
    // The file supplies only the fragment part; the vertex part is the engine's built-in one, so
    // the two have to fit together for a program to come out.
    engine::ShaderProgram* program =
        engine::ShaderProgram::createWithBuiltInVertex(engine::kShaderPositionTextureColorNoMvp, source);
    ASSERT_NE(program, nullptr);
    using Type = engine::ShaderProgram::UniformType;
    const std::map<std::string, Type>& uniforms = program->getUniforms();
    // Name and type both have to match. Further uniforms in the shader do not fail the test.
    const std::pair<const char*, Type> expected[] = {
        {"resolution", Type::Vec2}, {"blurRadius", Type::Float}, {"sampleNum", Type::Float}};
    for (const auto& [name, type] : expected) {
        auto it = uniforms.find(name);
        // Has to stop the test, because the next line reads through the iterator.
        ASSERT_NE(it, uniforms.end()) << name;
        EXPECT_EQ(it->second, type) << name;
    }
}

}  // namespace
}  // namespace quorvane
