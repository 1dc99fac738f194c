// The assets of the online gifts, the task board, the magic school and the potion info: every
// layout and prefab they load has the widgets they look up and the clips they play, every picture
// a layout shows and every sprite frame they name is in a sheet of the resource groups, the
// widgets they touch take touches and carry their tags, and their texts exist in each language.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "data/local_data.h"
#include "engine/layout_loader.h"
#include "engine/sprite_frame.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// The order counts: the touch test expects the widget at index i to carry the tag StarPotion + i,
// so the names must stay in the order of the item ids. They also build the node names
// ("Potion_StarPotion") and the frames of the second pictures ("StarPotionEmpty.png").
const char* const kPotions[] = {"StarPotion", "BirdPotion", "SpritePotion", "AnimalPotion", "WitchPotion"};

// The first three entries must stay the online, task and magic layouts in that order, since the
// loops after the table add the numbered rows to out[0], out[1] and out[2] by position.
std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> out = {
        {"ui/OnlineUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/GetBtn", Kind::Button},
          {"CenterPanel/InfoPanel/VideoBtn", Kind::Button},
          {"CenterPanel/InfoPanel/Timer", Kind::Text},
          {"ExitBtn", Kind::Button}}},
        {"ui/TaskUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/TaskInfo", Kind::Text},
          {"CenterPanel/InfoPanel/OperaBtn", Kind::ImageView},
          {"CenterPanel/InfoPanel/OperaBtn/Text", Kind::Text},
          {"CenterPanel/InfoPanel/TaskTimer", Kind::Text},
          {"ExitBtn", Kind::Button}}},
        {"ui/MagicUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"UIPanel", Kind::Layout}, {"UIPanel/DownPanel/Locked", Kind::Node}, {"ExitBtn", Kind::Button}}},
        {"prefabs/MagicMake.csb",
         {},
         {{"MakeNode/Icon", Kind::ImageView},
          {"PotionInfo_0/Icon", Kind::ImageView},
          {"PotionInfo_0/NeedInfo", Kind::Text},
          {"PotionInfo_1/Icon", Kind::ImageView},
          {"PotionInfo_1/NeedInfo", Kind::Text},
          {"MakeBtn", Kind::Button},
          {"MakeBtn/Info", Kind::Text},
          {"MakeBtn/Timer", Kind::Text},
          {"MakeBtn/VideoTip", Kind::Node}}},
        {"prefabs/MakePropNode.csb", {"idle", "reset"}, {{"Icon", Kind::ImageView}}},
        {"prefabs/VideoNode.csb", {"idle"}, {}},
        {"ui/PotionInfoUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel/Icon", Kind::ImageView},
          {"CenterPanel/InfoPanel/Name", Kind::Text},
          {"CenterPanel/InfoPanel/Info", Kind::Text},
          {"CenterPanel/InfoPanel/GoBtn", Kind::Button},
          {"ExitBtn", Kind::Button}}},
    };
    // Four rows, Online_0 to Online_3, with four widgets each add 16 entries to the online layout.
    for (int i = 0; i < 4; ++i) {
        const std::string row = "CenterPanel/InfoPanel/Online_" + std::to_string(i);
        for (const auto& [name, kind] : std::vector<std::pair<const char*, Kind>>{
                 {"Lock", Kind::Node}, {"Get", Kind::Node}, {"Time", Kind::Text}, {"Num", Kind::Text}}) {
            out[0].widgets.push_back({row + "/" + name, kind});
        }
    }
    // The task table's tasks have three goals.
    for (int i = 0; i < 3; ++i) {
        // TaskInfo_0 to TaskInfo_2 are the goal rows, six widgets each. The plain TaskInfo in the
        // table above is a text of its own and not one of them.
        const std::string row = "CenterPanel/InfoPanel/TaskInfo_" + std::to_string(i);
        for (const auto& [name, kind] : std::vector<std::pair<const char*, Kind>>{{"TaskIcon", Kind::ImageView},
                                                                                  {"RewardIcon", Kind::ImageView},
                                                                                  {"RewardNum", Kind::Text},
                                                                                  {"Complete", Kind::Button},
                                                                                  {"Bar", Kind::LoadingBar},
                                                                                  {"TaskNum", Kind::Text}}) {
            out[1].widgets.push_back({row + "/" + name, kind});
        }
    }
    // The four panels are asked for as plain nodes; the widgets of a making slot are checked
    // apart, through the case of prefabs/MagicMake.csb.
    for (int s = 0; s < 4; ++s) out[2].widgets.push_back({"UIPanel/MakePanel_" + std::to_string(s), Kind::Node});
    return out;
}

// The body is empty because the tests need nothing beyond the base fixture, asked here to preload
// the sheets.
class SideScreenAssets : public AssetFixture<Preload::Sheets> {};

