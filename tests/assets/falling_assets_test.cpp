// The assets of falling, the work cycle, goals and the witch: the particle files the board
// starts by name, the devil armature with its clips (loaded with the game group, as the boot
// screen loads it), and the top-row star's flight.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "data/json_tool.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "game/devil.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using FallingAssets = testsupport::EngineFixture;

TEST_F(FallingAssets, TheParticleFilesTheBoardStartsExist) {
    for (const char* file : {"fx/fx_flower0.plist", "fx/fx_flower1.plist", "fx/fx_flower2.plist",
                             "fx/fx_flower3.plist", "fx/fx_make_work.plist", Devil::kSmokeFile}) {
        engine::ParticleSystem* fx = engine::ParticleSystem::create(file);
        ASSERT_NE(fx, nullptr) << file;
    }
    // The smoke and the maker's spark run until told to stop; the flowers end by themselves.
    EXPECT_LT(engine::ParticleSystem::create(Devil::kSmokeFile)->getDuration(), 0.0f);
    EXPECT_LT(engine::ParticleSystem::create("fx/fx_make_work.plist")->getDuration(), 0.0f);
    EXPECT_GT(engine::ParticleSystem::create("fx/fx_flower0.plist")->getDuration(), 0.0f);
}

TEST_F(FallingAssets, TheDevilArmatureLoadsWithTheGameGroupAndHasItsClips) {
    rapidjson::Document groups;
    ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", groups));
    EXPECT_TRUE(testsupport::resourceListed(groups, "dragonBones", "game", "dragon/devil/devil"));
    EXPECT_TRUE(testsupport::resourceListed(groups, "dragonBonesName", "game", "devil"));
    auto* factory = engine::skeletal::Factory::getInstance();
    ASSERT_NE(factory->loadSkeletonData("dragon/devil/devil_ske.json"), nullptr);
    ASSERT_NE(factory->loadTextureAtlasData("dragon/devil/devil_tex.json"), nullptr);
    engine::skeletal::ArmatureDisplay* devil = factory->buildArmatureDisplay(Devil::kArmature);
    ASSERT_NE(devil, nullptr);
    for (const char* clip : {"idle", "break", "fly"}) EXPECT_TRUE(devil->getAnimation()->hasAnimation(clip)) << clip;
    // "break" ends (its end sends the devil flying); idle and fly loop.
    scene->addChild(devil);
    devil->getAnimation()->play("break", 1);
    step(1.0f);
    EXPECT_FALSE(devil->getAnimation()->isPlaying());
    devil->getAnimation()->play("fly", -1);
    step(3.0f);
    EXPECT_TRUE(devil->getAnimation()->isPlaying());
    devil->dispose();
    devil->removeFromParentAndCleanup(true);
}

TEST_F(FallingAssets, TheStarsFlightNamesAnArmatureAndClipWithItsScales) {
    rapidjson::Document table;
    ASSERT_TRUE(JsonTool::loadJson("data/bubbleInfo.json", table));
    const rapidjson::Value& fly = table["Star"]["fly"];
    ASSERT_TRUE(fly.IsObject());
    EXPECT_GT(JsonTool::GetFloat(fly, "scale", 0.0f), 0.0f);
    EXPECT_GT(JsonTool::GetFloat(fly, "timeScale", 0.0f), 0.0f);
    auto* factory = engine::skeletal::Factory::getInstance();
    ASSERT_NE(factory->loadSkeletonData("dragon/bubble/bubble_ske.json"), nullptr);
    engine::skeletal::ArmatureDisplay* star = factory->buildArmatureDisplay(JsonTool::GetString(fly, "file", ""));
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->getAnimation()->hasAnimation(JsonTool::GetString(fly, "name", "")));
    star->dispose();
}

}  // namespace
}  // namespace quorvane
