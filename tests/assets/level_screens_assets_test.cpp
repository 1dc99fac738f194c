// The level start and end screens' assets: every layout and prefab they load has the widgets
// they look up and the clips they play, every picture a layout shows and every sprite frame
// they name is in a sheet of the resource groups, every armature has the clips and slots they
// play and use, every particle file reads, and the texts they fill exist in each language.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame.h"
#include "scene/ui_tool.h"
#include "tests/assets/layout_checks.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// The table is built on the first call and kept for the whole run, so callers may hold the
// reference. Each entry gives a layout file, the clips it must have, and its widgets, each with
// the kind expected there. A slash in a widget name steps down to a child. An empty list asks for
// nothing of that sort: prefabs/VideoNode.csb needs its clip idle but no widget, and
// prefabs/ItemNodeC.csb needs two widgets but no clip.
const std::vector<LayoutCase>& layouts() {
    static const std::vector<LayoutCase> cases = {
        {"ui/LevelUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/Level", Kind::Text},
          {"CenterPanel/InfoPanel/Score", Kind::Text},
          {"CenterPanel/InfoPanel/PlayBtn", Kind::Button},
          {"CenterPanel/InfoPanel/BoxBtn", Kind::Widget},
          {"ExitBtn", Kind::Button}}},
        {"ui/StatsScoreUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel/ScoreBg/Star_0/Star", Kind::ImageView},
          {"CenterPanel/InfoPanel/ScoreBg/Star_1/Star", Kind::ImageView},
          {"CenterPanel/InfoPanel/ScoreBg/Star_2/Star", Kind::ImageView},
          {"CenterPanel/InfoPanel/ScoreBg/ScoreBar", Kind::LoadingBar},
          {"CenterPanel/InfoPanel/Crown/Crown", Kind::ImageView},
          {"VideoBtn", Kind::Button},
          {"ExitBtn", Kind::Button}}},
        {"ui/SucUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel/Level", Kind::Text},
          {"CenterPanel/InfoPanel/Star0", Kind::ImageView},
          {"CenterPanel/InfoPanel/Star1", Kind::ImageView},
          {"CenterPanel/InfoPanel/Star2", Kind::ImageView},
          {"CenterPanel/Wall/ReplayBtn", Kind::Button},
          {"CenterPanel/Wall/NextBtn", Kind::Button},
          {"CenterPanel/Wall/DoubleBtn/Mul", Kind::Text}}},
        {"ui/RelifeUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/PlayOnBtn/Num", Kind::Text},
          {"CenterPanel/InfoPanel/VideoBtn", Kind::Button},
          {"CenterPanel/InfoPanel/FXNode/TagetIcon", Kind::ImageView},
          {"CenterPanel/InfoPanel/FXNode/TargetNum", Kind::Text},
          {"ExitBtn", Kind::Button}}},
        {"ui/FailUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel/QuitBtn", Kind::Button}, {"CenterPanel/InfoPanel/RetryBtn", Kind::Button}}},
        {"ui/GiveUpUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel/LoseHeart", Kind::Node},
          {"CenterPanel/InfoPanel/PlayOnBtn", Kind::Button},
          {"CenterPanel/InfoPanel/GiveUpBtn", Kind::Button}}},
        {"ui/HeartUI.csb",
         {"enter", "exit", "hide", "show"},
         {{"CenterPanel/InfoPanel/HeartTimer", Kind::Text},
          {"CenterPanel/InfoPanel/RefillBtn/Price", Kind::Text},
          {"CenterPanel/InfoPanel/VideoBtn", Kind::Button},
          {"ExitBtn", Kind::Button}}},
        {"ui/RewardBoxUI.csb",
         {"enter", "exit"},
         {{"CenterPanel/InfoPanel", Kind::Layout},
          {"UIPanel/CDPanel/ConfirmBtn", Kind::Button},
          {"UIPanel/CDPanel/VideoBtn", Kind::Button},
          {"UIPanel/CDPanel/StageNode", Kind::Node},
          {"UIPanel/CDPanel/BoxNode", Kind::Node}}},
        {"prefabs/VideoNode.csb", {"idle"}, {}},
        {"prefabs/StatsStar.csb", {"enter", "complete"}, {{"Star", Kind::ImageView}}},
        {"prefabs/Crown.csb", {"complete"}, {{"Crown", Kind::ImageView}}},
        {"prefabs/LoseHeartNode.csb", {"lose"}, {}},
        {"prefabs/ItemNodeC.csb", {}, {{"Icon", Kind::ImageView}, {"Num", Kind::Text}}},
        {"prefabs/CommonNode.csb",
         {"show", "hide"},
         {{"HeartPanel/Num", Kind::Text}, {"HeartPanel/Timer", Kind::Text}, {"GoldPanel/Num", Kind::Text}}},
    };
    return cases;
}

