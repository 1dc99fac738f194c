#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/frame_armature.h"
#include "engine/gl_view.h"
#include "engine/host_call.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/skeletal_factory.h"

namespace enginetest {

// A fresh director with a running 810 x 1440 scene, the fixture files as assets, and the
// platform singletons cleared before and after each test.
class PlatformTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // Log lines are kept for the test to read instead of going to stderr.
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        engine::FileUtils::getInstance().setAssetRoot(std::string(GLIMWICK_TEST_DIR) + "/engine/fixtures");
        clearSingletons();
        director_ = engine::Director::getInstance();
        engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0, 0, 810, 1440));
        view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::ShowAll);
        director_->setOpenGLView(view);
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_);
        director_->step(0.0f);  // the scene starts running
    }

    void TearDown() override {
        clearSingletons();
        engine::Director::destroyInstance();
        engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::setLogSink(nullptr);
    }

    bool logged(const std::string& part) const {
        for (const std::string& line : logLines_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    static void clearSingletons() {
        engine::LayoutLoader::clearCache();
        engine::skeletal::Factory::destroyInstance();
        engine::frames::ArmatureLibrary::destroyInstance();
        engine::AudioEngine::end();
        engine::AudioEngine::clearCallLog();
        engine::HostCall::reset();
    }

    // Whole frames of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) director_->step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60.0f))); }

    engine::Director* director_ = nullptr;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> logLines_;
};

}  // namespace enginetest
