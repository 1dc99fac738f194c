// The island map's assets: its layout and prefabs have the widgets the map, its islands, its
// balloon and the pooled level button look up and the clips they play; every picture is a frame
// of the resource groups' sheets; each island's buttons stand within its height; and the
// armatures the map builds have their clips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/layout_loader.h"
#include "engine/list_view.h"
#include "engine/scroll_view.h"
#include "tests/assets/layout_checks.h"
#include "ui/map_node.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// The names are built once, one for each key from 0 up to kKeys - 1, so key 0 gives
// prefabs/IsLand_0.csb. The strings stay in place for the whole run, and layouts() relies on that
// when it takes pointers into them.
const std::vector<std::string>& islandFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int key = 0; key < MapNode::kKeys; ++key) out.push_back("prefabs/IsLand_" + std::to_string(key) + ".csb");
        return out;
    }();
    return files;
}

// This returns a new vector on each call, since the island entries are added to the fixed ones in
// a loop. A range-based for over the result keeps it alive until the loop ends.
std::vector<LayoutCase> layouts() {
    std::vector<LayoutCase> cases = {
        {"ui/MapUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel", Kind::Layout},
          {"UIPanel", Kind::Layout},
          {"UIPanel/MapScrollView", Kind::Widget},
          {"UIPanel/MapScrollView/HeadIconNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/LotteryBtn/TipNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/OnlineBtn/TipNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/OnlineBtn/Timer", Kind::Text},
          {"UIPanel/CDPanel/DownNode/FlowerBtn/TipNode", Kind::Node},
          {"UIPanel/CDPanel/DownNode/MusicBtn/Selected", Kind::Node},
          {"UIPanel/CDPanel/DownNode/SoundBtn/Selected", Kind::Node},
          {"SetBtn", Kind::Button},
          {"ShopBtn", Kind::Button},
          {"UIPanel/RUPanel/MenuListView", Kind::Widget},
          {"UIPanel/LUPanel/StarBtn", Kind::Button},
          {"UIPanel/LUPanel/StarBtn/BoxNode", Kind::Node},
          {"UIPanel/LUPanel/StarBtn/Bar", Kind::LoadingBar},
          {"UIPanel/LUPanel/StarBtn/Info", Kind::Text},
          {"UIPanel/LUPanel/CrownBtn", Kind::Button},
          {"UIPanel/LUPanel/CrownBtn/BoxNode", Kind::Node},
          {"UIPanel/LUPanel/CrownBtn/Bar", Kind::LoadingBar},
          {"UIPanel/LUPanel/CrownBtn/Info", Kind::Text},
          {"BlackPanel", Kind::Layout}}},
        {"prefabs/LevelNode.csb",
         {"unlock"},
         {{"Level", Kind::ImageView},
          {"Level/Icon", Kind::ImageView},
          {"Level/Crown", Kind::Node},
          {"Num", Kind::Text},
          {"Star_0", Kind::ImageView},
          {"Star_1", Kind::ImageView},
          {"Star_2", Kind::ImageView}}},
        {"prefabs/LevelButton.csb",
         {"reward"},
         {{"Level", Kind::ImageView},
          {"Level/Num", Kind::Text},
          {"Level/Icon_USE", Kind::ImageView},
          {"Level/Star0", Kind::ImageView},
          {"Level/Star1", Kind::ImageView},
          {"Level/Star2", Kind::ImageView}}},
        {"prefabs/HeadIcon.csb", {"shake"}, {}},
        {"prefabs/MapUIDown.csb", {"show", "hide"}, {}},
        {"prefabs/TipNode.csb", {"tip"}, {}},
        {"prefabs/ComeSoon.csb", {}, {}},
        {"prefabs/ObtainCrown.csb", {"complete"}, {{"Light", Kind::Node}}},
        {"prefabs/BalloonNode.csb", {"idle"}, {{"Balloon", Kind::ImageView}}},
    };
    for (int key = 0; key < MapNode::kKeys; ++key) {
        // The pointer from c_str() leads into the static strings of islandFiles(), so it is still
        // valid after this function returns. A name put together in a local string here would be
        // gone by then. Islands ask for no clips, so the second list stays empty.
        LayoutCase island{islandFiles()[static_cast<size_t>(key)].c_str(), {}, {}};
        // Slot 0 adds LevelNode_0/Level and LevelNode_0/Num, and so on for each slot, so every
        // island must carry the full set of buttons.
        for (int slot = 0; slot < MapNode::kSlots; ++slot) {
            const std::string button = "LevelNode_" + std::to_string(slot);
            island.widgets.push_back({button + "/Level", Kind::ImageView});
            island.widgets.push_back({button + "/Num", Kind::Text});
        }
        cases.push_back(island);
    }
    return cases;
}

// The layout and frame tests look their pictures up in the preloaded sheets, and the last test
// needs the skeletal data.
class MapAssets : public AssetFixture<Preload::SheetsAndSkeletal> {};

