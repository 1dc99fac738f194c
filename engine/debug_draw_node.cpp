/*
 * Counts requested shapes in shapes_ instead of drawing them; positions, sizes and colours are
 * ignored.
 */
#include "engine/debug_draw_node.h"

namespace engine {

DebugDrawNode* DebugDrawNode::create() {
    auto* node = new DebugDrawNode;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    // Handed to the autorelease scheme, so a caller that keeps the node must retain it.
    node->autorelease();
    return node;
}

void DebugDrawNode::drawDot(const Vec2&, float, const Color4F&) { ++shapes_; }

void DebugDrawNode::drawSegment(const Vec2&, const Vec2&, float, const Color4F&) { ++shapes_; }

void DebugDrawNode::drawTriangle(const Vec2&, const Vec2&, const Vec2&, const Color4F&) { ++shapes_; }

void DebugDrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F&, float, const Color4F&) {
    // Fewer than three points enclose no area, so a two-point list leaves the count unchanged.
    if (points.size() >= 3) ++shapes_;
}

void DebugDrawNode::drawQuadBezier(const Vec2&, const Vec2&, const Vec2&, unsigned, const Color4F&) { ++shapes_; }

void DebugDrawNode::drawCubicBezier(const Vec2&, const Vec2&, const Vec2&, const Vec2&, unsigned, const Color4F&) {
    ++shapes_;
}

}  // namespace engine
