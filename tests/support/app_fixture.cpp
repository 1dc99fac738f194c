/*
 * Plays the part of the host for a test: it brings the process-wide state to a known start, boots
 * the application through its entry functions, and then feeds it input and time. Input is queued
 * and reaches the game when a frame is stepped, so the calls that merely queue need a step after
 * them. What the game did is kept as a list of screen stack events and as a count of settings
 * writes measured against a starting value. SetUp and TearDown both go through resetAll, so
 * nothing carries over between tests.
 */
#include "tests/support/app_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app_manager.h"
#include "core/root_object.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/ref_counted.h"
#include "engine/widget.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "platform/bridge_screens.h"
#include "platform/iap_manager.h"
#include "platform/remote_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"

namespace testsupport {

// Rewinding also permits reading after writes on the same stream. The text is gathered in blocks
// of up to 4096 bytes, so 5000 bytes come as 4096 and 904. The position is left at the end of the
// file.
std::string readAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    return text;
}

namespace {
// Counts up for the life of the process, giving each test a settings file name of its own.
int settingsCounter = 0;
}

// Works whether or not anything was booted. The delegate and the game's singletons go before the
// director they run on, and the autorelease pool is drained after it, so objects let go during the
// tear-down are freed here too.
void AppFixture::resetAll() {
    glimwickAppRelease();
    quorvane::AppManager::end();
    quorvane::StorageData::destroyInstance();
    quorvane::LocalData::destroyInstance();
    quorvane::SoundManager::destroyInstance();
    StatsManager::destroyInstance();
    AdsManager::destroyInstance();
    IapManager::destroyInstance();
    RemoteManager::destroyInstance();
    SocialManager::destroyInstance();
    quorvane::GuideManager::destroyInstance();
    quorvane::BridgeScreens::setListener(nullptr);
    quorvane::RootObject::clearPool(0);
    quorvane::SceneManager::setScreenMaker(nullptr);
    // The listener set in SetUp holds a pointer to the fixture, so it must not outlive the test.
    quorvane::SingletonScene::setStackListener(nullptr);
    EngineFixture::resetPlatform();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    engine::WallClock::reset();
}

void AppFixture::SetUp() {
    resetAll();
    savedSearchPaths_ = engine::FileUtils::getInstance().getSearchPaths();
    settingsPath_ = engine::FileUtils::getInstance().getWritablePath() + "app-settings-" +
                    std::to_string(++settingsCounter) + ".txt";
    std::remove(settingsPath_.c_str());
    engine::SettingsStore::setFilePath(settingsPath_);
    // Taken after the store has been pointed at the new file, as the base for settingsWrites.
    writesAtStart_ = engine::SettingsStore::getInstance().writeCount();
    // Has to follow resetAll, which puts the real clock back.
    engine::WallClock::setFixed(kNow);
    std::srand(1);
    quorvane::SingletonScene::setStackListener([this](const quorvane::SingletonScene::StackChange& change) {
        StackEvent event;
        event.pushed = change.kind == quorvane::SingletonScene::StackChange::Kind::Pushed;
        event.flag = change.flag;
        event.name = change.name;
        // Recorded before the hook is called, so an override of onStackChange already finds the
        // event in stackEvents().
        stackEvents_.push_back(event);
        onStackChange(event);
    });
}

void AppFixture::TearDown() {
    shutdown();
    resetAll();
    // Also drops the folders a test added with addAssetFolder.
    engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths_);
    engine::SettingsStore::setFilePath("");
    std::remove(settingsPath_.c_str());
    app = nullptr;
    director = nullptr;
}

void AppFixture::boot() {
    glimwick_app_init(nullptr);
    // Set before the launch is checked, so a launch that fails is still shut down by TearDown. A
    // failed ASSERT leaves this function alone; the calling test goes on unless it checks.
    app = glimwickAppDelegate();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->run());
    director = engine::Director::getInstance();
}

void AppFixture::boot(float frameWidth, float frameHeight) {
    engine::Director* glue = engine::Director::getInstance();
    glue->setOpenGLView(engine::GLView::createWithRect("device", engine::Rect(0, 0, frameWidth, frameHeight)));
    boot();
}

// Clearing app makes a second call do nothing, so a test may shut down itself and TearDown can
// still call this.
void AppFixture::shutdown() {
    if (!app) return;
    Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
    glimwickAppRelease();
    app = nullptr;
}

void AppFixture::loadSaveState() {
    // The tables are completed before the save state is begun. Each stage has a frame to itself,
    // so work the stage leaves for the end of a frame is done before the next stage.
    quorvane::LocalData* local = quorvane::LocalData::getInstance();
    quorvane::StorageData* storage = quorvane::StorageData::getInstance();
    while (!local->isComplete()) inFrame([local] { local->onLoad(); });
    while (!storage->isComplete()) inFrame([storage] { storage->onLoad(); });
}

