/*
 * Runs the cat that holds, aims and throws bubbles, as a state machine around one held bubble. A
 * bubble arrives through jumpIntoPaws, rotateLine follows the touch, and shootBubble hands the
 * bubble to its caller and starts the throw. The end of the "shoot" animation starts the return,
 * which onUpdate carries out step by step. These stages share state_, bubble_ and aimAngle_.
 * initDragonBones has to run before a bubble is offered, because it finds the paw node that
 * bubbles are attached to.
 */
#include "game/cat.h"

#include <cmath>
#include <string>
#include <new>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/sight_line.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
// The bones are looked up as "trunk1" to "trunk19"; one that the armature lacks is skipped.
constexpr int kTrunkBones = 19;
const engine::Vec2 kPawSpot(9.0f, 9.0f);  // where the held bubble and the aim line sit
// 250 units above kPawSpot at the same x, so a prop ball drops straight down into place.
const engine::Vec2 kPropStart(9.0f, 259.0f);
constexpr const char* kPropSparkle = "fx/fx_use_prop.plist";

}  // namespace

// onClear(true) gives the fields their starting values before init runs. After a failed init the
// object is deleted directly, because it has not been autoreleased yet.
Cat* Cat::create() {
    auto* cat = new (std::nothrow) Cat();
    if (!cat) return nullptr;
    cat->onClear(true);
    if (!cat->init()) {
        delete cat;
        return nullptr;
    }
    cat->autorelease();
    return cat;
}

Cat::~Cat() { onClear(false); }

bool Cat::init() { return engine::Node::init(); }

// Serves both creation and destruction; first skips the releasing part. Otherwise the bubbles are
// given back before the body goes, since a held one hangs below a node of that body.
void Cat::onClear(bool first) {
    if (!first) {
        dropHeldBubble();
        if (sightLine_) sightLine_->doClear();
        if (body_) {
            // Disposed first: the removal may be its last reference.
            body_->dispose();
            body_->removeFromParentAndCleanup(true);
        }
    }
    pawNode_ = nullptr;
    pawBone_ = nullptr;
    trunkBones_.clear();
    propNode_ = nullptr;
    sightLine_ = nullptr;
    restAngle_ = kRestAngle;
    aimAngle_ = kRestAngle;
    returnStep_ = 0.0f;
    nervous_ = false;
    state_ = Reset;
    oldParent_ = nullptr;
    oldPos_ = engine::Vec2(0.0f, 0.0f);
    useProp_ = NoItem;
    bubble_ = nullptr;
    incoming_ = nullptr;
    body_ = nullptr;
    amt_ = nullptr;
}

// Both fields are emptied before the bubbles are returned, so the cat no longer points at a bubble
// once the pool has it.
void Cat::dropHeldBubble() {
    Bubble* held = bubble_;
    Bubble* incoming = incoming_;
    bubble_ = nullptr;
    incoming_ = nullptr;
    if (held) held->returnToPool();
    if (incoming) incoming->returnToPool();
}

