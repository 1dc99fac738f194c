/*
 * Shows a skeletal character and switches her between clips, with a small state that decides which
 * requests are let through. initDragonBones must build the body before any clip can be seen;
 * without one the play calls do nothing, though the state and idle count still move on. The named
 * moments set the state and go through playFadeIn, which leaves a clip alone if it was the last
 * one started. Moving on and off the screen acts on the node itself and is independent of clips
 * and state.
 */
#include "game/girl.h"

#include <new>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"

namespace quorvane {

namespace {

constexpr float kIdleFade = 0.05f;
constexpr float kClipFade = 0.1f;
constexpr float kTimeScale = 1.5f;
constexpr float kSuccessTimeScale = 1.8f;
constexpr float kAppearTime = 1.0f;
constexpr float kDisappearTime = 0.2f;
constexpr float kOffsetX = -262.0f;  // from the middle of the screen
constexpr float kShownY = 90.0f;
constexpr float kHiddenY = -750.0f;
// Count 5 falls to the default case of idleClip, the one idleB of the round, before the count
// returns to 0.
constexpr int kLastIdle = 5;

// The engine counts an endless clip as 0 plays.
int enginePlays(int playCount) { return playCount == Girl::kEndless ? 0 : playCount; }

const char* idleClip(int count) {
    switch (count) {
        case 0:
        case 1:
        case 3:
        case 4:
            return "idleA";
        case 2:
            return "idleC";
        default:
            return "idleB";
    }
}

}  // namespace

Girl* Girl::create() {
    auto* girl = new (std::nothrow) Girl();
    if (!girl) return nullptr;
    if (!girl->init()) {
        delete girl;
        return nullptr;
    }
    girl->autorelease();
    return girl;
}

Girl::Girl() { onClear(true); }

Girl::~Girl() { onClear(false); }

// The constructor passes true because there is no body to drop yet, the destructor false.
void Girl::onClear(bool fresh) {
    if (!fresh) dropBody();
    body_ = nullptr;
    idleCount_ = 0;
    state_ = None;
}

void Girl::dropBody() {
    if (!body_) return;
    engine::skeletal::ArmatureDisplay* body = body_;
    // The member is emptied before the body is taken apart, so nothing called during that can
    // reach it through body_.
    body_ = nullptr;
    // Disposed first: leaving its parent may drop the last reference.
    body->dispose();
    body->removeFromParentAndCleanup(true);
}

// A visible width of 810 gives x = 405 - 262 = 143. The hidden position has the same x, so between
// the two she moves straight up or down.
engine::Vec2 Girl::appearPosition() {
    return engine::Vec2(engine::Director::getInstance()->getVisibleSize().width * 0.5f + kOffsetX, kShownY);
}

engine::Vec2 Girl::disappearPosition() {
    return engine::Vec2(engine::Director::getInstance()->getVisibleSize().width * 0.5f + kOffsetX, kHiddenY);
}

void Girl::initDragonBones(std::function<void(engine::CustomEvent*)> callback) {
    // Built again: the body she had would go on playing beside the new one, out of reach.
    dropBody();
    body_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(kArmature);
    if (!body_) return;
    playIdle(false);
    setPosition(engine::Vec2(-375.0f, 150.0f));
    engine::EventDispatcher* events = body_->getEventDispatcher();
    events->setEnabled(true);
    // One callback serves both events, so it has to tell a finished round of a looping clip from
    // the end of a counted one.
    if (callback) {
        events->addCustomEventListener(engine::skeletal::EventObject::kLoopComplete, callback);
        events->addCustomEventListener(engine::skeletal::EventObject::kComplete, callback);
    }
    addChild(body_);
}

void Girl::onAppear(engine::CallFunc* done) {
    // The closing action is optional; without it the sequence holds just the move.
    std::vector<engine::Action*> steps{engine::EaseSineInOut::create(engine::MoveTo::create(kAppearTime, appearPosition()))};
    if (done) steps.push_back(done);
    runAction(engine::Sequence::create(steps));
}

void Girl::onDisappear(engine::CallFunc* done) {
    std::vector<engine::Action*> steps{
        engine::EaseSineInOut::create(engine::MoveTo::create(kDisappearTime, disappearPosition()))};
    if (done) steps.push_back(done);
    runAction(engine::Sequence::create(steps));
}

// Leaves state_ alone and, unlike playFadeIn, starts the clip even if it was the last one played.
void Girl::play(const std::string& clip, int playCount, float timeScale) {
    if (!body_) return;
    body_->getAnimation()->setTimeScale(timeScale);
    body_->getAnimation()->play(clip, enginePlays(playCount));
}

void Girl::playFadeIn(const std::string& clip, float fadeIn, int playCount, float timeScale) {
    if (!body_) return;
    engine::skeletal::Animation* animation = body_->getAnimation();
    // Idle counts 0 and 1 both give idleA, so the second request lets the running loop go on
    // instead of restarting it.
    if (animation->getLastAnimationName() == clip) return;
    animation->setTimeScale(timeScale);
    animation->fadeIn(clip, fadeIn, enginePlays(playCount), 0, std::string(),
                      engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

void Girl::playIdle(bool force) {
    if (state_ == Shooting && !force) return;
    playFadeIn(idleClip(idleCount_), kIdleFade, kEndless, kTimeScale);
    // The count advances even when the fade was skipped; otherwise it would stick at the first
    // repeated clip.
    idleCount_ = idleCount_ < kLastIdle ? idleCount_ + 1 : 0;
    state_ = Idle;
}

void Girl::playShoot() {
    // The state stays Shooting after the single play ends, so going straight back to idling takes
    // playIdle(true).
    state_ = Shooting;
    playFadeIn("shoot", kClipFade, 1, kTimeScale);
}

void Girl::playFail() {
    state_ = Failure;
    playFadeIn("fail", kClipFade, 1, kTimeScale);
}

void Girl::playSuc() {
    state_ = Success;
    playFadeIn("sucB", kClipFade, kEndless, kSuccessTimeScale);
}

void Girl::playStart() {
    if (state_ == Shooting || state_ == Start) return;
    playFadeIn("startA", kIdleFade, kEndless, kTimeScale);
    state_ = Start;
}

void Girl::playWelcome() {
    state_ = Welcome;
    playFadeIn("startB", kClipFade, 1, kTimeScale);
}

}  // namespace quorvane
