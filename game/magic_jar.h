#pragma once

#include <cstdint>
#include <string>

#include "core/root_object.h"
#include "engine/node.h"

class b2Body;
class b2World;

namespace engine {
class ParticleSystem;
}

namespace quorvane {

// A catcher jar at the bottom of the board, in the falling-bubble world: back, front and water
// pictures of one of three colours (the prefab "prefabs/MagicJar.csb"), a hidden hot particle,
// static bodies for its water surface and its left and/or right wall, a short dip when a
// falling bubble hits a wall and a spray where one lands in the water.
//
// Pooled: borrow it with RootObject::borrowObject and give it back with returnToPool (see
// RootObject for who owns it). Its bodies belong to the jar and go with every clear, so a jar
// in its pool never hears a contact. The world they live in must outlive them: the physics
// layer gives its jars back before its world goes.
class MagicJar : public engine::Node, public RootObject {
public:
    static constexpr const char* kPrefabFile = "prefabs/MagicJar.csb";
    static constexpr int kShakeTag = 1000;
    static constexpr int kShakeSound = 9;
    // Sides of initBox2d.
    static constexpr int kRightOnly = 1;
    static constexpr int kLeftOnly = -1;

    MagicJar();
    ~MagicJar() override;
    bool init() override { return engine::Node::init(); }

    QUORVANE_POOLED_CLASS(MagicJar)
    // Always: the prefab and everything else the jar shows go, and the kind, points and font
    // are forgotten. When not fresh the jar also leaves its parent and its bodies are destroyed.
    void onClear(bool fresh) override;

    // Kind 0 red, 1 blue, 2 violet (any other kind looks violet and sprays nothing): loads the
    // prefab with the kind's pictures and hot particle (hidden) and stands at the position,
    // which every shake comes back to.
    void initPrefab(const engine::Vec2& position, int kind);
    // The water body, then by side: 1 the right wall, -1 the left wall, any other both (right
    // first). In the game manager's physics world, at the jar's place in its parent.
    void initBox2d(int side);
    void initWaterBody();
    void initLeftBody();
    void initRightBody();

    // Dips 2 to 5 pixels and back, twice, from the base position (a shake running is stopped
    // first, so shakes never drift); sound 9.
    void shake();
    // A spray of the kind's colour at a point in world pixels; none for a kind outside 0 to 2.
    void playWaterBurst(const engine::Vec2& point);
    // The prefab's "hide" clip, its other actions stopped.
    void onHide();
    // The prefab's "show" clip, then "idle" looping.
    void onShow();
    void updateHot(bool hot);
    void randomWaterType() {}

    int getKind() const { return kind_; }
    int getPointsValue() const { return points_; }
    const std::string& getLabelFont() const { return labelFont_; }
    const engine::Vec2& getBasePosition() const { return basePosition_; }
    engine::Node* getPrefabRoot() const { return prefabRoot_; }
    engine::ParticleSystem* getHot() const { return hot_; }
    b2Body* getWaterBody() const { return water_; }
    b2Body* getLeftBody() const { return left_; }
    b2Body* getRightBody() const { return right_; }

private:
    b2Body* makeBody(const float (*corners)[2], float restitution, uint16_t category);
    void destroyBodies();

    engine::Node* prefabRoot_ = nullptr;      // a child
    engine::ParticleSystem* hot_ = nullptr;   // inside the prefab
    int kind_ = 0;
    engine::Vec2 basePosition_;
    int points_ = 0;
    std::string labelFont_;
    b2World* world_ = nullptr;  // where the bodies are
    b2Body* water_ = nullptr;
    b2Body* left_ = nullptr;
    b2Body* right_ = nullptr;
};

}  // namespace quorvane
