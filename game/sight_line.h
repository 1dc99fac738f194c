#pragma once

#include <vector>

#include "core/root_object.h"
#include "engine/math.h"
#include "engine/node.h"
#include "game/game_types.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

namespace quorvane {

class Bubble;

// One dot of the aim line: a pooled node showing the dot picture of a colour.
class SightNode : public engine::Node, public RootObject {
public:
    QUORVANE_POOLED_CLASS(SightNode)

    SightNode() = default;
    ~SightNode() override;

    // Makes the picture when the dot has none.
    bool init() override;
    // Shows the dot picture of a bubble kind; nothing when it shows that kind already.
    void changeType(int kind);
    // Forgets the colour and the picture; the dot stays where it hangs.
    void onClear(bool first) override;

    int getColour() const { return colour_; }
    engine::Sprite* getPicture() const { return picture_; }
    // The sprite frame of a kind's dot.
    static const char* frameName(int kind);

private:
    engine::Sprite* picture_ = nullptr;
    int colour_ = -1;
};

// The dotted aim line the cat shows while the player drags: it walks the shot's path with a
// probe bubble and the shot's own collision tests, places a dot on every second step, bounces
// off the side walls and marks the cell where the shot would dock.
class SightLine : public engine::Node {
public:
    static constexpr float kNoRadian = 10000.0f;
    static constexpr float kStep = 18.4f;  // half a bubble radius
    static constexpr int kShortLength = 16;
    static constexpr int kLongLength = 45;

    static SightLine* create();
    ~SightLine() override;
    void onExit() override;

    virtual int getLineLength() const { return lineLength_; }
    virtual void setLineLength(int length) { lineLength_ = length; }
    virtual void onClear(bool first);

    // `count` pooled dots and the probe; the line starts hidden.
    void initGuideLine(int count);
    void extendLine(bool extend) { lineLength_ = extend ? kLongLength : kShortLength; }
    bool isExtend() const { return lineLength_ == kLongLength; }
    // Aims at a world point for the held bubble (may be null): the angle in radians, or
    // kNoRadian, with the line hidden, outside the fan of 30 to 150 degrees.
    float updateLine(const engine::Vec2& target, const Bubble* held);
    float getRadian() const { return radian_; }
    void show();
    void hide();
    void changeFx(int kind);
    IntersectInfo updateIntersectInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo*);
    // The dots and the probe back to their pools.
    void doClear();

    const std::vector<SightNode*>& getDots() const { return dots_; }
    Bubble* getProbe() const { return probe_; }

protected:
    SightLine() = default;

private:
    int lineLength_ = kShortLength;
    IntersectInfo info_;
    std::vector<SightNode*> dots_;
    std::vector<Bubble*> hits_;  // scratch of one step, kept so that aiming allocates nothing
    float radian_ = kNoRadian;
    engine::ParticleSystem* effect_ = nullptr;  // nothing gives the line one
    Bubble* probe_ = nullptr;
};

}  // namespace quorvane
