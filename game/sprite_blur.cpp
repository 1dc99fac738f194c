/*
 * Creates sprites drawn through a blur fragment shader and keeps the shader's uniforms in step
 * with the sprite's settings. initWithTexture resets the radius, subscribes once to the
 * renderer-recreated event and builds the program; the event builds it again from the stored
 * values. A sprite made from an image also owns an entry in the shared texture cache, which its
 * destructor takes out.
 */
#include "game/sprite_blur.h"

#include <new>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/shader.h"
#include "engine/texture.h"

namespace quorvane {

namespace {

// Runs the given init step on a new sprite; a failed one is deleted here, so only a finished
// sprite reaches the autorelease pool.
template <class Init>
SpriteBlur* built(SpriteBlur* sprite, Init init) {
    if (!sprite) return nullptr;
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

SpriteBlur* SpriteBlur::create(const char* file) {
    if (!file) return nullptr;
    return built(new (std::nothrow) SpriteBlur(), [file](SpriteBlur* s) { return s->initWithFile(file); });
}

SpriteBlur* SpriteBlur::create(const engine::Image* image) {
    // A key of its own: with one shared key a second sprite would be handed the first one's
    // texture, and either sprite's end would take it from the cache under the other.
    return built(new (std::nothrow) SpriteBlur(),
                 [image](SpriteBlur* s) { return s->initWithImage(image, freeTextureKey()); });
}

SpriteBlur::~SpriteBlur() {
    engine::Director* director = engine::Director::peekInstance();
    // Only its own: once the cache let go of the key, another sprite may hold it now.
    if (director && ownTexture_ && director->getTextureCache()->getTextureForKey(textureKey_) == ownTexture_) {
        director->getTextureCache()->removeTextureForKey(textureKey_);
    }
    // Dropped after the pointer comparison: while the reference is held, no other texture can take
    // over that address and pass for this one.
    engine::releaseAndNull(ownTexture_);
}

std::string SpriteBlur::freeTextureKey() {
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    std::string key = kTextureKey;
    // With "sprite_blur" and "sprite_blur_1" taken, the loop stops at n = 2 and gives
    // "sprite_blur_2".
    for (unsigned n = 1; cache->getTextureForKey(key); ++n) key = std::string(kTextureKey) + "_" + std::to_string(n);
    return key;
}

bool SpriteBlur::initWithImage(const engine::Image* image, const std::string& key) {
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    if (key.empty() || cache->getTextureForKey(key)) return false;
    engine::Texture* texture = cache->addImage(image, key);
    if (!texture) return false;
    // Key and texture are recorded before the sprite's own init, so if that fails the destructor
    // can still remove the cache entry.
    textureKey_ = key;
    engine::assignRetained(ownTexture_, texture);
    return initWithTexture(texture, engine::Rect(engine::Vec2(), texture->getPixelSize()));
}

bool SpriteBlur::initWithTexture(engine::Texture* texture, const engine::Rect& rect) {
    // A new texture starts without blur, but sampleNum_ is left alone, so a count set earlier
    // survives.
    blurRadius_ = 0.0f;
    if (!engine::Sprite::initWithTexture(texture, rect)) return false;
    // The flag keeps a second initWithTexture from adding another listener, which would build the
    // program twice per event.
    if (!listening_) {
        auto* listener = engine::CustomListener::create(engine::kEventRendererRecreated,
                                                        [this](engine::CustomEvent*) { initGLProgram(); });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        listening_ = true;
    }
    initGLProgram();
    return true;
}

void SpriteBlur::initGLProgram() {
    std::string fragment;
    if (!engine::FileUtils::getInstance().readText(kShaderFile, fragment) || fragment.empty()) {
        engine::log("blurred sprite: shader %s is missing", kShaderFile);
        return;
    }
    engine::ShaderProgram* program =
        engine::ShaderProgram::createWithBuiltInVertex(engine::kShaderPositionTextureColorNoMvp, fragment);
    engine::ProgramState* state = engine::ProgramState::getOrCreateWithProgram(program);
    if (!state) return;
    setProgramState(state);
    const engine::Texture* texture = getTexture();
    const engine::Size pixels = texture ? texture->getPixelSize() : engine::Size();
    state->setUniformVec2("resolution", engine::Vec2(pixels.width, pixels.height));
    state->setUniformFloat("blurRadius", blurRadius_);
    // The sprite's own count: a rebuilt program must not fall back to the first one.
    state->setUniformFloat("sampleNum", sampleNum_);
}

void SpriteBlur::setBlurRadius(float radius) {
    // Stored first, so a radius set while there is no program state is uploaded by the next
    // initGLProgram.
    blurRadius_ = radius;
    if (engine::ProgramState* state = getProgramState()) state->setUniformFloat("blurRadius", radius);
}

void SpriteBlur::setBlurSampleNum(float samples) {
    sampleNum_ = samples;
    if (engine::ProgramState* state = getProgramState()) state->setUniformFloat("sampleNum", samples);
}

}  // namespace quorvane
