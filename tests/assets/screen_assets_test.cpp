// The shell's screen assets: every layout and prefab these screens load exists and has the
// widgets they look up, the clips they play, the sprite frames, armatures and effects they
// name, and every texture and sprite sheet that the boot screen's resource groups list.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/frame_armature.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "scene/ui_tool.h"
#include "tests/assets/layout_checks.h"
#include "tests/support/resource_groups.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// Each code is also a folder name under data, which holds that language's ui.json and
// ui_texture_ml.json. Adding a code here makes the tests ask for both files.
const char* const kLanguages[] = {"en", "de"};
const char* const kGroups[] = {"main", "common", "map", "game"};
// Each word completes a frame name below: Bird asks for Target_Bird.png.
const char* const kLevelTypes[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};

// The names must match the layouts letter for letter, so a widget is renamed here only together
// with its layout file. Two tests go through this table: one for widgets and clips, the other for
// pictures and texts.
const std::vector<LayoutCase>& layouts() {
    static const std::vector<LayoutCase> cases = {
        {"ui/LogoUI.csb", {"enter", "exit"}, {{"CenterPanel", Kind::Layout}, {"CenterPanel/LoadNode", Kind::Node}}},
        {"prefabs/LoadNode.csb", {"enter", "load"}, {}},
        {"prefabs/PayLoadNode.csb", {"load"}, {}},
        {"prefabs/GameName.csb", {"idle"}, {}},
        {"ui/MainUI.csb", {"enter", "idle"},
         {{"UIPanel", Kind::Layout}, {"UIPanel/Name", Kind::Node}, {"CenterPanel", Kind::Layout},
          {"StartBtn", Kind::Button}}},
        {"ui/LoadUI.csb", {"enter", "exit"}, {{"CenterPanel", Kind::Layout}, {"CenterPanel/Cat", Kind::Node}}},
        {"ui/TransitionUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/Target", Kind::ImageView}, {"CenterPanel/TargetText", Kind::Text}}},
        {"ui/CommonUI.csb", {"enter", "show", "hide"},
         {{"UIPanel/TopPanel/HeartPanel/Num", Kind::Text},
          {"UIPanel/TopPanel/HeartPanel/Timer", Kind::Text},
          {"UIPanel/TopPanel/HeartPanel/AddHeartBtn", Kind::Button},
          {"UIPanel/TopPanel/HeartPanel/Icon", Kind::ImageView},
          {"UIPanel/TopPanel/HeartPanel/EndlessIcon", Kind::ImageView},
          {"UIPanel/TopPanel/GoldPanel/Num", Kind::Text},
          {"UIPanel/TopPanel/GoldPanel/AddGoldBtn", Kind::Button},
          {"UIPanel/TopPanel/GoldPanel/Icon", Kind::ImageView},
          {"UIPanel/TopPanel/StarPanel/Num", Kind::Text}}},
        {"ui/ExitUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/OkBtn", Kind::Button}, {"CenterPanel/InfoPanel/CancleBtn", Kind::Button}}},
        {"ui/MoreUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/DownloadBtn", Kind::Button}, {"ExitBtn", Kind::Button}}},
        {"ui/RateUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/RateBtn", Kind::Button},
          {"ExitBtn", Kind::Button},
          {"CenterPanel/InfoPanel/Gold", Kind::ImageView},
          {"CenterPanel/InfoPanel/Num", Kind::Text}}},
        {"ui/SetUI.csb", {"enter", "exit"},
         {{"UIPanel", Kind::Layout},
          {"UIPanel/SetPanel/MusicBtn", Kind::Button},
          {"UIPanel/SetPanel/SoundBtn", Kind::Button},
          {"UIPanel/SetPanel/LanguageBtn", Kind::ImageView},
          {"ExitBtn", Kind::Button},
          {"RateBtn", Kind::Button},
          {"DownloadBtn", Kind::Button}}},
        {"ui/LanguageUI.csb", {"enter", "exit"},
         {{"CenterPanel", Kind::Layout},
          {"CenterPanel/InfoPanel/Languages/en/Selected", Kind::Button},
          {"CenterPanel/InfoPanel/Languages/de/Selected", Kind::Button},
          {"ExitBtn", Kind::Button},
          {"ApplyBtn", Kind::Button}}},
        {"ui/RequestUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/LoadNode", Kind::Node}, {"CenterPanel/InfoPanel/Info", Kind::Text}}},
        {"ui/IapMsgUI.csb", {"enter", "exit"},
         {{"CenterPanel/InfoPanel/Info", Kind::Text}, {"ExitBtn", Kind::Button}, {"ConfirmBtn", Kind::Button}}},
        {"ui/MessageUI.csb", {"enter", "exit"}, {{"ConfirmBtn", Kind::Button}}},
        {"ui/TutorialUI.csb", {"enter", "exit"}, {{"CenterPanel/InfoPanel/ConfirmBtn", Kind::Button}}},
    };
    return cases;
}

