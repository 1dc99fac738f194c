// Images in memory and the textures made of them, a sprite's texture rectangle and the
// initialisation a subclass takes over, shader programs with their uniforms, the renderer's
// re-creation event and sheets loaded with a texture of the caller's choosing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/image.h"
#include "engine/shader.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::Image;
using engine::ProgramState;
using engine::ShaderProgram;

// Four bytes per pixel, each 0x80, so a 4 x 2 picture gets 32 bytes. The casts come before the
// multiplication so that the product is worked out in size_t; a negative side would turn into a
// huge length, so callers pass positive sizes.
std::vector<unsigned char> pixels(int width, int height) {
    return std::vector<unsigned char>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0x80);
}

// Returns an image already filled with matching pixels. The check inside is an EXPECT because an
// ASSERT returns without a value and cannot stand in a function that returns one; a failed set-up
// is therefore reported and the test carries on with the image it got.
Image* image(int width, int height) {
    Image* made = Image::create();
    const std::vector<unsigned char> data = pixels(width, height);
    EXPECT_TRUE(made->initWithRawData(data.data(), data.size(), width, height));
    return made;
}

using ImageTest = PlatformTest;

TEST_F(ImageTest, RawDataMustFitItsSizeWithinTheBounds) {
    // The length is held apart from the sides so that a row can state a buffer that disagrees with
    // its picture.
    struct Case {
        int width, height;
        size_t length;
        bool taken;
    };
    // A buffer is taken only at exactly width * height * 4 bytes: 2 x 3 needs 24, so both 23 and
    // 25 are refused. A side of kMaxSide is still allowed and one more is not, even with a buffer
    // of the right length.
    const Case cases[] = {
        {2, 3, 24, true},
        {1, 1, 4, true},
        {Image::kMaxSide, 1, static_cast<size_t>(Image::kMaxSide) * 4u, true},
        {2, 3, 23, false},  // one byte short
        {2, 3, 25, false},
        {0, 3, 0, false},
        {-2, -3, 24, false},  // the product alone would fit
        {Image::kMaxSide + 1, 1, static_cast<size_t>(Image::kMaxSide + 1) * 4u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.length));
        Image* made = image(1, 1);  // a refused set-up leaves what was there
        const std::vector<unsigned char> data(c.length, 0x11);
        EXPECT_EQ(made->initWithRawData(data.data(), data.size(), c.width, c.height), c.taken);
        // A taken case shows its own sides and length. A refused one must still show the 1 x 1
        // picture made above, with its 4 bytes.
        EXPECT_EQ(made->getWidth(), c.taken ? c.width : 1);
        EXPECT_EQ(made->getHeight(), c.taken ? c.height : 1);
        EXPECT_EQ(made->getData().size(), c.taken ? c.length : 4u);
    }
    // Length and sides agree here (1 * 1 * 4), which leaves the null pointer as the reason for the
    // refusal.
    EXPECT_FALSE(Image::create()->initWithRawData(nullptr, 4, 1, 1));
}

TEST_F(ImageTest, TheCacheKeepsTheFirstTextureOfAKey) {
    engine::TextureCache* cache = director_->getTextureCache();
    engine::Texture* first = cache->addImage(image(4, 2), "picture");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPath(), "picture");
    EXPECT_EQ(first->getPixelSize(), engine::Size(4, 2));
    EXPECT_EQ(cache->getTextureForKey("picture"), first);
    // Another image under the same key is not used: the key's texture is answered.
    engine::Texture* again = cache->addImage(image(8, 8), "picture");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->getPixelSize(), engine::Size(4, 2));
    // An empty key, an image that never received pixels and a null image each give a null texture.
    // The size of 1 checked below shows that neither these nor the repeated key left an entry
    // behind.
    EXPECT_EQ(cache->addImage(image(8, 8), ""), nullptr);
    EXPECT_EQ(cache->addImage(Image::create(), "empty"), nullptr);
    EXPECT_EQ(cache->addImage(nullptr, "none"), nullptr);
    EXPECT_EQ(cache->size(), 1u);

    engine::Sprite* sprite = engine::Sprite::createWithTexture(first);
    sprite->retain();
    // Removal takes away only the cache's entry. The sprite was made before it, so the texture
    // stays in use through the sprite, and its size can still be read from there.
    cache->removeTextureForKey("picture");
    EXPECT_EQ(cache->getTextureForKey("picture"), nullptr);
    EXPECT_EQ(sprite->getTexture(), first) << "the sprite keeps its own reference";
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4, 2));
    sprite->release();
}

