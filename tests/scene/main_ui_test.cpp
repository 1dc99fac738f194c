/*
 * Drives the title screen, and the loading and transition screens that lead on from it, one
 * simulated frame at a time. The tests boot the shell, act through buttons, the back key or raw
 * touches, then read the outcome from the screen stack, the record of pushed screens and
 * singletons such as SceneManager and StorageData. A tap on the title chooses its route by the
 * player's level: level 1 passes through the transition to the game, while the higher levels tried
 * pass through the loading screen to the farm. Timing is checked in whole frames, 60 to the
 * second.
 */
#include "scene/main_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image_view.h"
#include "engine/skeletal_armature.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "core/root_object.h"
#include "data/storage_data.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "scene/load_ui.h"
#include "scene/menu_dialogs.h"
#include "scene/sound_manager.h"
#include "scene/transition_ui.h"
#include "tests/scene/shell_fixture.h"
#include "ui/game_ui.h"

namespace quorvane::test {
namespace {

// A pooled object that counts its deletions.
struct Counted : RootObject {
    QUORVANE_POOLED_CLASS(Counted)
    ~Counted() override { ++deleted; }
    void onClear(bool) override {}
    // Shared by all instances, so a test must set it to zero before the step whose deletions it
    // wants to count.
    static int deleted;
};
int Counted::deleted = 0;

class Title : public ShellFixture {
protected:
    // The base fixture comes first. The route test also calls this by hand after resetAll, so it
    // has to work more than once within one test.
    void SetUp() override {
        ShellFixture::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures/title");  // level 1
        // The hub's and the level's own screens are not these screens' business: plain ones
        // stand in.
        SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
            // Only the two destinations are replaced. The other flags get nullptr, and the tests
            // still meet the real MainUI, LoadUI and TransitionUI.
            return flag == FarmFlag || flag == GameFlag ? createScreen<BaseUI>("MessageUI") : nullptr;
        });
    }
    // Counts pushes recorded since the last clearRecords, including screens that have left the
    // stack since. A second push therefore shows even when the first screen is already gone.
    int count(int flag) const {
        int n = 0;
        for (int f : pushedFlags()) n += f == flag;
        return n;
    }
    // Frames until the screen of that code is pushed; -1 when it never is.
    int framesUntilPushed(int flag, int limit) {
        // Steps before it looks, so a push during the 60th frame gives 60 and the smallest result
        // is 1. A flag already in the record would also give 1, so the screen must not have been
        // pushed earlier.
        for (int i = 1; i <= limit; ++i) {
            stepFrames(1);
            if (count(flag) > 0) return i;
        }
        return -1;
    }
};

// One route from the title: the player's level, the screen pushed at once by the tap, and the
// screen left alone on the stack at the end.
struct RouteCase {
    int unlockLevel;
    int via;
    int to;
};

TEST_F(Title, ATapGoesWhereTheUnlockLevelSaysAndOnlyOnce) {
    // Levels 1 and 2 sit on either side of the switch between routes; 40 shows that a much higher
    // level still goes to the farm.
    const RouteCase cases[] = {{1, TransitionFlag, GameFlag}, {2, LoadFlag, FarmFlag}, {40, LoadFlag, FarmFlag}};
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.unlockLevel);
        resetAll();
        // The framework runs SetUp once per test, not once per case, so after resetAll the level
        // folder and the screen maker have to be put back by hand.
        SetUp();
        bootToTitle();
        StorageData::getInstance()->getPlayer()->level = c.unlockLevel;
        // Drops the pushes made by the boot, so that the counts below start at the tap.
        clearRecords();
        ASSERT_TRUE(press("StartBtn"));
        EXPECT_EQ(topAs<MainUI>(), nullptr);
        ASSERT_NE(topUI(), nullptr);
        EXPECT_EQ(topUI()->getUIFlag(), c.via);
        EXPECT_EQ(topUI()->getLocalZOrder(), SceneManager::kChangeZ);
        EXPECT_EQ(SceneManager::getInstance()->getFromUIFlag(), MainFlag);
        EXPECT_EQ(SceneManager::getInstance()->getToUIFlag(), c.to);
        // The title is still on the stack beneath the new screen, and its busy state is what the
        // second tap below runs into.
        EXPECT_EQ(find<MainUI>()->getUIState(), BusyState);
        if (c.via == TransitionFlag) {
            EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 1);
        }
        EXPECT_EQ(settingsWrites(), 1u) << "the change saves (its writes flushed once, at the frame's end)";
        // A second tap, on the button or the panel behind it, starts nothing more.
        press("StartBtn");
        // The results of these two presses are ignored on purpose: whether a widget takes the tap
        // does not matter, only that the push count stays at 1.
        press("CenterPanel");
        EXPECT_EQ(count(c.via), 1);
        ASSERT_TRUE(stepUntil([this, &c] { return stackFlags() == std::vector<int>{c.to}; }));
        EXPECT_EQ(SceneManager::getInstance()->getSceneFlag(), c.to);
        EXPECT_EQ(count(c.via), 1);
        shutdown();
    }
}

