// The bubble assets: every armature, slot, animation, sprite frame, particle and picture that
// the bubble code and the bubble table name exists where the game looks it up, loaded the way
// the boot screen loads the resource groups.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/timeline.h"
#include "engine/widget.h"
#include "game/bubble_kinds.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

namespace kinds = bubble_kinds;

const char* const kGroups[] = {"main", "common", "map", "game"};

const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value null;
    if (!object.IsObject()) return null;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? null : it->value;
}

std::vector<std::string> strings(const rapidjson::Value& value) {
    std::vector<std::string> list;
    if (value.IsString()) list.emplace_back(value.GetString());
    if (value.IsArray()) {
        for (const rapidjson::Value& v : value.GetArray()) {
            if (v.IsString()) list.emplace_back(v.GetString());
        }
    }
    return list;
}

class BubbleAssets : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(JsonTool::loadJson("data/bubbleInfo.json", table));
        ASSERT_TRUE(JsonTool::loadJson("data/ui_texture.json", groups));
        // What the boot screen loads of every group: skeletal data and sprite frames.
        for (const char* group : kGroups) {
            for (const std::string& base : strings(member(member(groups, "dragonBones"), group))) {
                if (!engine::FileUtils::getInstance().isFileExist(base + "_ske.json")) continue;
                EXPECT_NE(engine::skeletal::Factory::getInstance()->loadSkeletonData(base + "_ske.json"), nullptr) << base;
                EXPECT_NE(engine::skeletal::Factory::getInstance()->loadTextureAtlasData(base + "_tex.json"), nullptr)
                    << base;
            }
            for (const std::string& sheet : strings(member(member(groups, "plist"), group))) {
                if (engine::FileUtils::getInstance().isFileExist(sheet)) {
                    EXPECT_TRUE(director->getSpriteFrameCache()->addSpriteFramesWithFile(sheet)) << sheet;
                }
            }
        }
    }

    // Whether a resource group of the table lists the path.
    bool listed(const char* table, const std::string& path) const {
        return testsupport::resourceListed(groups, table, nullptr, path);
    }

    bool hasFrame(const std::string& name) const {
        return director->getSpriteFrameCache()->getSpriteFrameByName(name) != nullptr;
    }

    rapidjson::Document table;
    rapidjson::Document groups;
};

TEST_F(BubbleAssets, TheTablePassesItsLoadCheckAndItsArmaturesExist) {
    std::string error;
    EXPECT_TRUE(kinds::checkTable(table, error)) << error;
    EXPECT_TRUE(kinds::checkArmatures(table, error)) << error;
    EXPECT_EQ(table.MemberCount(), static_cast<rapidjson::SizeType>(kinds::kCount));
    // The data the check relies on is what the game loads: the "game" group's skeletal data.
    EXPECT_TRUE(listed("dragonBones", "dragon/bubble/bubble"));
    EXPECT_TRUE(listed("dragonBonesName", "bubble"));
}

// One row per name the bubble code looks up by string, in the data it is looked up in.
TEST_F(BubbleAssets, EveryNameTheCodeLooksUpExists) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    int armatures = 0;
    for (const kinds::ArmatureNeeds* needs = kinds::armatureNeedsBegin(); needs != kinds::armatureNeedsEnd(); ++needs) {
        const rapidjson::Value& entry = member(table, kinds::name(needs->kind));
        for (const std::string& file : strings(member(entry, "file"))) {
            engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(file);
            ASSERT_NE(display, nullptr) << kinds::name(needs->kind) << " " << file;
            ++armatures;
            for (const char* const* a = needs->animations; *a; ++a) {
                EXPECT_TRUE(display->getAnimation()->hasAnimation(*a)) << file << " " << *a;
            }
            if (needs->slot) {
                engine::skeletal::Slot* slot = display->getArmature()->getSlot(needs->slot);
                ASSERT_NE(slot, nullptr) << file << " " << needs->slot;
                EXPECT_GE(static_cast<int>(slot->getDisplayCount()), needs->displays) << file;
                // The displays the behaviours pick exist and can be shown.
                for (int i = 0; i < needs->displays; ++i) EXPECT_TRUE(slot->setDisplayIndex(i)) << file << " " << i;
            }
        }
    }
    EXPECT_GE(armatures, 19);

    engine::skeletal::ArmatureDisplay* halo = factory->buildArmatureDisplay(kinds::kHaloArmature);
    ASSERT_NE(halo, nullptr);
    EXPECT_TRUE(halo->getAnimation()->hasAnimation(kinds::kDie));

    // The witch cover shows the colour it holds.
    for (int colour = 0; colour < 6; ++colour) EXPECT_TRUE(hasFrame(kinds::devilFrame(colour))) << colour;

    // Particles and the trail picture, where the boot screen loads them.
    for (const char* fx : {kinds::kFireTailFile, kinds::kInfectFile}) {
        EXPECT_NE(engine::ParticleSystem::create(fx), nullptr) << fx;
    }
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(kinds::kTrailTexture));
    EXPECT_TRUE(listed("texture", kinds::kTrailTexture));
    EXPECT_TRUE(listed("texture", "ui/bubble.png"));
    EXPECT_TRUE(listed("plist", "ui/bubble.plist"));
}

