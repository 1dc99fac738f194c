#pragma once

#include "engine/action.h"
#include "engine/math.h"

// Jitter actions: the node is moved around the place it had when the action started, by up to
// a strength on each axis, and put back there when the action stops (at its end, or stopped
// early). Engine actions rather than game rules, so they live outside the game's namespace.

// The jitter grows from nothing at the start to the full strength at the end.
class Shake : public engine::IntervalAction {
public:
    // The same strength on both axes.
    static Shake* create(float duration, float strength);
    static Shake* createWithStrength(float duration, float strengthX, float strengthY);

    // False for a duration that is not a finite number.
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float t) override;

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }
    const engine::Vec2& getInitialPosition() const { return initial_; }

protected:
    Shake() : engine::IntervalAction(0.0f) {}
    // Puts the target at its start place plus a random offset of up to factor x strength.
    void jitter(float factor);

    engine::Vec2 initial_;
    float strengthX_ = 0.0f;
    float strengthY_ = 0.0f;
};

// The jitter starts at the full strength and dies away to nothing at the end.
class FallOffShake : public Shake {
public:
    static FallOffShake* create(float duration, float strength);
    static FallOffShake* createWithStrength(float duration, float strengthX, float strengthY);

    void update(float t) override;

protected:
    FallOffShake() = default;
};