TEST_F(Title, EnteringPlaysTheMenuMusicAndAsksForTheAdsConfigurationEachTime) {
    StorageData* storage = nullptr;
    boot();
    ASSERT_TRUE(stepUntil([this] { return find<MainUI>() != nullptr; }));
    storage = StorageData::getInstance();
    EXPECT_EQ(host.count("jniFetchRemoteConfig"), 0u) << "not before its entry clip has ended";
    ASSERT_TRUE(stepUntilReady(MainFlag));
    EXPECT_EQ(host.count("jniFetchRemoteConfig"), 1u);
    for (const auto& call : host.calls) {
        // The host records other calls too, such as the purchase check made during boot, so they
        // are skipped here.
        if (call.method != "jniFetchRemoteConfig") continue;
        ASSERT_EQ(call.args.size(), 1u);
        EXPECT_EQ(call.args[0].asString(), "ads_config");
    }
    // The music path is compared only when the stored setting has music on.
    if (storage->isMusic()) {
        EXPECT_EQ(SoundManager::getInstance()->getCurrentMusicPath(), SoundManager::getInstance()->getMusicList()[0]);
    }
    // Back from the settings: a second title, the same again.
    SceneManager::getInstance()->changeUI(LoadFlag, FarmFlag, MainFlag);
    ASSERT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{MainFlag}; }));
    ASSERT_TRUE(stepUntilReady(MainFlag));
    // The records are not cleared between the two titles, so 2 means one request for each entry.
    EXPECT_EQ(host.count("jniFetchRemoteConfig"), 2u);
}

TEST_F(Title, TheBackKeyOpensTheExitDialogOnlyOnceReady) {
    boot();
    ASSERT_TRUE(stepUntil([this] { return find<MainUI>() != nullptr; }));
    pressBack();  // its entry clip plays
    EXPECT_EQ(stackFlags(), std::vector<int>{MainFlag});
    ASSERT_TRUE(stepUntilReady(MainFlag));
    pressBack();
    EXPECT_EQ(stackFlags(), (std::vector<int>{MainFlag, ExitFlag}));
    EXPECT_EQ(find<MainUI>()->getUIState(), OpenState) << "open below the dialog";
    EXPECT_EQ(topUI()->getLocalZOrder(), UiIntent::kDefaultZ);
    ASSERT_TRUE(stepUntilReady(ExitFlag));
    ASSERT_TRUE(press("CancleBtn"));
    // Checked before the wait below: the title is ready again as soon as the dialog is cancelled,
    // not only when the dialog has left the stack.
    EXPECT_EQ(find<MainUI>()->getUIState(), ReadyState);
    EXPECT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{MainFlag}; }));
}

