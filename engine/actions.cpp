/*
 * Implements the ready-made actions that move, scale, turn, fade and tint a node, the instant
 * ones, and the eases. For actions over time, startWithTarget reads the node's state and update(t)
 * computes the new state from it. The By forms work from a relative change, while the To forms
 * derive theirs at the start, so that a restart from elsewhere still heads for the same goal. An
 * ease wraps another action and bends the t it passes on, sometimes beyond the range 0 to 1.
 */
#include "engine/actions.h"

#include <cmath>

#include "engine/node.h"

namespace engine {

namespace {

// Clamps before the conversion to a byte, since an ease may pass a t above 1 or below 0: from 0 to
// 255 at t = 1.1 gives 280.5, which is held at 255. In range, the result is rounded to the nearest
// value, not cut off.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v))));
}

// Weighs four points by t; at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. The callers pass 0
// for the first point, because their curves are relative to the start.
float cubicBezier(float a, float b, float c, float d, float t) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

}  // namespace

// The factories hand a new action to the autorelease pool; the classes keep their constructors
// private.
DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last frame is kept.
    const Vec2 current = target_->getPosition();
    // Say x starts at 0 with a delta of 100, and t = 0.5 put it at 50. If something else then
    // moves it to 55, start_ becomes 5, and t = 0.6 gives 65 instead of 60. This also lets several
    // moves on one node add up.
    start_ += current - previous_;
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return autoreleased(new MoveTo(duration, position)); }

// The delta is fixed at the start, so a push from outside during the move shifts the end point by
// the same amount.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Each hop is the parabola 4h·f(1 - f), which peaks at h halfway, on top of a straight line to the
// delta. With height 10 and 2 jumps, t = 0.25 gives frac 0.5 and a rise of 10.
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // Forces the landing, so an ease that overshoots 1 does not begin another hop.
    if (t >= 1.0f) frac = 0.0f;
    const float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    const float x = delta_.x * t;
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierBy(duration, config));
}

void BezierBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const float x = cubicBezier(0.0f, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    const float y = cubicBezier(0.0f, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierTo(duration, config));
}

// absolute_ is left as it is and config_ is rebuilt on each start, so a repeated run from another
// place still ends at the same point.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 from = target->getPosition();
    config_.controlPoint1 = absolute_.controlPoint1 - from;
    config_.controlPoint2 = absolute_.controlPoint2 - from;
    config_.endPosition = absolute_.endPosition - from;
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleBy(duration, scaleX, scaleY));
}

// The base call must come first: it reads the start scale and also sets deltas of its own, which
// are replaced here. A factor of 2 from scale 1.5 gives a delta of 1.5 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * byX_ - startX_;
    deltaY_ = startY_ * byY_ - startY_;
}

RotateTo* RotateTo::create(float duration, float degrees) { return autoreleased(new RotateTo(duration, degrees)); }

// Turns the shorter way round. From 350 to 10 the plain difference is -340, which becomes +20, so
// the node ends at 370, the same angle as 10.
void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = end_ - start_;
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return autoreleased(new RotateBy(duration, degrees)); }

// Keeps the rotation as it is, without reducing it to one turn, so a delta of 720 makes two full
// turns.
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return autoreleased(new TintTo(duration, Color3B(r, g, b)));
}

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

CallFunc* CallFunc::create(std::function<void()> call) { return autoreleased(new CallFunc(std::move(call))); }

void CallFunc::update(float) {
    // Calling an empty std::function would throw, hence the test.
    if (call_) call_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> call) { return autoreleased(new CallFuncN(std::move(call))); }

void CallFuncN::update(float) {
    if (call_) call_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new RemoveSelf(cleanup)); }

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Show* Show::create() { return autoreleased(new Show); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) { return autoreleased(new Place(position)); }

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

// --- easing -------------------------------------------------------------------------------

EaseAction::EaseAction(IntervalAction* inner) : IntervalAction(inner->getDuration()), inner_(inner) {
    // The inner action must not be null; its duration has already become the duration of the ease.
    inner_->retain();
}

EaseAction::~EaseAction() { inner_->release(); }

void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Passes the stop on, so that an inner sequence or spawn can stop the children it is still
// running.
void EaseAction::stop() {
    inner_->stop();
    IntervalAction::stop();
}

// Drives the inner action by progress alone; its own clock is not advanced here.
void EaseAction::update(float t) { inner_->update(ease(t)); }

// Serves the eases that need nothing but the inner action; those with a rate have their own create
// functions below.
#define ENGINE_DEFINE_EASE_CREATE(Name) \
    Name* Name::create(IntervalAction* inner) { return autoreleased(new Name(inner)); }
ENGINE_DEFINE_EASE_CREATE(EaseSineIn)
ENGINE_DEFINE_EASE_CREATE(EaseSineOut)
ENGINE_DEFINE_EASE_CREATE(EaseSineInOut)
ENGINE_DEFINE_EASE_CREATE(EaseBackOut)
ENGINE_DEFINE_EASE_CREATE(EaseBackIn)
#undef ENGINE_DEFINE_EASE_CREATE

float EaseSineIn::ease(float t) const { return 1.0f - std::cos(t * kPi / 2.0f); }
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2.0f); }
// Half a cosine wave, slow at both ends: t = 0.25 gives about 0.146 and t = 0.5 gives 0.5.
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1.0f); }

namespace {
// Sets how far the back eases swing past their range: EaseBackIn dips to about -0.1 near t = 0.42,
// and EaseBackOut mirrors it, rising to about 1.1 near t = 0.58.
constexpr float kBackOvershoot = 1.70158f;
}

// u runs from -1 to 0, which makes the result 0 at the start and 1 at the end; halfway it is
// already about 1.09.
float EaseBackOut::ease(float t) const {
    const float u = t - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float EaseBackIn::ease(float t) const { return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot); }

EaseIn* EaseIn::create(IntervalAction* inner, float rate) { return autoreleased(new EaseIn(inner, rate)); }
EaseOut* EaseOut::create(IntervalAction* inner, float rate) { return autoreleased(new EaseOut(inner, rate)); }
EaseInOut* EaseInOut::create(IntervalAction* inner, float rate) { return autoreleased(new EaseInOut(inner, rate)); }

// With rate 2, t = 0.5 gives 0.25 here and about 0.71 in EaseOut, which uses the inverse power and
// so needs a rate other than 0.
float EaseIn::ease(float t) const { return std::pow(t, rate_); }
float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }

// The second half mirrors the first, and both meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t
// = 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    const float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(u, rate_);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate_);
}

}  // namespace engine
