/*
 * Moves a node to random offsets around a remembered position for a set time. Starting the action
 * records the position, each update passes a factor to the shared jitter step, and stopping
 * restores the position. The two variants differ only in that factor: one uses the progress it is
 * given, the other the share of time left.
 */
#include "game/shake.h"

#include <algorithm>
#include <new>

#include "engine/node.h"
#include "game/random_fraction.h"

namespace {

// Hands a new action to the autorelease pool once it took its duration; deletes it otherwise.
template <class T>
T* initialised(T* action, float duration, float strengthX, float strengthY) {
    if (!action) return nullptr;
    // A refused duration deletes the action here, since it has not yet reached the autorelease
    // pool.
    if (!action->initWithDuration(duration, strengthX, strengthY)) {
        delete action;
        return nullptr;
    }
    return engine::autoreleased(action);
}

}  // namespace

Shake* Shake::create(float duration, float strength) { return createWithStrength(duration, strength, strength); }

Shake* Shake::createWithStrength(float duration, float strengthX, float strengthY) {
    return initialised(new (std::nothrow) Shake(), duration, strengthX, strengthY);
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!engine::IntervalAction::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

void Shake::startWithTarget(engine::Node* target) {
    engine::IntervalAction::startWithTarget(target);
    initial_ = target ? target->getPosition() : engine::Vec2();
}

void Shake::jitter(float factor) {
    if (!target_) return;
    // One draw for x, then one for y, on every update.
    const float ux = static_cast<float>(quorvane::randomFraction());
    const float uy = static_cast<float>(quorvane::randomFraction());
    // Maps a draw in [0, 1) to [-strength, strength): with strength 10 and factor 0.5, a draw of
    // 0.75 gives (15 - 10) x 0.5 = 2.5.
    const float dx = (2.0f * ux * strengthX_ - strengthX_) * factor;
    const float dy = (2.0f * uy * strengthY_ - strengthY_) * factor;
    // Added to the start position, not the current one, so offsets never pile up.
    target_->setPosition(initial_ + engine::Vec2(dx, dy));
}

void Shake::update(float t) { jitter(t); }

void Shake::stop() {
    if (target_) target_->setPosition(initial_);
    engine::IntervalAction::stop();
}

FallOffShake* FallOffShake::create(float duration, float strength) {
    return createWithStrength(duration, strength, strength);
}

FallOffShake* FallOffShake::createWithStrength(float duration, float strengthX, float strengthY) {
    return initialised(new (std::nothrow) FallOffShake(), duration, strengthX, strengthY);
}

void FallOffShake::update(float) {
    const float duration = getDuration();
    // For a 2 second shake, 0.5 seconds in, the factor is 0.75; the max stops it going negative
    // once the elapsed time passes the duration.
    jitter(std::max(0.0f, (duration - getElapsed()) / duration));
}