// The title never turns its layer touches on; once on, a tap outside its widgets starts play as
// the start button does but leaves its clips running, only while the screen is ready and once.
TEST_F(Title, ALayerTouchStartsPlayOnceWithTheClipsRunning) {
    boot();
    ASSERT_TRUE(stepUntil([this] { return find<MainUI>() != nullptr; }));
    MainUI* title = find<MainUI>();
    title->setTouchEnabled(true);
    // The panel behind the button would take every tap first.
    auto* panel = dynamic_cast<engine::ui::Widget*>(title->getCenterPanel());
    ASSERT_NE(panel, nullptr);
    panel->setTouchEnabled(false);
    const engine::Vec2 empty(100.0f, 1300.0f);
    clearRecords();
    tap(empty);  // still entering
    EXPECT_TRUE(pushedFlags().empty());
    ASSERT_TRUE(stepUntilReady(MainFlag));
    // Taken before the tap as the baseline for the comparison after it. It must be above zero, or
    // equal counts would prove nothing about clips being left running.
    const size_t running = title->getRoot()->getNumberOfRunningActions();
    ASSERT_GT(running, 0u) << "the idle loop";
    tap(empty);
    EXPECT_EQ(count(TransitionFlag), 1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 1);
    EXPECT_EQ(title->getRoot()->getNumberOfRunningActions(), running) << "its clips keep running";
    EXPECT_EQ(title->getUIState(), BusyState);
    tap(empty);  // the transition takes no touch: this one reaches the title again
    EXPECT_EQ(count(TransitionFlag), 1) << "one change of place";
    ASSERT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{GameFlag}; }));
}

TEST_F(Title, ALevelThatCannotBeLoadedKeepsTheTitle) {
    // A level 1 that does not parse, found before the shipped one.
    engine::FileUtils::getInstance().addSearchPath(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures/broken_level",
                                                   true);
    bootToTitle();
    clearRecords();
    ASSERT_TRUE(press("StartBtn"));
    EXPECT_TRUE(pushedFlags().empty());
    // Ready rather than busy: a failed load must not leave the title locked against further taps.
    EXPECT_EQ(find<MainUI>()->getUIState(), ReadyState);
}

// --- the loading and transition screens --------------------------------------------------------

TEST_F(Title, TheLoadingScreenClearsTheStackAndPushesTheHubOneSecondAfterItsEntry) {
    bootToTitle();
    // Any level from the farm route will do; a fresh save would be at level 1 and lead to the
    // transition instead.
    StorageData::getInstance()->getPlayer()->level = 5;
    ASSERT_TRUE(press("StartBtn"));
    LoadUI* loading = topAs<LoadUI>();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->getCatDisplay(), nullptr);
    EXPECT_EQ(loading->getCatDisplay()->getAnimation()->getLastAnimationName(), "idle");
    pressBack();
    EXPECT_EQ(topAs<LoadUI>(), loading) << "the back key is ignored";
    ASSERT_TRUE(stepUntil([loading] { return loading->isTouchAvailable(); }));
    EXPECT_EQ(stackFlags(), std::vector<int>{LoadFlag}) << "every other screen goes when the entry clip ends";
    // 60 frames make 1 s. The limit of 120 leaves room for a late push to report its actual frame
    // instead of -1.
    EXPECT_EQ(framesUntilPushed(FarmFlag, 120), 60) << "the hub follows 1 s later";
    EXPECT_EQ(stackFlags(), (std::vector<int>{LoadFlag, FarmFlag}));
    EXPECT_EQ(loading->getUIState(), ExitState) << "closing at once";
    EXPECT_EQ(SceneManager::getInstance()->getSceneFlag(), FarmFlag);
    // Pushing the destination completes the change: the scene flag becomes the farm and the
    // pending target is cleared.
    EXPECT_EQ(SceneManager::getInstance()->getToUIFlag(), NoneFlag);
    EXPECT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{FarmFlag}; }));
}