// No skeletal data: the test of the armatures loads its own files.
class ScreenAssets : public AssetFixture<Preload::Sheets> {
protected:
    // The base runs first because the steps after it read the resource table it leaves in the
    // fixture and add to the sheets it has loaded.
    void SetUp() override {
        // Every sprite sheet the boot screen loads, in every language: the fixture's of the groups,
        // then each language's.
        AssetFixture::SetUp();
        engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
        // Both lists start with the entries that belong to no language, and the loop adds those of
        // each language. The sheets listed here are already in the cache through the base.
        sheets = testsupport::resourceEntries(table, "plist");
        textures = testsupport::resourceEntries(table, "texture");
        for (const char* lang : kLanguages) {
            const rapidjson::Document ml = load(std::string("data/") + lang + "/ui_texture_ml.json");
            for (const std::string& sheet : testsupport::resourceEntries(ml, "plist")) {
                sheets.push_back(sheet);
                // The base does not load the language sheets, so they are added here. Without this
                // call, frames found only in them would be missing from the lookups, and the test
                // of the resource groups would find these sheets not loaded.
                cache->addSpriteFramesWithFile(sheet);
            }
            // Textures are only listed at this point; the test of the resource groups opens them.
            for (const std::string& texture : testsupport::resourceEntries(ml, "texture")) textures.push_back(texture);
        }
    }
    // The armature library is a single shared instance that the last test adds a file to.
    // Destroying it after the base has cleaned up keeps that file from reaching a later test. This
    // runs after each test of the fixture, also those that never touch the library.
    void TearDown() override {
        AssetFixture::TearDown();
        engine::frames::ArmatureLibrary::destroyInstance();
    }
    // GoogleTest makes a new fixture object for each test, so both lists start empty and SetUp can
    // simply append.
    std::vector<std::string> sheets;
    std::vector<std::string> textures;
};

TEST_F(ScreenAssets, EveryLayoutHasTheWidgetsAndClipsItsScreenUses) {
    // Pictures are left unchecked here because the next test looks at them itself, where it can
    // treat the boot screen apart from the others.
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::Unchecked));
}

TEST_F(ScreenAssets, EveryPictureAndTextOfTheLayoutsIsThere) {
    // The layouts are loaded again for each language, but only the texts differ between the two
    // rounds: the cache holds the sheets of both languages all the time.
    for (const char* lang : kLanguages) {
        const rapidjson::Document texts = load(std::string("data/") + lang + "/ui.json");
        for (const LayoutCase& expected : layouts()) {
            SCOPED_TRACE(std::string(expected.file) + " " + lang);
            engine::Node* root = engine::LayoutLoader::load(expected.file);
            ASSERT_NE(root, nullptr);
            forEachNode(root, [&](engine::Node* node) {
                const std::string& name = node->getName();
                // A node whose name contains ML takes its text from the language file. markerKey
                // turns the node's name into the key, and that key must be in ui.json for each
                // language.
                if (UITool::isContainsString(name, "ML")) {
                    EXPECT_TRUE(texts.HasMember(UITool::markerKey(name).c_str())) << name;
                }
                // The boot screen shows before any sheet is loaded: its pictures are none.
                std::string picture;
                // Each cast gives null unless the node is of that class, so a node of none of the
                // three keeps an empty name. For a button only the normal picture is looked at.
                if (auto* image = dynamic_cast<engine::ui::ImageView*>(node)) picture = image->getPictureName();
                if (auto* button = dynamic_cast<engine::ui::Button*>(node)) picture = button->getNormalPicture().name();
                if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) picture = sprite->getPictureName();
                // This leaves the lambda, not the test: the walk goes on with the next node.
                if (picture.empty()) return;
                // Only nodes with a picture get this far, so one picture anywhere in the boot
                // screen's layout fails here. Wrapping the file name in a string makes the
                // comparison go by text and not by pointer.
                EXPECT_NE(std::string(expected.file), "ui/LogoUI.csb");
                EXPECT_TRUE(hasFrame(picture)) << picture;
            });
        }
    }
}

