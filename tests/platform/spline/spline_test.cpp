// Spline evaluation, projection, travel and length against answers worked out by hand.
#include "korrin/spline/spline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "korrin/spline/spline_tracer.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "spline_test_util.hpp"

using namespace korrin;
using korrin_test::Near;
using korrin_test::Points;

namespace {

// Checks a spline's evaluation, projection, travel and length queries against values computed by
// hand. Make puts a new spline on an object of its own, and the shared shapes are picked for easy
// sums: an L of length 20 with its corner at 0.5, and a quarter circle made of one Bezier segment.
// Percents run from 0 to 1 over the whole path. Many tests change points, space or transform and
// query straight away, because an outdated spline rebuilds itself on the next query. The last ones
// cover degenerate paths, bad input and the tracer, which answers the same queries within a clip.
class SplineTest : public korrin_test::EngineTest {
 protected:
  Spline* Make(const std::vector<SplinePoint>& pts, SplineMode mode = SplineMode::Linear) {
    // The name is part of a check: the bad-index test looks for 'path' in the exception text.
    SceneObject* o = SceneObject::Create("path");
    Spline* s = o->AddComponent<Spline>();
    s->SetMode(mode);
    s->SetPoints(pts);
    return s;
  }
};

// An L-shaped path of length 20 with a repeated corner, as the bounce preview records it:
// the hit position appears twice (incoming and reflected direction).
std::vector<SplinePoint> BouncePath() {
  return {SplinePoint({0, 0, 0}), SplinePoint({10, 0, 0}, {1, 0, 0}), SplinePoint({10, 0, 0}, {0, 0, 1}),
          SplinePoint({10, 0, 10})};
}

// The value is 4/3 * (sqrt(2) - 1), which puts the middle of the curve exactly on the circle.
// Multiply it by the radius for other sizes.
constexpr float kK = 0.5522847498f;  // Bezier handle length for a quarter circle of radius 1

// Quarter circle of radius r in the ground plane, from +x to +z.
std::vector<SplinePoint> QuarterCircle(float r) {
  // Handles are offsets from their point, not positions. For r = 4 the control points are (4, 0,
  // 0), (4, 0, 2.21), (2.21, 0, 4) and (0, 0, 4), so inTangent points back against the direction
  // of travel.
  SplinePoint a({r, 0, 0});
  a.tangent = {0, 0, kK * r};
  SplinePoint b({0, 0, r});
  b.inTangent = {kK * r, 0, 0};
  return {a, b};
}

}  // namespace

// --- linear ---------------------------------------------------------------------------------

TEST_F(SplineTest, LinearPassesExactlyThroughEveryPointInOrder) {
  // The coordinates are compared with EXPECT_EQ, without a tolerance, so evaluating at a point's
  // percent must give back the stored floats and not an interpolation that comes close. The last
  // path has a segment of about a millionth of a unit, where rounding in the percent is most
  // likely to miss the point.
  const std::vector<std::vector<SplinePoint>> paths = {
      BouncePath(),
      Points({{0.1f, 0.2f, 0.3f}, {-3.7f, 1.1f, 9.25f}, {0.3f, 0.3f, 0.3f}, {12.5f, -4, 0}}),
      Points({{0, 0, 0}, {0, 0, 0}, {1, 2, 3}}),  // a repeated first point
      Points({{5, 5, 5}, {5, 5, 5.000001f}, {6, 5, 5}}),
  };
  for (size_t p = 0; p < paths.size(); ++p) {
    Spline* s = Make(paths[p]);
    double last = -1;
    for (int i = 0; i < s->pointCount(); ++i) {
      const double pct = s->GetPointPercent(i);
      // Equal percents are allowed because a repeated point adds no length: the third path gives
      // 0, 0 and 1.
      EXPECT_GE(pct, last) << "path " << p << " point " << i;
      last = pct;
      const Vec3 at = s->EvaluatePosition(pct);
      const Vec3 want = paths[p][i].position;
      EXPECT_EQ(at.x, want.x) << "path " << p << " point " << i;
      EXPECT_EQ(at.y, want.y) << "path " << p << " point " << i;
      EXPECT_EQ(at.z, want.z) << "path " << p << " point " << i;
    }
  }
}

