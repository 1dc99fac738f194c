/*
 * Shows a devil that sits on a bubble, is knocked off it and flies to the next one or away.
 * initDragonBones() builds the smoke and the armature, and the play methods do without either when
 * it is missing. A knock starts in flyOnAir(), which plays the "break" clip; the end of that clip
 * brings on "fly" by way of dragonLisenter(). flyTo() moves the node but leaves state_ alone, so
 * the devil counts as idle again once doIdle() is called.
 */
#include "game/devil.h"

#include <new>

#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "game/bubble.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kFadeTime = 0.1f;
constexpr float kFlyWait = 0.2f;
constexpr float kLandHeight = -400.0f;
constexpr float kAwayHeight = 400.0f;
constexpr float kTurnTime = 1.0f;  // one full turn while flying away

}  // namespace

Devil* Devil::create() {
    auto* devil = new (std::nothrow) Devil();
    if (!devil) return nullptr;
    devil->onClear(true);
    if (!devil->init()) {
        delete devil;
        return nullptr;
    }
    devil->autorelease();
    return devil;
}

Devil::~Devil() {
    smoke_ = nullptr;
    onBubble_ = nullptr;
    body_ = nullptr;
    amt_ = nullptr;
    state_ = -1;
}

void Devil::onClear(bool) {
    smoke_ = nullptr;
    onBubble_ = nullptr;
    body_ = nullptr;
    state_ = -1;
}

void Devil::initDragonBones() {
    smoke_ = UITool::createPsq(kSmokeFile, false);
    if (smoke_) {
        smoke_->stopEmitting();
        addChild(smoke_);
    }
    body_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(kArmature);
    if (!body_) return;
    body_->getEventDispatcher()->setEnabled(true);
    body_->addEventListener(engine::skeletal::EventObject::kComplete,
                            [this](const engine::skeletal::EventObject& e) { dragonLisenter(e.animationName); });
    addChild(body_);
}

void Devil::dragonLisenter(const std::string& animation) {
    if (animation == "break") playFly();
}

void Devil::playIdle(bool) {
    if (smoke_) smoke_->stopEmitting();
    if (!body_) return;
    body_->runAction(engine::ScaleTo::create(0.2f, 0.7f));
    body_->getAnimation()->fadeIn("idle", kFadeTime, -1, 0, std::string(), engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

void Devil::playHited() {
    if (smoke_) smoke_->restart();
    if (!body_) return;
    body_->runAction(engine::ScaleTo::create(0.3f, 0.8f));
    // Played once, so that the clip completes and dragonLisenter() can go on to "fly"; the looping
    // clips pass -1 here.
    body_->getAnimation()->fadeIn("break", kFadeTime, 1, 0, std::string(), engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

void Devil::playFly() {
    if (!body_) return;
    body_->getAnimation()->fadeIn("fly", kFadeTime, -1, 0, std::string(), engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

void Devil::flyOnAir(engine::Node* node) {
    UITool::changeParent(this, node);
    state_ = kOnAir;
    onBubble_ = nullptr;
    playHited();
}

void Devil::flyTo(Bubble* bubble, std::function<void()> call, float speed) {
    onBubble_ = bubble;
    // The flight time follows from the distance to the parent's origin: from (300, 400) at speed
    // 250 it is 500 / 250 = 2 s. A speed of zero or less gives 0 s instead of a division by zero.
    const float d = speed > 0.0f ? getPosition().length() / speed : 0.0f;
    auto done = engine::CallFunc::create([call = std::move(call)] {
        if (call) call();
    });
    if (bubble) {
        // The target is read once, in the space of the bubble's parent, so the devil has to be in
        // that same space and a later move of the bubble is not followed.
        runAction(engine::Sequence::create({engine::DelayTime::create(kFlyWait),
                                            engine::JumpTo::create(d, bubble->getPosition(), kLandHeight, 1), done}));
        return;
    }
    const engine::Vec2 away(1440.0f, getPosition().y - 500.0f);
    runAction(engine::RotateBy::create(kTurnTime, 360.0f));
    std::vector<engine::Action*> flight{engine::JumpTo::create(d, away, kAwayHeight, 1)};
    // Whole turns that fit into the flight: d = 2.6 gives 2, and the last 0.6 s pass without
    // spinning. Below 1 s the Repeat is left out.
    const int turns = static_cast<int>(d);
    if (turns > 0) flight.push_back(engine::Repeat::create(engine::RotateBy::create(kTurnTime, 360.0f), turns));
    runAction(engine::Sequence::create({engine::DelayTime::create(kFlyWait), engine::Spawn::create(flight), done}));
}

void Devil::doIdle() {
    playIdle(false);
    state_ = kIdle;
}

void Devil::doClear() {
    if (!body_) return;
    body_->dispose();
    body_->removeFromParentAndCleanup(true);
    body_ = nullptr;
}

}  // namespace quorvane