// What the table itself names: sprite frames, armatures of "fly" flights and board effects.
TEST_F(BubbleAssets, EveryNameTheTableGivesExists) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (int kind = 0; kind < kinds::kCount; ++kind) {
        const char* name = kinds::name(kind);
        const rapidjson::Value& entry = member(table, name);
        const std::string type = JsonTool::GetString(entry, "type", "");
        for (const std::string& file : strings(member(entry, "file"))) {
            if (type == "frame") {
                EXPECT_TRUE(hasFrame(file)) << name << " " << file;
            } else if (type == "dragon") {
                EXPECT_NE(factory->buildArmatureDisplay(file), nullptr) << name << " " << file;
            }
        }
        const rapidjson::Value& fly = member(entry, kinds::kFly);
        if (member(fly, "file").IsString()) {
            engine::skeletal::ArmatureDisplay* flight = factory->buildArmatureDisplay(member(fly, "file").GetString());
            ASSERT_NE(flight, nullptr) << name;
            EXPECT_TRUE(flight->getAnimation()->hasAnimation(JsonTool::GetString(fly, "name", ""))) << name;
            EXPECT_GT(JsonTool::GetFloat(fly, "scale", 0.0f), 0.0f) << name;
            EXPECT_GT(JsonTool::GetFloat(fly, "timeScale", 0.0f), 0.0f) << name;
        }
        for (const char* effect : {"die", "hit"}) {
            const rapidjson::Value& e = member(entry, effect);
            const std::string effectType = JsonTool::GetString(e, "type", "");
            if (effectType == "particle") {
                for (const std::string& file : strings(member(e, "file"))) {
                    EXPECT_NE(engine::ParticleSystem::create(file), nullptr) << name << " " << effect << " " << file;
                }
            } else if (effectType == "dragon") {
                for (const std::string& file : strings(member(e, "file"))) {
                    engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(file);
                    ASSERT_NE(display, nullptr) << name << " " << effect << " " << file;
                    EXPECT_TRUE(display->getAnimation()->hasAnimation(JsonTool::GetString(e, "name", effect)));
                }
            } else {
                EXPECT_TRUE(effectType.empty() || effectType == "prefab") << name << " " << effect;
                if (effectType == "prefab") {
                    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(JsonTool::GetString(e, "file", "")));
                }
            }
        }
    }
    // The star's flight to the goal display has its own scale and speed.
    const rapidjson::Value& star = member(member(table, "Star"), kinds::kFly);
    EXPECT_TRUE(member(star, "scale").IsNumber());
    EXPECT_TRUE(member(star, "timeScale").IsNumber());
}

// What a shot's cycle looks up by name, found where the boot screen loads it: the effect
// armatures with their clips, the praise banners' frames, and the prefab effects of the table
// with their two pictures and a clip named after the effect.
TEST_F(BubbleAssets, EveryNameTheShotsCycleLooksUpIsLoadedByTheBoot) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    const std::pair<const char*, const char*> clips[] = {
        {"ClearEft", "die"}, {"LightDie", "die"}, {"LightSpot", "idle"}, {"LightSpot", "die"}};
    for (const auto& [armature, clip] : clips) {
        engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(armature);
        ASSERT_NE(display, nullptr) << armature;
        EXPECT_TRUE(display->getAnimation()->hasAnimation(clip)) << armature << " " << clip;
        display->dispose();
    }
    for (const char* word : {"good", "great", "excellent", "amazing"}) {
        EXPECT_TRUE(hasFrame(std::string("wordart_") + word + ".png")) << word;
    }
    int prefabs = 0;
    for (int kind = 0; kind < kinds::kCount; ++kind) {
        for (const char* effect : {"die", "hit"}) {
            const rapidjson::Value& e = member(member(table, kinds::name(kind)), effect);
            if (JsonTool::GetString(e, "type", "") != "prefab") continue;
            ++prefabs;
            const std::string file = JsonTool::GetString(e, "file", "");
            engine::Node* prefab = engine::LayoutLoader::load(file);
            ASSERT_NE(prefab, nullptr) << file;
            for (const char* image : {"Img1", "Img2"}) {
                EXPECT_NE(dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab, image)), nullptr)
                    << file << " " << image;
            }
            engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(file);
            ASSERT_NE(timeline, nullptr) << file;
            EXPECT_TRUE(timeline->hasClip(effect)) << file << " " << effect;
        }
    }
    EXPECT_GE(prefabs, 1);
}

}  // namespace
}  // namespace quorvane
