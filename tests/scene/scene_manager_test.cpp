/*
 * Drives SceneManager from request to result: making a screen for a code, queueing requests,
 * opening pop-ups, changing place through a loading screen, and the scene-wide effects and
 * lookups. The fixture hands each test an empty stack and an empty `layouts` map. A code entered
 * in `layouts` is built as a TestScreen, whose state, clip and received intents can be read; a
 * code left out falls through to the screen registered for it. Time moves only through step and
 * stepFrames, so a check placed before a step sees what the call did at once, and one placed after
 * it sees what a clip or a later frame did.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "app/screen_list.h"
#include "data/storage_data.h"
#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "platform/iap_manager.h"
#include "scene/common_ui.h"
#include "scene/guide_ui.h"
#include "scene/sound_manager.h"
#include "tests/scene/screen_fixture.h"
#include "ui/game_ui.h"

namespace quorvane::test {
namespace {

// Adds a count of scene children by type, for nodes such as particle systems that never enter the
// screen stack.
class Screens : public ScreenFixture {
protected:
    template <class T>
    size_t childrenOf() const {
        // The cast makes subclasses of T count as well, and a child of another type adds 0.
        size_t n = 0;
        for (engine::Node* child : scene()->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
};

// --- the factory -------------------------------------------------------------------------------

struct FactoryEntry {
    // An int rather than a UIFlag, so that rows without a screen (-1, 12, 24 and 49) can be listed
    // and cast in the test.
    int code;
    const char* layout;  // "" for codes without a screen
    bool built;          // its class exists; the others create nothing yet
};

// Runs from -1 to 49 with no gap. A row without a layout name is also a row that builds nothing,
// and the test checks both sides, so a code that gains a screen needs both columns changed.
const FactoryEntry kFactory[] = {
    {-1, "", false},
    {0, "LogoUI", true},
    {1, "LoadUI", true},
    {2, "MainUI", true},
    {3, "GameUI", true},
    {4, "GameTargetUI", true},
    {5, "MapUI", true},
    {6, "FarmUI", true},
    {7, "CommonUI", true},
    {8, "ExitUI", true},
    {9, "FailUI", true},
    {10, "StatsScoreUI", true},
    {11, "SucUI", true},
    {12, "", false},
    {13, "RelifeUI", true},
    {14, "GiveUpUI", true},
    {15, "LevelUI", true},
    {16, "MagicUI", true},
    {17, "PropUI", true},
    {18, "TransitionUI", true},
    {19, "GetItemUI", true},
    {20, "NewItemUI", true},
    {21, "RewardItemUI", true},
    {22, "HeartUI", true},
    {23, "ShopUI", true},
    {24, "", false},
    {25, "OnlineUI", true},
    {26, "StarUI", true},
    {27, "PotionInfoUI", true},
    {28, "RequestUI", true},
    {29, "MessageUI", true},
    {30, "RateUI", true},
    {31, "LuckyDrawUI", true},
    {32, "TaskUI", true},
    {33, "SupplyUI", true},
    {34, "DailyRewardUI", true},
    {35, "FlowerRoomUI", true},
    {36, "FlowerSpeedUI", true},
    {37, "LackStarUI", true},
    {38, "MoreUI", true},
    {39, "EditorStartUI", true},
    {40, "EditorLevelUI", true},
    {41, "StarterPackUI", true},
    {42, "SpecialPackUI", true},
    {43, "RewardBoxUI", true},
    {44, "SetUI", true},
    {45, "LanguageUI", true},
    {46, "TutorialUI", true},
    {47, "GuideUI", true},
    {48, "IapMsgUI", true},
    {49, "", false},
};

// Works on the registered screens: `layouts` stays empty here, so the fixture's maker returns null
// for each code and createUI has to use the registry.
TEST_F(Screens, TheFactoryMakesEachCodesClassFromItsLayout) {
    for (const FactoryEntry& e : kFactory) {
        SCOPED_TRACE(e.code);
        const UIFlag code = static_cast<UIFlag>(e.code);
        EXPECT_STREQ(SceneManager::layoutName(code), e.layout);
        BaseUI* ui = manager->createUI(code);
        // Checks null against the table in both directions. The rows meant to give null then skip
        // the rest, which reads through the pointer.
        ASSERT_EQ(ui != nullptr, e.built);
        if (!ui) continue;
        EXPECT_EQ(ui->getUIFlag(), e.code);
        // For code 6 this expects the path "ui/FarmUI.csb" and the node name "FarmUI".
        EXPECT_EQ(ui->getCsbPath(), std::string("ui/") + e.layout + ".csb");
        EXPECT_EQ(ui->getName(), e.layout);
        EXPECT_EQ(ui->getUIState(), BuiltState);
        // createUI only builds. The screen has no parent and is not on the stack until pushUI or
        // addUI places it.
        EXPECT_EQ(ui->getParent(), nullptr);
    }
    // The checks in the loop compare codes and names, which a wrong class could also carry, so
    // three screens are cast to their concrete types.
    EXPECT_NE(dynamic_cast<GameUI*>(manager->createUI(GameFlag)), nullptr);
    EXPECT_NE(dynamic_cast<CommonUI*>(manager->createUI(CommonFlag)), nullptr);
    EXPECT_NE(dynamic_cast<GuideUI*>(manager->createUI(GuideFlag)), nullptr);
}

// A screen registered by a test under a code whose own screen it takes away first; the game's
// screens are registered again when it ends.
class Registered : public Screens {
protected:
    // The one code these tests take over. It has a screen in the game, so clearing it shows that a
    // registration can be removed and not just be absent.
    static constexpr UIFlag kCode = FarmFlag;
    void SetUp() override {
        Screens::SetUp();
        // Registering null clears the code. Registrations are static and outlive the fixture,
        // which is why TearDown has to register the game's screens again.
        SceneManager::registerScreen(kCode, nullptr);
    }
    // Static because make is handed over as a plain function pointer and has no fixture to write
    // to. The value also carries over from one test to the next, so clear it before relying on it.
    static std::string lastLayout;
    // Records the layout it is given but builds from "Plain", so a test can tell the name passed
    // in from the layout used. The screen gets no log, and its writes are dropped.
    static BaseUI* make(const std::string& layout) {
        lastLayout = layout;
        return createScreen<TestScreen>("Plain");
    }
    void TearDown() override {
        registerScreens();
        // The sink captures this fixture and writes into `lines`, so it must be gone before the
        // fixture is destroyed.
        engine::setLogSink(nullptr);
        Screens::TearDown();
    }
    std::vector<std::string> lines;
    // Called from the test body, after SetUp, so lines logged during the boot are not counted.
    void captureLog() {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
};
std::string Registered::lastLayout;

TEST_F(Registered, ACodeWithoutAScreenCreatesNothingAndSaysWhichCode) {
    captureLog();
    // Four ways to have no screen: a code whose registration was cleared, a gap inside the range,
    // NoneFlag, and the last row of the table.
    for (UIFlag code : {kCode, static_cast<UIFlag>(12), NoneFlag, static_cast<UIFlag>(49)}) {
        lines.clear();
        EXPECT_EQ(manager->createUI(code), nullptr) << code;
        // Exactly one line per failed request; `lines` is emptied each round so that earlier codes
        // do not add to the count.
        ASSERT_EQ(lines.size(), 1u) << code;
        EXPECT_NE(lines[0].find("no screen is registered under code " + std::to_string(code)), std::string::npos)
            << lines[0];
    }
}

// Follows one code through its whole cycle: cleared, registered, overridden by the fixture's
// maker, and cleared again.
TEST_F(Registered, ARegisteredFactoryMakesTheCodesScreenFromTheCodesLayoutUntilCleared) {
    EXPECT_FALSE(SceneManager::isScreenRegistered(kCode));
    SceneManager::registerScreen(kCode, &Registered::make);
    EXPECT_TRUE(SceneManager::isScreenRegistered(kCode));
    BaseUI* ui = manager->createUI(kCode);
    ASSERT_NE(dynamic_cast<TestScreen*>(ui), nullptr);
    // The factory receives the code's own layout name, "FarmUI", even though this one goes on to
    // build "Plain".
    EXPECT_EQ(lastLayout, SceneManager::layoutName(kCode));
    // make knows nothing of the code, so the flag must have been set by createUI after the factory
    // returned.
    EXPECT_EQ(ui->getUIFlag(), kCode);
    // The test hook still comes first.
    layouts[kCode] = "Plain";
    // Emptied first, so that finding it still empty after createUI proves make was not called.
    lastLayout.clear();
    EXPECT_NE(manager->createUI(kCode), nullptr);
    EXPECT_EQ(lastLayout, "");
    // With the entry gone the maker returns null again, and the result below depends on the
    // registry alone.
    layouts.erase(kCode);
    SceneManager::registerScreen(kCode, nullptr);
    EXPECT_FALSE(SceneManager::isScreenRegistered(kCode));
    EXPECT_EQ(manager->createUI(kCode), nullptr);
}

TEST_F(Registered, ACodeOutsideTheScreenCodesIsRefused) {
    captureLog();
    // One code from each side of the valid range: NoneFlag below it and kFlagCount just past its
    // end.
    for (UIFlag code : {NoneFlag, static_cast<UIFlag>(SceneManager::kFlagCount)}) {
        lines.clear();
        SceneManager::registerScreen(code, &Registered::make);
        EXPECT_FALSE(SceneManager::isScreenRegistered(code));
        // One line for both calls together: the refusal is logged, while asking about an invalid
        // code just answers false.
        EXPECT_EQ(lines.size(), 1u) << code;
    }
}

TEST_F(Screens, AScreenWhoseLayoutIsMissingIsNotCreated) {
    // A root that holds no layouts at all.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Kept so it can be put back at the end: FileUtils is a singleton, and the root set here would
    // otherwise stay in force after the test.
    const std::string assets = files.getAssetRoot();
    files.setAssetRoot(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures/sheets");
    files.setSearchPaths({""});
    EXPECT_EQ(manager->createUI(GameFlag), nullptr);
    UiIntent intent;
    intent.flag = GameFlag;
    // The same failure seen through pushUI: it passes the null on and leaves the stack as it was.
    EXPECT_EQ(manager->pushUI(intent, nullptr), nullptr);
    EXPECT_TRUE(stackFlags().empty());
    files.setAssetRoot(assets);
}

TEST_F(Screens, TheSceneIsCreatedOnce) {
    ASSERT_NE(scene(), nullptr);
    // Asking again hands back the running scene; a second one would split the stack and the top
    // bar between two scenes.
    EXPECT_EQ(manager->createSingletonScene(), scene());
}

// --- the pending queue -------------------------------------------------------------------------

TEST_F(Screens, TheQueueKeepsTheFirstRequestPerCodeAndGivesTheHighestCodeFirst) {
    // An empty queue answers null, so callers must check before they read the flag.
    EXPECT_EQ(manager->findUiItent(), nullptr);
    manager->insertUiItent(DailyRewardFlag, PushAtStart, 1002, "first");
    // Same code with another mode, z and param: the whole request is dropped, and nothing of it is
    // merged into the first.
    manager->insertUiItent(DailyRewardFlag, PushAtEnd, 1000, "second");
    // An intent whose flag was never set is not queued, whatever else it holds. The count below
    // stays at 1.
    UiIntent none;
    none.param = "ignored";
    manager->insertUiItent(none);
    ASSERT_EQ(manager->pendingCount(), 1u);
    const UiIntent* daily = manager->findUiItent();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->param, "first");
    EXPECT_EQ(daily->mode, PushAtStart);
    EXPECT_EQ(daily->z, 1002);
    EXPECT_EQ(daily->globalZ, 0);
    EXPECT_TRUE(daily->exitClip.empty() && daily->showClip.empty());

    // Queued in the order 34, 30, 41 and handed out as 41, 34, 30, so the code decides and not the
    // time of arrival.
    manager->insertUiItent(RateFlag, PushAtStart, 1002, "");
    manager->insertUiItent(StarterPackFlag, PushAtStart, 1002, "");
    EXPECT_EQ(manager->findUiItent()->flag, StarterPackFlag);
    EXPECT_EQ(manager->findUiItent()->flag, StarterPackFlag) << "finding leaves it queued";
    manager->removeUiItent(StarterPackFlag);
    EXPECT_EQ(manager->findUiItent()->flag, DailyRewardFlag);
    manager->removeUiItent(DailyRewardFlag);
    EXPECT_EQ(manager->findUiItent()->flag, RateFlag);
    manager->removeUiItent(RateFlag);
    // Removing a code that is no longer queued does nothing.
    manager->removeUiItent(RateFlag);
    EXPECT_EQ(manager->findUiItent(), nullptr);
}

// --- showUI ------------------------------------------------------------------------------------

TEST_F(Screens, ShowUIOverALargePanelHidesItFirstAndShowsItAfterThePopUpHasGone) {
    // The codes that step aside for a pop-up. The next test covers screens that stay in view, so a
    // panel that changes its behaviour moves from one list to the other.
    for (const int panel : {13, 15, 17, 22, 25, 26, 36}) {
        SCOPED_TRACE(panel);
        // Each round needs a stack of its own, since showUI acts on whatever screen is on top.
        manager->removeAllUI(nullptr);
        stepFrames(1);
        layouts.clear();
        // Both need a layout with clips, because the order under test hangs on the ends of the
        // hide and exit clips.
        layouts[panel] = layouts[8] = "Clips";
        TestScreen* top = open(panel);
        step(0.5f);
        manager->showUI(ExitFlag, "p");
        // No step has run since showUI, so the hide clip starts inside the call itself.
        EXPECT_EQ(top->getUIState(), HideState);
        EXPECT_EQ(top->clip(), "hide");
        EXPECT_EQ(onStack(8), nullptr) << "opens when the hide clip ends";
        step(0.25f);
        TestScreen* popup = onStack(8);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getOpener(), top);
        // The request waited for the hide clip, and its param has to survive that wait. The z is
        // the default, 1000.
        EXPECT_EQ(popup->getFromUiIntent().param, "p");
        EXPECT_EQ(popup->getFromUiIntent().z, 1000);
        step(0.5f);
        popup->onExitUI("exit");
        EXPECT_TRUE(top->shownWith.empty()) << "shown after the pop-up's exit clip";
        step(0.25f);
        // Shown exactly once, and with a show clip, since this panel was hidden. It becomes ready
        // only when that clip ends, a quarter second later.
        ASSERT_EQ(top->shownWith.size(), 1u);
        EXPECT_EQ(top->clip(), "show");
        step(0.25f);
        EXPECT_EQ(top->getUIState(), ReadyState);
    }
}

TEST_F(Screens, ShowUIOverAnyOtherScreenOpensAtOnceAndShowsItBackAsThePopUpCloses) {
    // Code 8 is the pop-up in the test above and the screen underneath here: what counts is which
    // screen is on top when showUI is called.
    for (const int under : {6, 3, 8, 14, 16, 23}) {
        SCOPED_TRACE(under);
        manager->removeAllUI(nullptr);
        stepFrames(1);
        layouts.clear();
        layouts[under] = "Clips";
        layouts[30] = "Clips";
        TestScreen* top = open(under);
        step(0.5f);
        manager->showUI(RateFlag, "");
        // OpenState rather than HideState: the screen stays where it is beneath the pop-up, which
        // is already on the stack without a step.
        EXPECT_EQ(top->getUIState(), OpenState);
        TestScreen* popup = onStack(30);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getOpener(), top);
        step(0.5f);
        popup->onExitUI("exit");
        ASSERT_EQ(top->shownWith.size(), 1u) << "shown as the pop-up starts closing";
        EXPECT_EQ(top->shownWith[0].showClip, "");
        // Ready with no step in between, because a screen that was never hidden has no clip to
        // wait for.
        EXPECT_EQ(top->getUIState(), ReadyState);
    }
}

TEST_F(Screens, TheShopOpensOnlyWhilePurchasesAreAllowed) {
    layouts[6] = "Plain";
    layouts[23] = "Plain";
    open(6);
    step(0.5f);
    // The two requests are the same and only this switch differs, so a stack of {6} and then {6,
    // 23} can be put down to it. The manager singleton holds the switch, and the test leaves it
    // on.
    IapManager::getInstance()->setIapAllow(false);
    manager->showUI(ShopFlag, "");
    EXPECT_EQ(stackFlags(), std::vector<int>{6});
    IapManager::getInstance()->setIapAllow(true);
    manager->showUI(ShopFlag, "");
    EXPECT_EQ(stackFlags(), (std::vector<int>{6, 23}));
}

TEST_F(Screens, ShowUIWithAnEmptyStackDoesNothing) {
    // The layout is provided on purpose, so a missing screen cannot be why nothing opens. What is
    // lacking is a top screen to act as opener.
    layouts[30] = "Plain";
    manager->showUI(RateFlag, "");
    EXPECT_TRUE(stackFlags().empty());
}

TEST_F(Screens, TheGetItemShortcutOpensWithoutAnOpener) {
    // With no layout entered this opens the game's own screen 19, which is read through topUI
    // because onStack returns only test screens. The second half repeats it with a test screen and
    // another z.
    manager->showGetItemUI(3000);
    ASSERT_EQ(stackFlags(), std::vector<int>{19});
    EXPECT_EQ(topUI()->getOpener(), nullptr);
    EXPECT_EQ(topUI()->getLocalZOrder(), 3000);
    manager->removeAllUI(nullptr);
    layouts[19] = "Plain";
    manager->showGetItemUI(1003);
    TestScreen* items = onStack(19);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->getOpener(), nullptr);
    EXPECT_EQ(items->getLocalZOrder(), 1003);
}

// --- changes of place --------------------------------------------------------------------------

struct Change {
    // Codes as in kFactory. `via` is the loading screen shown while the change from `from` to `to`
    // runs.
    int via;
    int from;
    int to;
};

// Changes into 3 go through 18, the others through 1.
const Change kChanges[] = {{1, 2, 6}, {18, 2, 3}, {18, 6, 3}, {1, 3, 6}, {1, 6, 2}};

TEST_F(Screens, EachChangeOfPlaceSavesOnceAndRunsThroughItsLoadingScreen) {
    layouts[1] = layouts[18] = "Plain";
    layouts[2] = layouts[3] = layouts[6] = "Plain";
    loadSaveState();
    const std::string key = StorageData::getInstance()->getStorageKey(HeartSection);
    // An empty key would make the later hasKey checks say nothing about the save, so the test
    // stops here.
    ASSERT_FALSE(key.empty());
    for (const Change& c : kChanges) {
        SCOPED_TRACE(std::to_string(c.via) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
        manager->removeAllUI(nullptr);
        open(c.from);
        settings().deleteValueForKey(key);  // so that the full save shows
        // Done after open, so the write count and the pushed flags below belong to the change
        // alone.
        clearRecords();

        manager->changeUI(static_cast<UIFlag>(c.via), static_cast<UIFlag>(c.from), static_cast<UIFlag>(c.to));
        // One write for the whole save, and it has happened by the time changeUI returns.
        EXPECT_EQ(settingsWrites(), 1u);
        EXPECT_TRUE(settings().hasKey(key));
        TestScreen* via = onStack(c.via);
        ASSERT_NE(via, nullptr);
        EXPECT_EQ(via->getLocalZOrder(), SceneManager::kChangeZ);
        EXPECT_EQ(via->getOpener(), nullptr);
        EXPECT_EQ(manager->getFromUIFlag(), c.from);
        EXPECT_EQ(manager->getToUIFlag(), c.to);
        // Both ends of the change stay recorded until transitionComplete, which takes no codes and
        // has to read the destination from here.
        EXPECT_TRUE(manager->isChangingUI());

        // A second request while this one runs is dropped.
        settings().deleteValueForKey(key);
        manager->changeUI(LoadFlag, static_cast<UIFlag>(c.to), MainFlag);
        EXPECT_EQ(pushedFlags(), std::vector<int>{c.via});
        EXPECT_FALSE(settings().hasKey(key)) << "and saves nothing";
        EXPECT_EQ(manager->getToUIFlag(), c.to);

        // What the loading screen then does: clear the others, hand over, leave.
        manager->removeAllUI(via);
        // Opens the destination without an opener and resets both recorded codes, which frees the
        // manager for the next change. The loading screen stays on the stack until its own exit.
        manager->transitionComplete(via);
        TestScreen* place = onStack(c.to);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->getOpener(), nullptr);
        EXPECT_EQ(place->getFromUiIntent().mode, PushAtStart);
        EXPECT_EQ(place->getLocalZOrder(), 1000);
        EXPECT_EQ(via->getUIState(), OpenAloneState);
        // The scene's place is now the destination and not the loading screen, though both are
        // still on the stack.
        EXPECT_EQ(manager->getSceneFlag(), c.to);
        EXPECT_EQ(manager->getFromUIFlag(), NoneFlag);
        EXPECT_EQ(manager->getToUIFlag(), NoneFlag);
        EXPECT_FALSE(manager->isChangingUI());
        via->onExitUI("exit");
        EXPECT_EQ(stackFlags(), std::vector<int>{c.to});
    }
}

TEST_F(Screens, AChangeWhoseLoadingScreenIsGoneNoLongerBlocksTheNext) {
    layouts[1] = "Plain";
    manager->changeUI(LoadFlag, MainFlag, FarmFlag);
    ASSERT_TRUE(manager->isChangingUI());
    manager->removeAllUI(nullptr);
    // transitionComplete never ran, so a change must count as running only while its loading
    // screen exists; otherwise later changes would be blocked for good.
    EXPECT_FALSE(manager->isChangingUI());
    manager->changeUI(LoadFlag, MainFlag, FarmFlag);
    // Two pushes of code 1: the second request was accepted. No destination layout is needed, as
    // neither change gets that far.
    EXPECT_EQ(pushedFlags(), (std::vector<int>{1, 1}));
}

TEST_F(Screens, AChangeThroughACodeWithoutAScreenOnlySaves) {
    loadSaveState();
    const std::string key = StorageData::getInstance()->getStorageKey(HeartSection);
    settings().deleteValueForKey(key);
    // Code 12 builds nothing. The save is made all the same, but from and to must not stay set, or
    // isChangingUI could report a change that has no loading screen.
    manager->changeUI(static_cast<UIFlag>(12), FarmFlag, GameFlag);
    EXPECT_TRUE(settings().hasKey(key));
    EXPECT_TRUE(stackFlags().empty());
    EXPECT_EQ(manager->getFromUIFlag(), NoneFlag);
    EXPECT_EQ(manager->getToUIFlag(), NoneFlag);
    EXPECT_FALSE(manager->isChangingUI());
}

// --- effects and lookups -----------------------------------------------------------------------

TEST_F(Screens, FindNodeWalksANameAtATimeFromTheScene) {
    layouts[6] = "Plain";
    open(6);
    rapidjson::Document path;
    path.Parse(R"(["CenterPanel", "OkBtn"])");
    // The search starts at the scene and finds "CenterPanel" inside the open screen, so a path
    // need not name the screen itself.
    engine::Node* ok = manager->findNode(path);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok, engine::ui::findWidget(top(), "OkBtn"));
    path.Parse("[]");
    // With no names to follow, the walk ends where it began.
    EXPECT_EQ(manager->findNode(path), scene());
    // "OkBtn" does exist under the panel, but a name that is not found ends the walk instead of
    // being skipped.
    path.Parse(R"(["CenterPanel", "Nothing", "OkBtn"])");
    EXPECT_EQ(manager->findNode(path), nullptr);
    path.Parse(R"(["OkBtn", "CenterPanel"])");
    EXPECT_EQ(manager->findNode(path), nullptr) << "searched below the node found before";
    // An entry that is not a string fails the whole path, and so does a document that is not an
    // array, as in the last case.
    path.Parse(R"(["CenterPanel", 4])");
    EXPECT_EQ(manager->findNode(path), nullptr);
    path.Parse(R"({"a": 1})");
    EXPECT_EQ(manager->findNode(path), nullptr);
}

TEST_F(Screens, ATipTextFloatsAtItsPlaceAndGoesAfterItsClip) {
    manager->showTipText("Level saved", engine::Vec2(405, 700));
    // The tip is a plain child of the scene, not a screen, so it is looked up by node name and
    // does not touch the stack.
    engine::Node* tip = scene()->getChildByName("TipTextNode");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getLocalZOrder(), SceneManager::kTopZ);
    EXPECT_EQ(tip->getPosition(), engine::Vec2(405, 700));
    auto* text = dynamic_cast<engine::ui::Text*>(engine::ui::findWidget(tip, "Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Level saved");
    // The clip runs out within 1.5 s, and one more frame leaves time for the node to be taken
    // away.
    step(1.5f);
    stepFrames(1);
    EXPECT_EQ(scene()->getChildByName("TipTextNode"), nullptr);
}

TEST_F(Screens, RibbonsBurstForEightBubblesOrMore) {
    loadSaveState();  // the sound switch is read from the player record
    clearRecords();
    // Only the difference from this count is checked, so particle systems already in the scene do
    // not matter.
    const size_t before = childrenOf<engine::ParticleSystem>();
    // 7 is the largest count that gives nothing, neither ribbon nor sound; 8 gives two ribbons and
    // a single sound.
    manager->screenRibbon(7);
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(), before);
    EXPECT_TRUE(audioCalls().empty());
    manager->screenRibbon(8);
    ASSERT_EQ(childrenOf<engine::ParticleSystem>(), before + 2);
    ASSERT_EQ(audioCalls().size(), 1u);
    EXPECT_EQ(audioCalls()[0].path, SoundManager::getInstance()->getSoundList().at(56));
    std::vector<engine::ParticleSystem*> ribbons;
    for (engine::Node* child : scene()->getChildren()) {
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) ribbons.push_back(p);
    }
    const engine::Size visible = director->getVisibleSize();
    // The left ribbon comes first among the children. Both sit at half height, one on each side
    // edge.
    EXPECT_EQ(ribbons[0]->getPosition(), engine::Vec2(0, visible.height / 2));
    EXPECT_FLOAT_EQ(ribbons[0]->getScaleX(), 1.5f);
    EXPECT_EQ(ribbons[1]->getPosition(), engine::Vec2(visible.width, visible.height / 2));
    // The negative x scale mirrors the right ribbon, so the two face each other; y keeps its sign,
    // or it would be upside down.
    EXPECT_FLOAT_EQ(ribbons[1]->getScaleX(), -1.5f);
    EXPECT_FLOAT_EQ(ribbons[1]->getScaleY(), 1.5f);
    EXPECT_EQ(ribbons[1]->getLocalZOrder(), SceneManager::kRibbonZ);
    step(4.0f);
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(), before) << "each removes itself when finished";
}

}  // namespace
}  // namespace quorvane::test
