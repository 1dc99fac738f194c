/*
 * Declares the actions a node can run: changes spread over a duration, effects carried out at
 * once, and easing wrappers round an interval action. An interval action stores its settings when
 * built, gets the node in startWithTarget and then receives its progress through update, so the
 * start has to come before the first update. Related actions share code by inheritance: the moves,
 * jumps and curves to a fixed point derive from the relative ones and replace only
 * startWithTarget. Declared constructors are private or protected, which leaves the static create
 * functions as the way in.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/action.h"
#include "engine/math.h"

namespace engine {

// --- actions over time ---------------------------------------------------------------------

class DelayTime : public IntervalAction {
public:
    // Neither startWithTarget nor update is overridden, so the duration is all this action adds to
    // a sequence.
    static DelayTime* create(float duration);

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

// Moves by a distance. Moves that run together on one node add up.
class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : IntervalAction(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    // Kept beside start_ because adding up needs more than the start. If two moves of 10 and 4
    // from x = 0 each wrote only start plus their own share, the node would end at 10 or 4, not at
    // 14.
    Vec2 previous_;
};

// Runs as a MoveBy with the inherited update, so delta_ has to be set in startWithTarget before
// any progress arrives. A node at (10, 0) with end_ at (30, 0) needs a delta_ of (20, 0).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    // The distance depends on where the node stands at the start, which is unknown here, so the
    // base gets a default delta for the time being.
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), end_(position) {}
    Vec2 end_;
};

// Jumps along a parabola: `jumps` arcs of the given height while moving by delta.
class JumpBy : public IntervalAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : IntervalAction(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

// Arcs and height come from the inherited update; only the way delta_ is found differs from
// JumpBy.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), end_(position) {}
    // Held apart from delta_ so that a second start from another place can work out a new distance
    // to the same point.
    Vec2 end_;
};

// Control points and end point of a cubic Bezier curve that starts at the node.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The points are relative to the start.
class BezierBy : public IntervalAction {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy(float duration, const BezierConfig& config) : IntervalAction(duration), config_(config) {}
    BezierConfig config_;
    Vec2 start_;
    Vec2 previous_;
};

// The points are absolute.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    // Both copies begin with the absolute points. The inherited update expects config_ relative to
    // the start, so startWithTarget has to convert it: from (100, 50), an end at (160, 50) becomes
    // (60, 0).
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), absolute_(config) {}
    // Stays absolute so that each start converts from the same points. Converting config_ in place
    // would subtract a start position twice when the action is started again.
    BezierConfig absolute_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    // Until startWithTarget has run, these defaults stand for an unscaled node and no change.
    float startX_ = 1, startY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// The inheritance runs the other way than for moves: the relative action derives from the absolute
// one and shares its update. The factors therefore have to become end scales in startWithTarget.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    // The factors as given. They need their own fields because endX_ and endY_ depend on the scale
    // the node has at each start.
    float byX_, byY_;
};

// Turns to an angle in degrees by the shorter way round.
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees) : IntervalAction(duration), end_(degrees) {}
    float end_;
    float start_ = 0;
    // Signed turn from start_ in degrees. The shorter way from 350 to 10 is 20, not -340.
    float delta_ = 0;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    // Stored as given, without folding to a shorter way, so 720 stays two whole turns.
    float delta_;
    float start_ = 0;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), end_(opacity) {}
    // Opacity is an unsigned byte, but a difference between two of them can be negative: from 255
    // to 0 it is -255. Such a difference must be held in a signed or floating type.
    uint8_t end_;
    uint8_t start_ = 255;
};

// Sets only the end value. It does not override startWithTarget, so the fade begins wherever
// FadeTo begins, not at an opacity forced to 0.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// The counterpart of FadeIn with the end at 0; start and progress are handled by FadeTo alone.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public IntervalAction {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, const Color3B& color) : IntervalAction(duration), end_(color) {}
    Color3B end_;
    Color3B start_;
};

// --- actions at once ----------------------------------------------------------------------

class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> call);
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> call) : call_(std::move(call)) {}
    // The action owns the callable, so whatever it captures by value lives as long as the action.
    // Objects captured by pointer or reference must outlive the call.
    std::function<void()> call_;
};

// Calls back with the node the action runs on.
class CallFuncN : public InstantAction {
public:
    static CallFuncN* create(std::function<void(Node*)> call);
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> call) : call_(std::move(call)) {}
    std::function<void(Node*)> call_;
};

class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class Show : public InstantAction {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public InstantAction {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    explicit Place(const Vec2& position) : position_(position) {}
    Vec2 position_;
};

// --- easing -------------------------------------------------------------------------------

// Wraps an interval action and reshapes its progress curve.
class EaseAction : public IntervalAction {
public:
    ~EaseAction() override;
    // The wrapper stands in for the inner action while it runs, so start, stop and progress all
    // have to be passed on from here.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    IntervalAction* getInner() const { return inner_; }

protected:
    explicit EaseAction(IntervalAction* inner);
    // Maps linear progress to the progress the inner action sees. It is const, so a curve carries
    // nothing from one call to the next, and a subclass needs to supply only this.
    virtual float ease(float t) const = 0;
    // A raw pointer, which is not released by itself. Any reference taken in the constructor has
    // to be given back in the destructor.
    IntervalAction* inner_;
};

// Declares an easing class whose curve needs no parameter. Each name used with it also needs its
// own definitions of create and ease.
#define ENGINE_DECLARE_EASE(Name)                                   \
    class Name : public EaseAction {                                \
    public:                                                         \
        static Name* create(IntervalAction* inner);                 \
                                                                    \
    protected:                                                      \
        explicit Name(IntervalAction* inner) : EaseAction(inner) {} \
        float ease(float t) const override;                         \
    };

ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackIn)
#undef ENGINE_DECLARE_EASE

// Power curves with a rate: in (t^rate), out (t^(1/rate)), in-out (t^rate on each half).
class EaseRate : public EaseAction {
protected:
    EaseRate(IntervalAction* inner, float rate) : EaseAction(inner), rate_(rate) {}
    // A rate of 1 leaves progress unchanged. With a rate of 2, progress 0.5 becomes 0.25 for in
    // and about 0.71 for out. The out curve divides by the rate, so 0 has no meaning there.
    float rate_;
};

class EaseIn : public EaseRate {
public:
    static EaseIn* create(IntervalAction* inner, float rate);

protected:
    EaseIn(IntervalAction* inner, float rate) : EaseRate(inner, rate) {}
    float ease(float t) const override;
};

class EaseOut : public EaseRate {
public:
    static EaseOut* create(IntervalAction* inner, float rate);

protected:
    EaseOut(IntervalAction* inner, float rate) : EaseRate(inner, rate) {}
    float ease(float t) const override;
};

class EaseInOut : public EaseRate {
public:
    static EaseInOut* create(IntervalAction* inner, float rate);

protected:
    EaseInOut(IntervalAction* inner, float rate) : EaseRate(inner, rate) {}
    float ease(float t) const override;
};

}  // namespace engine
