#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"

namespace engine {

// A fading ribbon that follows the node's position. Nothing is drawn; the streak keeps its
// settings.
class MotionStreak : public Node {
public:
    // fadeSeconds: how long a point of the ribbon lasts; minSegment: the shortest step that
    // adds a point; stroke: the ribbon's width. The texture is a file name; a missing file
    // leaves the streak without one.
    static MotionStreak* create(float fadeSeconds, float minSegment, float stroke, const Color3B& color,
                                const std::string& textureFile);

    float getFadeTime() const { return fade_; }
    float getMinSegment() const { return minSegment_; }
    float getStroke() const { return stroke_; }
    void setStroke(float stroke) { stroke_ = stroke; }
    const std::string& getTextureFile() const { return texture_; }
    // The ribbon drops its points.
    void reset() {}

protected:
    MotionStreak() = default;

private:
    float fade_ = 0.0f;
    float minSegment_ = 0.0f;
    float stroke_ = 0.0f;
    std::string texture_;
};

}  // namespace engine
