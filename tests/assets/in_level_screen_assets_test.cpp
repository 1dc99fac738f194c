// The assets of the in-level display and its pop-ups: every layout and prefab they load has the
// widgets they look up and the clips they play, every sprite frame they name is in a sheet the
// boot screen loads, and the armatures they build have their clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "engine/layout_loader.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using namespace layout_checks;


// What the in-level screens need is kept here as one table, which the first test runs through
// checkLayout; the other tests cover item rows, sprite frames, the tip's touch flags and two
// armatures. The list is made in three steps: the fixed rows, then two cards that share one set of
// widgets, then the prop slots added to the first row. The fixture preloads the sprite sheets but
// no skeletal data, so the armature test has to load its files before it builds anything.
std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> out = {
        {"ui/GameUI.csb", {"enter", "exit", "init", "hide", "show"},
         {{"UIPanel", Kind::Widget}, {"CenterPanel", Kind::Widget},
          {"UIPanel/GameTop/SetNode", Kind::Node}, {"UIPanel/GameTop/ScoreNum", Kind::Text},
          {"UIPanel/GameTop/ScoreBar", Kind::LoadingBar}, {"UIPanel/GameTop/Completed", Kind::Node},
          {"UIPanel/GameTop/TargetIcon", Kind::ImageView}, {"UIPanel/GameTop/TargetNum", Kind::Text},
          {"UIPanel/GameTop/Star_0", Kind::Button}, {"UIPanel/GameTop/Star_1", Kind::Button},
          {"UIPanel/GameTop/Star_2", Kind::Button}, {"UIPanel/GameTop/SetNode/MusicBtn", Kind::Button},
          {"UIPanel/GameTop/SetNode/SoundBtn", Kind::Button}, {"UIPanel/GameTop/SetNode/BlackPanel", Kind::Widget},
          {"SetBtn", Kind::Button}, {"HomeBtn", Kind::Button}, {"RetryBtn", Kind::Button},
          {"UIPanel/CDPanel", Kind::Node}, {"UIPanel/Balloon", Kind::Widget},
          {"UIPanel/Balloon/Timer", Kind::Text}, {"UIPanel/Balloon/LightNode", Kind::Node}}},
        {"ui/PropUI.csb", {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/FXNode/Icon", Kind::ImageView}, {"CenterPanel/InfoPanel/Name", Kind::Text},
          {"CenterPanel/InfoPanel/Info", Kind::Text}, {"CenterPanel/InfoPanel/BuyBtn", Kind::Widget},
          {"CenterPanel/InfoPanel/BuyBtn/Price", Kind::Text}, {"CenterPanel/InfoPanel/VideoBtn", Kind::Widget},
          {"ExitBtn", Kind::Button}}},
        {"ui/SupplyUI.csb", {"enter", "exit"}, {{"CenterPanel/InfoPanel/VideoBtn", Kind::Widget}, {"ExitBtn", Kind::Button}}},
        {"ui/GetItemUI.csb", {"enter", "exit"}, {{"CenterPanel/LightNode", Kind::Node}, {"CenterPanel/InfoPanel", Kind::Node}}},
        {"prefabs/GameSetNode.csb", {"show", "hide"}, {}},
        {"prefabs/PropNode.csb", {"use"}, {}},
        {"prefabs/VideoNode.csb", {"idle"}, {}},
        {"prefabs/BalloonNode.csb", {"idle"}, {}},
        {"prefabs/LightNode.csb", {"light"}, {}},
        {"prefabs/SpriteTip.csb", {"enter", "idle", "exit"}, {{"Tip", Kind::ImageView}}},
    };
    for (const char* card : {"ui/NewItemUI.csb", "ui/RewardItemUI.csb"}) {
        out.push_back({card, {"enter", "exit"},
                       {{"CenterPanel/InfoPanel/Icon", Kind::ImageView}, {"CenterPanel/InfoPanel/Name", Kind::Text},
                        {"CenterPanel/InfoPanel/Info", Kind::Text}, {"CenterPanel/InfoPanel/ConfirmBtn", Kind::Widget}}});
    }
    // Five widgets for each of three props, 15 more for the game layout. The slot's name leads
    // each path, as in "UIPanel/CDPanel/FireBall/Num", so that "Num" is searched for below its own
    // prop and not matched in another's slot.
    for (const char* prop : {"RainbowBall", "FireBall", "LightningBall"}) {
        const std::string slot = std::string("UIPanel/CDPanel/") + prop;
        // out[0] has to stay the row of ui/GameUI.csb. The cards above are appended at the end and
        // do not move it, but a row inserted before it would send these widgets to the wrong
        // layout.
        out[0].widgets.push_back({slot + "/Prop", Kind::Widget});
        out[0].widgets.push_back({slot + "/Prop/Panel", Kind::ImageView});
        out[0].widgets.push_back({slot + "/Prop/Icon", Kind::ImageView});
        out[0].widgets.push_back({slot + "/Num", Kind::Text});
        out[0].widgets.push_back({slot + "/UnlockLvl", Kind::Node});
    }
    return out;
}

