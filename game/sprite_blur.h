#pragma once

#include <string>

#include "engine/sprite.h"

namespace engine {
class Image;
}  // namespace engine

namespace quorvane {

// A sprite drawn through the blur shader "shaders/Blur.fsh", which samples the texture around
// each pixel: how far by the blur radius, how many times by the sample number. The program is
// built again whenever the renderer is made again (a phone's lost GL context), with the
// sprite's current radius and sample number.
class SpriteBlur : public engine::Sprite {
public:
    static constexpr const char* kShaderFile = "shaders/Blur.fsh";
    // The start of the texture key of a sprite made from an image; each sprite has its own.
    static constexpr const char* kTextureKey = "sprite_blur";
    static constexpr float kDefaultSampleNum = 7.0f;

    // Null when the file cannot be loaded.
    static SpriteBlur* create(const char* file);
    // Its texture is made from the image under a key of its own; null on failure.
    static SpriteBlur* create(const engine::Image* image);
    ~SpriteBlur() override;

    // A texture of the image under the key (which then belongs to this sprite: it is removed
    // from the cache with it), then the whole of it. False without a texture, and for a key
    // the cache already holds: that texture is another's.
    bool initWithImage(const engine::Image* image, const std::string& key);
    using engine::Sprite::initWithTexture;
    bool initWithTexture(engine::Texture* texture, const engine::Rect& rect) override;
    // Builds the program from the shader file and installs it with the current uniforms.
    // A missing shader file is logged and leaves the sprite without a program.
    void initGLProgram();

    void setBlurRadius(float radius);
    void setBlurSampleNum(float samples);
    float getBlurRadius() const { return blurRadius_; }
    float getBlurSampleNum() const { return sampleNum_; }
    const std::string& getTextureKey() const { return textureKey_; }

    // A texture key no texture in the cache has yet: "sprite_blur", then "sprite_blur_1", ...
    static std::string freeTextureKey();

protected:
    SpriteBlur() = default;

private:
    std::string textureKey_;
    engine::Texture* ownTexture_ = nullptr;  // retained: what it put under the key
    float blurRadius_ = 0.0f;
    float sampleNum_ = kDefaultSampleNum;
    bool listening_ = false;
};

}  // namespace quorvane
