#pragma once

#include "engine/node.h"

namespace engine {

// The root of a running tree; it fills the visible area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

// A full-screen container node.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

// A layer with a plain colour (nothing is drawn here; the colour is kept).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

protected:
    LayerColor() = default;
};

}  // namespace engine
