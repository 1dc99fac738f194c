/*
 * Drives an application through launch, background and foreground and checks that its hooks and
 * the matching custom events come once per change and in order. It also covers the language code,
 * the record of requested URLs and the replaceable wall clock. The clock is shared by the whole
 * process, so its test puts the real one back at the end.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/event_dispatcher.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

// Writes down each hook as it is called, so one list shows both the order and any repeats.
struct RecordingApp : Application {
    std::vector<std::string> calls;
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        // The fifth value is the one read back later as `depthBits`.
        setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8, 0});
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

class Applications : public EngineFixture {};

TEST_F(Applications, LifeCycleRunsEachHookOncePerTransition) {
    RecordingApp app;
    // Constructing the application is enough to make it the current instance.
    EXPECT_EQ(Application::getInstance(), &app);
    std::vector<std::string> events;
    director->getEventDispatcher()->addCustomEventListener(kEventComeToBackground,
                                                           [&](CustomEvent*) { events.push_back("bg"); });
    director->getEventDispatcher()->addCustomEventListener(kEventComeToForeground,
                                                           [&](CustomEvent*) { events.push_back("fg"); });
    EXPECT_TRUE(app.run());
    app.enterBackground();
    // A second call in the same state must reach neither the hook nor the listeners.
    app.enterBackground();
    app.enterForeground();
    app.enterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launched", "background", "foreground"}));
    EXPECT_EQ(events, (std::vector<std::string>{"bg", "fg"}));
    EXPECT_EQ(Application::getGLContextAttrs().depthBits, 24);
}

TEST_F(Applications, LanguageDefaultsToEnglishAndUrlsAreOnlyRecorded) {
    RecordingApp app;
    EXPECT_EQ(app.getCurrentLanguageCode(), "en");
    app.setCurrentLanguageCode("de");
    EXPECT_EQ(app.getCurrentLanguageCode(), "de");
    // The answer is false because nothing is opened, yet the URL is still recorded.
    EXPECT_FALSE(app.openURL("https://example.invalid/store"));
    EXPECT_EQ(app.getOpenedURLs(), (std::vector<std::string>{"https://example.invalid/store"}));
}

TEST(WallClockSeam, TestsCanFreezeAndMoveNow) {
    WallClock::setFixed(1'700'000'000);
    EXPECT_EQ(WallClock::now(), 1'700'000'000);
    WallClock::advance(86400);
    EXPECT_EQ(WallClock::now(), 1'700'086'400);
    // A source function takes the place of the fixed time set before.
    WallClock::setSource([] { return int64_t{42}; });
    EXPECT_EQ(WallClock::now(), 42);
    WallClock::reset();
    EXPECT_FALSE(WallClock::isReplaced());
    // This reads the machine's real clock, so it depends on that clock being set sensibly.
    EXPECT_GT(WallClock::now(), 1'600'000'000);
}

}  // namespace