TEST_F(SplineTest, LinearEvaluatesByArcLength) {
  Spline* s = Make(BouncePath());
  EXPECT_DOUBLE_EQ(s->length(), 20.0);
  // Both copies of the corner sit at 10 of 20 units. The segment between them has no length and so
  // takes up no percent.
  EXPECT_DOUBLE_EQ(s->GetPointPercent(1), 0.5);
  EXPECT_DOUBLE_EQ(s->GetPointPercent(2), 0.5);
  EXPECT_TRUE(Near(s->EvaluatePosition(0.25), {5, 0, 0}));
  EXPECT_TRUE(Near(s->EvaluatePosition(0.75), {10, 0, 5}));
  // Before the corner the path heads along x, from the corner on along z.
  EXPECT_TRUE(Near(s->Evaluate(0.49).forward, {1, 0, 0}));
  EXPECT_TRUE(Near(s->Evaluate(0.5).forward, {0, 0, 1}));
  EXPECT_TRUE(Near(s->Evaluate(1.0).forward, {0, 0, 1}));
  // Out-of-range percents clamp.
  EXPECT_TRUE(Near(s->EvaluatePosition(-1), {0, 0, 0}));
  EXPECT_TRUE(Near(s->EvaluatePosition(2), {10, 0, 10}));
}

TEST_F(SplineTest, LinearProjectFindsTheNearestPointOfTheWholePath) {
  Spline* s = Make(BouncePath());
  struct Case {
    Vec3 point;
    double percent;
  };
  // Expected percents are the distance along the L divided by 20. The point (12, 0, 5) is nearest
  // to (10, 0, 5), which lies 10 + 5 units along, so 15/20 = 0.75.
  const Case cases[] = {
      {{4, 3, 0}, 0.2},      // beside the first leg
      {{12, 0, 5}, 0.75},    // beside the second leg
      {{-5, 1, 0}, 0.0},     // before the start
      {{10, 0, 30}, 1.0},    // beyond the end
      {{13, 0, -3}, 0.5},    // outside the corner
      {{10, 0, 10}, 1.0},    // on the last point
  };
  for (const Case& c : cases) EXPECT_NEAR(s->Project(c.point), c.percent, 1e-6) << c.point.x << "," << c.point.z;
  // Restricted to the second half, a point by the first leg lands on the corner.
  EXPECT_NEAR(s->Project({4, 3, 0}, 0.5, 1.0), 0.5, 1e-9);
}

TEST_F(SplineTest, TravelAndLengthAgree) {
  Spline* s = Make(BouncePath());
  EXPECT_DOUBLE_EQ(s->Travel(0.0, 5.0), 0.25);
  EXPECT_DOUBLE_EQ(s->Travel(0.25, 10.0), 0.75);
  // From 15 units back 4 gives 11, and 11/20 = 0.55.
  EXPECT_DOUBLE_EQ(s->Travel(0.75, 4.0, TravelDirection::Backward), 0.55);
  EXPECT_DOUBLE_EQ(s->Travel(0.9, 100.0), 1.0);  // clamped at the end
  EXPECT_DOUBLE_EQ(s->Travel(0.1, 100.0, TravelDirection::Backward), 0.0);
  EXPECT_DOUBLE_EQ(s->Travel(0.5, -2.0), 0.4);  // a negative distance goes the other way
  EXPECT_DOUBLE_EQ(s->CalculateLength(0.25, 0.75), 10.0);
  // The bounds may come in either order; the length stays positive.
  EXPECT_DOUBLE_EQ(s->CalculateLength(0.75, 0.25), 10.0);
  EXPECT_DOUBLE_EQ(s->CalculateLength(), 20.0);
}

