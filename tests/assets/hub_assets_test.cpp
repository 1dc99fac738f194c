// The farm hub's assets: its layout and prefabs have the widgets the hub looks up and the clips
// it plays, their pictures are frames of the resource groups' sheets, the armatures have the
// clips the hub plays, and every skeletal file the resource groups name is there.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/layout_loader.h"
#include "engine/list_view.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// These tests hold the farm hub's assets against tables of what the hub needs. Before each test
// the fixture loads the sprite sheets and skeletal data of every resource group, and afterwards it
// destroys the director and the skeletal factory, so no test relies on what another loaded. The
// layout table is built once, on the first call, and its rows go through checkLayout; the armature
// rows go through checkArmature. A path such as "SetBtn" matches at any depth, because each name
// is searched for anywhere below the one before it.
const std::vector<LayoutCase>& layouts() {
    static const std::vector<LayoutCase> cases = {
        {"ui/FarmUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel", Kind::Layout},
          {"UIPanel", Kind::Layout},
          {"UIPanel/CDPanel/DownNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/StartBtn", Kind::Button},
          {"UIPanel/CDPanel/DownNode/StartBtn/Level", Kind::Text},
          {"UIPanel/CDPanel/DownNode/LotteryBtn/TipNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/DailyBtn/TipNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/ShopBtn", Kind::Button},
          {"UIPanel/CDPanel/DownNode/MoreBtn", Kind::Button},
          {"UIPanel/RUPanel/MenuListView", Kind::Widget},
          {"SetBtn", Kind::Button},
          {"FlowerBtn", Kind::Button},
          {"StarBtn", Kind::Button},
          {"UIPanel/LUPanel/CrownBtn", Kind::Button},
          {"UIPanel/LUPanel/CrownBtn/BoxNode", Kind::Node},
          {"UIPanel/LUPanel/CrownBtn/Bar", Kind::LoadingBar},
          {"UIPanel/LUPanel/CrownBtn/Info", Kind::Text},
          {"BlackPanel", Kind::Layout}}},
        {"prefabs/TipNode.csb", {"tip"}, {}},
        {"prefabs/ObtainCrown.csb", {"complete"}, {{"Light", Kind::Node}}},
        {"prefabs/LandNode.csb", {"idle", "unlock", "plant"}, {{"Plant", Kind::ImageView}, {"Num", Kind::Text}}},
    };
    return cases;
}

// skeletalGroup() is not overridden, so it stays null and the data of every group is preloaded.
// The armature tests below load nothing themselves and depend on this.
class HubAssets : public AssetFixture<Preload::SheetsAndSkeletal> {};

TEST_F(HubAssets, TheLayoutsHaveTheWidgetsClipsAndPicturesTheHubUses) {
    // A layout that does not load ends the test here, while a missing widget, clip or picture is
    // only recorded and the remaining rows still run.
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
    // The crown's light is a particle system the hub can stop; the menu is a list.
    engine::Node* crown = engine::LayoutLoader::load("prefabs/ObtainCrown.csb");
    ASSERT_NE(crown, nullptr);
    // The table can only ask for a Node here, as Kind has no value for particle systems or lists,
    // so the exact types are cast for separately. A missing node gives a null cast and fails too.
    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(crown->findChildByNameDepthFirst("Light")), nullptr);
    engine::Node* hub = engine::LayoutLoader::load("ui/FarmUI.csb");
    ASSERT_NE(hub, nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::ListView*>(hub->findChildByNameDepthFirst("MenuListView")), nullptr);
}

// Checks the count from both sides: with 3 flowers, LandNode_0 to LandNode_2 must exist and
// LandNode_3 must not. A flower added to the table therefore needs its land in the layout as well.
TEST_F(HubAssets, OneLandPerFlowerOfTheRoomLiesInTheCentrePanel) {
    const rapidjson::Document room = load("data/flowerRoom.json");
    ASSERT_TRUE(room.HasMember("flowers") && room["flowers"].IsArray());
    engine::Node* hub = engine::LayoutLoader::load("ui/FarmUI.csb");
    ASSERT_NE(hub, nullptr);
    engine::Node* centre = hub->findChildByNameDepthFirst("CenterPanel");
    ASSERT_NE(centre, nullptr);
    const int flowers = static_cast<int>(room["flowers"].Size());
    for (int i = 0; i < flowers; ++i) {
        engine::Node* land = centre->findChildByNameDepthFirst("LandNode_" + std::to_string(i));
        ASSERT_NE(land, nullptr) << i;
        // isKind is false for null, so a land without this child fails the expectation instead of
        // crashing.
        EXPECT_TRUE(isKind(land->findChildByNameDepthFirst("Plant"), Kind::ImageView)) << i;
        EXPECT_TRUE(isKind(land->findChildByNameDepthFirst("Num"), Kind::Text)) << i;
    }
    EXPECT_EQ(centre->findChildByNameDepthFirst("LandNode_" + std::to_string(flowers)), nullptr);
}

TEST_F(HubAssets, TheArmaturesHaveTheClipsTheHubPlays) {
    const std::vector<ArmatureCase> armatures = {
        {"StarterPack", {"idle1", "change1", "idle2", "change2"}},
        {"SpecialPack", {"idle1", "change1", "idle2", "change2"}},
        {"CrownBox", {"idle", "fly", "fall", "open", "exit"}},
        {"StarBox", {"idle", "fly", "fall", "open", "exit"}},
        {"Finger", {"idle"}},
        {"Cat", {"idle"}},
    };
    for (const ArmatureCase& expected : armatures) ASSERT_NO_FATAL_FAILURE(checkArmature(expected));
}

// The boot screen loads each of these; none may be missing.
TEST_F(HubAssets, EverySkeletalFileTheResourceGroupsNameLoads) {
    const std::vector<std::string> bases = testsupport::resourceEntries(table, "dragonBones");
    const std::vector<std::string> names = testsupport::resourceEntries(table, "dragonBonesName");
    // The two lists are paired by position, names[i] belonging to bases[i]. Unequal lengths must
    // stop the test, or the loop could index past the end of names.
    ASSERT_EQ(bases.size(), names.size());
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (size_t i = 0; i < bases.size(); ++i) {
        SCOPED_TRACE(bases[i]);
        // The fixture ignores the results of its loads, so a file that failed shows up here, as
        // does a listed name under which the factory holds no data.
        EXPECT_NE(factory->getSkeletonData(names[i]), nullptr);
        EXPECT_NE(factory->getTextureAtlasData(names[i]), nullptr);
    }
}

}  // namespace
}  // namespace quorvane