// A sprite that records what reaches its overridable initialisation.
class RecordingSprite : public engine::Sprite {
public:
    // The sprite comes back without any initialisation, so each test picks the overload it wants
    // to watch. The cast back to the subclass is sound because the object was created as one in
    // the same expression.
    static RecordingSprite* make() { return static_cast<RecordingSprite*>(engine::autoreleased(new RecordingSprite)); }
    using engine::Sprite::initWithTexture;
    // Declaring this overload would hide the base class's one-argument initWithTexture, which is
    // why the using line above brings it back. The rectangle is recorded before the base class
    // runs, so a call that is then refused still counts.
    bool initWithTexture(engine::Texture* texture, const engine::Rect& rect) override {
        calls.push_back(rect);
        return engine::Sprite::initWithTexture(texture, rect);
    }
    // One entry per call, in call order, so the size tells how often the initialisation was
    // reached.
    std::vector<engine::Rect> calls;
};

TEST_F(ImageTest, EveryWayFromAFileOrATextureGoesThroughTheOverridableInitialisation) {
    RecordingSprite* fromFile = RecordingSprite::make();
    ASSERT_TRUE(fromFile->initWithFile("res/button.png"));
    // An ASSERT, since the next line indexes the first entry. initWithFile is not overridden here,
    // so a recorded call means the base class went through the virtual method, with the whole 120
    // x 60 picture as the rectangle.
    ASSERT_EQ(fromFile->calls.size(), 1u);
    EXPECT_EQ(fromFile->calls[0], engine::Rect(0, 0, 120, 60));
    EXPECT_EQ(fromFile->getPictureName(), "res/button.png");
    EXPECT_EQ(fromFile->getContentSize(), engine::Size(120, 60));

    RecordingSprite* missing = RecordingSprite::make();
    EXPECT_FALSE(missing->initWithFile("res/missing.png"));
    // The load fails before the overridable step, so a subclass never sees a call for a file that
    // is not there.
    EXPECT_TRUE(missing->calls.empty());

    engine::Texture* texture = director_->getTextureCache()->addImage(image(16, 8), "region");
    RecordingSprite* part = RecordingSprite::make();
    ASSERT_TRUE(part->initWithTexture(texture, engine::Rect(4, 2, 8, 4)));
    EXPECT_EQ(part->getTextureRect(), engine::Rect(4, 2, 8, 4));
    // The content size follows the rectangle, 8 x 4, and not the 16 x 8 texture behind it.
    EXPECT_EQ(part->getContentSize(), engine::Size(8, 4));
    RecordingSprite* whole = RecordingSprite::make();
    // Without a rectangle the call is passed on to the overridden overload with one covering the
    // full texture.
    ASSERT_TRUE(whole->initWithTexture(texture));
    ASSERT_EQ(whole->calls.size(), 1u);
    EXPECT_EQ(whole->calls[0], engine::Rect(0, 0, 16, 8));
    EXPECT_FALSE(RecordingSprite::make()->initWithTexture(nullptr, engine::Rect(0, 0, 1, 1)));
}

using ShaderTest = PlatformTest;

