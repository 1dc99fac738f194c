/*
 * Builds a node that takes its size from a sprite, holds a reference to that sprite until
 * destruction, and stores a bounded percentage.
 */
#include "engine/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = new ProgressTimer;
    if (!timer->init()) {
        delete timer;
        return nullptr;
    }
    assignRetained(timer->sprite_, sprite);
    timer->setContentSize(sprite->getContentSize());
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() { releaseAndNull(sprite_); }

void ProgressTimer::setPercentage(float percent) {
    // Needed before the clamp, whose comparisons are all false for NaN and would let it through.
    if (std::isnan(percent)) percent = 0.0f;
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace engine
