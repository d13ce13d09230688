// Moves along Bézier paths and Catmull-Rom splines: through their points, at an even speed.
#include <vector>

#include "korrin/core/log.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::ExpectVec;
using korrin_test::TweenTest;

class TweenPaths : public TweenTest {
 protected:
  // Runs the tween to its end and records every position.
  std::vector<Vec3> Trace(Transform& t, TweenDescr d, bool local = false) {
    std::vector<Vec3> out{local ? t.localPosition() : t.position()};
    for (int i = 0; i < 2000 && d.alive(); ++i) {
      Frames(1);
      out.push_back(local ? t.localPosition() : t.position());
    }
    return out;
  }
  // Distance from p to the polyline through the traced positions: frames sample the path, so a
  // point the path passes lies on (or within the chord error of) one of the segments.
  static float Nearest(const std::vector<Vec3>& trace, const Vec3& p) {
    float best = 1e30f;
    for (size_t i = 1; i < trace.size(); ++i) {
      const Vec3 a = trace[i - 1], ab = trace[i] - a;
      const float len2 = Vec3::Dot(ab, ab);
      const float t = len2 > 0 ? mathf::Clamp01(Vec3::Dot(p - a, ab) / len2) : 0.0f;
      best = std::min(best, Vec3::Distance(p, a + ab * t));
    }
    return best;
  }
};

TEST_F(TweenPaths, BezierPassesThroughItsAnchors) {
  // Chained form: anchor, control, control, anchor, control, control, anchor.
  const std::vector<Vec3> pts = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {2, -2, 0}, {4, -2, 0}, {4, 0, 0}};
  Transform& t = Tf();
  std::vector<Vec3> trace = Trace(t, Tweens::move(t, pts, 2.0f));
  ASSERT_GT(trace.size(), 100u);
  ExpectVec(trace.back(), {4, 0, 0}, 0);
  EXPECT_LT(Nearest(trace, {2, 0, 0}), 0.01f);  // the middle anchor
  // Bends towards the controls: it rises above y = 1 on the way.
  float top = -1;
  for (const Vec3& p : trace) top = std::max(top, p.y);
  EXPECT_GT(top, 1.0f);
}

TEST_F(TweenPaths, BezierGroupsOfFourAndPathObject) {
  const std::vector<Vec3> groups = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                    {1, 0, 0}, {1, -1, 0}, {2, -1, 0}, {2, 0, 0}};
  BezierPath path(groups);
  ASSERT_TRUE(path.valid());
  EXPECT_EQ(path.segmentCount(), 2);
  ExpectVec(path.point(0), {0, 0, 0}, 0);
  ExpectVec(path.point(1), {2, 0, 0}, 0);
  Transform& t = Tf();
  std::vector<Vec3> trace = Trace(t, Tweens::move(t, path, 1.0f));
  EXPECT_LT(Nearest(trace, {1, 0, 0}), 0.01f);
  ExpectVec(trace.back(), {2, 0, 0}, 0);
}

TEST_F(TweenPaths, SplineThroughEveryPointAtEvenSpeed) {
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 0, 0}, {4, -2, 1}};
  Transform& t = Tf();
  std::vector<Vec3> trace = Trace(t, Tweens::moveSpline(t, pts, 2.0f));
  for (const Vec3& p : pts) EXPECT_LT(Nearest(trace, p), 0.01f) << p.x << "," << p.y << "," << p.z;
  ExpectVec(trace.back(), {4, -2, 1}, 0);
  // Linear easing walks the length evenly: every frame covers about the same distance.
  float lo = 1e9f, hi = 0;
  for (size_t i = 2; i < trace.size(); ++i) {  // from the first frame's position on
    float step = Vec3::Distance(trace[i - 1], trace[i]);
    lo = std::min(lo, step);
    hi = std::max(hi, step);
  }
  EXPECT_LT(hi / lo, 1.1f);
}

TEST_F(TweenPaths, LocalVariantsMoveTheLocalPosition) {
  Transform& parent = Tf("parent");
  parent.SetPosition({10, 0, 0});
  SceneObject* child = SceneObject::CreateChild(parent, "child");
  Transform& c = child->transform();
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<Vec3> trace = Trace(c, Tweens::moveSplineLocal(c, pts, 0.5f), true);
  ExpectVec(trace.back(), {1, 1, 0}, 0);
  ExpectVec(c.position(), {11, 1, 0}, 1e-5f);
  SplinePath spline(pts);
  Trace(c, Tweens::moveSpline(c, spline, 0.5f));
  ExpectVec(c.position(), {1, 1, 0}, 1e-5f);
  Trace(c, Tweens::moveLocal(c, BezierPath{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}}, 0.5f), true);
  ExpectVec(c.localPosition(), {2, 2, 2}, 0);
}

TEST_F(TweenPaths, TooFewPointsAreRefused) {
  LogCapture capture;
  Transform& t = Tf();
  const std::vector<Vec3> three = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<Vec3> one = {{0, 0, 0}};
  EXPECT_FALSE(Tweens::move(t, three, 1.0f).alive());
  EXPECT_FALSE(Tweens::moveSpline(t, one, 1.0f).alive());
  EXPECT_FALSE(Tweens::move(t, BezierPath(three), 1.0f).alive());
  EXPECT_EQ(capture.Count(LogLevel::Error, "Tweens::move: a Bézier path needs"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "Tweens::moveSpline: a spline needs at least 2 points"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "BezierPath"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "has no segments"), 1);
  EXPECT_EQ(Tweens::tweensRunning(), 0);
}

TEST_F(TweenPaths, PathEntriesRunOutAndComeBack) {
  Tweens::init({.capacity = 16, .sequenceCapacity = 4, .pathCapacity = 2});
  LogCapture capture;
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  Transform& a = Tf("a");
  EXPECT_TRUE(Tweens::moveSpline(a, pts, 0.25f).alive());
  EXPECT_TRUE(Tweens::moveSpline(Tf("b"), pts, 0.25f).alive());
  EXPECT_FALSE(Tweens::moveSpline(Tf("c"), pts, 0.25f).alive());
  EXPECT_EQ(capture.Count(LogLevel::Error, "path entries are in use"), 1);
  EXPECT_EQ(Tweens::tweensRunning(), 2);  // the refused move holds no slot
  Frames(16);
  TweenDescr again = Tweens::moveSpline(a, pts, 0.25f);
  EXPECT_TRUE(again.alive());
  Frames(16);
  ExpectVec(a.position(), {1, 1, 0}, 0);
}
