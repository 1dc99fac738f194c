// The blurred sprite: its program and uniforms, a texture of its own for every sprite made from
// an image, the program rebuilt on a renderer re-creation with the sprite's own values, and
// what a missing picture or shader leaves.
#include "game/sprite_blur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/shader.h"
#include "engine/texture.h"
#include "tests/support/engine_fixture.h"

namespace quorvane::test {
namespace {

// Sprites made here are handed to the scene, whose reference keeps them while a test runs. Taking
// one out of the scene and stepping a frame is therefore how a test ends a sprite's life and sees
// what its going does to the texture cache.
class BlurTest : public testsupport::EngineFixture {
protected:
    // One test installs a sink that captures a local vector by reference. Clearing it here also
    // covers a test that returned early on a fatal assertion, and doing so before the base
    // teardown keeps lines logged there from reaching a vector that is gone.
    void TearDown() override {
        engine::setLogSink(nullptr);
        EngineFixture::TearDown();
    }
    // The pixels are four bytes each, all 0xC0, so 40 x 30 needs 4800 bytes. The check is an
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    static engine::Image* image(int width, int height) {
        engine::Image* made = engine::Image::create();
        const std::vector<unsigned char> data(static_cast<size_t>(width * height * 4), 0xC0);
        EXPECT_TRUE(made->initWithRawData(data.data(), data.size(), width, height));
        return made;
    }
    engine::TextureCache* textures() { return director->getTextureCache(); }
    // A sprite of the image held by the test and shown in the scene.
    SpriteBlur* shown(int width, int height) {
        SpriteBlur* sprite = SpriteBlur::create(image(width, height));
        // A failed creation is recorded but not fatal here, so null goes back to the caller, which
        // has to test it before use.
        EXPECT_NE(sprite, nullptr);
        if (sprite) scene->addChild(sprite);
        return sprite;
    }
    struct Uniforms {
        engine::Vec2 resolution;
        float radius;
        float samples;
    };
    // Reads the uniforms from the live program state, so each call sees the values of that moment.
    // Without a state it records a failure and returns zeroes.
    static Uniforms uniforms(SpriteBlur* sprite) {
        engine::ProgramState* state = sprite->getProgramState();
        EXPECT_NE(state, nullptr);
        if (!state) return {};
        // Presence is checked apart from the value: the radius starts at 0, so a zero read back
        // would not by itself show that the uniform was ever set.
        EXPECT_TRUE(state->hasUniformValue("resolution"));
        EXPECT_TRUE(state->hasUniformValue("blurRadius"));
        EXPECT_TRUE(state->hasUniformValue("sampleNum"));
        return {state->getUniformVec2("resolution"), state->getUniformFloat("blurRadius"),
                state->getUniformFloat("sampleNum")};
    }
};

TEST_F(BlurTest, ANewSpriteDrawsItsTextureWithRadiusZeroAndSevenSamples) {
    SpriteBlur* sprite = shown(40, 30);
    ASSERT_NE(sprite, nullptr);
    const Uniforms u = uniforms(sprite);
    EXPECT_EQ(u.resolution, engine::Vec2(40, 30));
    EXPECT_FLOAT_EQ(u.radius, 0.0f);
    EXPECT_FLOAT_EQ(u.samples, 7.0f);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(40, 30));
    engine::ShaderProgram* program = sprite->getProgramState()->getProgram();
    EXPECT_EQ(program->getVertexName(), engine::kShaderPositionTextureColorNoMvp);
    std::string file;
    ASSERT_TRUE(engine::FileUtils::getInstance().readText(SpriteBlur::kShaderFile, file));
    // The program's source is compared with the shader file as read now, so an edit to the shader
    // needs no change here.
    EXPECT_EQ(program->getFragmentSource(), file);

    // Both setters have to reach the program at once, since no frame is stepped before the
    // uniforms are read again.
    sprite->setBlurRadius(3.5f);
    sprite->setBlurSampleNum(5.0f);
    EXPECT_FLOAT_EQ(uniforms(sprite).radius, 3.5f);
    EXPECT_FLOAT_EQ(uniforms(sprite).samples, 5.0f);

    // From a picture file: the cache's texture of the file, no key of its own.
    SpriteBlur* fromFile = SpriteBlur::create("ui/jar.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->getTextureKey().empty());
    EXPECT_EQ(fromFile->getTexture(), textures()->getTextureForKey("ui/jar.png"));
    EXPECT_EQ(uniforms(fromFile).resolution.x, fromFile->getTexture()->getPixelSize().width);
    EXPECT_FLOAT_EQ(uniforms(fromFile).samples, 7.0f);
}

TEST_F(BlurTest, TwoSpritesFromImagesHaveTwoTexturesAndOneGoingLeavesTheOther) {
    // The two sizes differ so that a mix-up shows: had the second sprite been given the first
    // one's cached texture, its pixel size and resolution would read 16 x 16 instead of 32 x 8.
    SpriteBlur* first = shown(16, 16);
    SpriteBlur* second = shown(32, 8);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getTextureKey(), SpriteBlur::kTextureKey);
    EXPECT_NE(second->getTextureKey(), first->getTextureKey());
    EXPECT_NE(second->getTexture(), first->getTexture());
    EXPECT_EQ(first->getTexture()->getPixelSize(), engine::Size(16, 16));
    EXPECT_EQ(second->getTexture()->getPixelSize(), engine::Size(32, 8)) << "not the first one's picture";
    EXPECT_EQ(uniforms(second).resolution, engine::Vec2(32, 8));

