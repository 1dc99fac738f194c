#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class SpriteFrame;
class Texture;

// A picture node. Nothing is drawn; the sprite keeps which picture it shows and takes
// that picture's size.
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
    bool initWithTexture(Texture* texture);

    // False (and the picture unchanged) when the file or frame is not there.
    bool setTexture(const std::string& file);
    void setTexture(Texture* texture);
    bool setSpriteFrame(const std::string& name);
    void setSpriteFrame(SpriteFrame* frame);

    Texture* getTexture() const { return texture_; }
    SpriteFrame* getSpriteFrame() const { return frame_; }
    // The file or frame name the picture came from.
    const std::string& getPictureName() const { return pictureName_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

protected:
    Sprite() = default;

private:
    Texture* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    std::string pictureName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
