/*
 * Drives particle systems read from plist files through their life: emitting, waiting for the last
 * particle to die, and leaving the tree if told to. Time moves only when a test steps frames or
 * seconds, and a system counts it only while it is in the running scene. Tests that look at a
 * system after it may have left the scene hold their own reference to it.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::ParticleSystem;

class ParticleTest : public PlatformTest {};

TEST_F(ParticleTest, FileGivesDurationAndLife) {
    ParticleSystem* spark = ParticleSystem::create("fx/spark.plist");
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(spark->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(spark->getLife(), 0.3f);
    EXPECT_FLOAT_EQ(spark->getLifeVariance(), 0.1f);
    EXPECT_EQ(spark->getTotalParticles(), 40);
    EXPECT_EQ(spark->getTextureFile(), "spark.png");
    EXPECT_EQ(spark->getStartColor(), engine::Color4F(1, 0.5f, 0, 1));
    EXPECT_EQ(spark->getEndColor(), engine::Color4F(1, 1, 1, 0)) << "absent parts are full";
    ParticleSystem* endless = ParticleSystem::create("fx/endless.plist");
    ASSERT_NE(endless, nullptr);
    EXPECT_FLOAT_EQ(endless->getDuration(), ParticleSystem::kEndless);
}

// Emission lasts 30 frames, and a particle born at its end can live for 0.4 s, or 24 frames. The
// system stops being active first and becomes finished only after that wait, which is also when it
// leaves its parent.
TEST_F(ParticleTest, AutoRemovesOnceTheLastParticleHasDied) {
    ParticleSystem* spark = ParticleSystem::create("fx/spark.plist");
    spark->retain();
    spark->setRemoveWhenFinished(true);
    scene_->addChild(spark);
    frames(29);
    EXPECT_TRUE(spark->isActive());
    frames(1);  // 0.5 s of emission
    EXPECT_FALSE(spark->isActive());
    EXPECT_FALSE(spark->isFinished());
    // One frame less than the longest life, so that the single frame after it is the one that
    // removes the system.
    seconds(0.4f - 1.0f / 60);  // the longest life is 0.3 + 0.1 s
    EXPECT_EQ(spark->getParent(), scene_);
    frames(1);
    EXPECT_TRUE(spark->isFinished());
    EXPECT_EQ(spark->getParent(), nullptr);
    spark->release();
}

TEST_F(ParticleTest, WithoutAutoRemoveAFinishedSystemStays) {
    ParticleSystem* spark = ParticleSystem::create("fx/spark.plist");
    scene_->addChild(spark);
    seconds(2);
    EXPECT_TRUE(spark->isFinished());
    EXPECT_EQ(spark->getParent(), scene_);
}

TEST_F(ParticleTest, EndlessEmitsUntilItsDurationIsCut) {
    // A trail's emission is cut to 0.1 s long after it started: it stops at the next frame.
    ParticleSystem* tail = ParticleSystem::create("fx/endless.plist");
    tail->retain();
    tail->setPositionType(ParticleSystem::PositionType::Free);
    tail->setScale(3);
    scene_->addChild(tail);
    seconds(5);
    EXPECT_TRUE(tail->isActive());
    // The clock already stands at 5 s, far past the new duration, so the very next frame ends the
    // emission.
    tail->setDuration(0.1f);
    tail->setRemoveWhenFinished(true);
    frames(1);
    EXPECT_FALSE(tail->isActive());
    // Particles already in the air live on: the system goes 1.5 s, or 90 frames, after emission
    // ended.
    seconds(1.5f - 1.0f / 60);
    EXPECT_EQ(tail->getParent(), scene_);
    frames(1);
    EXPECT_EQ(tail->getParent(), nullptr);
    EXPECT_EQ(tail->getPositionType(), ParticleSystem::PositionType::Free);
    tail->release();
}

TEST_F(ParticleTest, StopResetAndAnotherFile) {
    ParticleSystem* system = ParticleSystem::create("fx/endless.plist");
    scene_->addChild(system);
    frames(10);
    system->stopEmitting();
    EXPECT_FALSE(system->isActive());
    system->restart();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.0f);
    // A system already in the scene can take on another file, which replaces its settings in
    // place.
    ASSERT_TRUE(system->initWithFile("fx/spark.plist"));
    EXPECT_FLOAT_EQ(system->getDuration(), 0.5f);
    EXPECT_EQ(system->getFile(), "fx/spark.plist");
    EXPECT_FALSE(system->initWithFile("fx/missing.plist"));
    EXPECT_EQ(system->getFile(), "fx/spark.plist") << "a failed read changes nothing";
    EXPECT_FLOAT_EQ(system->getDuration(), 0.5f);
}

TEST_F(ParticleTest, ClockRunsOnlyInARunningScene) {
    ParticleSystem* spark = ParticleSystem::create("fx/spark.plist");
    spark->retain();
    // Twice the emission time passes without effect, because the system has no parent yet. Its 0.5
    // s start counting after addChild.
    seconds(1);
    EXPECT_TRUE(spark->isActive());
    scene_->addChild(spark);
    seconds(0.5f);
    EXPECT_FALSE(spark->isActive());
    spark->release();
}

// A file that exists but does not describe particles, such as a sprite sheet, is refused just like
// a missing one, and create returns null.
TEST_F(ParticleTest, MissingOrWrongFilesGiveNoSystem) {
    EXPECT_EQ(ParticleSystem::create("fx/missing.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("fx/not_particles.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("fx/bad_values.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("sheets/icons.plist"), nullptr);
    EXPECT_TRUE(logged("no particle file"));
}

}  // namespace
}  // namespace enginetest
