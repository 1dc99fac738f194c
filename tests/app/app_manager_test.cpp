/*
 * Checks the application's life from launch to teardown: fitting the design to the frame, starting
 * the one scene, saving and pausing in the background, and ending by several routes. The tests
 * drive it through the fixture's boot, frame steps and shutdown, then read the director, the
 * singletons and the recorded audio, host and settings calls. Those records add up until they are
 * cleared, so a test that counts something clears them just before the step it measures.
 * Singletons outlive a single boot, so tests that boot repeatedly reset everything first.
 */
#include "app/app_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "data/storage_data.h"
#include "engine/application.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/log.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

class Startup : public testsupport::AppFixture {
protected:
    // Reads the instance pointers directly and peeks at the store instead of calling getInstance,
    // so the check itself does not bring an instance into being.
    static bool noSingletons() {
        return !AppManager::_gInstance && !SceneManager::_gInstance && !GameManager::_gInstance &&
               !StorageData::peekInstance();
    }
    // Takes a section of the full save out of the settings file, so the next full save shows.
    std::string unsave() {
        const std::string key = StorageData::getInstance()->getStorageKey(HeartSection);
        settings().deleteValueForKey(key);
        // Cleared after the deletion, so the settings writes and audio calls counted later belong
        // to the step under test alone.
        clearRecords();
        return key;
    }
    int count(const char* op) const {
        int n = 0;
        for (const auto& call : audioCalls()) n += call.op == op;
        return n;
    }
};

// One frame size and the fit expected for it. gameX is the left edge of the 810 wide game area
// centred in the visible width: (1080 - 810) / 2 = 135 for the tablet and (2560 - 810) / 2 = 875
// for landscape.
struct FitCase {
    float frameWidth, frameHeight;
    float visibleWidth, visibleHeight;
    float gameX;
    bool pad;
};

// The design is 810 by 1440. A fixed width scales the height by the frame, 810 * 2340 / 1080 =
// 1755; a fixed height scales the width, 1440 * 1536 / 2048 = 1080. The frame of exactly 9:16
// gives the same size either way, so that case pins down which policy is chosen on the boundary.
TEST_F(Startup, TheDesignIsFittedToTheFrame) {
    const FitCase cases[] = {
        {1080, 1920, 810, 1440, 0, false},    // exactly 9:16: fixed width
        {1536, 2048, 1080, 1440, 135, true},  // 3:4 tablet: fixed height, centred
        {1080, 2340, 810, 1755, 0, false},    // 9:19.5 phone: fixed width, taller
        {1920, 1080, 2560, 1440, 875, true},  // landscape: fixed height
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
        resetAll();
        boot(c.frameWidth, c.frameHeight);
        AppManager* app = AppManager::getInstance();
        EXPECT_FLOAT_EQ(app->getUIRatio(), c.frameWidth / c.frameHeight);
        const engine::Size visible = director->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, c.visibleWidth);
        EXPECT_FLOAT_EQ(visible.height, c.visibleHeight);
        EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(),
                  c.pad ? engine::ResolutionPolicy::FixedHeight : engine::ResolutionPolicy::FixedWidth);
        EXPECT_FLOAT_EQ(app->getFitRatio().x, c.visibleWidth / 810.0f);
        EXPECT_FLOAT_EQ(app->getFitRatio().y, c.visibleHeight / 1440.0f);
        // The game area keeps its size and starts at y 0 in all cases, even where the visible
        // height grows to 1755.
        EXPECT_EQ(app->getGameRect(), engine::Rect(c.gameX, 0, 810, 1440));
        EXPECT_EQ(app->isPadSize(), c.pad);
        const engine::Vec2 fitted = app->fitXY(81, 144);
        EXPECT_FLOAT_EQ(fitted.x, 81 * app->getFitRatio().x);
        EXPECT_FLOAT_EQ(fitted.y, 144 * app->getFitRatio().y);
        engine::Vec2 inPlace(81, 144);
        app->fitVec2(inPlace);
        // Compared exactly: both ways of fitting must give the same result to the last bit.
        EXPECT_EQ(inPlace, fitted);
        // The game manager starts after the fit and sees the visible area.
        EXPECT_FLOAT_EQ(GameManager::getInstance()->getVisibleRect().size.width, c.visibleWidth);
        shutdown();
    }
}