TEST_F(ShaderTest, AProgramKnowsTheUniformsItsSourcesDeclare) {
    // Each line tries the search for declarations: extra spaces, a precision word before the type,
    // a trailing comment, declarations inside a line comment and a block comment that spans two
    // lines, and identifiers that merely contain the word uniform.
    const std::string fragment =
        "precision mediump float;\n"
        "uniform vec2 resolution;\n"
        "uniform   highp float blurRadius; // the reach\n"
        "uniform float sampleNum;\n"
        "// uniform float notThis;\n"
        "/* uniform vec4 norThis;\n   */\n"
        "uniform sampler2D u_texture;\n"
        "float myuniform = 1.0; float uniformly;\n"
        "void main() {}\n";
    ShaderProgram* program = ShaderProgram::createWithBuiltInVertex(engine::kShaderPositionTextureColorNoMvp, fragment);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getVertexName(), engine::kShaderPositionTextureColorNoMvp);
    EXPECT_EQ(program->getVertexSource(), engine::builtInVertexShader(engine::kShaderPositionTextureColorNoMvp));
    EXPECT_EQ(program->getFragmentSource(), fragment);
    // The maps are compared whole, so a name picked up from a comment would fail the test just as
    // a missing one would. The sampler is still listed, under Other.
    const std::map<std::string, ShaderProgram::UniformType> expected = {
        {"resolution", ShaderProgram::UniformType::Vec2},
        {"blurRadius", ShaderProgram::UniformType::Float},
        {"sampleNum", ShaderProgram::UniformType::Float},
        {"u_texture", ShaderProgram::UniformType::Other},
    };
    EXPECT_EQ(program->getUniforms(), expected);

    EXPECT_EQ(ShaderProgram::createWithBuiltInVertex("NoSuchShader", fragment), nullptr);
    EXPECT_TRUE(logged("NoSuchShader"));
    EXPECT_EQ(ShaderProgram::createWithBuiltInVertex(engine::kShaderPositionTextureColorNoMvp, ""), nullptr);
    EXPECT_EQ(ShaderProgram::createWithSources("", fragment), nullptr);
    EXPECT_EQ(engine::builtInVertexShader("NoSuchShader"), nullptr);
}

TEST_F(ShaderTest, AStateTakesOnlyTheUniformsItsProgramDeclaresByType) {
    // The declarations are split over both sources: size is in the vertex source, amount and tint
    // in the fragment source. Setting amount and size below shows that both are searched.
    ShaderProgram* program =
        ShaderProgram::createWithSources("uniform vec2 size;", "uniform float amount; uniform vec4 tint;");
    ProgramState* state = ProgramState::getOrCreateWithProgram(program);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getProgram(), program);
    // Being declared is not enough: a uniform counts as having a value only once one has been set.
    EXPECT_FALSE(state->hasUniformValue("amount"));
    EXPECT_TRUE(state->setUniformFloat("amount", 2.5f));
    EXPECT_TRUE(state->setUniformVec2("size", engine::Vec2(3, 4)));
    EXPECT_FLOAT_EQ(state->getUniformFloat("amount"), 2.5f);
    EXPECT_EQ(state->getUniformVec2("size"), engine::Vec2(3, 4));

    EXPECT_FALSE(state->setUniformFloat("missing", 1.0f));
    EXPECT_TRUE(logged("missing"));
    EXPECT_FALSE(state->setUniformVec2("amount", engine::Vec2(1, 1))) << "a float is no vec2";
    EXPECT_FALSE(state->setUniformFloat("tint", 1.0f));
    EXPECT_FALSE(state->hasUniformValue("missing"));
    // The refused vec2 for the same name has not disturbed the 2.5 stored earlier.
    EXPECT_FLOAT_EQ(state->getUniformFloat("amount"), 2.5f);
    EXPECT_EQ(ProgramState::getOrCreateWithProgram(nullptr), nullptr);
}

