#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class ProgramState;
class SpriteFrame;
class Texture;

// A picture node. Nothing is drawn; the sprite keeps which picture it shows, the region of it
// (its texture rectangle) and the shader program state it would draw with, and takes that
// picture's size. Every way of making a sprite from a file or a texture goes through the
// virtual initWithTexture(texture, rect), so a subclass can take over there.
class Sprite : public Node {
public:
    // An empty sprite.
    static Sprite* create();
    // Null when the file is missing.
    static Sprite* create(const std::string& file);
    // Null when no frame of that name is cached.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* frame);
    // The whole texture (a texture of unknown size gives an empty rectangle).
    bool initWithTexture(Texture* texture);
    // Shows that region of the texture; its size becomes the sprite's, unless it is empty.
    virtual bool initWithTexture(Texture* texture, const Rect& rect);

    // False (and the picture unchanged) when the file or frame is not there.
    bool setTexture(const std::string& file);
    void setTexture(Texture* texture);
    bool setSpriteFrame(const std::string& name);
    void setSpriteFrame(SpriteFrame* frame);

    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return rect_; }
    void setTextureRect(const Rect& rect);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    // The file or frame name the picture came from.
    const std::string& getPictureName() const { return pictureName_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // The shader program state the sprite draws with; null until one is set. Retained.
    void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return programState_; }

protected:
    Sprite() = default;

private:
    Texture* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    ProgramState* programState_ = nullptr;
    Rect rect_;
    std::string pictureName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