// The fixture's default boot has a 3:4 frame of 1536 by 2048, and the zoom of 0.4 shows it about
// 614 by 819 in size.
TEST_F(Startup, TheDesktopLaunchMakesItsOwnView) {
    boot();
    engine::GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Glimwick2019");
    EXPECT_EQ(view->getFrameSize(), engine::Size(1536, 2048));
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.4f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director->isDisplayStats());
    const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);
}

// Asking before the launch must be harmless: the manager exists, but nothing has been fitted yet,
// so its values are still zero.
TEST_F(Startup, ReadingTheFitBeforeTheLaunchGivesZeros) {
    AppManager* app = AppManager::getInstance();
    EXPECT_EQ(app->getUIRatio(), 0.0f);
    EXPECT_EQ(app->getFitRatio(), engine::Vec2());
    EXPECT_EQ(app->getGameRect(), engine::Rect());
    EXPECT_FALSE(app->isPadSize());
}

TEST_F(Startup, TheLaunchRunsTheSingleSceneWithItsTicks) {
    boot();
    SingletonScene* s = scene();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(director->getRunningScene(), nullptr) << "the director takes it at the next frame";
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), s);
    EXPECT_TRUE(s->isScheduled("SingletonScene.onUpdateA"));
    step(1.0f);
    // The frame stepped above plus one second at 60 frames a second.
    EXPECT_EQ(director->getTotalFrames(), 61u);
}

TEST_F(Startup, StartTakesTheBannerDown) {
    boot();
    int hides = 0;
    // Looks through the calls recorded from native code to the Java host; class and method must
    // both match.
    for (const auto& call : hostCalls()) {
        hides += call.classPath == "org/vantorix/cpp/AdsManager" && call.method == "jniHideBannerAds";
    }
    EXPECT_EQ(hides, 1);
}

TEST_F(Startup, TheInitHookLogsItsNameAndReplacesAnEarlierDelegate) {
    std::vector<std::string> lines;
    engine::LogSink previous = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    glimwick_app_init(nullptr);
    // The sink writes into a local vector, so the earlier one is put back before later log lines
    // can reach it.
    engine::setLogSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"D/main: glimwick_app_init"});

    AppDelegate* first = glimwickAppDelegate();
    // Run by hand instead of through boot, because the test needs two delegates in succession. The
    // three frames let the first one build its singletons, so there is something to tear down.
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->run());
    stepFrames(3);
    ASSERT_NE(SceneManager::_gInstance, nullptr);

    glimwick_app_init(nullptr);  // the old delegate's end tears everything down
    EXPECT_TRUE(noSingletons());
    AppDelegate* second = glimwickAppDelegate();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), second);
    ASSERT_TRUE(second->run());
    // boot was not used here, so the fixture's own pointers are set to the second delegate and the
    // current director before its helpers are used.
    app = second;
    director = engine::Director::getInstance();
    stepFrames(1);
    EXPECT_NE(scene(), nullptr);
    EXPECT_EQ(director->getRunningScene(), scene());
}

// The delegate is never run, so its end finds no scene or managers, and it must not create one in
// order to close it.
TEST_F(Startup, DestroyingTheDelegateBeforeAnyScreenEndsCleanly) {
    glimwick_app_init(nullptr);
    glimwickAppRelease();
    EXPECT_TRUE(noSingletons());
    EXPECT_EQ(glimwickAppDelegate(), nullptr);
}

// Ends three times: with the scene running, with nothing left, and through the delegate. Checking
// the singletons after each one catches an end that brings a manager back by asking for its
// instance.
TEST_F(Startup, EndTearsDownOnceAndCreatesNothing) {
    boot();
    stepFrames(10);
    ASSERT_NE(scene(), nullptr);
    AppManager::end();  // the scene still runs
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(noSingletons());
    AppManager::end();
    EXPECT_TRUE(noSingletons());
    shutdown();  // the delegate's own end, a third one
    EXPECT_TRUE(noSingletons());
}

// The host's request ends the director and the scene at once, while the singletons are only
// checked once the delegate has been released. The frame count shows that later frames do nothing.
TEST_F(Startup, TheHostsEndRequestEndsTheDirector) {
    boot();
    stepFrames(2);
    Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(scene(), nullptr) << "the scene went with the director";
    const uint64_t frames = director->getTotalFrames();
    stepFrames(5);
    EXPECT_EQ(director->getTotalFrames(), frames);
    glimwickAppRelease();
    // The delegate has just been released, so the fixture's pointer to it would dangle.
    app = nullptr;
    EXPECT_TRUE(noSingletons());
}

