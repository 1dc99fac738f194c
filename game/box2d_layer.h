#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene.h"

class b2Body;
class b2World;
struct b2Vec2;

namespace quorvane {

class Bubble;
class ContactListener;
class MagicJar;

// The layer in which bubbles cut off from the grid fall through a Box2D world: between two side
// walls, onto a bouncy floor strip, where they pop shortly after their first floor contact.
// Each falling bubble is a child of this layer and follows its body. The board steps the world
// once per frame with twice the frame time, one velocity and one position iteration: a coarse,
// cheap simulation of circles that never touch each other.
//
// Positions are the layer's own, which are the screen's while the board sits at the origin.
class Box2dLayer : public engine::Layer {
public:
    // Filter categories of the world's fixtures.
    static constexpr uint16_t kBubbleCategory = 0x10;
    static constexpr uint16_t kBubbleMask = 0x6E;  // floor, walls and the jar parts; never each other
    static constexpr uint16_t kWallCategory = 0x20;
    static constexpr uint16_t kFloorCategory = 0x40;
    static constexpr uint16_t kJarBoxCategory = 0x02;
    static constexpr uint16_t kJarWallCategory = 0x04;
    static constexpr uint16_t kJarWaterCategory = 0x08;
    static constexpr float kFloorHeight = 120.0f;  // pixels
    static constexpr float kGravity = -33.0f;      // metres per second squared

    static Box2dLayer* create();
    ~Box2dLayer() override;
    bool init() override;
    void onExit() override;

    // The world with its gravity, walls, floor and contact listener; registered with the game
    // manager. Once per layer.
    void initWorld();
    // The three walls on the screen's span (the centred 810-pixel strip on frames wider than
    // 9:16) and the floor.
    void initWall();
    // One more static edge with the wall filter.
    void initWall(const b2Vec2& a, const b2Vec2& b);
    void initFloor(const b2Vec2& left, const b2Vec2& right);

    // Gives the bubble a falling body at its place on screen (the position is not used). A
    // bubble that has one already keeps it.
    void addBubble(Bubble* bubble, const engine::Vec2& position);
    // Steps the world by twice dt and moves every falling bubble onto its body; a bubble whose
    // floor pop has come, or that died among a jar's parts, is scored and given back, one that
    // left the layer loses its body.
    void onUpdate(float dt);
    // Gives back every falling bubble; the walls and the floor stay.
    void resetGame();
    void doClear() { resetGame(); }
    void replayGame() {}
    // No bubble is falling.
    bool isEmpty() const;

    // Five pooled jars in a row at y 202 across the middle of the screen, kinds 0, 1, 2, 1, 0
    // (also their z-orders); the outer two have their inner wall only, the middle one both.
    // Once per layer; the world must exist first for the jars to have bodies.
    void initMagicJars();
    // Each jar plays its "hide" clip.
    void hideMagicJar();
    const std::vector<MagicJar*>& getMagicJars() const { return jars_; }

    void updateHot(bool hot) { hot_ = hot; }
    void addBubbleToDrop(Bubble* bubble);
    // The crock under x, -1 without one. Nothing fills the bounds here.
    int fallIntoWhichCrock(float x) const;

    b2World* getPhysicsWorld() const { return world_.get(); }
    b2World* getWorld() const { return world_.get(); }
    // The falling bubbles with their bodies, in the order they were handed over.
    const std::vector<std::pair<Bubble*, b2Body*>>& getBodies() const { return bodies_; }
    b2Body* findBody(const Bubble* bubble) const;
    // The walls' span of the last initWall, in pixels.
    float getSpanLeft() const { return spanLeft_; }
    float getSpanRight() const { return spanRight_; }

protected:
    Box2dLayer();

private:
    // The body still carries one of our bubbles: not back in its pool, not taken elsewhere.
    bool holds(const Bubble* bubble) const;

    bool hot_ = false;
    // Kept in hand-over order (not by address) so that the floor pops, and the random draws
    // they make, come in the same order on every run.
    std::vector<std::pair<Bubble*, b2Body*>> bodies_;
    std::vector<Bubble*> jarDrops_;
    std::vector<MagicJar*> jars_;  // borrowed from their pool; given back before the world goes
    std::vector<float> crockBounds_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactListener> listener_;
    float spanLeft_ = 0.0f;
    float spanRight_ = 0.0f;
};

}  // namespace quorvane
