/*
 * Works out angles, rotations, rectangle and circle overlap, affine transforms and segment
 * crossings from plain values. The functions share no state; degenerate input such as a zero
 * vector, a zero determinant or parallel lines takes a fixed answer instead of a division by zero.
 */
#include "engine/math.h"

#include <algorithm>

namespace engine {

float Vec2::angleTo(const Vec2& o) const {
    const Vec2 a = normalized();
    const Vec2 b = o.normalized();
    // From (1, 0) to (0, 1) the cross product is 1 and the dot product 0, which gives pi/2. Tiny
    // angles snap to 0 below.
    const float angle = std::atan2(a.cross(b), a.dot(b));
    if (std::fabs(angle) < 1e-7f) return 0.0f;
    return angle;
}

Vec2 Vec2::normalized() const {
    const float len = length();
    if (len == 0.0f) return *this;
    return {x / len, y / len};
}

Vec2 Vec2::rotatedAbout(const Vec2& pivot, float radians) const {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vec2 r = *this - pivot;
    return {pivot.x + r.x * c - r.y * s, pivot.y + r.x * s + r.y * c};
}

bool Rect::intersectsCircle(const Vec2& center, float radius) const {
    // The clamped centre is the rectangle's nearest point; clamp needs a width and height that are
    // not negative.
    const float nearestX = std::clamp(center.x, minX(), maxX());
    const float nearestY = std::clamp(center.y, minY(), maxY());
    const float dx = center.x - nearestX;
    const float dy = center.y - nearestY;
    return dx * dx + dy * dy <= radius * radius;
}

Rect Rect::unionWith(const Rect& o) const {
    const float x0 = std::min(minX(), o.minX());
    const float y0 = std::min(minY(), o.minY());
    const float x1 = std::max(maxX(), o.maxX());
    const float y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; identity stands in for it.
    if (det == 0.0f) return identity();
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect Affine::applyToRect(const Rect& rect) const {
    // Rotation can make any corner the outermost one, so all four are compared.
    const Vec2 p0 = apply({rect.minX(), rect.minY()});
    const Vec2 p1 = apply({rect.maxX(), rect.minY()});
    const Vec2 p2 = apply({rect.minX(), rect.maxY()});
    const Vec2 p3 = apply({rect.maxX(), rect.maxY()});
    const float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
    const float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    const float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
    const float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Which side of the line pq the point r lies on: 1 left, -1 right, 0 on the line.
int orientation(const Vec2& p, const Vec2& q, const Vec2& r) {
    // The products are taken in double to keep rounding from flipping the sign.
    const double v = static_cast<double>(q.x - p.x) * (r.y - p.y) - static_cast<double>(q.y - p.y) * (r.x - p.x);
    if (v > 0) return 1;
    if (v < 0) return -1;
    return 0;
}

bool onSegment(const Vec2& p, const Vec2& q, const Vec2& r) {
    return r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) && r.y >= std::min(p.y, q.y) &&
           r.y <= std::max(p.y, q.y);
}

}  // namespace

bool segmentsIntersect(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    const int o1 = orientation(a, b, c);
    const int o2 = orientation(a, b, d);
    const int o3 = orientation(c, d, a);
    const int o4 = orientation(c, d, b);
    // Each segment's ends lie on different sides of the other. Collinear segments give 0
    // everywhere and rely on the onSegment tests below.
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && onSegment(a, b, c)) return true;
    if (o2 == 0 && onSegment(a, b, d)) return true;
    if (o3 == 0 && onSegment(c, d, a)) return true;
    if (o4 == 0 && onSegment(c, d, b)) return true;
    return false;
}

Vec2 lineIntersectionPoint(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    const Vec2 r = b - a;
    const Vec2 s = d - c;
    const float denom = r.cross(s);
    if (denom == 0.0f) return {};
    // t is not limited to 0..1, so the crossing may lie beyond both segments.
    const float t = (c - a).cross(s) / denom;
    return a + r * t;
}

}  // namespace engine
