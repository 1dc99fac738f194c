/*
 * Declares a node whose sole state of its own is a running shape count, which clear() sets back to
 * 0 and getShapeCount() reads.
 */
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/node.h"

namespace engine {

// A node for debug shapes. Nothing is drawn; it counts the shapes it was given.
class DebugDrawNode : public Node {
public:
    static DebugDrawNode* create();

    void drawDot(const Vec2& center, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned segments,
                        const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned segments, const Color4F& color);
    // Nothing in this class declaration resets the count per frame, so it adds up until this is
    // called.
    void clear() { shapes_ = 0; }
    size_t getShapeCount() const { return shapes_; }

protected:
    // Protected: outside code obtains a node through create(), while a subclass can still be
    // constructed.
    DebugDrawNode() = default;

private:
    size_t shapes_ = 0;
};

}  // namespace engine
