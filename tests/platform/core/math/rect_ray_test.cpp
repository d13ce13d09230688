/*
 * Checks Rect and Ray against hand-worked numbers. A Rect is a corner plus a size that may be
 * negative, so edge, containment and overlap checks run with both signs to show that the covered
 * area is what counts. Ray is checked through its stored direction and the points derived from it.
 */
#include <gtest/gtest.h>

#include "korrin/core/math.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

TEST(Rect, EdgesCentreAndSize) {
  const Rect r{1, 2, 4, 6};
  EXPECT_EQ(r.xMin(), 1.0f);
  EXPECT_EQ(r.xMax(), 5.0f);
  EXPECT_EQ(r.yMin(), 2.0f);
  EXPECT_EQ(r.yMax(), 8.0f);
  EXPECT_TRUE(Near(r.center(), {3, 5}));
  EXPECT_TRUE(Near(r.size(), {4, 6}));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
  EXPECT_EQ(Rect::FromCenter({3, 5}, {4, 6}), r);
  // a negative size covers the same area
  const Rect flipped{5, 8, -4, -6};
  EXPECT_EQ(flipped.xMin(), 1.0f);
  EXPECT_EQ(flipped.yMax(), 8.0f);
  EXPECT_TRUE(Near(flipped.center(), r.center()));
}

TEST(Rect, ContainsIsHalfOpen) {
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{1, 2}, true},  {{3, 5}, true},   {{4.99f, 7.99f}, true}, {{5, 5}, false},
      {{3, 8}, false}, {{0.99f, 5}, false}, {{3, 1.99f}, false},
  };
  // Covers x 1 to 5 and y 2 to 8. The low edges are inside and the high edges are not, so two
  // rects sharing an edge do not both claim a point on it.
  const Rect r{1, 2, 4, 6};
  const Rect flipped{5, 8, -4, -6};
  for (const Case& c : cases) {
    EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(flipped.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  }
}

TEST(Rect, OverlapsNeedsSharedInterior) {
  const Rect r{0, 0, 2, 2};
  struct Case {
    Rect other;
    bool overlaps;
  };
  const Case cases[] = {
      {{1, 1, 2, 2}, true},   {{0.5f, 0.5f, 1, 1}, true}, {{-1, -1, 4, 4}, true},
      {{2, 0, 1, 1}, false},  // touching edge
      {{3, 3, 1, 1}, false},  {{1, 3, -2, -2}, true},     // negative size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.x << ", " << c.other.y;
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps);
  }
}

TEST(Rect, NormalizedPointHelpers) {
  const Rect r{10, 20, 100, 50};
  EXPECT_TRUE(Near(Rect::NormalizedToPoint(r, {0.5f, 0.2f}), {60, 30}));
  // Input outside 0 to 1 is clamped: {2, -1} counts as {1, 0}, giving 10 + 100 = 110 and 20.
  EXPECT_TRUE(Near(Rect::NormalizedToPoint(r, {2, -1}), {110, 20}));
  EXPECT_TRUE(Near(Rect::PointToNormalized(r, {35, 45}), {0.25f, 0.5f}));
  EXPECT_TRUE(Near(Rect::PointToNormalized(r, {0, 100}), {0, 1}));
}

TEST(Ray, DirectionIsNormalisedAndPointsAlong) {
  const Ray ray({1, 2, 3}, {0, 0, 10});
  EXPECT_TRUE(Near(ray.direction, Vec3::forward()));
  // The direction has length 1, so 2.5 is a distance: z is 3 + 2.5 = 5.5, not 3 + 25.
  EXPECT_TRUE(Near(ray.GetPoint(2.5f), {1, 2, 5.5f}));
  EXPECT_TRUE(Near(ray.GetPoint(-1), {1, 2, 2}));
  const Ray def;
  EXPECT_TRUE(Near(def.direction, Vec3::forward()));
  EXPECT_TRUE(Near(Ray({0, 0, 0}, Vec3::zero()).direction, Vec3::zero()));
}

}  // namespace
}  // namespace korrin
