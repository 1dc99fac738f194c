// The flowers' assets: the layouts and prefabs of the hub's flowers, the flower room and its two
// dialogs have the widgets and clips their screens look up, their pictures are frames of the
// resource groups' sheets, the particles load, and every flower of data/flowerRoom.json has the
// armatures of its levels, with their idle clips, in the map group's skeletal files.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using namespace layout_checks;

std::vector<Widget> potWidgets(const std::string& pot) {
    return {{pot, Kind::Node},
            {pot + "/Timer", Kind::Text},
            {pot + "/Percent", Kind::Text},
            {pot + "/SpeedBtn", Kind::Button},
            {pot + "/UnlockBtn", Kind::Button},
            {pot + "/UnlockBtn/Num", Kind::Text},
            {pot + "/GrowBtn", Kind::Button}};
}

const std::vector<LayoutCase>& layouts() {
    static const std::vector<LayoutCase> cases = [] {
        LayoutCase room{"ui/FlowerRoomUI.csb",
                        {"enter", "exit"},
                        {{"CenterPanel", Kind::Layout},
                         {"UIPanel", Kind::Layout},
                         {"UIPanel/TopPanel/StarPanel/Num", Kind::Text},
                         {"UIPanel/TopPanel/GoldPanel/Num", Kind::Text},
                         {"UIPanel/FlowerShelfPanel", Kind::Node},
                         {"MapBtn", Kind::Button},
                         {"AddGoldBtn", Kind::Button}}};
        for (int floor = 0; floor < 3; ++floor) {
            for (int pot = 0; pot < 3; ++pot) {
                const std::string path =
                    "UIPanel/FlowerShelfPanel/Floor_" + std::to_string(floor) + "/Pot_" + std::to_string(pot);
                for (const Widget& w : potWidgets(path)) room.widgets.push_back(w);
            }
        }
        return std::vector<LayoutCase>{
            room,
            {"ui/FlowerSpeedUI.csb",
             {"enter", "exit"},
             {{"CenterPanel/InfoPanel", Kind::Node},
              {"SpeedBtn", Kind::Button},
              {"CenterPanel/InfoPanel/VideoBtn", Kind::Button},
              {"ExitBtn", Kind::Button}}},
            {"ui/LackStarUI.csb", {"enter", "exit"}, {{"OkBtn", Kind::Button}, {"ExitBtn", Kind::Button}}},
            {"prefabs/GrowNode.csb", {}, {{"Percent", Kind::Text}}},
            {"prefabs/ProduceNode.csb", {}, {{"Produce", Kind::ImageView}, {"Timer", Kind::Text}}},
            {"prefabs/SpeedEffect.csb", {"show"}, {{"Num", Kind::Text}}},
            {"prefabs/LandNode.csb", {"idle", "unlock", "plant"}, {{"Plant", Kind::ImageView}, {"Num", Kind::Text}}},
        };
    }();
    return cases;
}

// The skeletal data of the map group only: the flowers' armatures must be in it.
class FlowerAssets : public AssetFixture<Preload::SheetsAndSkeletal> {
protected:
    const char* skeletalGroup() const override { return "map"; }
    void SetUp() override {
        AssetFixture::SetUp();
        room = load("data/flowerRoom.json");
    }
    // The top level of each flower of the table.
    std::vector<int> topLevels() const {
        std::vector<int> out;
        if (!room.HasMember("flowers") || !room["flowers"].IsArray()) return out;
        for (const auto& entry : room["flowers"].GetArray()) out.push_back(entry["max_lvl"].GetInt());
        return out;
    }
    rapidjson::Document room;
};

TEST_F(FlowerAssets, TheLayoutsHaveTheWidgetsClipsAndPicturesTheFlowerScreensUse) {
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
    // The harvest is a press on the produce picture; the gauge is a frame of the map group.
    engine::Node* produce = engine::LayoutLoader::load("prefabs/ProduceNode.csb");
    ASSERT_NE(produce, nullptr);
    auto* button = dynamic_cast<engine::ui::Widget*>(produce->findChildByNameDepthFirst("Produce"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(hasFrame("uiFarm(2).png"));
    EXPECT_TRUE(testsupport::resourceListed(table, "plist", "map", "ui/flower.plist"));
}

TEST_F(FlowerAssets, TheGuidesFirstPotIsThePotOfTheFirstFlower) {
    // The tutorial's step in the room is found by name from the room's root, depth first.
    engine::Node* root = engine::LayoutLoader::load("ui/FlowerRoomUI.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->findChildByNameDepthFirst("Pot_0"), findPath(root, "Floor_0/Pot_0"));
}

TEST_F(FlowerAssets, TheParticlesLoad) {
    for (const char* file : {"fx/fx_flower_grow.plist", "fx/fx_flower_speed.plist", "fx/fx_star_trail.plist"}) {
        engine::ParticleSystem* fx = engine::ParticleSystem::create(file);
        EXPECT_NE(fx, nullptr) << file;
    }
}

TEST_F(FlowerAssets, EveryFlowerHasTheArmaturesOfItsLevelsWithTheirIdleClips) {
    const std::vector<int> tops = topLevels();
    ASSERT_FALSE(tops.empty());
    // On the hub levels 1 and 2 look alike for every flower, then each flower has its own, by
    // level - 1; in the room each flower below its top level, by its level.
    std::vector<ArmatureCase> cases = {{"flower_0", {"idle_1", "idle_2"}}, {"flower_1", {"idle_1", "idle_2"}}};
    for (size_t id = 0; id < tops.size(); ++id) {
        for (int lvl = 3; lvl <= tops[id]; ++lvl) {
            cases.push_back({"flower_" + std::to_string(id) + "_" + std::to_string(lvl - 1), {"idle_1", "idle_2"}});
        }
        for (int lvl = 1; lvl < tops[id]; ++lvl) {
            cases.push_back({"Flower_" + std::to_string(id) + "_" + std::to_string(lvl), {"idle_0", "idle_1", "idle_2"}});
        }
    }
    cases.push_back({"Finger", {"idle"}});
    // The finger is in the common group.
    loadSkeletalData(table, "common");
    for (const ArmatureCase& expected : cases) ASSERT_NO_FATAL_FAILURE(checkArmature(expected));
}

}  // namespace
}  // namespace quorvane