TEST_F(SplineTest, SampleCarriesUpRotationSizeAndColour) {
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {10, 0, 0}});
  pts[0].size = 1;
  pts[1].size = 3;
  pts[0].color = Color::black();
  pts[1].color = Color::white();
  pts[1].normal = {0, 1, 1};  // tilted: evaluated ups are made perpendicular to the path
  Spline* s = Make(pts);
  // Size and colour blend linearly, so halfway 1 and 3 give 2. The normals (0, 1, 0) and (0, 1, 1)
  // average to (0, 1, 0.5), which is longer than 1, so the magnitude check below needs the up
  // vector normalised after blending.
  SplineSample m = s->Evaluate(0.5);
  EXPECT_FLOAT_EQ(m.size, 2.0f);
  EXPECT_NEAR(m.color.r, 0.5f, 1e-6);
  EXPECT_NEAR(Vec3::Dot(m.up, m.forward), 0.0f, 1e-6);
  EXPECT_NEAR(m.up.Magnitude(), 1.0f, 1e-6);
  EXPECT_TRUE(Near(m.rotation * Vec3::forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(m.rotation * Vec3::up(), m.up));
  SplineSample start = s->Evaluate(0.0);
  EXPECT_TRUE(Near(start.up, {0, 1, 0}));
}

TEST_F(SplineTest, ClosedPathRunsBackToTheFirstPoint) {
  Spline* s = Make(Points({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}));
  EXPECT_DOUBLE_EQ(s->length(), 30.0);
  s->SetClosed(true);
  EXPECT_DOUBLE_EQ(s->length(), 40.0);
  // Closing adds a fourth side of 10 units. At 0.875 * 40 = 35 the path is 5 units into it, on the
  // way from (0, 0, 10) back to the origin, hence the heading along -z.
  EXPECT_TRUE(Near(s->EvaluatePosition(0.875), {0, 0, 5}));
  EXPECT_TRUE(Near(s->Evaluate(0.875).forward, {0, 0, -1}));
  EXPECT_TRUE(Near(s->EvaluatePosition(1.0), {0, 0, 0}));
}

// --- curves ---------------------------------------------------------------------------------

TEST_F(SplineTest, CurvesPassThroughTheirPoints) {
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {3, 1, 2}, {3, 1, 2}, {5, -2, 7}, {9, 0, 1}});
  // Both handles of a point get the same offset, so the Bezier turns sharply there. Passing
  // through the points must not depend on smooth tangents, nor on the second and third point being
  // distinct.
  for (auto& p : pts) p.tangent = p.inTangent = {0.5f, 0.5f, 0};
  for (SplineMode mode : {SplineMode::CatmullRom, SplineMode::Bezier}) {
    Spline* s = Make(pts, mode);
    for (int i = 0; i < s->pointCount(); ++i)
      EXPECT_TRUE(Near(s->EvaluatePosition(s->GetPointPercent(i)), pts[i].position, 1e-4f))
          << ToString(mode) << " point " << i;
  }
}

TEST_F(SplineTest, CatmullRomThroughEvenCollinearPointsIsAStraightUniformLine) {
  Spline* s = Make(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), SplineMode::CatmullRom);
  EXPECT_NEAR(s->length(), 3.0, 1e-5);
  // Evenly spaced points on a line give constant speed, so percent p lies at x = 3p, for example
  // 0.5 at 1.5.
  for (double p : {0.1, 0.5, 0.9}) EXPECT_TRUE(Near(s->EvaluatePosition(p), {float(3 * p), 0, 0}, 1e-4f)) << p;
  EXPECT_TRUE(Near(s->Evaluate(0.3).forward, {1, 0, 0}));
}

TEST_F(SplineTest, CatmullRomStaysOnARepeatedPoint) {
  // The preview's double corner must not make the curve loop around the corner.
  Spline* s = Make(BouncePath(), SplineMode::CatmullRom);
  const double corner = s->GetPointPercent(1);
  EXPECT_DOUBLE_EQ(corner, s->GetPointPercent(2));
  // The L itself stays within x <= 10 and z >= 0. The curve may swing past the corner by up to
  // 0.6, but a loop around it would go further.
  for (double p = 0.0; p <= 1.0; p += 0.01) {
    const Vec3 at = s->EvaluatePosition(p);
    EXPECT_LE(at.x, 10.6f) << p;
    EXPECT_GE(at.z, -0.6f) << p;
  }
}