TEST_F(ScreenAssets, TheSpriteFramesTheScreensNameAreInTheSheets) {
    for (const char* frame : {"Heart.png", "HeartEndless.png", "Gold.png"}) EXPECT_TRUE(hasFrame(frame)) << frame;
    for (const char* type : kLevelTypes) EXPECT_TRUE(hasFrame(std::string("Target_") + type + ".png")) << type;
    // One flag per language of the language dialog.
    engine::Node* dialog = engine::LayoutLoader::load("ui/LanguageUI.csb");
    ASSERT_NE(dialog, nullptr);
    engine::Node* languages = dialog->findChildByNameDepthFirst("Languages");
    ASSERT_NE(languages, nullptr);
    // The loop follows the dialog's own children and not kLanguages, so a language added to the
    // layout is checked at once. The child's name is the code: en asks for the frame ml_en.png and
    // the file data/en/ui.json.
    for (engine::Node* language : languages->getChildren()) {
        EXPECT_TRUE(hasFrame("ml_" + language->getName() + ".png")) << language->getName();
        EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist("data/" + language->getName() + "/ui.json"));
    }
}

TEST_F(ScreenAssets, EveryTextureAndSheetOfTheResourceGroupsExists) {
    // With an empty list the loop below would pass without having checked a single file.
    ASSERT_FALSE(textures.empty());
    for (const std::string& texture : textures) {
        // Two checks tell two failures apart: a file that is not there, and one that is there but
        // gives no texture.
        EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(texture)) << texture;
        EXPECT_NE(engine::Texture::createFromFile(texture), nullptr) << texture;
    }
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet);
        engine::PlistValue plist;
        // The rest of this round reads from the parsed plist, so a sheet that cannot be read ends
        // the test here.
        ASSERT_TRUE(engine::PlistReader::readFile(sheet, plist));
        const std::string file = plist["metadata"]["textureFileName"].asString();
        ASSERT_FALSE(file.empty());
        // The sheet names its texture relative to its own folder. For a sheet a/b.plist the slash
        // is at 1, so the first 2 characters, a/, are kept. Without a slash, rfind gives npos,
        // adding 1 wraps to 0, and the folder is empty.
        const std::string folder = sheet.substr(0, sheet.rfind('/') + 1);
        EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(folder + file)) << file;
        // SetUp should have put each listed sheet into the cache; this shows that the loading
        // worked and not only that the files exist.
        EXPECT_TRUE(engine::Director::getInstance()->getSpriteFrameCache()->isSpriteFramesWithFileLoaded(sheet));
    }
}

TEST_F(ScreenAssets, TheArmaturesAndEffectsTheScreensPlayExist) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    // Each base name stands for a pair of files, such as dragon/cat/cat_ske.json and
    // dragon/cat/cat_tex.json. They are loaded here because the fixture preloads no skeletal data,
    // and this must come before the armatures are built.
    for (const char* base : {"dragon/cat/cat", "dragon/tutorial/tutorial"}) {
        EXPECT_NE(factory->loadSkeletonData(std::string(base) + "_ske.json"), nullptr) << base;
        EXPECT_NE(factory->loadTextureAtlasData(std::string(base) + "_tex.json"), nullptr) << base;
    }
    // The armature is asked for by the name inside the skeleton data, Cat with a capital, and not
    // by the file's base name.
    engine::skeletal::ArmatureDisplay* cat = factory->buildArmatureDisplay("Cat");
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(cat->getAnimation()->hasAnimation("idle"));
    engine::skeletal::ArmatureDisplay* tutorial = factory->buildArmatureDisplay("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    for (const char* clip : {"free_bird", "collect_star", "save_elf", "defeat_devil"}) {
        EXPECT_TRUE(tutorial->getAnimation()->hasAnimation(clip)) << clip;
    }
    // Both are in the resource group loaded at boot.
    const rapidjson::Document table = load("data/ui_texture.json");
    // The resource table lists the base name without a suffix, so the same two strings as above
    // are searched for.
    const std::vector<std::string> bones = testsupport::resourceEntries(table, "dragonBones");
    for (const char* base : {"dragon/cat/cat", "dragon/tutorial/tutorial"}) {
        EXPECT_NE(std::find(bones.begin(), bones.end(), base), bones.end()) << base;
    }

    // The file has to be in the library before an armature can be created by name, so a failure
    // here ends the test. TearDown drops the library again.
    ASSERT_TRUE(engine::frames::ArmatureLibrary::getInstance()->addFile("anim/XJL_FX_Effect.ExportJson"));
    engine::frames::Armature* effect = engine::frames::Armature::create("XJL_FX_Effect");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->getAnimation()->hasMovement("ruchang"));

    EXPECT_NE(engine::ParticleSystem::create("fx/fx_star_trail.plist"), nullptr);
}

}  // namespace
}  // namespace quorvane