TEST_F(SideScreenAssets, EveryLayoutHasTheWidgetsClipsAndPicturesItsScreenUses) {
    // A fatal assertion inside a helper leaves just that helper. The wrapper carries it out to the
    // test, so the loop stops at the first layout that fails fatally.
    for (const LayoutCase& expected : layoutCases()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
}

TEST_F(SideScreenAssets, TheTouchedWidgetsTakeTouchesAndThePotionButtonsCarryTheirItems) {
    engine::Node* school = engine::LayoutLoader::load("ui/MagicUI.csb");
    ASSERT_NE(school, nullptr);
    for (int i = 0; i < 5; ++i) {
        // The search goes by name through the whole tree, so a potion may sit at any depth. The
        // cast gives null both for a missing node and for one that is no widget, and the assertion
        // after it covers the two together.
        auto* potion =
            dynamic_cast<engine::ui::Widget*>(school->findChildByNameDepthFirst(std::string("Potion_") + kPotions[i]));
        ASSERT_NE(potion, nullptr) << kPotions[i];
        EXPECT_TRUE(potion->isTouchEnabled()) << kPotions[i];
        // For i = 2, Potion_SpritePotion must have the tag StarPotion + 2. Moving an entry of
        // kPotions or an id of the enum breaks this match.
        EXPECT_EQ(potion->getTag(), StarPotion + i) << kPotions[i];
    }
    engine::Node* slot = engine::LayoutLoader::load("prefabs/MagicMake.csb");
    ASSERT_NE(slot, nullptr);
    // The layout table checks the kind of these widgets and says nothing of touches; two of the
    // three are image views, so the flag is tested by itself.
    for (const char* path : {"PotionInfo_0/Icon", "PotionInfo_1/Icon", "MakeBtn"}) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(findPath(slot, path));
        ASSERT_NE(widget, nullptr) << path;
        EXPECT_TRUE(widget->isTouchEnabled()) << path;
    }
    engine::Node* board = engine::LayoutLoader::load("ui/TaskUI.csb");
    ASSERT_NE(board, nullptr);
    // OperaBtn is an ImageView in the layout table despite its name, hence the cast to the common
    // Widget base and not to a button.
    auto* opera = dynamic_cast<engine::ui::Widget*>(findPath(board, "CenterPanel/InfoPanel/OperaBtn"));
    ASSERT_NE(opera, nullptr);
    EXPECT_TRUE(opera->isTouchEnabled());
}

TEST_F(SideScreenAssets, TheSpriteFramesTheScreensNameAreInTheSheets) {
    for (const char* frame : {"magicUI(7).png", "magicUI(8).png", "magicUI(11).png", "commonBtn(1).png",
                              "commonBtn(4).png", "Gold.png", "Heart.png"}) {
        EXPECT_TRUE(hasFrame(frame)) << frame;
    }
    // Both ends are included, so every id from MagicArray to WitchPotion needs a frame called
    // after its item name. An id added between them needs its picture in a sheet as well.
    for (int id = MagicArray; id <= WitchPotion; ++id) EXPECT_TRUE(hasFrame(itemName(id) + ".png")) << itemName(id);
    for (const char* potion : kPotions) EXPECT_TRUE(hasFrame(std::string(potion) + "Empty.png")) << potion;
    // The name table goes on after the items: type 0 is kNames[kItemCount] and the last is
    // kNames[kNameCount - 1]. The language test walks the same range for the texts.
    for (int type = 0; type < LocalData::kNameCount - kItemCount; ++type) {
        const std::string name = LocalData::kNames[kItemCount + type];
        EXPECT_TRUE(hasFrame(name + ".png")) << name;
    }
    // The sheet comes with the boot's groups, its texture too.
    EXPECT_TRUE(testsupport::resourceListed(table, "plist", "game", "ui/side.plist"));
    EXPECT_TRUE(testsupport::resourceListed(table, "texture", "game", "ui/side.png"));
}

TEST_F(SideScreenAssets, TheTextsAreInEveryLanguage) {
    for (const char* lang : {"en", "de"}) {
        const rapidjson::Document texts = load(std::string("data/") + lang + "/ui.json");
        // Five fixed keys, joined below by the names that follow the items in the name table, so a
        // new name there needs a text in both languages.
        std::vector<std::string> keys = {"Get", "Continue", "End", "Make", "Speed"};
        for (int type = 0; type < LocalData::kNameCount - kItemCount; ++type)
            keys.push_back(LocalData::kNames[kItemCount + type]);
        for (const std::string& key : keys) {
            // HasMember must come first, because rapidjson's operator[] asserts on a missing
            // member. The check is fatal as the lines after the loop read "End" without asking
            // again.
            ASSERT_TRUE(texts.HasMember(key.c_str()) && texts[key.c_str()].IsString()) << lang << " " << key;
        }
        // The time left goes in by substitution: the text has its one place for it.
        const std::string end = texts["End"].GetString();
        EXPECT_NE(end.find("%s"), std::string::npos) << lang;
        // First and last percent sign at the same place means there is one, and the line above
        // makes it the one of "%s". A text like "50% %s" has them at 2 and 4 and fails.
        EXPECT_EQ(end.find('%'), end.rfind('%')) << lang;
    }
}

}  // namespace
}  // namespace quorvane
