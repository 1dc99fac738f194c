#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/scene.h"

namespace testsupport {

// What the settings files at `path` hold for a key, read from the disk without a flush: what a
// process killed now would find at its next start. Empty when the key is missing.
std::string onDisk(const std::string& path, const std::string& key);

constexpr float kFrame = 1.0f / 60.0f;

// A fresh director with a 810 x 1440 design view and a running scene. Time moves only
// when the test steps it.
class EngineFixture : public ::testing::Test {
public:
    // Clears the platform layer's caches and singletons (layouts, skeletal and frame
    // animation data, audio, host calls); SetUp and TearDown both do it.
    static void resetPlatform();

protected:
    void SetUp() override;
    void TearDown() override;

    // Steps whole frames of 1/60 s until `seconds` have passed (rounded to the nearest frame).
    void step(float seconds);
    void stepFrames(int frames);
    // Queues a tap (began and ended) at a design point and steps one frame.
    void tap(const engine::Vec2& point);
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};

}  // namespace testsupport
