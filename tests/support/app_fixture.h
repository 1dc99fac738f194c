#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/host_call.h"
#include "engine/math.h"
#include "engine/settings_store.h"
#include "tests/support/engine_fixture.h"

namespace quorvane {
class BaseUI;
class SingletonScene;
class StorageData;
}  // namespace quorvane

namespace testsupport {

// Boots the whole application headless through the host's entry path (the init hook, the
// delegate's launch, AppManager::onCreate and start, the single scene) and records what it
// does: screens pushed and popped, sounds played, settings written, host calls made. Each
// test starts from a clean platform, no game singleton, a settings file of its own and a
// seeded rand; whatever the test booted is torn down after it.
class AppFixture : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1700000000;  // "now" while a test runs (2023-11-14)

    struct StackEvent {
        bool pushed = true;  // false: popped
        int flag = -1;
        std::string name;
    };

    void SetUp() override;
    void TearDown() override;

    // The desktop path: the launch creates the 1536 x 2048 view.
    void boot();
    // The device path: the glue has made a view of that frame before the launch.
    void boot(float frameWidth, float frameHeight);
    // The host's end request, then the delegate is destroyed. Nothing when not booted.
    void shutdown();
    bool isBooted() const { return app != nullptr; }

    // The configuration tables and the save state, one stage per frame, as the boot screen
    // loads them.
    void loadSaveState();
    // Runs the work inside one frame (its settings flushes are then written once, at the end).
    void inFrame(const std::function<void()>& work);
    // The game booted on the save in `folder` (ending with '/'), the change made and written,
    // the game gone again: a save as earlier runs would have left it. The writable folder and
    // the settings file stay in `folder`.
    void changeSave(const std::string& folder, const std::function<void(quorvane::StorageData*)>& change);

    // Frames of 1/60 s; seconds are rounded to the nearest frame.
    void step(float seconds);
    void stepFrames(int frames);
    void tap(const engine::Vec2& point);
    void touchBegan(const engine::Vec2& point, int id = 0);
    void touchMoved(const engine::Vec2& point, int id = 0);
    void touchEnded(const engine::Vec2& point, int id = 0);
    // The Android back key, pressed and released; dispatched with the next frame, which runs.
    void pressBack();
    // Taps the named widget (looked for in the top screen first, then the whole scene) and
    // runs the frame that delivers it. False when no widget has that name.
    bool press(const std::string& widgetName);
    void toBackground();
    void toForeground();

    // Folders searched for assets before the game's own, for this test only.
    void addAssetFolder(const std::string& absolutePath);

    quorvane::SingletonScene* scene() const;
    quorvane::BaseUI* topUI() const;
    std::vector<int> stackFlags() const;

    const std::vector<StackEvent>& stackEvents() const { return stackEvents_; }
    std::vector<int> pushedFlags() const;
    std::vector<int> poppedFlags() const;
    void clearRecords();
    const std::vector<engine::AudioEngine::Call>& audioCalls() const { return engine::AudioEngine::getCallLog(); }
    engine::SettingsStore& settings() const { return engine::SettingsStore::getInstance(); }
    // The key's text in the settings file on disk, unflushed writes left out.
    std::string onDisk(const std::string& key) const { return testsupport::onDisk(settings().getFilePath(), key); }
    // Writes of the settings file since the test began (or the last clearRecords).
    size_t settingsWrites() const;
    const std::vector<engine::HostCallInfo>& hostCalls() const { return engine::HostCall::defaultHost().calls(); }

    // Called with each change of the screen stack as it happens.
    virtual void onStackChange(const StackEvent&) {}

    // Clears every game singleton and the platform's caches without booting anything.
    static void resetAll();

    AppDelegate* app = nullptr;
    engine::Director* director = nullptr;

private:
    std::vector<StackEvent> stackEvents_;
    std::vector<std::string> savedSearchPaths_;
    size_t writesAtStart_ = 0;
    std::string settingsPath_;
};

// Everything written to a temporary file so far, from its start.
std::string readAll(std::FILE* file);

}  // namespace testsupport