// These words are parts of asset names, joined below into both a sprite frame and an armature
// name. Changing one here therefore asks for two differently named assets.
const char* const kLevelTypes[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};

// Both preloads are needed: the sheets for the frame lookups and the picture checks, the skeletal
// data for the armature checks.
class LevelScreenAssets : public AssetFixture<Preload::SheetsAndSkeletal> {};

TEST_F(LevelScreenAssets, EveryLayoutHasTheWidgetsClipsAndPicturesItsScreenUses) {
    // A fatal failure inside checkLayout only leaves that helper. The macro carries it up and ends
    // this test, so the layouts after the failing one are not looked at in that run.
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
}

// The tag is the link between a prop widget and its item, and the table above cannot express it,
// so the layout is walked here.
TEST_F(LevelScreenAssets, ThePropWidgetsOfTheStartScreenAreTaggedWithTheirItems) {
    engine::Node* root = engine::LayoutLoader::load("ui/LevelUI.csb");
    ASSERT_NE(root, nullptr);
    std::vector<int> tags;
    // The tags are gathered in the order in which forEachNode visits the tree, and the comparison
    // below depends on that order.
    forEachNode(root, [&](engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        // The cast gives null for a plain node, which ends the condition before the widget is
        // used. A widget that takes touches but has no tag, as a plain button may, is left out
        // too.
        if (widget && widget->isTouchEnabled() && node->getTag() != engine::Node::kInvalidTag) tags.push_back(node->getTag());
    });
    // Comparing whole vectors checks order and number as well as values: 3 before 2, a second 3,
    // or one more tagged touch widget anywhere in the layout fails the test.
    EXPECT_EQ(tags, (std::vector<int>{2, 3}));
}

TEST_F(LevelScreenAssets, TheSpriteFramesTheScreensNameAreInTheSheets) {
    for (const char* frame : {"uiCom(4).png", "uiCom(5).png", "Heart.png", "Gold.png"}) {
        EXPECT_TRUE(hasFrame(frame)) << frame;
    }
    // Star becomes TargetIconStar.png. The type is printed on failure, so the log tells which of
    // the five is absent.
    for (const char* type : kLevelTypes) EXPECT_TRUE(hasFrame(std::string("TargetIcon") + type + ".png")) << type;
    for (const char* item : {"MagicArray", "AddFive", "RainbowBall", "FireBall", "LightningBall"}) {
        EXPECT_TRUE(hasFrame(std::string(item) + ".png")) << item;
    }
}

TEST_F(LevelScreenAssets, TheArmaturesHaveTheClipsAndSlotsTheScreensUse) {
    // Each entry holds an armature's name, its clips and its slots, where an empty last list asks
    // for no slot. The vector is not const because the next loop adds to it.
    std::vector<ArmatureCase> armatures = {
        {"LevelBox", {"idle", "open", "idle_open"}, {"bubble"}},
        {"Finger", {"idle"}, {}},
        {"SucBox", {"idle", "open"}, {"light"}},
        {"Stage", {"enter", "exit"}, {}},
        {"StarBox", {"fall", "open", "exit"}, {"light"}},
        {"CrownBox", {"fall", "open", "exit"}, {"light"}},
    };
    // Star gives the armature WinStar, with the clips idleA and idleB. With these five the list
    // holds eleven armatures.
    for (const char* type : kLevelTypes) armatures.push_back({std::string("Win") + type, {"idleA", "idleB"}, {}});
    for (const ArmatureCase& expected : armatures) ASSERT_NO_FATAL_FAILURE(checkArmature(expected));
}

TEST_F(LevelScreenAssets, TheParticlesAndTextsAreThere) {
    for (const char* fx : {"fx/fx_heart.plist", "fx/fx_star.plist", "fx/fx_suc_light.plist", "fx/fx_reward_box.plist"}) {
        // The pointer is the whole check: nothing of the particle system is played, only its
        // creation from the file is tried.
        EXPECT_NE(engine::ParticleSystem::create(fx), nullptr) << fx;
    }
    for (const char* lang : {"en", "de"}) {
        const rapidjson::Document texts = load(std::string("data/") + lang + "/ui.json");
        for (const char* key : {"Level", "HeartTimer", "Endless", "Full"}) {
            // This has to be an ASSERT: the lines below index the same document and call
            // GetString, which rapidjson permits only for a member that is there and is a string.
            ASSERT_TRUE(texts.HasMember(key) && texts[key].IsString()) << lang << " " << key;
        }
        // The number goes in by substitution: each text has its one place for it.
        EXPECT_NE(std::string(texts["Level"].GetString()).find("%d"), std::string::npos) << lang;
        // The two texts take different substitutions, a number for Level and a string for
        // HeartTimer. A translation that has %d here in place of %s fails.
        EXPECT_NE(std::string(texts["HeartTimer"].GetString()).find("%s"), std::string::npos) << lang;
    }
}

}  // namespace
}  // namespace quorvane