TEST_F(Title, TheTransitionEmptiesThePoolsThenPushesTheLevelAndLeaves) {
    bootToTitle();
    ASSERT_TRUE(press("StartBtn"));  // a fresh save: level 1
    TransitionUI* transition = topAs<TransitionUI>();
    ASSERT_NE(transition, nullptr);
    pressBack();
    EXPECT_EQ(topAs<TransitionUI>(), transition) << "the back key is ignored";
    // Borrowing and returning leaves one idle object in the pool, which gives the emptying
    // something to delete. The counter is zeroed afterwards so that only this deletion counts.
    RootObject::borrowObject<Counted>()->returnToPool();
    Counted::deleted = 0;
    // Its entry clip ends: every other screen goes, and at the next 0.1 s tick (which may fall
    // in the same frame) the pools are emptied.
    ASSERT_TRUE(stepUntil([transition] { return transition->isTouchAvailable(); }));
    EXPECT_EQ(stackFlags(), std::vector<int>{TransitionFlag});
    // Six frames are 0.1 s, just enough for one tick to come round.
    ASSERT_TRUE(stepUntil([transition] { return transition->getTransitionState() == TransitionUI::Finish; }, 6));
    EXPECT_EQ(Counted::deleted, 1) << "pools emptied before the level";
    EXPECT_EQ(framesUntilPushed(GameFlag, 60), 30) << "the level 0.5 s later";
    EXPECT_EQ(SceneManager::getInstance()->getSceneFlag(), GameFlag);
    // 29 frames without the exit and one more with it pin the start of the exit clip to exactly
    // the 30th frame, 0.5 s after the push.
    stepFrames(29);
    EXPECT_NE(transition->getUIState(), ExitState);
    stepFrames(1);
    EXPECT_EQ(transition->getUIState(), ExitState) << "and its exit clip 0.5 s after that";
    EXPECT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{GameFlag}; }));
}

TEST_F(Title, TheTransitionShowsTheLevelsGoal) {
    bootToTitle();
    // Changes the loaded level in memory. It has to happen before the tap, because the tap creates
    // the transition that shows the goal.
    StorageData::getInstance()->getLevel(1).type = "Witch";
    ASSERT_TRUE(press("StartBtn"));
    TransitionUI* transition = topAs<TransitionUI>();
    ASSERT_NE(transition, nullptr);
    auto* target = dynamic_cast<engine::ui::ImageView*>(transition->getInfoPanel()->findChildByNameDepthFirst("Target"));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getPictureName(), "Target_Witch.png");
    auto* text = dynamic_cast<engine::ui::Text*>(transition->getCenterPanel()->findChildByNameDepthFirst("TargetText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Defeat the devil!");
}

// Sheets paired by place with the textures of a second list; a sheet without a texture there,
// or whose texture is missing, is not loaded.
TEST_F(Title, TheTransitionLoadsEachSheetOnTheTextureBesideIt) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures");  // sheets/items.plist
    bootToTitle();
    engine::SpriteFrameCache* sheets = engine::Director::getInstance()->getSpriteFrameCache();
    // Both sheets are taken out first; otherwise a copy loaded earlier would make the "not loaded"
    // checks at the end fail.
    for (const char* loaded : {"ui/wordart.plist", "ui/level.plist"}) sheets->removeSpriteFramesFromFile(loaded);
    TransitionUI* transition = TransitionUI::create("TransitionUI");
    ASSERT_NE(transition, nullptr);
    rapidjson::Document frames;
    frames.Parse(R"(["sheets/items.plist", "ui/wordart.plist", "ui/missing.plist", 7, "ui/level.plist"])");
    rapidjson::Document textures;
    // Paired by index: items.plist gets jar.png, wordart.plist a missing texture, missing.plist
    // and the number 7 a real one each. With four textures for five sheets, level.plist at index 4
    // has none.
    textures.Parse(R"(["ui/jar.png", "ui/no_such_texture.png", "ui/jar.png", "ui/jar.png"])");
    rapidjson::Document notAList;
    notAList.Parse(R"({"0": "ui/jar.png"})");

    // The object has a key "0" but is not an array, so even the first sheet must stay out. This
    // call goes first because the next one does load items.plist.
    transition->loadFramesAndTexture(frames, notAList);
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded("sheets/items.plist"));
    transition->loadFramesAndTexture(frames, textures);
    EXPECT_TRUE(sheets->isSpriteFramesWithFileLoaded("sheets/items.plist"));
    engine::SpriteFrame* endless = sheets->getSpriteFrameByName("HeartEndless.png");
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->getTextureFile(), "ui/jar.png") << "the texture given, not the sheet's own";
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded("ui/wordart.plist")) << "its texture is missing";
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded("ui/missing.plist"));
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded("ui/level.plist")) << "no texture beside it";
}

}  // namespace
}  // namespace quorvane::test
