/*
 * Implements a node that ignores the geometry, colors and segment counts it is given and adds one
 * to shapes_ per accepted shape.
 */
#include "engine/draw_node.h"

namespace engine {

DrawNode* DrawNode::create() {
    auto* node = new DrawNode;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the node to keep it.
    node->autorelease();
    return node;
}

void DrawNode::drawDot(const Vec2&, float, const Color4F&) { ++shapes_; }

void DrawNode::drawSegment(const Vec2&, const Vec2&, float, const Color4F&) { ++shapes_; }

void DrawNode::drawTriangle(const Vec2&, const Vec2&, const Vec2&, const Color4F&) { ++shapes_; }

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F&, float, const Color4F&) {
    // Fewer than three points enclose no area and are not counted.
    if (points.size() >= 3) ++shapes_;
}

void DrawNode::drawQuadBezier(const Vec2&, const Vec2&, const Vec2&, unsigned, const Color4F&) { ++shapes_; }

void DrawNode::drawCubicBezier(const Vec2&, const Vec2&, const Vec2&, const Vec2&, unsigned, const Color4F&) {
    ++shapes_;
}

}  // namespace engine
