/*
 * Checks the scene's own work: passing ticks to the top bar and the stacked screens, and keeping
 * its stack, children and messages in step. Test screens and the recording bar write into one
 * shared log, so the order of entries is the order of calls. Opening a screen writes entries too,
 * which is why tests clear the log just before the frames they measure. Several tests change the
 * stack from inside a tick, and their expected order depends on the walk going by position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/message.h"
#include "scene/common_ui.h"
#include "tests/scene/screen_fixture.h"

namespace quorvane::test {
namespace {

// A top bar that writes its ticks into the shared log as "bar.*".
class RecordingBar : public CommonUI {
public:
    // The three overrides do not call CommonUI, so the bar's normal updates are left out and a
    // tick leaves just its log entry.
    void onUpdate(float) override { write("bar.tick"); }
    void onUpdateA(float) override { write("bar.tickA"); }
    void onUpdateB(float) override { write("bar.tickB"); }
    // Null until addBar sets it; ticks before that are dropped.
    Log* log = nullptr;

private:
    void write(const std::string& entry) {
        if (log) log->push_back(entry);
    }
};

class Scene : public ScreenFixture {
protected:
    // Tick logging is off by default and is switched on only after the push, so entries from
    // opening come before the first tick.
    TestScreen* openTicking(int flag) {
        TestScreen* ui = open(flag);
        if (ui) ui->logTicks = true;
        return ui;
    }
    // Uses setCommonUI instead of initCommonUI, which would make its own bar and not the recording
    // one. The log is attached before the scene gets the bar.
    RecordingBar* addBar() {
        RecordingBar* bar = createScreen<RecordingBar>("CommonUI");
        if (!bar) return nullptr;
        bar->log = &log;
        scene()->setCommonUI(bar);
        return bar;
    }
    // The log entries that end with the suffix, in order.
    Log only(const std::string& suffix) const {
        Log out;
        for (const std::string& e : log) {
            // The length check must come first: for a shorter entry the unsigned subtraction would
            // wrap around. Matching at the end keeps ".tick" from also catching "6.tickA".
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Compares addresses and does not read through the pointer.
    bool inScene(const BaseUI* ui) const {
        const auto& children = scene()->getChildren();
        return std::find(children.begin(), children.end(), ui) != children.end();
    }
};

TEST_F(Scene, EachTickGoesToTheTopBarThenTheScreensBottomToTop) {
    layouts[6] = layouts[8] = "Plain";
    ASSERT_NE(addBar(), nullptr);
    openTicking(6);
    openTicking(8);
    log.clear();
    stepFrames(6);  // six frames hold exactly one 0.1 s tick, whatever its phase
    EXPECT_EQ(only(".tickA"), (Log{"bar.tickA", "6.tickA", "8.tickA"}));
    // Three receivers times six frames. The first three entries then show that one frame serves
    // all of them before the next begins.
    EXPECT_EQ(only(".tick").size(), 18u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{"bar.tick", "6.tick", "8.tick"}));
    log.clear();
    step(1.0f);
    EXPECT_EQ(only(".tickB"), (Log{"bar.tickB", "6.tickB", "8.tickB"}));
    // One second holds ten 0.1 s ticks for each of the three receivers, and a single tickB for
    // each.
    EXPECT_EQ(only(".tickA").size(), 30u);
}

TEST_F(Scene, AScreenPushedDuringTheWalkIsTickedInTheSamePass) {
    layouts[6] = layouts[8] = layouts[9] = "Plain";
    TestScreen* a = openTicking(6);
    openTicking(8);
    // The hook runs on each frame, so this keeps it to a single push.
    bool pushed = false;
    a->onTick = [&](TestScreen*, float) {
        if (pushed) return;
        pushed = true;
        openTicking(9);
    };
    log.clear();
    stepFrames(1);
    // The stack grows to 6, 8, 9 while 6 is being ticked, so the walk must look at the current
    // size and not one taken at the start.
    EXPECT_EQ(only(".tick"), (Log{"6.tick", "8.tick", "9.tick"}));
}

TEST_F(Scene, ScreensThatLeaveDuringTheWalkAreSafe) {
    layouts[6] = layouts[8] = layouts[9] = "Plain";
    TestScreen* a = openTicking(6);
    TestScreen* b = openTicking(8);
    TestScreen* c = openTicking(9);
    // a closes itself and keeps working on itself afterwards; b takes c off; the walk goes on.
    a->onTick = [](TestScreen* self, float) {
        // Clears itself so that it runs once; the frames that follow must tick without it.
        self->onTick = nullptr;
        self->onExitUI("exit");
        // Touches the screen after it has left the stack, so the object must still be alive until
        // its tick returns.
        self->setUIState(BusyState);
    };
    b->onTick = [c](TestScreen* self, float) {
        self->onTick = nullptr;
        self->setUIState(BusyState);
        c->onExitUI("exit");
    };
    log.clear();
    stepFrames(1);
    // By position: once a has left, b sits at a's place and the pass goes on with c.
    EXPECT_EQ(only(".tick"), (Log{"6.tick", "9.tick"}));
    // 8 missed its tick in this pass, so its hook has not run yet and 9 is still here.
    EXPECT_EQ(stackFlags(), (std::vector<int>{8, 9}));
    log.clear();
    stepFrames(1);
    // Now 8 is at position 0 and takes 9 off, so the walk finds nothing at position 1.
    EXPECT_EQ(only(".tick"), (Log{"8.tick"}));
    EXPECT_EQ(stackFlags(), std::vector<int>{8});

    // Emptying the whole stack from inside a tick.
    b->onTick = [this](TestScreen*, float) { manager->removeAllUI(nullptr); };
    // Put above 8, so the walk still has a screen ahead of it when the stack is emptied.
    openTicking(6);
    stepFrames(2);
    EXPECT_TRUE(stackFlags().empty());
}

TEST_F(Scene, ScreensBesideTheStackGetNoScreenTicks) {
    layouts[6] = layouts[9] = "Plain";
    openTicking(6);
    // addUI places the screen in the scene without putting it on the stack, and only the stack is
    // walked.
    auto* overlay = dynamic_cast<TestScreen*>(manager->addUI(static_cast<UIFlag>(9), 1006));
    ASSERT_NE(overlay, nullptr);
    // Switched on so that an absence of "9." entries means no ticks came, not that logging was
    // off.
    overlay->logTicks = true;
    EXPECT_EQ(overlay->getLocalZOrder(), 1006);
    EXPECT_EQ(stackFlags(), std::vector<int>{6});
    log.clear();
    // A full second, long enough for each of the three kinds of tick to come due.
    step(1.0f);
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& e) { return e.rfind("9.", 0) == 0; }));
}

TEST_F(Scene, TheTopBarIsMadeOnceBesideTheStack) {
    scene()->initCommonUI();
    CommonUI* bar = scene()->getCommonUI();
    ASSERT_NE(bar, nullptr);
    scene()->initCommonUI();
    EXPECT_EQ(scene()->getCommonUI(), bar);
    // Counts the children as well, since a second bar could sit in the scene while getCommonUI
    // still returns the first.
    EXPECT_EQ(std::count_if(scene()->getChildren().begin(), scene()->getChildren().end(),
                            [](engine::Node* n) { return dynamic_cast<CommonUI*>(n) != nullptr; }),
              1);
    EXPECT_EQ(bar->getLocalZOrder(), SingletonScene::kCommonUIZ);
    // This bar carries no code, unlike a CommonUI made by createUI, which gets code 7.
    EXPECT_EQ(bar->getUIFlag(), NoneFlag);
    EXPECT_TRUE(stackFlags().empty());

    step(0.25f);  // its "enter" clip; then it waits hidden until a screen shows it
    EXPECT_EQ(bar->getUIState(), ReadyState);
    EXPECT_FALSE(bar->isVisible());
    manager->hideCommonUI();  // hidden already: no clip
    EXPECT_EQ(bar->getUIState(), ReadyState);
    manager->showCommonUI();
    // Visible as soon as the show clip starts, so the clip can be seen; after hideCommonUI,
    // visibility is checked once its clip has ended.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getUIState(), ShowState);
    step(0.25f);
    EXPECT_EQ(bar->getUIState(), ReadyState);
    manager->showCommonUI();  // shown already: no clip
    EXPECT_EQ(bar->getUIState(), ReadyState);
    manager->hideCommonUI();
    EXPECT_EQ(bar->getUIState(), HideState);
    step(0.25f);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(Scene, WithoutATopBarItsOperationsDoNothing) {
    ASSERT_EQ(scene()->getCommonUI(), nullptr);
    // Comparing the child count shows that none of the four calls makes a bar on demand.
    const size_t children = scene()->getChildrenCount();
    manager->hideCommonUI();
    manager->showCommonUI();
    manager->enbaleGold(false);
    manager->enbaleHeart(false);
    stepFrames(1);
    EXPECT_EQ(scene()->getChildrenCount(), children);
    EXPECT_EQ(scene()->getCommonUI(), nullptr);
}

TEST_F(Scene, RemoveAllKeepsExactlyTheKeptScreen) {
    layouts[6] = layouts[8] = layouts[9] = "Plain";
    TestScreen* a = open(6);
    TestScreen* b = open(8);
    TestScreen* c = open(9);
    // Holds both removed screens, so their addresses cannot be reused by other nodes before
    // inScene looks for them. Each retain is paired with a release below.
    a->retain();
    c->retain();
    manager->removeAllUI(b);
    EXPECT_EQ(stackFlags(), std::vector<int>{8});
    EXPECT_TRUE(inScene(b));
    EXPECT_FALSE(inScene(a));
    EXPECT_FALSE(inScene(c));
    // Pops are reported from the bottom up, and the kept screen is not reported, though screens
    // were removed on both sides of it.
    EXPECT_EQ(poppedFlags(), (std::vector<int>{6, 9}));
    a->release();
    c->release();
    manager->removeAllUI(nullptr);
    EXPECT_TRUE(stackFlags().empty());
}

TEST_F(Scene, AScreenTakenOutOfTheSceneLeavesTheStack) {
    layouts[6] = layouts[8] = "Plain";
    open(6);
    TestScreen* b = open(8);
    // Goes around the manager by detaching the node itself; the stack must still drop the screen
    // and report one pop.
    b->removeFromParent();
    EXPECT_EQ(stackFlags(), std::vector<int>{6});
    EXPECT_EQ(poppedFlags(), std::vector<int>{8});
    manager->popUI(b);  // no longer there: nothing
    EXPECT_EQ(poppedFlags(), std::vector<int>{8});
    // Runs a frame so the walk meets the changed stack.
    stepFrames(1);
}

TEST_F(Scene, ThePushedScreenTakesItsZOrders) {
    layouts[6] = "Plain";
    UiIntent intent;
    intent.flag = FarmFlag;
    intent.z = 1002;
    intent.globalZ = 3;
    BaseUI* ui = manager->pushUI(intent, nullptr);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getLocalZOrder(), 1002);
    // The intent holds a whole number and the node reports a float, hence the float comparison.
    EXPECT_FLOAT_EQ(ui->getGlobalZOrder(), 3.0f);
    EXPECT_EQ(scene()->getTopUI(), ui);
}

TEST_F(Scene, QueuedMessagesGoBackToTheirPoolWithTheScene) {
    Message* first = RootObject::borrowObject<Message>();
    Message* second = RootObject::borrowObject<Message>();
    scene()->sendMessage(first);
    // Null is not queued. The list below holds two messages, newest first.
    scene()->sendMessage(nullptr);
    scene()->sendMessage(second);
    ASSERT_EQ(scene()->getMessages(), (std::vector<Message*>{second, first}));
    // Ends the application inside the test while both messages are still queued, which is the case
    // being checked.
    shutdown();  // the scene goes, and its messages with it (the sanitizer build checks the leak)
    EXPECT_EQ(scene(), nullptr);
}

}  // namespace
}  // namespace quorvane::test
