#pragma once

#include <memory>

#include "engine/scene.h"

class b2World;

namespace quorvane {

class Bubble;

// The layer in which bubbles cut off from the grid fall through a Box2D world, bounce on the
// floor and pop. This is the part the board's build needs: the layer and its world. The
// falling bodies, the floor, the walls and the contacts land with the falling-bubble rules.
class Box2dLayer : public engine::Layer {
public:
    static Box2dLayer* create();
    ~Box2dLayer() override;
    bool init() override;

    // The world with its gravity; registered with the game manager.
    void initWorld();
    // Forgets the falling bubbles of an attempt.
    void resetGame() {}
    void replayGame() {}
    // No bubble is falling.
    bool isEmpty() const;
    // TODO(physics): the world's step and the bodies' positions.
    void onUpdate(float) {}
    // TODO(physics): a falling body for the bubble.
    void addBubble(Bubble*, const engine::Vec2&) {}

    b2World* getWorld() const { return world_.get(); }

protected:
    Box2dLayer() = default;

private:
    std::unique_ptr<b2World> world_;
};

}  // namespace quorvane