TEST_F(SplineTest, BezierQuarterCircleMatchesTheArc) {
  const float r = 4;
  Spline* s = Make(QuarterCircle(r), SplineMode::Bezier);
  const double arc = mathf::kPi / 2 * r;
  // One cubic segment only approximates a circle, so the length is allowed an error of a
  // thousandth of the arc, about 0.006 of 6.283.
  EXPECT_NEAR(s->length(), arc, arc * 1e-3);
  const float h = r / std::sqrt(2.0f);
  EXPECT_TRUE(Near(s->EvaluatePosition(0.5), {h, 0, h}, 1e-3f));
  // On a circle the direction of travel is perpendicular to the radius.
  const SplineSample mid = s->Evaluate(0.5);
  EXPECT_TRUE(Near(mid.forward, Vec3{-1, 0, 1}.Normalized(), 1e-3f));
  // Travel by arc length: a third of the arc is 30 degrees round.
  const Vec3 third = s->EvaluatePosition(s->Travel(0, arc / 3));
  EXPECT_TRUE(Near(third, {r * std::cos(mathf::kPi / 6), 0, r * std::sin(mathf::kPi / 6)}, 4e-3f));
}

TEST_F(SplineTest, BezierProjectsRadialPointsToTheirAngle) {
  const float r = 4;
  Spline* s = Make(QuarterCircle(r), SplineMode::Bezier);
  for (float deg : {10.0f, 45.0f, 80.0f}) {
    const float a = deg * mathf::kDeg2Rad;
    // Points on one ray from the centre share their nearest point on the arc, so both factors
    // expect the same percent: 45 degrees gives 0.5. A factor near 0 would not work, as the whole
    // arc is about equally far from the centre.
    for (float k : {0.5f, 2.0f}) {  // inside and outside the arc
      const Vec3 p{k * r * std::cos(a), 0, k * r * std::sin(a)};
      EXPECT_NEAR(s->Project(p), deg / 90.0, 2e-3) << deg << " deg at " << k << " r";
    }
  }
}

TEST_F(SplineTest, ProjectOfAnEvaluatedPointGivesItsPercentBack) {
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {3, 0, 4}, {8, 0, 4}, {9, 0, -2}});
  for (SplineMode mode : {SplineMode::Linear, SplineMode::CatmullRom, SplineMode::Bezier}) {
    // Bezier needs handles to curve. It comes last in the list of modes, so replacing pts here
    // does not change the input of the other two.
    if (mode == SplineMode::Bezier)
      for (auto& p : pts) p = SplinePoint::Smooth(p.position, {1, 0, 1});
    Spline* s = Make(pts, mode);
    for (double p : {0.0, 0.13, 0.37, 0.5, 0.81, 1.0}) {
      SplineSample smp = s->Evaluate(p);
      // Sideways off the path by a little, where the nearest point is still the same one.
      const Vec3 off = smp.position + smp.right() * 0.05f;
      EXPECT_NEAR(s->Project(off), p, 1e-4) << ToString(mode) << " at " << p;
    }
  }
}

TEST_F(SplineTest, BezierWithHandlesAtThirdsIsUniform) {
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {9, 0, 0}});
  // The control points fall at 0, 3, 6 and 9, which reduces the cubic to x = 9t. A quarter of the
  // way is therefore 2.25.
  pts[0].tangent = {3, 0, 0};
  pts[1].inTangent = {-3, 0, 0};
  Spline* s = Make(pts, SplineMode::Bezier);
  EXPECT_NEAR(s->length(), 9.0, 1e-5);
  EXPECT_TRUE(Near(s->EvaluatePosition(0.25), {2.25f, 0, 0}, 1e-4f));
}

// --- space, rebuilding, copies --------------------------------------------------------------