void AppFixture::changeSave(const std::string& folder, const std::function<void(quorvane::StorageData*)>& change) {
    // The tear-down below resets the clock; a test's "now" goes on after it.
    const bool fixed = engine::WallClock::isReplaced();
    const int64_t now = engine::WallClock::now();
    engine::FileUtils::getInstance().setWritablePath(folder);
    engine::SettingsStore::setFilePath(folder + engine::SettingsStore::kFileName);
    boot();
    // The boot screen would load the save too; it leaves first.
    quorvane::SceneManager::getInstance()->removeAllUI(nullptr);
    loadSaveState();
    change(quorvane::StorageData::getInstance());
    // Forces the change onto the disk while the game is still up, as the shutdown that follows
    // ends this run.
    ASSERT_TRUE(settings().flushNow());
    shutdown();
    resetAll();
    if (fixed) engine::WallClock::setFixed(now);
}

void AppFixture::inFrame(const std::function<void()>& work) {
    engine::Director* d = engine::Director::getInstance();
    // Interval, repeat count and delay are all 0, so the work runs once, in the very next frame.
    // That frame is stepped here, so the work is done when the call returns.
    d->getScheduler()->schedule([work](float) { work(); }, this, 0.0f, 0, 0.0f, false, "app-fixture-frame");
    d->step(kFrame);
}

// Rounded because the quotient may fall just short of a whole number: 0.1 s is 6 frames, and a
// plain cast could make it 5.
void AppFixture::step(float seconds) { stepFrames(static_cast<int>(std::lround(seconds / kFrame))); }

void AppFixture::stepFrames(int frames) {
    engine::Director* d = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) d->step(kFrame);
}

void AppFixture::tap(const engine::Vec2& point) {
    engine::Director::getInstance()->queueTap(point);
    stepFrames(1);
}

// Only queues the touch; step a frame to deliver it. Different ids stand for different fingers.
void AppFixture::touchBegan(const engine::Vec2& point, int id) {
    engine::Director::getInstance()->queueTouchBegan(id, point);
}

void AppFixture::touchMoved(const engine::Vec2& point, int id) {
    engine::Director::getInstance()->queueTouchMoved(id, point);
}

void AppFixture::touchEnded(const engine::Vec2& point, int id) {
    engine::Director::getInstance()->queueTouchEnded(id, point);
}

void AppFixture::pressBack() {
    engine::Director* d = engine::Director::getInstance();
    d->queueKey(engine::KeyCode::Back, true);
    d->queueKey(engine::KeyCode::Back, false);
    stepFrames(1);
}

bool AppFixture::press(const std::string& widgetName) {
    engine::Node* root = topUI();
    // The top screen wins when a name occurs in both places. When nothing is found, no frame is
    // run.
    if (!root || !engine::ui::findWidget(root, widgetName)) root = scene();
    if (!root || !engine::ui::queueTapOnWidget(root, widgetName)) return false;
    stepFrames(1);
    return true;
}

void AppFixture::toBackground() {
    if (app) app->enterBackground();
}

void AppFixture::toForeground() {
    if (app) app->enterForeground();
}

void AppFixture::addAssetFolder(const std::string& absolutePath) {
    engine::FileUtils::getInstance().addSearchPath(absolutePath, true);
}

quorvane::SingletonScene* AppFixture::scene() const {
    // Reads the instance pointer directly, because getInstance could create a manager just by
    // being asked.
    quorvane::SceneManager* manager = quorvane::SceneManager::_gInstance;
    return manager ? manager->getSingletonScene() : nullptr;
}

quorvane::BaseUI* AppFixture::topUI() const {
    quorvane::SingletonScene* s = scene();
    return s ? s->getTopUI() : nullptr;
}

std::vector<int> AppFixture::stackFlags() const {
    std::vector<int> flags;
    if (quorvane::SingletonScene* s = scene()) {
        for (quorvane::BaseUI* ui : s->getUIStack()) flags.push_back(ui->getUIFlag());
    }
    return flags;
}

std::vector<int> AppFixture::pushedFlags() const {
    std::vector<int> flags;
    // In the order the events happened; a screen pushed twice appears twice.
    for (const StackEvent& event : stackEvents_) {
        if (event.pushed) flags.push_back(event.flag);
    }
    return flags;
}

std::vector<int> AppFixture::poppedFlags() const {
    std::vector<int> flags;
    for (const StackEvent& event : stackEvents_) {
        if (!event.pushed) flags.push_back(event.flag);
    }
    return flags;
}

void AppFixture::clearRecords() {
    stackEvents_.clear();
    engine::AudioEngine::clearCallLog();
    engine::HostCall::defaultHost().clear();
    // The store's own counter keeps running; moving the base makes settingsWrites start from 0
    // again.
    writesAtStart_ = engine::SettingsStore::getInstance().writeCount();
}

size_t AppFixture::settingsWrites() const { return engine::SettingsStore::getInstance().writeCount() - writesAtStart_; }

}  // namespace testsupport
