#pragma once

#include <functional>
#include <vector>

#include "data/storage_types.h"
#include "engine/math.h"
#include "engine/node.h"
#include "game/property.h"

namespace engine::skeletal {
class ArmatureDisplay;
class Bone;
}  // namespace engine::skeletal

namespace engine::frames {
class Armature;
}

namespace quorvane {

class Bubble;
class SightLine;

// The shooter at the bottom of the board: a skeletal character that holds the next bubble in
// its paws, bends toward the finger while its aim line shows the path, throws, swings back,
// looks nervous with ten shots or fewer left, cries when they run out and cheers at a win.
// It owns its armature, the held bubble (given back with it) and the aim line's dots.
class Cat : public engine::Node {
public:
    enum State : int { Reset = -1, Idle = 0, Aiming = 1, Throwing = 2, Returning = 3 };
    static constexpr float kNoAngle = 10000.0f;
    static constexpr float kRestAngle = 1.5707964f;  // straight up

    static Cat* create();
    ~Cat() override;
    bool init() override;

    QUORVANE_PROPERTY(int, state_, State)
    QUORVANE_PROPERTY(engine::Node*, oldParent_, OldParent)
    QUORVANE_PROPERTY(engine::Vec2, oldPos_, OldPos)
    QUORVANE_PROPERTY(ItemID, useProp_, UseProp)
    QUORVANE_PROPERTY(Bubble*, bubble_, Bubble)
    QUORVANE_PROPERTY(engine::skeletal::ArmatureDisplay*, body_, Body)
    QUORVANE_PROPERTY(engine::frames::Armature*, amt_, Amt)

public:
    virtual void onClear(bool first);

    // Builds the armature "Cat"; with the aim line on the board, without it on the hub.
    void initDragonBones(bool withLine);
    void initGuideLine();
    void onInit() { playIdle(false); }

    // The launcher's current bubble jumps into the paws (0.2 s), then `call` runs.
    void takeBubble(Bubble* bubble, std::function<void()> call);
    // The same jump in `seconds`, for the launcher swap.
    void swapBubble(Bubble* bubble, float seconds);
    // Aims at a touch: the angle in radians, or kNoAngle outside the fan (or with no bubble).
    float rotateLine(const engine::Vec2& touch);
    // On release: the bubble to fire, or null when the aim is outside the fan.
    Bubble* shootBubble(const engine::Vec2& touch);
    void playShoot();
    void onUpdate(float dt);
    void rotateReset();
    void doRotate(float radians) { turnTo(radians); }
    void playIdle(bool);
    void updateShoot(int shown);
    bool preuseProp(ItemID id, float seconds);
    bool giveupProp(ItemID id);
    bool isUsingProp() const { return useProp_ != NoItem; }
    void onReset();
    void playCry();
    void playHappy();
    void playNervous();
    void playAnimation(const std::string& name, int loop, float timeScale);
    void hideLine();
    void showLine();
    void jumpOnStage(engine::Node* stage);
    void jumpOffStage();
    void flyTo(Bubble*, std::function<void()>, float) {}
    void jumpTo(const engine::Vec2&, std::function<void()>) {}
    void doDie() {}
    void initShoot(Bubble*) {}

    SightLine* getSightLine() const { return sightLine_; }
    engine::Node* getPawNode() const { return pawNode_; }
    engine::Node* getPropNode() const { return propNode_; }
    float getAimAngle() const { return aimAngle_; }
    float getReturnStep() const { return returnStep_; }
    bool isNervous() const { return nervous_; }
    const std::vector<engine::skeletal::Bone*>& getTrunkBones() const { return trunkBones_; }

protected:
    Cat() = default;

private:
    void animationListener(const std::string& animation);
    // Turns the held bubble, the aim angle and the trunk bones to the angle.
    void turnTo(float radians);
    void startReturn();
    void jumpIntoPaws(Bubble* bubble, float seconds, std::function<void()> call);
    // Gives back the held bubble, if any.
    void dropHeldBubble();

    engine::Node* pawNode_ = nullptr;
    engine::skeletal::Bone* pawBone_ = nullptr;
    std::vector<engine::skeletal::Bone*> trunkBones_;
    engine::Node* propNode_ = nullptr;
    SightLine* sightLine_ = nullptr;
    Bubble* incoming_ = nullptr;  // handed over by the launcher, still jumping to the paws
    float restAngle_ = kRestAngle;
    float aimAngle_ = kRestAngle;
    float returnStep_ = 0.0f;
    bool nervous_ = false;
};

}  // namespace quorvane