TEST_F(Startup, TheExitDialogsEndRequestEndsTheDirector) {
    boot();
    stepFrames(1);
    AppManager::getInstance()->onDestory();
    EXPECT_TRUE(director->isEnded());
}

TEST_F(Startup, StartReadsTheSavedLanguage) {
    // Written and flushed before the boot, because the language is read during the start.
    settings().setStringForKey("lang", "de");
    settings().flush();
    boot();
    EXPECT_EQ(StorageData::getInstance()->getLanguage(), "de");
    EXPECT_EQ(AppManager::getInstance()->getGlobalization("data/%s/ui.json"), "data/de/ui.json");
}

// Going through two rounds shows that returning to the foreground arms the next save and pause.
// Within a round, the repeated call in each direction must change nothing.
TEST_F(Startup, BackgroundSavesOnceAndPausesTheSoundOncePerTransition) {
    boot();
    stepFrames(1);
    // Without a loaded save state the background writes nothing, as the next test shows, so the
    // counts below depend on this.
    loadSaveState();
    const int music = [] {
        SoundManager::getInstance()->playMusic(0);
        return SoundManager::getInstance()->getCurrentMusicId();
    }();
    ASSERT_NE(music, engine::AudioEngine::kInvalidId);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Removing a section gives the full save something to write, and clearing the records lets
        // the counts of this round start at zero.
        const std::string key = unsave();
        toBackground();
        EXPECT_EQ(settingsWrites(), 1u) << "one full save";
        EXPECT_TRUE(settings().hasKey(key));
        EXPECT_EQ(count("pause"), 1);
        EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioEngine::State::Paused);
        toBackground();  // already in the background: nothing again
        EXPECT_EQ(settingsWrites(), 1u);
        EXPECT_EQ(count("pause"), 1);
        toForeground();
        EXPECT_EQ(count("resume"), 1);
        EXPECT_EQ(settingsWrites(), 1u) << "coming back does not save";
        EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioEngine::State::Playing);
        toForeground();
        EXPECT_EQ(count("resume"), 1);
    }
}

// loadSaveState is left out on purpose. The records are cleared after the launch, so its own
// writes do not count, and a store that was never loaded must not overwrite the saved data.
TEST_F(Startup, BackgroundBeforeTheSaveStateHasLoadedWritesNothing) {
    boot();
    stepFrames(1);
    clearRecords();
    toBackground();
    toForeground();
    EXPECT_EQ(settingsWrites(), 0u);
}

// Covers two routes to the last save: the host's shutdown, with and without a loaded store, and
// AppManager::end with the scene still running.
TEST_F(Startup, TheScenesLastSaveRunsOnceAndOnlyForALoadedStore) {
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        resetAll();
        boot();
        stepFrames(1);
        if (loaded) {
            loadSaveState();
            unsave();
        } else {
            // The other branch clears the records inside unsave, so both start counting from zero.
            clearRecords();
        }
        shutdown();  // the host ends the director, then the delegate goes
        EXPECT_EQ(settingsWrites(), loaded ? 1u : 0u);
        EXPECT_TRUE(noSingletons());
    }
    // The application's end with the scene still running saves before the store goes.
    resetAll();
    boot();
    stepFrames(1);
    loadSaveState();
    const std::string key = unsave();
    AppManager::end();
    EXPECT_EQ(settingsWrites(), 1u);
    // The settings can still be read after the teardown, and the restored key shows that the save
    // came before the store was destroyed.
    EXPECT_TRUE(settings().hasKey(key));
    EXPECT_TRUE(noSingletons());
}

TEST_F(Startup, BackgroundStopsTheAnimationAndForegroundStartsItOncePerTransition) {
    boot();
    stepFrames(1);
    toBackground();
    EXPECT_FALSE(director->isAnimating());
    const double time = director->getTotalTime();
    stepFrames(30);
    EXPECT_DOUBLE_EQ(director->getTotalTime(), time) << "nothing runs in the background";
    toBackground();  // already there
    // One return is enough after two calls to go to the background, so the transitions are not
    // counted against each other.
    toForeground();
    EXPECT_TRUE(director->isAnimating());
    stepFrames(6);
    // Six frames at 60 a second make 0.1 seconds; the time spent in the background is not caught
    // up. The tolerance allows for rounding in the summed frame times.
    EXPECT_NEAR(director->getTotalTime() - time, 0.1, 1e-6);
}

}  // namespace
}  // namespace quorvane::test
