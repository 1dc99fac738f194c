/*
 * Pins down the conventions of the geometry helpers with small numbers that can be checked by
 * hand: which way angles turn, whether edges count as inside, what degenerate input returns and in
 * which order transforms combine.
 */
#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

TEST(Vectors, LengthsProductsAndAngles) {
    const Vec2 a(3, 4);
    EXPECT_FLOAT_EQ(a.length(), 5.0f);
    EXPECT_FLOAT_EQ(a.distance(Vec2(0, 0)), 5.0f);
    EXPECT_FLOAT_EQ(a.dot(Vec2(1, 0)), 3.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 0).cross(Vec2(0, 1)), 1.0f);
    EXPECT_FLOAT_EQ(Vec2(0, 2).angle(), kPi / 2);
    EXPECT_FLOAT_EQ(Vec2(1, 0).angleTo(Vec2(0, 1)), kPi / 2);
    EXPECT_FLOAT_EQ(Vec2(0, 1).angleTo(Vec2(1, 0)), -kPi / 2);
    EXPECT_FLOAT_EQ(Vec2(1, 0).angleTo(Vec2(5, 0)), 0.0f);
    // The offset from the pivot is (1, 0). A positive quarter turn is counter-clockwise and makes
    // it (0, 1), which lands on (1, 2).
    const Vec2 r = Vec2(2, 1).rotatedAbout(Vec2(1, 1), kPi / 2);
    EXPECT_NEAR(r.x, 1.0f, 1e-6);
    EXPECT_NEAR(r.y, 2.0f, 1e-6);
    // A zero vector has no direction and comes back unchanged, not as NaN.
    EXPECT_EQ(Vec2().normalized(), Vec2());
}

TEST(Rects, ContainsIntersectsAndCircles) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 5, 5)));
    EXPECT_TRUE(r.intersectsCircle(Vec2(13, 5), 3.0f));    // touches the right edge
    EXPECT_FALSE(r.intersectsCircle(Vec2(13, 13), 4.0f));  // corner is 4.24 away
    EXPECT_TRUE(r.intersectsCircle(Vec2(5, 5), 1.0f));     // inside
    // The union spans x from -5 to 10 and y from 0 to 22, hence 15 by 22.
    EXPECT_EQ(r.unionWith(Rect(-5, 2, 1, 20)), Rect(-5, 0, 15, 22));
}

TEST(Segments, IntersectionTestAndPoint) {
    EXPECT_TRUE(segmentsIntersect(Vec2(0, 0), Vec2(10, 10), Vec2(0, 10), Vec2(10, 0)));
    EXPECT_FALSE(segmentsIntersect(Vec2(0, 0), Vec2(4, 4), Vec2(0, 10), Vec2(10, 0)));
    EXPECT_TRUE(segmentsIntersect(Vec2(0, 0), Vec2(5, 5), Vec2(5, 5), Vec2(9, 0)));  // shared end
    EXPECT_TRUE(segmentsIntersect(Vec2(0, 0), Vec2(4, 0), Vec2(2, 0), Vec2(6, 0)));  // collinear overlap
    EXPECT_FALSE(segmentsIntersect(Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0)));
    const Vec2 p = lineIntersectionPoint(Vec2(0, 0), Vec2(10, 10), Vec2(0, 10), Vec2(10, 0));
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    // Parallel lines give the zero vector, which looks the same as a real crossing at the origin.
    EXPECT_EQ(lineIntersectionPoint(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)), Vec2());
}

TEST(Transforms, InverseUndoesAndComposes) {
    Affine t;
    // The determinant is 0 * 0 - 2 * -2 = 4, so an inverse exists.
    t.a = 0;
    t.b = 2;
    t.c = -2;
    t.d = 0;
    t.tx = 5;
    t.ty = -3;
    const Vec2 p(1.5f, -2.0f);
    const Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-5);
    EXPECT_NEAR(back.y, p.y, 1e-5);
    // The right-hand transform applies first.
    const Vec2 composed = (Affine::translation(1, 1) * t).apply(p);
    const Vec2 stepwise = Affine::translation(1, 1).apply(t.apply(p));
    EXPECT_EQ(composed, stepwise);
}

}  // namespace
