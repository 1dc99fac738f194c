#pragma once

#include <functional>

#include "engine/node.h"

namespace engine {
class ParticleSystem;
namespace skeletal {
class ArmatureDisplay;
}
namespace frames {
class Armature;
}
}  // namespace engine

namespace quorvane {

class Bubble;

// The devil of a witch level: it sits on one witch at a time, is knocked into the air when a
// shot hits it and then flies to the next witch, or off the screen when none is left.
class Devil : public engine::Node {
public:
    static constexpr const char* kArmature = "Devil";
    static constexpr const char* kSmokeFile = "fx/fx_smoke.plist";
    static constexpr int kOnAir = 4;
    static constexpr int kIdle = 0;

    static Devil* create();
    ~Devil() override;
    bool init() override { return engine::Node::init(); }
    void onExit() override { engine::Node::onExit(); }

    virtual int getState() const { return state_; }
    virtual void setState(int state) { state_ = state; }
    // The bubble (under a witch cover) it sits on; null while in the air.
    virtual Bubble* getOnBubble() const { return onBubble_; }
    virtual void setOnBubble(Bubble* bubble) { onBubble_ = bubble; }
    virtual engine::skeletal::ArmatureDisplay* getBody() const { return body_; }
    virtual void setBody(engine::skeletal::ArmatureDisplay* body) { body_ = body; }
    virtual engine::frames::Armature* getAmt() const { return amt_; }
    virtual void setAmt(engine::frames::Armature* amt) { amt_ = amt; }
    virtual void onClear(bool first);

    // The smoke and the "Devil" armature, as children.
    void initDragonBones();
    void dragonLisenter(const std::string& animation);
    void playIdle(bool unused);
    void playHited();
    void playFly();
    // Knocked into the air: under `node`, keeping its place on screen.
    void flyOnAir(engine::Node* node);
    // Flies to the bubble (or off the screen without one) at `speed` pixels per second of its
    // distance from its parent's origin, then runs the call.
    void flyTo(Bubble* bubble, std::function<void()> call, float speed);
    void doIdle();
    bool isOnAir() const { return state_ == 1; }
    void onReset() { setRotation(0.0f); }
    void doClear();
    engine::ParticleSystem* getSmoke() const { return smoke_; }

    void jumpTo(const engine::Vec2&, std::function<void()>) {}
    void doDie() {}
    void playDie() {}
    void playHappy() {}

protected:
    Devil() = default;

private:
    engine::ParticleSystem* smoke_ = nullptr;  // a child
    int state_ = -1;
    Bubble* onBubble_ = nullptr;
    engine::skeletal::ArmatureDisplay* body_ = nullptr;  // a child
    engine::frames::Armature* amt_ = nullptr;            // never set
};

}  // namespace quorvane