TEST_F(MapAssets, TheLayoutsHaveTheWidgetsClipsAndPicturesTheMapUses) {
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
    // The map scrolls vertically over its whole content; the menu is a list.
    engine::Node* map = engine::LayoutLoader::load("ui/MapUI.csb");
    ASSERT_NE(map, nullptr);
    // The table asks only for a Widget under this name, so the cast is what proves the exact
    // class. It gives null both for a missing node and for one of another class.
    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(map->findChildByNameDepthFirst("MapScrollView"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), engine::ui::ScrollView::Direction::Vertical);
    EXPECT_TRUE(scroll->isTouchEnabled());
    // The size is compared exactly, so a map whose content grows or shrinks needs this number
    // changed along with its layout.
    EXPECT_EQ(scroll->getInnerContainerSize(), engine::Size(1080, 50850));
    EXPECT_NE(dynamic_cast<engine::ui::ListView*>(map->findChildByNameDepthFirst("MenuListView")), nullptr);
}

// The pictures the code loads by name, not named in any layout.
TEST_F(MapAssets, EveryFrameTheIslandsAndButtonsLoadIsInASheet) {
    // These thirteen names are fixed; the loop below adds one icon for each level kind, such as
    // LevelIconStar.png, which makes eighteen frames to find.
    std::vector<std::string> frames = {"uiLevel(0).png", "uiLevel(1).png", "uiLevel(2).png", "uiLevel(3).png",
                                       "uiLevel(4).png", "uiMap(7).png",   "uiMap(8).png",   "lockedBtn.png",
                                       "StarBg.png",     "Box_Claimed.png", "Box_Locked.png", "uiCom(4).png",
                                       "uiCom(5).png"};
    for (const char* kind : {"Star", "Bird", "Sprite", "Animal", "Witch"}) frames.push_back(std::string("LevelIcon") + kind + ".png");
    for (const std::string& frame : frames) EXPECT_TRUE(hasFrame(frame)) << frame;
    // The cloud picture is looked for as a file of its own, not as a frame of a sheet, so hasFrame
    // would be the wrong question here.
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist("res/maps/MapCloud.png"));
}

// The balloon's picture is the map's touch target; in a level the help elf carries the same
// prefab over the board, where it must take no touch.
TEST_F(MapAssets, TheBalloonsPictureTakesNoTouchOfItsOwn) {
    engine::Node* balloon = engine::LayoutLoader::load("prefabs/BalloonNode.csb");
    ASSERT_NE(balloon, nullptr);
    // The whole prefab is walked, not only the node named Balloon, because one touch widget
    // anywhere in it would be enough to take a touch.
    forEachNode(balloon, [](engine::Node* node) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) {
            EXPECT_FALSE(widget->isTouchEnabled()) << node->getName();
        }
    });
}

TEST_F(MapAssets, EachIslandsButtonsStandWithinItsHeightAndOnlyTheirPicturesTakeTouches) {
    for (int key = 0; key < MapNode::kKeys; ++key) {
        SCOPED_TRACE(key);
        engine::Node* island = engine::LayoutLoader::load(islandFiles()[static_cast<size_t>(key)]);
        ASSERT_NE(island, nullptr);
        for (int slot = 0; slot < MapNode::kSlots; ++slot) {
            // The number in the name is the slot, so the buttons must be named from LevelNode_0
            // upwards without a gap. The ASSERT below guards the position reads.
            engine::Node* button = island->findChildByNameDepthFirst("LevelNode_" + std::to_string(slot));
            ASSERT_NE(button, nullptr);
            // Both bounds are strict: a button exactly at the bottom, or exactly at the height
            // getH gives for this key, fails. The height is asked for each key, so islands may
            // differ.
            EXPECT_GT(button->getPositionY(), 0.0f);
            EXPECT_LT(button->getPositionY(), MapNode::getH(key));
            // Half of 810 is 405, so a limit of 400 on either side of the middle stays 5 inside
            // that width. A button at -400 passes and one at 401 fails. The position is that of
            // the node itself, not of the edge of its picture.
            EXPECT_LE(std::abs(button->getPositionX()), 400.0f) << "within the 810 wide middle of the content";
        }
        // The loop proves that the expected buttons are there, and this line that they end at
        // LevelNode_4. Both can hold only while kSlots is at most 5.
        EXPECT_EQ(island->findChildByNameDepthFirst("LevelNode_5"), nullptr);
        forEachNode(island, [](engine::Node* node) {
            auto* widget = dynamic_cast<engine::ui::Widget*>(node);
            // Widgets that take no touch may have any name. One that does must be called Level,
            // the picture under each button, so a touch-enabled number or decoration is reported.
            if (widget && widget->isTouchEnabled()) {
                EXPECT_EQ(node->getName(), "Level");
            }
        });
    }
}

TEST_F(MapAssets, TheArmaturesHaveTheClipsTheMapPlays) {
    // The slot list is left out of these entries and so starts empty. CrownBox and StarBox are
    // also asked for fall, open and exit by the level screens' test, so a change to either has to
    // keep the clips of both places.
    const std::vector<ArmatureCase> armatures = {
        {"StarterPack", {"idle1", "change1", "idle2", "change2"}},
        {"SpecialPack", {"idle1", "change1", "idle2", "change2"}},
        {"CrownBox", {"idle", "fly"}},
        {"StarBox", {"idle", "fly"}},
    };
    for (const ArmatureCase& expected : armatures) ASSERT_NO_FATAL_FAILURE(checkArmature(expected));
}

}  // namespace
}  // namespace quorvane