// No skeletal data: the test of the armatures loads its own files.
class InLevelScreenAssets : public AssetFixture<Preload::Sheets> {};

TEST_F(InLevelScreenAssets, EveryLayoutHasItsWidgetsAndClips) {
    // With Unchecked, checkLayout stops after the widgets and clips and does not compare the
    // layouts' pictures with the sheets. The frames looked up by name have their own test below.
    for (const LayoutCase& expected : layoutCases())
        ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::Unchecked));
    // The get-item rows: one prefab per count, with that many items.
    for (int n = 1; n <= 6; ++n) {
        // The count is part of the file name, so n = 3 loads prefabs/GetItem3.csb.
        const std::string file = "prefabs/GetItem" + std::to_string(n) + ".csb";
        engine::Node* row = engine::LayoutLoader::load(file);
        ASSERT_NE(row, nullptr) << file;
        for (int i = 0; i < 6; ++i) {
            engine::Node* item = row->findChildByNameDepthFirst("Item_" + std::to_string(i));
            // One assertion covers both directions. For n = 2, Item_0 and Item_1 must be there and
            // Item_2 to Item_5 must not, so a surplus item fails just as a missing one does.
            ASSERT_EQ(item != nullptr, i < n) << file << " " << i;
            // Null is the expected result once i reaches n, and it passes the assertion above, so
            // it must be skipped before the item is used.
            if (!item) continue;
            EXPECT_TRUE(isKind(item->getChildByName("Icon"), Kind::ImageView));
            EXPECT_TRUE(isKind(item->getChildByName("Num"), Kind::Text));
        }
    }
}

TEST_F(InLevelScreenAssets, EverySpriteFrameTheScreensNameIsInASheet) {
    for (const char* kind : {"Star", "Bird", "Sprite", "Animal", "Witch"}) {
        EXPECT_TRUE(hasFrame(std::string("TargetIcon") + kind + ".png")) << kind;
    }
    for (const char* frame : {"uiGame(30).png", "uiGame(7).png"}) EXPECT_TRUE(hasFrame(frame)) << frame;
    // The same three names as the prop slots in layoutCases(); a prop added there needs its
    // "Unlock.png" frame listed here too.
    for (const char* prop : {"RainbowBall", "FireBall", "LightningBall"}) {
        EXPECT_TRUE(hasFrame(std::string(prop) + "Unlock.png")) << prop;
    }
    // Runs over the ids 0 to kItemCount - 1, so raising the count makes this test demand a picture
    // for the new item without an edit here.
    for (int id = 0; id < kItemCount; ++id) EXPECT_TRUE(hasFrame(itemName(id) + ".png")) << itemName(id);
    EXPECT_TRUE(hasFrame("panel_dialog.png"));  // the help elf's tip
}

// The flags are read as the prefab sets them, since nothing here changes them after loading. The
// layout table only asks that "Tip" is an image, which says nothing about touches.
TEST_F(InLevelScreenAssets, TheHelpElfsTipTakesTouchesAndItsPictureDoesNot) {
    engine::Node* tip = engine::LayoutLoader::load("prefabs/SpriteTip.csb");
    ASSERT_NE(tip, nullptr) << engine::LayoutLoader::lastError();
    auto* button = dynamic_cast<engine::ui::Widget*>(findPath(tip, "Tip"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    auto* icon = dynamic_cast<engine::ui::Widget*>(findPath(tip, "Tip/Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isTouchEnabled());
}

TEST_F(InLevelScreenAssets, TheStarEffectAndTheFingerHaveTheirClipsInTheBootGroups) {
    // With no group given, the entries of all groups are collected, so it does not matter which
    // group lists the two files.
    const std::vector<std::string> bones = testsupport::resourceEntries(table, "dragonBones");
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (const char* base : {"dragon/getstar/getstar", "dragon/finger/finger"}) {
        EXPECT_NE(std::find(bones.begin(), bones.end(), base), bones.end()) << base;
        // Entries are listed without a suffix: "dragon/finger/finger" becomes
        // "dragon/finger/finger_ske.json". The atlas is not loaded, as only clips are checked
        // below.
        EXPECT_NE(factory->loadSkeletonData(std::string(base) + "_ske.json"), nullptr) << base;
    }
    // Armatures are built by their own name, not by the file's: "GetStar" comes from the getstar
    // file. This must follow the loop above, which gives the factory its data.
    engine::skeletal::ArmatureDisplay* star = factory->buildArmatureDisplay("GetStar");
    ASSERT_NE(star, nullptr);
    for (const char* clip : {"enter", "exit"}) EXPECT_TRUE(star->getAnimation()->hasAnimation(clip)) << clip;
    engine::skeletal::ArmatureDisplay* finger = factory->buildArmatureDisplay("Finger");
    ASSERT_NE(finger, nullptr);
    EXPECT_TRUE(finger->getAnimation()->hasAnimation("idle"));
}

}  // namespace
}  // namespace quorvane