    // The keys are copied while both sprites live, because the first cannot be asked for its key
    // after the frame step.
    const std::string firstKey = first->getTextureKey();
    const std::string secondKey = second->getTextureKey();
    first->removeFromParent();
    stepFrames(1);  // its last reference goes at the frame's end
    EXPECT_EQ(textures()->getTextureForKey(firstKey), nullptr);
    EXPECT_EQ(textures()->getTextureForKey(secondKey), second->getTexture()) << "the other's texture stays";

    // A key the cache holds is another's: an image is not put under it.
    SpriteBlur* third = shown(4, 4);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getTextureKey(), secondKey);
    // Refusal has two halves: the call returns false, and the entry under the taken key is still
    // the second sprite's texture.
    EXPECT_FALSE(third->initWithImage(image(2, 2), secondKey));
    EXPECT_EQ(textures()->getTextureForKey(secondKey), second->getTexture());
}

TEST_F(BlurTest, ASpriteGoingTakesOnlyItsOwnTextureFromTheCache) {
    SpriteBlur* first = shown(16, 16);
    ASSERT_NE(first, nullptr);
    const std::string key = first->getTextureKey();
    // The cache lets go of the key (a release list naming it) while the first still shows its
    // texture; the next sprite is then given the same key.
    textures()->removeTextureForKey(key);
    SpriteBlur* second = shown(32, 8);
    ASSERT_NE(second, nullptr);
    // This is fatal because the rest proves something only when both sprites have the same key.
    // The first one's going must then compare the cached texture with its own, as removal by key
    // alone would drop the second's.
    ASSERT_EQ(second->getTextureKey(), key);
    first->removeFromParent();
    stepFrames(1);
    EXPECT_EQ(textures()->getTextureForKey(key), second->getTexture()) << "the other's texture stays";
}

TEST_F(BlurTest, ARendererRecreationRebuildsTheProgramWithTheSpritesOwnRadiusAndSamples) {
    SpriteBlur* sprite = shown(20, 10);
    ASSERT_NE(sprite, nullptr);
    // 2 and 3 differ from the starting values 0 and 7, so a rebuild that fell back to those would
    // be noticed.
    sprite->setBlurRadius(2.0f);
    sprite->setBlurSampleNum(3.0f);
    engine::ProgramState* before = sprite->getProgramState();
    // Holding the old state keeps its address in use, so the new state cannot be allocated there
    // and the pointer comparison below is reliable.
    before->retain();
    director->recreateRenderer();
    engine::ProgramState* after = sprite->getProgramState();
    EXPECT_NE(after, before) << "a new program";
    const Uniforms u = uniforms(sprite);
    EXPECT_EQ(u.resolution, engine::Vec2(20, 10));
    EXPECT_FLOAT_EQ(u.radius, 2.0f);
    EXPECT_FLOAT_EQ(u.samples, 3.0f);
    EXPECT_FLOAT_EQ(sprite->getBlurSampleNum(), 3.0f);
    before->release();
}

TEST_F(BlurTest, AFileThatCannotBeLoadedGivesNoSpriteAndLeavesNothingBehind) {
    const size_t cached = textures()->size();
    const size_t listeners = director->getEventDispatcher()->listenerCount();
    EXPECT_EQ(SpriteBlur::create("ui/missing_picture.png"), nullptr);
    // The cast picks the overload that takes a file name; a bare nullptr would fit the image
    // overload as well.
    EXPECT_EQ(SpriteBlur::create(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(SpriteBlur::create(engine::Image::create()), nullptr) << "an empty image";
    // The counts are compared only after a frame, so that objects whose last reference goes at the
    // frame's end are no longer counted.
    stepFrames(1);
    EXPECT_EQ(textures()->size(), cached);
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), listeners);
}

TEST_F(BlurTest, AMissingShaderIsReportedAndTheSpriteHasNoProgram) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string assets = files.getAssetRoot();
    files.setAssetRoot(std::string(GLIMWICK_TEST_DIR) + "/engine/fixtures");  // pictures, no shaders
    SpriteBlur* sprite = SpriteBlur::create("res/button.png");
    // The root is put back before the first fatal assertion, so an early return cannot leave the
    // other asset root to later tests.
    files.setAssetRoot(assets);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getProgramState(), nullptr);
    bool reported = false;
    // Any logged line that names the shader file is enough; the wording of the message is left
    // open.
    for (const std::string& line : lines) reported = reported || line.find(SpriteBlur::kShaderFile) != std::string::npos;
    EXPECT_TRUE(reported);
    sprite->setBlurRadius(1.0f);  // kept for a later program
    EXPECT_FLOAT_EQ(sprite->getBlurRadius(), 1.0f);
}

}  // namespace
}  // namespace quorvane::test
