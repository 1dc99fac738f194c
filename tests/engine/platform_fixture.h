#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/frame_armature.h"
#include "engine/host_call.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/skeletal_factory.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {

// The shared engine fixture with the fixture files as assets, the log kept for the test to
// read, and the platform singletons cleared before and after each test.
class PlatformTest : public testsupport::EngineFixture {
protected:
    static constexpr float kFrame = testsupport::kFrame;

    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        engine::FileUtils::getInstance().setAssetRoot(std::string(GLIMWICK_TEST_DIR) + "/engine/fixtures");
        testsupport::EngineFixture::SetUp();
        director_ = director;
        scene_ = scene;
    }

    void TearDown() override {
        testsupport::EngineFixture::TearDown();
        engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::setLogSink(nullptr);
    }

    // Whole frames of 1/60 s.
    void frames(int count) { stepFrames(count); }
    void seconds(float s) { step(s); }

    bool logged(const std::string& part) const {
        for (const std::string& line : logLines_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    engine::Director* director_ = nullptr;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> logLines_;
};

}  // namespace enginetest
