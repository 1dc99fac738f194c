#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

namespace engine {
class CustomEvent;
class CallFunc;
namespace skeletal {
class ArmatureDisplay;
}
}  // namespace engine

namespace quorvane {

// The witch girl: a character that shows the armature "Witch" and plays her clips for the
// moments of a level (idle variations, a shot, a level start, a welcome, success, failure),
// each faded in from the one before. She comes on and goes off from below the screen.
class Girl : public engine::Node {
public:
    enum State : int { None = -1, Idle = 0, Shooting = 1, Start = 2, Success = 3, Failure = 4, Welcome = 5 };

    static constexpr const char* kArmature = "Witch";
    static constexpr int kEndless = -1;  // a play count: loop until another clip comes

    // An empty girl (no body yet); null when allocating fails.
    static Girl* create();
    ~Girl() override;
    bool init() override { return engine::Node::init(); }

    virtual State getState() const { return state_; }
    virtual void setState(State state) { state_ = state; }
    virtual engine::skeletal::ArmatureDisplay* getBody() const { return body_; }
    virtual void setBody(engine::skeletal::ArmatureDisplay* body) { body_ = body; }
    // fresh false: the body leaves and is disposed of first. Always: no body, idle count 0,
    // state None.
    virtual void onClear(bool fresh);

    // Builds the body (a child, in place of any she had) and starts it idling at (-375, 150);
    // the callback hears the body's "loopComplete" and "complete" events. Nothing is built
    // without the armature.
    void initDragonBones(std::function<void(engine::CustomEvent*)> callback);
    // Into place from below in 1 s (sine in and out), then the action.
    void onAppear(engine::CallFunc* done);
    // Down off the screen in 0.2 s, then the action.
    void onDisappear(engine::CallFunc* done);

    // The clip at once, playCount times (kEndless loops), at that time scale.
    void play(const std::string& clip, int playCount, float timeScale);
    // Fades the clip in over fadeIn seconds, fading out the clips of its layer and group;
    // nothing when that clip is the one started last.
    void playFadeIn(const std::string& clip, float fadeIn, int playCount, float timeScale);

    // The next idle variation (A, A, C, A, A, B, then again); while shooting only when forced.
    void playIdle(bool force);
    void playShoot();
    void playFail();
    void playSuc();
    // Nothing while shooting or already starting.
    void playStart();
    void playWelcome();

    int getIdleCount() const { return idleCount_; }
    // Where she stands when she has come on, and where she goes when she leaves.
    static engine::Vec2 appearPosition();
    static engine::Vec2 disappearPosition();

protected:
    Girl();

private:
    // The body leaves and is disposed of; none after.
    void dropBody();

    int idleCount_ = 0;
    State state_ = None;
    engine::skeletal::ArmatureDisplay* body_ = nullptr;  // a child
};

}  // namespace quorvane