TEST_F(ShaderTest, AProgramHasOneStateWhileItLivesAndANewOneAfter) {
    ShaderProgram* program = ShaderProgram::createWithSources("uniform float a;", "void main() {}");
    // The program must outlive the frames run below, hence a reference of the test's own, given
    // back at the end.
    program->retain();
    ProgramState* state = ProgramState::getOrCreateWithProgram(program);
    state->retain();
    state->setUniformFloat("a", 1.0f);
    EXPECT_EQ(ProgramState::getOrCreateWithProgram(program), state);

    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setProgramState(state);
    EXPECT_EQ(sprite->getProgramState(), state);
    // Each holder has to let go before the state can end: the sprite is given null, the test
    // releases its reference, and the frame empties the pool.
    sprite->setProgramState(nullptr);
    state->release();
    frames(1);  // the pool lets go of the state
    // The old pointer is not compared, as its memory may have been used again. The 1.0 set for "a"
    // is the mark instead: the new state does not have it.
    ProgramState* next = ProgramState::getOrCreateWithProgram(program);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->hasUniformValue("a")) << "a fresh state";
    frames(1);
    program->release();
}

TEST_F(ShaderTest, ARendererRecreationReachesTheListenersOfRunningNodes) {
    int heardInScene = 0;
    int heardOutside = 0;
    int heardFixed = 0;
    engine::Node* inScene = engine::Node::create();
    scene_->addChild(inScene);
    engine::Node* outside = engine::Node::create();
    // This node gets no parent to hold it, so the test keeps it alive until its release at the
    // end.
    outside->retain();
    engine::EventDispatcher* events = director_->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(
        engine::CustomListener::create(engine::kEventRendererRecreated, [&](engine::CustomEvent*) { ++heardInScene; }),
        inScene);
    events->addEventListenerWithSceneGraphPriority(
        engine::CustomListener::create(engine::kEventRendererRecreated, [&](engine::CustomEvent*) { ++heardOutside; }),
        outside);
    // Tied to no node, this listener hears the event whatever the scene holds.
    events->addCustomEventListener(engine::kEventRendererRecreated, [&](engine::CustomEvent*) { ++heardFixed; });

    director_->recreateRenderer();
    // The counters are read straight after the call with no frame in between, so the event has to
    // be delivered within recreateRenderer itself.
    EXPECT_EQ(heardInScene, 1);
    EXPECT_EQ(heardOutside, 0);
    EXPECT_EQ(heardFixed, 1);
    // Pins the text of the name, since a listener registered with the literal string would stop
    // hearing the event if the constant changed.
    EXPECT_STREQ(engine::kEventRendererRecreated, "event_renderer_recreated");
    outside->release();
}

TEST_F(ShaderTest, ASheetTakesTheTextureItIsGivenAndNeedsItToExist) {
    engine::SpriteFrameCache* sheets = director_->getSpriteFrameCache();
    EXPECT_FALSE(sheets->addSpriteFramesWithFile("sheets/icons.plist", "res/missing.png"));
    EXPECT_TRUE(logged("res/missing.png"));
    // A failed load must leave no trace: were the sheet marked as loaded here, the proper load
    // further down would add no frames.
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded("sheets/icons.plist"));
    EXPECT_EQ(sheets->size(), 0u);
    EXPECT_FALSE(sheets->addSpriteFramesWithFile("sheets/icons.plist", ""));
    EXPECT_FALSE(sheets->addSpriteFramesWithFile("sheets/missing.plist", "res/bar.png"));

    ASSERT_TRUE(sheets->addSpriteFramesWithFile("sheets/icons.plist", "res/bar.png"));
    engine::SpriteFrame* heart = sheets->getSpriteFrameByName("Heart.png");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getTextureFile(), "res/bar.png");
    EXPECT_EQ(heart->getRect(), engine::Rect(0, 0, 32, 30));
    // Loaded once: a later load keeps the frames on the texture they have.
    EXPECT_TRUE(sheets->addSpriteFramesWithFile("sheets/icons.plist", "res/button.png"));
    // The second call reports success yet changes nothing: the frame stays on res/bar.png, and the
    // count stays at the sheet's two frames.
    EXPECT_EQ(sheets->getSpriteFrameByName("Heart.png")->getTextureFile(), "res/bar.png");
    EXPECT_EQ(sheets->size(), 2u);
}

}  // namespace
}  // namespace enginetest
