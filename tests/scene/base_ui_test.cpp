/*
 * Takes an opener screen A and the screen B it pushes through opening and closing, with layouts
 * that have clips and with layouts that have none, then sends widget presses and back keys to
 * screens in different UI states. The layouts entry of a code has to be set before open or pushUI,
 * as it decides whether there are clips to wait for. With clips, time must be stepped to the end
 * of each one; without them the whole chain runs inside a single call, and the shared log shows
 * its order. Tests clear that log when they want just the next action's entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "scene/sound_manager.h"
#include "tests/scene/screen_fixture.h"

namespace quorvane::test {
namespace {

// The expected log entries spell these codes out, as in "6.show()" and "pop(8)", so a new number
// here needs those strings changed too.
constexpr int kA = 6;           // the opener
constexpr int kB = 8;           // the screen it opens
// finish() waits by these lengths, so they have to match the layout; too short a value would check
// a screen in the middle of its clip.
constexpr float kEnter = 0.5f;  // clip lengths of ui/Clips.csb
constexpr float kClip = 0.25f;  // exit, hide and show

class ScreenProtocol : public ScreenFixture {
protected:
    // Steps a clip's length and one frame more.
    void finish(float clip) {
        step(clip);
        // Puts the checks past the clip's last moment, so they do not depend on frame times adding
        // up to exactly 0.5 or 0.25 s.
        stepFrames(1);
    }
};

// What opening B over A (pushUI with `state` and an intent of `mode`, showClip "show") does,
// and what closing B then does for A.
struct ProtocolCase {
    UIState state;
    PushMode mode;
    bool createdAtPush;     // B is on the stack as soon as pushUI returns (clips present)
    // Without clips this is the expectation straight after pushUI, as there is nothing to wait
    // for.
    bool createdAfterClip;  // B is on the stack once A's exit or hide clip is over
    // Where this is false, closing B has nobody to show, so both shown columns are false as well.
    bool linked;            // B's opener is A
    bool openerLeaves;      // A has left the stack
    bool hiddenWhileOpen;   // A is invisible once B has entered
    bool shownAtExitStart;  // closing B shows A again as B's exit starts
    bool shownAtExitEnd;    // ... or only when B's exit clip has ended
};

// PushOnState opens B for the three open states but not for ExitState or HideState. For ExitState
// with PushAtEnd, B is missing when pushUI returns, appears after A's 0.25 s exit clip and has no
// opener. For HideState with PushAtEnd it appears just as late, but linked, and A is shown again
// when B's exit clip has ended.
const ProtocolCase kProtocol[] = {
    {OpenState, PushOnState, true, true, true, false, false, true, false},
    {OpenState, PushAtStart, true, true, true, false, false, true, false},
    {OpenState, PushAtEnd, true, true, true, false, false, false, true},
    {OpenAloneState, PushOnState, true, true, false, false, false, false, false},
    {OpenAloneState, PushAtStart, true, true, false, false, false, false, false},
    {OpenAloneState, PushAtEnd, true, true, false, false, false, false, false},
    {ExitState, PushOnState, false, false, false, true, false, false, false},
    {ExitState, PushAtStart, true, true, false, true, false, false, false},
    {ExitState, PushAtEnd, false, true, false, true, false, false, false},
    {HideState, PushOnState, false, false, false, false, false, false, false},
    {HideState, PushAtStart, true, true, true, false, false, true, false},
    {HideState, PushAtEnd, false, true, true, false, false, false, true},
    {OpenHiddenState, PushOnState, true, true, true, false, true, true, false},
    {OpenHiddenState, PushAtStart, true, true, true, false, true, true, false},
    {OpenHiddenState, PushAtEnd, true, true, true, false, true, false, true},
};

TEST_F(ScreenProtocol, OpenerStateByPushModeWithAndWithoutClips) {
    for (const bool clips : {true, false}) {
        for (const ProtocolCase& c : kProtocol) {
            SCOPED_TRACE(std::string(clips ? "clips" : "no clips") + ", state " + std::to_string(c.state) + ", mode " +
                         std::to_string(c.mode));
            // Clears what the previous row left, since every row opens its screens under the same
            // two codes and onStack finds them by code.
            manager->removeAllUI(nullptr);
            stepFrames(1);
            layouts[kA] = layouts[kB] = clips ? "Clips" : "Plain";

            TestScreen* a = open(kA);
            ASSERT_NE(a, nullptr);
            a->retain();  // observed after it leaves
            if (clips) finish(kEnter);
            ASSERT_EQ(a->getUIState(), ReadyState);

            a->pushUI(UiIntent("", "show", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(kB), c.mode), c.state);
            // Without clips A's exit or hide is over before pushUI returns, so the after-clip
            // column already applies. HideState with PushAtEnd thus expects no B here with clips,
            // but a B without them.
            EXPECT_EQ(onStack(kB) != nullptr, clips ? c.createdAtPush : c.createdAfterClip);
            EXPECT_EQ(a->getUIState(), c.state);
            if (clips && c.state == ExitState) {
                EXPECT_EQ(a->clip(), "exit");
            }
            if (clips && c.state == HideState) {
                EXPECT_EQ(a->clip(), "hide");
            }
            // In the open states A plays no clip of its own; B has been entering since the push,
            // and this brings its 0.5 s enter clip about halfway.
            if (clips) finish(kClip);

            TestScreen* b = onStack(kB);
            EXPECT_EQ(b != nullptr, c.createdAfterClip);
            EXPECT_EQ(onStack(kA) == nullptr, c.openerLeaves);
            if (!b) {
                // No B means no closing to check, but the retain above still has to be balanced on
                // this path.
                a->release();
                continue;
            }
            EXPECT_EQ(b->getOpener() == a, c.linked);
            EXPECT_EQ(b->getFromUiIntent().mode, c.mode);
            if (clips) {
                EXPECT_TRUE(a->isVisible()) << "hidden only once B's enter clip has ended";
                finish(kEnter);
            }
            EXPECT_EQ(b->getUIState(), ReadyState);
            // A in HideState has played its hide clip and still counts as visible; the
            // OpenHiddenState rows are the ones that turn the node's visibility off.
            EXPECT_EQ(a->isVisible(), !c.hiddenWhileOpen);

            b->onExitUI("exit");
            const bool shown = c.shownAtExitStart || c.shownAtExitEnd;
            if (clips) {
                // Tells the two moments apart: an opener due at the exit's start has been shown
                // before any frame is stepped, one due at its end has not.
                EXPECT_EQ(a->shownWith.size(), c.shownAtExitStart ? 1u : 0u);
                EXPECT_NE(onStack(kB), nullptr);
                finish(kClip);
            }
            EXPECT_EQ(onStack(kB), nullptr);
            // Without clips both moments fall inside onExitUI, so the sum of the two columns is
            // what counts. It has to be an ASSERT, because back() on an empty list is undefined.
            ASSERT_EQ(a->shownWith.size(), shown ? 1u : 0u);
            if (shown) {
                EXPECT_EQ(a->shownWith.back().showClip, "show");
                EXPECT_TRUE(a->isVisible());
                if (clips) {
                    // Shown at B's exit start: the "show" clip has run while B's exit played.
                    if (c.shownAtExitEnd) {
                        // A was shown a moment ago, when B's exit clip ended, so its own show clip
                        // needs another 0.25 s. An opener shown at the exit's start has played it
                        // alongside B's exit and is ready by now.
                        EXPECT_EQ(a->getUIState(), ShowState);
                        EXPECT_EQ(a->clip(), "show");
                        finish(kClip);
                    }
                }
                EXPECT_EQ(a->getUIState(), ReadyState);
            } else if (!c.openerLeaves) {
                // The OpenAloneState rows end here: A is still on the stack, but B has no link to
                // it, so A keeps the state that pushUI gave it.
                EXPECT_EQ(a->getUIState(), c.state);
            }
            a->release();
        }
    }
}

TEST_F(ScreenProtocol, ClosingWithoutClipsShowsTheOpenerBeforeLeavingInOneCall) {
    for (const PushMode mode : {PushOnState, PushAtStart, PushAtEnd}) {
        SCOPED_TRACE(mode);
        manager->removeAllUI(nullptr);
        stepFrames(1);
        layouts[kA] = layouts[kB] = "Plain";
        TestScreen* a = open(kA);
        a->pushUI(UiIntent("", "", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(kB), mode), OpenState);
        TestScreen* b = onStack(kB);
        ASSERT_NE(b, nullptr);
        log.clear();
        b->onExitUI("exit");
        // PushAtEnd gives the same order as the other modes: the opener is back in place before B
        // leaves the stack, so there is no gap without a shown screen.
        EXPECT_EQ(log, (Log{"6.show()", "pop(8)"}));
        EXPECT_EQ(a->getUIState(), ReadyState);
    }
}

TEST_F(ScreenProtocol, ExitWithoutClipRunsTheStartStepsThenTheEndStepsThenThePop) {
    layouts[kA] = layouts[kB] = "Plain";
    layouts[9] = "Plain";
    TestScreen* a = open(kA);
    a->pushUI(UiIntent("", "", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(kB), PushAtEnd), OpenState);
    TestScreen* b = onStack(kB);
    ASSERT_NE(b, nullptr);
    log.clear();
    // B leaves handing over a mode-1 request (due as the exit starts) while its opener is to be
    // shown by mode 2 (due as the exit ends).
    b->pushUI(UiIntent("", "", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(9), PushAtStart), ExitState);
    // Each entry comes from a different step: the push is due at the exit's start, the show at its
    // end, and the pop follows both. Swapping the first two would mean PushAtStart waits for the
    // end steps.
    EXPECT_EQ(log, (Log{"push(9)", "6.show()", "pop(8)"}));
    EXPECT_EQ(stackFlags(), (std::vector<int>{kA, 9}));
    // B was leaving when it made this request, so screen 9 is not tied to it and will not try to
    // show it later.
    EXPECT_EQ(onStack(9)->getOpener(), nullptr);
}

TEST_F(ScreenProtocol, ResultWrittenIntoTheIntentReachesTheOpener) {
    layouts[kA] = layouts[kB] = "Plain";
    TestScreen* a = open(kA);
    a->pushUI(static_cast<UIFlag>(kB), PushAtStart, OpenState, "level=3", "", "");
    TestScreen* b = onStack(kB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getFromUiIntent().param, "level=3");
    // Has to come before onExitUI, which hands the intent back to the opener. The parameter goes
    // in as "level=3" and comes back as "level=4", while the flag still names B.
    b->setResult("level=4");
    b->onExitUI("exit");
    ASSERT_EQ(a->shownWith.size(), 1u);
    EXPECT_EQ(a->shownWith[0].param, "level=4");
    EXPECT_EQ(a->shownWith[0].flag, kB);
}

TEST_F(ScreenProtocol, PushOfACodeWithoutAScreenGivesTheOpenerBack) {
    layouts[kA] = "Clips";
    for (const int code : {12, 24, 49}) {
        for (const UIState state : {OpenState, OpenHiddenState}) {
            SCOPED_TRACE(std::to_string(code) + " state " + std::to_string(state));
            manager->removeAllUI(nullptr);
            TestScreen* a = open(kA);
            finish(kEnter);
            a->pushUI(static_cast<UIFlag>(code), PushAtStart, state, "", "", "");
            // If A stayed in the state it took for the push, its widgets would ignore touches, and
            // no B would ever close to bring it back.
            EXPECT_EQ(a->getUIState(), ReadyState);
            EXPECT_TRUE(a->isVisible());
            EXPECT_EQ(stackFlags(), std::vector<int>{kA});
        }
    }

    // Hiding first: mode 1 never hides; mode 2 hides and comes back with the intent's show clip.
    manager->removeAllUI(nullptr);
    TestScreen* a = open(kA);
    finish(kEnter);
    // PushAtStart tries the push before the hide clip begins, so the failure is known in time and
    // A is ready again without having moved.
    a->pushUI(UiIntent("hide", "show", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(12), PushAtStart), HideState);
    EXPECT_EQ(a->getUIState(), ReadyState);
    EXPECT_NE(a->clip(), "hide");

    // PushAtEnd learns of the failure when the hide clip is over, so A has to play its way back:
    // 0.25 s of "hide", then 0.25 s of "show", then ReadyState.
    a->pushUI(UiIntent("hide", "show", "", UiIntent::kDefaultZ, 0, static_cast<UIFlag>(12), PushAtEnd), HideState);
    EXPECT_EQ(a->clip(), "hide");
    finish(kClip);
    EXPECT_EQ(a->getUIState(), ShowState);
    EXPECT_EQ(a->clip(), "show");
    finish(kClip);
    EXPECT_EQ(a->getUIState(), ReadyState);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ScreenProtocol, ClosingAfterTheOpenerClosedItselfShowsNobody) {
    layouts[kA] = layouts[kB] = "Clips";
    TestScreen* a = open(kA);
    finish(kEnter);
    a->pushUI(static_cast<UIFlag>(kB), PushAtStart, OpenState, "", "", "");
    TestScreen* b = onStack(kB);
    ASSERT_NE(b, nullptr);
    finish(kEnter);
    a->onExitUI("exit");  // the opener goes first
    finish(kClip);
    EXPECT_EQ(stackFlags(), std::vector<int>{kB});
    // The pointer stays valid after A has left the stack because B still holds it; the checks
    // below show that this link alone does not get A shown.
    EXPECT_EQ(b->getOpener(), a) << "kept alive while linked";
    b->onExitUI("exit");
    finish(kClip);
    EXPECT_TRUE(stackFlags().empty());
    EXPECT_EQ(count("6.show()"), 0u);
}

TEST_F(ScreenProtocol, AScreenWithoutEnterClipIsReadyInsideThePush) {
    layouts[kA] = "Plain";
    TestScreen* a = open(kA);
    ASSERT_NE(a, nullptr);
    // No frame has been stepped since open, so a caller may use such a screen as soon as the push
    // returns.
    EXPECT_EQ(a->getUIState(), ReadyState);
    EXPECT_TRUE(a->isLoaded());
}

TEST_F(ScreenProtocol, ClipMissingFromTheLayoutRunsTheCallbackAtOnce) {
    layouts[kA] = "Clips";
    TestScreen* a = open(kA);
    finish(kEnter);
    int calls = 0;
    // A looping clip would run on by itself, which makes it visible whether the next call stops
    // it.
    a->playAnimation("idle", true, nullptr);
    a->playAnimation("nope", false, [&calls] { ++calls; });
    // The callback has run before playAnimation returned, with no frame stepped. Code that chains
    // its next step to a clip would hang if a missing clip dropped the callback.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u) << "the looping clip was stopped";
    a->playAnimation("", false, [&calls] { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_F(ScreenProtocol, TheStandardPanelsAreFoundBelowTheRoot) {
    layouts[kA] = "Plain";
    TestScreen* a = open(kA);
    ASSERT_NE(a->getCenterPanel(), nullptr);
    EXPECT_EQ(a->getCenterPanel()->getName(), "CenterPanel");
    ASSERT_NE(a->getUIPanel(), nullptr);
    ASSERT_NE(a->getInfoPanel(), nullptr);
    EXPECT_EQ(a->getInfoPanel()->getParent(), a->getCenterPanel());
    EXPECT_EQ(a->getCsbPath(), "ui/Plain.csb");
    EXPECT_EQ(a->getName(), "Plain");
}

TEST_F(ScreenProtocol, LayoutNamesOfAnyLengthLoad) {
    // The name has 105 characters, and with "ui/" and ".csb" the path comes to 112.
    const std::string name = "Plain" + std::string(100, 'x');
    TestScreen* ui = TestScreen::create(name, &log);
    EXPECT_EQ(ui, nullptr) << "no such layout";
    // The path is formed whole, not cut at a fixed size.
    auto* screen = new TestScreen();
    // A failed create returns no object to look at, so the screen is built by hand; the path can
    // then be read after init(name) has failed.
    screen->init();
    EXPECT_FALSE(screen->init(name));
    EXPECT_EQ(screen->getCsbPath(), "ui/" + name + ".csb");
    // This screen was made with new and was not put on the stack, so the test gives up the
    // reference itself.
    screen->release();
}

// --- touches and the back key ------------------------------------------------------------------

class ScreenTouches : public ScreenFixture {};

TEST_F(ScreenTouches, WidgetTouchesActOnlyInTheReadyState) {
    layouts[kA] = "Plain";
    TestScreen* a = open(kA);
    ASSERT_TRUE(press("OkBtn"));
    // Shows that a press does reach a ready screen; without this the empty logs below would prove
    // nothing.
    EXPECT_EQ(log, (Log{"push(6)", "6.begin(OkBtn)", "6.end(OkBtn)"}));
    for (const UIState state : {BuiltState, OpenState, OpenAloneState, EnterState, ExitState, HideState, ShowState,
                                OpenHiddenState, BusyState}) {
        log.clear();
        a->setUIState(state);
        ASSERT_TRUE(press("OkBtn"));
        EXPECT_TRUE(log.empty()) << "state " << state;
    }
}

TEST_F(ScreenTouches, APressClicksOnlyWhenTheScreenTakesIt) {
    loadSaveState();  // the sound switch lives in the player record
    layouts[kA] = "Plain";
    TestScreen* a = open(kA);
    clearRecords();
    ASSERT_TRUE(press("OkBtn"));
    ASSERT_TRUE(press("BgPanel"));
    // One click for the button and one for the panel: a panel has no press animation, but it does
    // sound.
    ASSERT_EQ(audioCalls().size(), 2u);
    EXPECT_EQ(audioCalls()[0].op, "play");
    EXPECT_EQ(audioCalls()[0].path, SoundManager::getInstance()->getSoundList().at(0));
    EXPECT_FALSE(audioCalls()[0].loop);
    a->setUIState(BusyState);
    ASSERT_TRUE(press("OkBtn"));
    // Still 2: a press that the screen refuses must not sound as if it had been taken.
    EXPECT_EQ(audioCalls().size(), 2u);
}

TEST_F(ScreenTouches, MarkedTextsOfALayoutAreLocalised) {
    loadSaveState();
    layouts[kA] = "Plain";
    open(kA);
    auto* tip = dynamic_cast<engine::ui::Text*>(engine::ui::findWidget(top(), "Tip_ML"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getString(), "Tap to start");
    // The flag follows the marker in the widget's name, so renaming a widget in the layout changes
    // how it is treated.
    EXPECT_TRUE(engine::ui::findWidget(top(), "Icon_USE")->isUnifiedSize());
    EXPECT_FALSE(engine::ui::findWidget(top(), "OkBtn")->isUnifiedSize());
}

TEST_F(ScreenTouches, PanelsGetNoPressFeedbackButStillReachTheScreen) {
    layouts[kA] = "Plain";
    open(kA);
    auto* panel = engine::ui::findWidget(top(), "BgPanel");
    auto* button = engine::ui::findWidget(top(), "OkBtn");
    ASSERT_TRUE(press("BgPanel"));
    EXPECT_EQ(count("6.begin(BgPanel)"), 1u);
    EXPECT_EQ(count("6.end(BgPanel)"), 1u);
    EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);
    ASSERT_TRUE(press("OkBtn"));
    EXPECT_GT(button->getNumberOfRunningActions(), 0u);
    // The press animation is over within 0.2 s and has to end at the original scale, or repeated
    // presses would slowly change the button's size.
    step(0.2f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ScreenTouches, OnlyEnabledButtonsImagesAndLayoutsTakeTheHandler) {
    layouts[kA] = "Plain";
    open(kA);
    auto has = [this](const char* name) { return engine::ui::findWidget(top(), name)->hasTouchCallback(); };
    EXPECT_TRUE(has("OkBtn"));
    EXPECT_TRUE(has("BgPanel"));
    EXPECT_TRUE(has("Icon_USE"));
    EXPECT_FALSE(has("Tip_ML")) << "a text widget";
    EXPECT_FALSE(has("CenterPanel")) << "not touch enabled";
    // A disabled widget takes no touch; enabled later, it works like the others.
    engine::ui::Widget* disabled = engine::ui::findWidget(top(), "DisabledBtn");
    // press returns true for a disabled widget too, so the log is what shows that nothing arrived.
    ASSERT_TRUE(press("DisabledBtn"));
    EXPECT_EQ(count("6.begin(DisabledBtn)"), 0u);
    // The layout is not loaded again in between, so the handler must have been attached while the
    // widget was still disabled.
    disabled->setEnabled(true);
    ASSERT_TRUE(press("DisabledBtn"));
    EXPECT_EQ(count("6.end(DisabledBtn)"), 1u);
}

TEST_F(ScreenTouches, BackKeyClosesOnlyAReadyTopScreen) {
    pressBack();  // an empty stack
    layouts[kA] = "Clips";
    TestScreen* a = open(kA);
    // No time has passed since open, so the 0.5 s enter clip is still playing.
    pressBack();
    EXPECT_EQ(a->getUIState(), EnterState) << "entering: nothing";
    step(kEnter);
    a->setUIState(BusyState);
    pressBack();
    EXPECT_EQ(a->getUIState(), BusyState);
    a->setUIState(ReadyState);
    pressBack();
    EXPECT_EQ(a->getUIState(), ExitState);
    EXPECT_EQ(a->clip(), "exit");
    pressBack();  // closing already: not a second time
    step(kClip);
    EXPECT_TRUE(stackFlags().empty());
    // A single entry shows that the second back key during the exit did not lead to a second pop.
    EXPECT_EQ(poppedFlags(), std::vector<int>{kA});
}

TEST_F(ScreenTouches, BackKeyGoesToTheTopScreenOnly) {
    layouts[kA] = layouts[kB] = "Plain";
    TestScreen* a = open(kA);
    open(kB);
    pressBack();
    // B has no clips and is gone before pressBack returns, and the same key press does not go on
    // to close A.
    EXPECT_EQ(stackFlags(), std::vector<int>{kA});
    EXPECT_EQ(a->getUIState(), ReadyState);
}

}  // namespace
}  // namespace quorvane::test
