/*
 * Gives a test a director with a GL view and a running scene, and moves its time by hand in frames
 * of 1/60 s. The shared caches and singletons are cleared both before the director is made and
 * before it is destroyed, so neither test inherits the other's state. Steps and taps alike end in
 * the director's step, which is what moves the scene on.
 */
#include "tests/support/engine_fixture.h"

#include <cmath>
#include <map>

#include "engine/audio_engine.h"
#include "engine/frame_armature.h"
#include "engine/gl_view.h"
#include "engine/host_call.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/ref_counted.h"
#include "engine/settings_store.h"
#include "engine/skeletal_factory.h"

namespace testsupport {

std::string onDisk(const std::string& path, const std::string& key) {
    std::map<std::string, std::string> values;
    if (!engine::SettingsStore::readFiles(path, values)) return std::string();
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

void EngineFixture::resetPlatform() {
    engine::LayoutLoader::clearCache();
    engine::ParticleSystem::clearCache();
    engine::skeletal::Factory::destroyInstance();
    engine::frames::ArmatureLibrary::destroyInstance();
    engine::AudioEngine::end();
    engine::AudioEngine::clearCallLog();
    engine::HostCall::reset();
}

void EngineFixture::SetUp() {
    resetPlatform();
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0, 0, 1080, 1920), 1.0f);
    // The window scales by 1080 / 810 = 4/3 and 1920 / (4/3) = 1440, so the fixed width leaves the
    // full design height.
    view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    scene = engine::Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);  // the scene enters on the first frame
}

void EngineFixture::TearDown() {
    resetPlatform();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    director = nullptr;
    scene = nullptr;
}

// Rounding keeps a float quotient just under a whole number from losing a frame: 1.5 s gives 90
// frames. Less than half a frame steps nothing.
void EngineFixture::step(float seconds) { stepFrames(static_cast<int>(std::lround(seconds / kFrame))); }

void EngineFixture::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) director->step(kFrame);
}

void EngineFixture::tap(const engine::Vec2& point) {
    director->queueTap(point);
    director->step(kFrame);
}

}  // namespace testsupport