TEST_F(SplineTest, LocalSplineMovesWithItsObject) {
  SceneObject* o = SceneObject::Create("path");
  o->transform().SetPosition({5, 0, 0});
  o->transform().SetRotation(Quat::AngleAxis(90, Vec3::up()));
  Spline* s = o->AddComponent<Spline>();
  s->SetSpace(SplineSpace::Local);
  // The second argument says which space the input is in; left out, as in the SetPoint call below,
  // it means world. The 90 degree turn maps local z to world x, so the end lands at 5 + 10 = 15.
  s->SetPoints(Points({{0, 0, 0}, {0, 0, 10}}), SplineSpace::Local);
  EXPECT_TRUE(Near(s->EvaluatePosition(1), {15, 0, 0}, 1e-4f));
  // Moved and scaled, with no explicit rebuild: the next query sees it.
  o->transform().SetPosition({5, 0, 5});
  EXPECT_TRUE(Near(s->EvaluatePosition(1), {15, 0, 5}, 1e-4f));
  o->transform().SetLocalScale({2, 2, 2});
  EXPECT_NEAR(s->length(), 20.0, 1e-4);
  // World-space input is stored in local space and read back unchanged.
  s->SetPoint(1, SplinePoint({25, 0, 5}));
  // Undoing the transform in reverse order: (25, 0, 5) less the position is (20, 0, 0), turned
  // back it is (0, 0, 20), and halved for the scale it is (0, 0, 10).
  EXPECT_TRUE(Near(s->GetPoint(1, SplineSpace::Local).position, {0, 0, 10}, 1e-4f));
  EXPECT_TRUE(Near(s->GetPoint(1).position, {25, 0, 5}, 1e-4f));
}

TEST_F(SplineTest, ChangingSpaceKeepsWorldPlacement) {
  SceneObject* o = SceneObject::Create("path");
  o->transform().SetPosition({1, 2, 3});
  Spline* s = o->AddComponent<Spline>();
  s->SetPoints(Points({{0, 0, 0}, {4, 0, 0}}));
  s->SetSpace(SplineSpace::Local);
  // points() returns what is stored, now relative to the object: (4, 0, 0) less (1, 2, 3). The
  // evaluated end stays where it was in the world.
  EXPECT_TRUE(Near(s->points()[1].position, {3, -2, -3}));
  EXPECT_TRUE(Near(s->EvaluatePosition(1), {4, 0, 0}));
}

TEST_F(SplineTest, RebuildIsImmediateOrAtTheNextQuery) {
  Spline* s = Make(Points({{0, 0, 0}, {1, 0, 0}}));
  s->Rebuild(true);
  const uint32_t v = s->buildVersion();
  EXPECT_FALSE(s->needsRebuild());
  s->SetPoints(Points({{0, 0, 0}, {2, 0, 0}}));
  // Setting points just marks the spline as outdated. The version counts actual builds, so it
  // stays at v until length() forces one and reaches v + 2 with the explicit Rebuild.
  EXPECT_TRUE(s->needsRebuild());
  EXPECT_EQ(s->buildVersion(), v);
  EXPECT_DOUBLE_EQ(s->length(), 2.0);  // valid in the same frame without asking
  EXPECT_EQ(s->buildVersion(), v + 1);
  s->SetPoints(Points({{0, 0, 0}, {3, 0, 0}}));
  s->Rebuild(true);
  EXPECT_FALSE(s->needsRebuild());
  EXPECT_EQ(s->buildVersion(), v + 2);
}

