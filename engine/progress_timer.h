#pragma once

#include "engine/node.h"

namespace engine {

class Sprite;

// Shows part of a sprite by a percentage: a radial sweep or a bar. Nothing is drawn.
class ProgressTimer : public Node {
public:
    enum class Type { Radial = 0, Bar = 1 };

    // Null without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    Sprite* getSprite() const { return sprite_; }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Kept within 0 to 100; a value that is not a number counts as 0.
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

protected:
    ProgressTimer() = default;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percent_ = 0.0f;
    bool reverse_ = false;
};

}  // namespace engine