// If the "Cat" armature cannot be built, body_ and the nodes found through it stay null. The cat
// is still placed, and the later methods test these pointers before using them.
void Cat::initDragonBones(bool withLine) {
    setName("cat");
    body_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Cat");
    if (body_) {
        engine::skeletal::Armature* armature = body_->getArmature();
        if (engine::skeletal::Slot* paw = armature->getSlot("bubble")) pawNode_ = paw->getDisplayNode();
        if (engine::skeletal::Slot* line = armature->getSlot("line")) propNode_ = line->getDisplayNode();
        pawBone_ = armature->getBone("bubble");
        trunkBones_.clear();
        for (int i = 1; i <= kTrunkBones; ++i) {
            if (engine::skeletal::Bone* bone = armature->getBone("trunk" + std::to_string(i))) {
                trunkBones_.push_back(bone);
            }
        }
        body_->getEventDispatcher()->setEnabled(true);
        auto listener = [this](const engine::skeletal::EventObject& event) { animationListener(event.animationName); };
        body_->addEventListener(engine::skeletal::EventObject::kComplete, listener);
        body_->addEventListener(engine::skeletal::EventObject::kLoopComplete, [](const engine::skeletal::EventObject&) {});
        addChild(body_);
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setPosition(engine::Vec2(visible.width * 0.5f, 150.0f));
    if (withLine) initGuideLine();
}

// The line is created once, and later calls only hide it. It hangs below the paw node, so nothing
// is created until initDragonBones has found that node.
void Cat::initGuideLine() {
    if (!sightLine_ && pawNode_) {
        sightLine_ = SightLine::create();
        if (sightLine_) {
            sightLine_->initGuideLine(45);
            sightLine_->extendLine(true);
            sightLine_->setPosition(kPawSpot);
            pawNode_->addChild(sightLine_);
        }
    }
    if (sightLine_) sightLine_->hide();
}

// The bubble becomes bubble_ only on landing. With call set it is tracked in incoming_ meanwhile,
// so that dropHeldBubble can give it back in mid-jump. Without a bubble or paw node nothing
// happens and call is not run.
void Cat::jumpIntoPaws(Bubble* bubble, float seconds, std::function<void()> call) {
    if (!bubble || !pawNode_) return;
    // Nobody else holds a bubble handed over for the next shot while it jumps.
    if (call) incoming_ = bubble;
    // Ends any earlier movement, which would otherwise compete with the jump for the bubble's
    // position.
    bubble->stopAllActions();
    engine::Node* parent = bubble->getParent();
    const engine::Vec2 world = pawNode_->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    // JumpTo works in the space of the bubble's current parent, so the paw's world position is
    // converted to it. The bubble moves under the paw node only after landing.
    const engine::Vec2 target = (parent ? parent->convertToNodeSpace(world) : world) + kPawSpot;
    // The continuation runs on the bubble, so a bubble given back during the jump (a reset)
    // never arrives; the cat's reset gives back what it holds.
    bubble->runAction(engine::Sequence::create({
        engine::JumpTo::create(seconds, target, 100.0f, 1),
        engine::CallFunc::create([this, bubble, call = std::move(call)] {
            UITool::changeParent(bubble, pawNode_);
            bubble->setPosition(kPawSpot);
            // Another bubble may have been announced during the jump; its entry must stay.
            if (incoming_ == bubble) incoming_ = nullptr;
            bubble_ = bubble;
            // Only the first arrival after a clear makes the cat idle. A bubble landing during a
            // throw or return leaves that state running.
            if (state_ == Reset) state_ = Idle;
            if (call) call();
        }),
    }));
}

void Cat::takeBubble(Bubble* bubble, std::function<void()> call) { jumpIntoPaws(bubble, 0.2f, std::move(call)); }

// Passes no continuation, so the bubble is not tracked in incoming_, and a reset in mid-jump does
// not give it back through the cat.
void Cat::swapBubble(Bubble* bubble, float seconds) { jumpIntoPaws(bubble, seconds, nullptr); }

// Turns an angle in radians into a rotation in degrees that is 0 for straight up. An aim of 60
// degrees (about 1.047) gives a = 30, and each trunk bone then gets a twentieth, 1.5 degrees,
// converted back to radians.
void Cat::turnTo(float radians) {
    const float a = -radians * kRadToDeg + 90.0f;
    if (bubble_) bubble_->setRotation(a);
    aimAngle_ = radians;
    for (engine::skeletal::Bone* bone : trunkBones_) {
        bone->offset.rotation = (a / 20.0f) * kDegToRad;
        bone->markForUpdate();
    }
}

// Without a bubble the state is left alone. With one the cat counts as aiming even if the line
// finds no angle, and it then keeps its previous pose.
float Cat::rotateLine(const engine::Vec2& touch) {
    if (!bubble_) return kNoAngle;
    state_ = Aiming;
    const float angle = sightLine_ ? sightLine_->updateLine(touch, bubble_) : kNoAngle;
    if (angle == kNoAngle) return kNoAngle;
    turnTo(angle);
    return angle;
}

// The step is a fifth of the signed gap to the rest angle, fixed here from the current aim, so it
// moves the right way from either side.
void Cat::startReturn() {
    state_ = Returning;
    returnStep_ = (restAngle_ - aimAngle_) / 5.0f;
}

// The angle is computed afresh from this touch and not taken from the last rotateLine. With no
// bubble, sight line or usable angle the result is null, the cat turns back and any held bubble
// stays in its paws.
Bubble* Cat::shootBubble(const engine::Vec2& touch) {
    float angle = kNoAngle;
    if (bubble_) {
        state_ = Aiming;
        angle = sightLine_ ? sightLine_->updateLine(touch, bubble_) : kNoAngle;
        if (angle != kNoAngle) turnTo(angle);
    }
    if (sightLine_) sightLine_->hide();
    if (angle == kNoAngle) {
        startReturn();
        return nullptr;
    }
    // A prop is spent only here, once the shot is certain; until then giveupProp can still cancel
    // it.
    if (useProp_ != NoItem) {
        GameManager::getInstance()->useProp(useProp_);
        useProp_ = NoItem;
    }
    playShoot();
    // The caller takes over the shot. Clearing bubble_ keeps a later dropHeldBubble from returning
    // a flying bubble to the pool.
    Bubble* shot = bubble_;
    shot->setMoveRadian(angle);
    bubble_ = nullptr;
    return shot;
}

void Cat::playShoot() {
    state_ = Throwing;
    if (!body_) return;
    body_->getAnimation()->setTimeScale(1.2f);
    body_->getAnimation()->fadeIn("shoot", 0.05f, 1);
}

// Other animations finish without effect. Besides starting the return, this goes back to the idle
// animation, which also undoes the faster time scale set by playShoot.
void Cat::animationListener(const std::string& animation) {
    if (animation != "shoot") return;
    startReturn();
    playIdle(false);
}

// Moves one fixed step per call, whatever time has passed. With rest at 1.5 and aim at 0.875 the
// step is 0.125: three calls reach 1.0, 1.125 and 1.25, and the fourth snaps to 1.5. Aiming again
// changes the state and so stops the return.
void Cat::onUpdate(float) {
    if (state_ != Returning || aimAngle_ == restAngle_) return;
    const float next = aimAngle_ + returnStep_;
    // Snapping when a step or less would remain lands exactly on the rest angle, despite rounding,
    // and prevents overshooting.
    if (std::fabs(restAngle_ - next) <= std::fabs(returnStep_)) {
        turnTo(restAngle_);
        state_ = Idle;
    } else {
        turnTo(next);
    }
}

void Cat::rotateReset() { startReturn(); }

void Cat::playIdle(bool) {
    if (!body_) return;
    body_->getAnimation()->setTimeScale(1.0f);
    body_->getAnimation()->fadeIn(nervous_ ? "nervous" : "idle", 0.05f, -1);
}

// Restarts the animation only when the limit is crossed: going from 11 to 10 starts "nervous",
// going on to 9 does not start it again. Outside Idle only the flag changes, and the next playIdle
// picks it up.
void Cat::updateShoot(int shown) {
    const bool nervous = shown <= 10;
    const bool changed = nervous != nervous_;
    nervous_ = nervous;
    if (changed && state_ == Idle) playIdle(false);
}

// Only remembers the prop; the next successful shot spends it. Three items also bring a ball of
// their own. For other items no ball is made, and the prop stays pending all the same.
bool Cat::preuseProp(ItemID id, float seconds) {
    useProp_ = id;
    int kind = Bubble::None;
    if (id == RainbowBall) kind = Bubble::Rainbow;
    if (id == FireBall) kind = Bubble::Fire;
    if (id == LightningBall) kind = Bubble::Light;
    if (kind == Bubble::None || !propNode_) return true;
    Bubble* ball = RootObject::borrowObject<Bubble>();
    if (!ball) return true;
    ball->init(kind, false);
    ball->setLocalZOrder(50000);
    ball->setR(Bubble::detectR);
    ball->setPosition(kPropStart);
    ball->runAction(engine::EaseSineInOut::create(engine::MoveTo::create(seconds, kPawSpot)));
    propNode_->addChild(ball);
    // Unlike a jumping bubble, the ball counts as held at once, while it is still dropping.
    bubble_ = ball;
    if (engine::ParticleSystem* sparkle = UITool::createPsq(kPropSparkle, true)) {
        sparkle->setPosition(kPropStart);
        propNode_->addChild(sparkle, 70000);
    }
    return true;
}

// Only the pending prop can be given up. NoItem is refused first, because it would equal useProp_
// when nothing is pending.
bool Cat::giveupProp(ItemID id) {
    if (id == NoItem || id != useProp_) return false;
    useProp_ = NoItem;
    dropHeldBubble();
    if (propNode_) {
        if (engine::ParticleSystem* sparkle = UITool::createPsq(kPropSparkle, true)) {
            sparkle->setScale(0.8f);
            propNode_->addChild(sparkle);
        }
    }
    return true;
}

// A pending prop is forgotten here without being spent.
void Cat::onReset() {
    dropHeldBubble();
    playIdle(false);
    nervous_ = false;
    useProp_ = NoItem;
}

void Cat::playCry() {
    startReturn();
    if (body_) body_->getAnimation()->fadeIn("cry", 0.1f, -1);
}

// The doubled time scale lasts until playIdle, playShoot or playAnimation sets another.
void Cat::playHappy() {
    if (!body_) return;
    body_->getAnimation()->setTimeScale(2.0f);
    body_->getAnimation()->fadeIn("happy", 0.05f, -1);
}

void Cat::playNervous() {
    if (body_) body_->getAnimation()->fadeIn("nervous", 0.1f, -1);
}

// Playing "shoot" through here also reaches animationListener at its end and starts the return.
void Cat::playAnimation(const std::string& name, int loop, float timeScale) {
    if (!body_) return;
    body_->getAnimation()->setTimeScale(timeScale);
    body_->getAnimation()->fadeIn(name, 0.05f, loop);
}

void Cat::hideLine() {
    if (sightLine_) sightLine_->hide();
}

void Cat::showLine() {
    if (sightLine_) sightLine_->show();
}

void Cat::jumpOnStage(engine::Node* stage) {
    if (!stage || !stage->getParent()) return;
    oldParent_ = getParent();
    oldPos_ = getPosition();
    // The stage's position is given in its parent's space, so the cat jumps as a sibling of the
    // stage and becomes its child only on landing. A stage at (300, 400) gives a target of (200,
    // 170).
    UITool::changeParent(this, stage->getParent());
    const engine::Vec2 target = stage->getPosition() + engine::Vec2(-100.0f, -230.0f);
    runAction(engine::Sequence::create({
        engine::Spawn::create({engine::JumpTo::create(0.3f, target, 300.0f, 1), engine::ScaleTo::create(0.3f, 0.9f)}),
        engine::CallFunc::create([this, stage] { UITool::changeParent(this, stage); }),
    }));
}

// Does nothing unless jumpOnStage has stored a parent. oldPos_ belongs to that parent's space, so
// the cat is moved under it before the jump.
void Cat::jumpOffStage() {
    if (!oldParent_) return;
    UITool::changeParent(this, oldParent_);
    // The raised global order draws the cat above nodes at order 0 while it jumps; the last step
    // puts it back to 0.
    UITool::setGlobalZOrder(this, 1.0f, true);
    runAction(engine::Sequence::create({
        engine::Spawn::create({engine::JumpTo::create(0.3f, oldPos_, 300.0f, 1), engine::ScaleTo::create(0.3f, 1.0f)}),
        engine::CallFunc::create([this] { UITool::setGlobalZOrder(this, 0.0f, true); }),
    }));
}

}  // namespace quorvane