TEST_F(SplineTest, CopiesCarryThePointsAndStayIndependent) {
  Spline* s = Make(BouncePath(), SplineMode::CatmullRom);
  s->AddTrigger(0.5, [](SplineFollower&) {}, TriggerDirection::Forward, "corner");
  SceneObject* copyObj = Instantiate(s->sceneObject());
  Spline* copy = copyObj->GetComponent<Spline>();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->pointCount(), 4);
  EXPECT_EQ(copy->mode(), SplineMode::CatmullRom);
  ASSERT_EQ(copy->triggers().size(), 1u);
  EXPECT_EQ(copy->triggers()[0].name, "corner");
  // The original is edited after copying; a copy that shared its points would now have two of
  // them.
  s->SetPoints(Points({{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(copy->pointCount(), 4);
  EXPECT_TRUE(Near(copy->EvaluatePosition(1), {10, 0, 10}, 1e-4f));
}

// --- degenerate paths and bad input ---------------------------------------------------------

TEST_F(SplineTest, SinglePointPathHasNoLengthAndEndsAtOnce) {
  Spline* s = Make({SplinePoint({2, 1, 0}, {0, 0, 1})});
  EXPECT_DOUBLE_EQ(s->length(), 0.0);
  EXPECT_TRUE(Near(s->EvaluatePosition(0.3), {2, 1, 0}));
  // With no second point to head for, the direction comes from the point's own tangent.
  EXPECT_TRUE(Near(s->Evaluate(0.3).forward, {0, 0, 1}));
  // On a path without length a positive distance reaches the end at once, while a zero distance
  // stays at the start. The difference lets a follower on such a path still arrive.
  EXPECT_DOUBLE_EQ(s->Travel(0.0, 0.1), 1.0);
  EXPECT_DOUBLE_EQ(s->Travel(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(s->Project({7, 7, 7}), 0.0);
}

TEST_F(SplineTest, EmptyPathEvaluatesToItsObject) {
  SceneObject* o = SceneObject::Create("empty");
  o->transform().SetPosition({3, 4, 5});
  Spline* s = o->AddComponent<Spline>();
  // With no points to go by, the answer falls back to the object's position instead of throwing.
  EXPECT_TRUE(Near(s->EvaluatePosition(0.5), {3, 4, 5}));
  EXPECT_DOUBLE_EQ(s->length(), 0.0);
}

TEST_F(SplineTest, BadIndicesAndSettingsNameTheSpline) {
  Spline* s = Make(Points({{0, 0, 0}, {1, 0, 0}}));
  try {
    s->GetPoint(2);
    FAIL() << "no throw";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("'path'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("index 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(s->RemovePoint(-1), std::out_of_range);
  EXPECT_THROW(s->InsertPoint(3, SplinePoint()), std::out_of_range);
  // An index equal to the point count is valid for inserting and appends, whereas GetPoint(2)
  // above threw for the same count of two.
  EXPECT_NO_THROW(s->InsertPoint(2, SplinePoint({2, 0, 0})));
  EXPECT_THROW(s->SetSamplesPerSegment(0), std::invalid_argument);
  EXPECT_THROW(s->RemoveTrigger(0), std::out_of_range);
  // Two points plus the one insertion that succeeded: the calls that threw left the path as it
  // was.
  EXPECT_EQ(s->pointCount(), 3);
}

// --- tracer ---------------------------------------------------------------------------------

TEST_F(SplineTest, TracerWorksInItsClipRange) {
  Spline* s = Make(Points({{0, 0, 0}, {10, 0, 0}}));
  SplineTracer* t = s->sceneObject().AddComponent<SplineTracer>();
  t->spline = s;
  // The tracer's own 0 to 1 now covers the second half of the spline, so its percent p stands for
  // 0.5 + 0.5p. Its 0.5 is 0.75 on the spline, or x = 7.5, yet the sample reports 0.5 in the
  // tracer's terms.
  t->SetClip(0.5, 1.0);
  EXPECT_DOUBLE_EQ(t->CalculateLength(), 5.0);
  EXPECT_TRUE(Near(t->EvaluatePosition(0), {5, 0, 0}));
  EXPECT_DOUBLE_EQ(t->Evaluate(0.5).percent, 0.5);
  EXPECT_TRUE(Near(t->EvaluatePosition(0.5), {7.5f, 0, 0}));
  EXPECT_DOUBLE_EQ(t->Travel(0.0, 2.5), 0.5);
  EXPECT_DOUBLE_EQ(t->Travel(0.0, 1.0, TravelDirection::Backward), 0.0);
  EXPECT_DOUBLE_EQ(t->Project({1, 0, 0}), 0.0);  // the clip's start is nearest
  // x = 9 is 4 units into a clip of 5, so 0.8.
  EXPECT_NEAR(t->Project({9, 1, 0}), 0.8, 1e-6);
  t->SetClip(0.8, 0.2);  // reversed: swapped
  EXPECT_DOUBLE_EQ(t->clipFrom(), 0.2);
}

TEST_F(SplineTest, TracerWithoutSplineThrowsMissingReference) {
  SceneObject* o = SceneObject::Create("tracer");
  SplineTracer* t = o->AddComponent<SplineTracer>();
  // Adding a tracer without a spline is allowed; the missing reference is reported when a query
  // needs it.
  EXPECT_THROW(t->Evaluate(0.5), MissingReference);
}
