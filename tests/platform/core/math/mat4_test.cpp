/*
 * Checks Mat4: storage layout, products, transform building and decomposition, inversion, and the
 * projection and view matrices used by a camera. Vectors are columns, so in a product the right
 * operand acts first, and a full camera transform is projection * view * point. The space is
 * left-handed with +z forward, and projected depth runs from -1 at the near plane to +1 at the far
 * plane. Several tests compare a matrix against the matching Quat operation, so a failure there
 * can come from either type.
 */
#include <gtest/gtest.h>

#include <random>

#include "korrin/core/log.hpp"
#include "korrin/core/math.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

TEST(Mat4, DefaultIsIdentityAndStorageIsColumnMajor) {
  const Mat4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m(r, c), r == c ? 1.0f : 0.0f);
  // Element (row, column) lives at m[column * 4 + row], so the translation in column 3 fills m[12]
  // to m[14], and (0, 3) is m[12].
  const Mat4 t = Mat4::Translate({5, 6, 7});
  EXPECT_EQ(t.m[12], 5.0f);
  EXPECT_EQ(t.m[13], 6.0f);
  EXPECT_EQ(t.m[14], 7.0f);
  EXPECT_EQ(t(0, 3), 5.0f);
  EXPECT_TRUE(Near(t.Translation(), {5, 6, 7}));
}

TEST(Mat4, RowsColumnsAndTranspose) {
  Mat4 m;
  m.SetColumn(1, {1, 2, 3, 4});
  // Column 1 covers m[4] to m[7] and row 3 covers m[3], m[7], m[11] and m[15]. They meet at m[7],
  // where the later write leaves 8.
  m.SetRow(3, {9, 8, 7, 6});
  EXPECT_EQ(m.m[4], 1.0f);
  EXPECT_EQ(m.m[6], 3.0f);
  EXPECT_EQ(m(3, 1), 8.0f);  // the row write wins
  EXPECT_EQ(m.GetColumn(1), (Vec4{1, 2, 3, 8}));
  EXPECT_EQ(m.GetRow(3), (Vec4{9, 8, 7, 6}));
  const Mat4 t = m.Transpose();
  EXPECT_EQ(t.GetRow(1), m.GetColumn(1));
  EXPECT_EQ(t.GetColumn(3), m.GetRow(3));
  EXPECT_TRUE(Near(t.Transpose(), m));
}

TEST(Mat4, ProductAppliesRightOperandFirst) {
  const Mat4 ts = Mat4::Translate({1, 0, 0}) * Mat4::Scale({2, 2, 2});
  // Scale first: 1 * 2 + 1 = 3. In the opposite order below, (1 + 1) * 2 = 4.
  EXPECT_TRUE(Near(ts.MultiplyPoint({1, 1, 1}), {3, 2, 2}));
  const Mat4 st = Mat4::Scale({2, 2, 2}) * Mat4::Translate({1, 0, 0});
  EXPECT_TRUE(Near(st.MultiplyPoint({1, 1, 1}), {4, 2, 2}));
  // With w = 0 the vector is a direction, so the translation column drops out and the scale alone
  // is left.
  const Vec4 v = ts * Vec4{1, 1, 1, 0};
  EXPECT_EQ(v, (Vec4{2, 2, 2, 0}));
  Mat4 m = Mat4::Translate({1, 0, 0});
  m *= Mat4::Scale({2, 2, 2});
  EXPECT_TRUE(Near(m, ts));
}

TEST(Mat4, RotateMatchesQuaternionRotation) {
  const Quat q = Quat::Euler(20, 130, -45);
  const Mat4 r = Mat4::Rotate(q);
  // A linear map is fixed by what it does to the three axes; the fourth point adds a case with
  // mixed signs.
  const Vec3 points[] = {Vec3::right(), Vec3::up(), Vec3::forward(), {1, -2, 3}};
  for (Vec3 p : points) EXPECT_TRUE(Near(r.MultiplyVector(p), q * p)) << p;
}

TEST(Mat4, TRSTransformsAndDecomposes) {
  const Vec3 t{1, -2, 3};
  const Quat r = Quat::Euler(30, 45, 60);
  const Vec3 s{2, 0.5f, 3};
  const Mat4 m = Mat4::TRS(t, r, s);
  const Vec3 p{0.5f, 1, -1};
  // scale, then rotate, then translate
  EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), t + r * Vec3::Scale(s, p)));
  EXPECT_TRUE(Near(m.MultiplyPoint(p), t + r * Vec3::Scale(s, p)));
  EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vec3::Scale(s, p)));
  EXPECT_TRUE(Near(m.Translation(), t));
  EXPECT_TRUE(Near(m.LossyScale(), s));
  // Rotation has to divide the scale out of the columns first, since s differs per axis and would
  // otherwise skew the result.
  EXPECT_TRUE(SameRotation(m.Rotation(), r));
  EXPECT_TRUE(Near(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
  std::mt19937 rng(99);
  // The seed fixes the generator's sequence, but the standard leaves this distribution's algorithm
  // open, so the matrices can differ between standard libraries.
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  std::vector<Mat4> cases = {
      Mat4::identity(),
      Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 3}),
      Mat4::TRS({-5, 0, 9}, Quat::AngleAxis(170, {1, 1, 0}), {0.1f, 4, 1}),
      Mat4::Perspective(60, 9.0f / 16.0f, 0.3f, 100.0f),
      Mat4::Orthographic(-2, 2, -1, 1, 0.1f, 50),
      Mat4::LookAt({3, 4, -5}, {0, 1, 0}),
  };
  for (int i = 0; i < 20; ++i) {
    Mat4 g;
    for (float& e : g.m) e = u(rng);
    cases.push_back(g);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Mat4& m = cases[i];
    // A singular matrix would make the checks below meaningless, because Inverse answers it with
    // the zero matrix.
    ASSERT_NE(m.Determinant(), 0.0f) << "case " << i;
    EXPECT_TRUE(Near(m.Inverse() * m, Mat4::identity(), 1e-4f)) << "case " << i;
    EXPECT_TRUE(Near(m * m.Inverse(), Mat4::identity(), 1e-4f)) << "case " << i;
  }
}

TEST(Mat4, DeterminantAndSingularInverse) {
  EXPECT_FLOAT_EQ(Mat4::Scale({2, 3, 4}).Determinant(), 24.0f);
  EXPECT_NEAR(Mat4::Rotate(Quat::Euler(10, 70, 5)).Determinant(), 1.0f, 1e-5f);
  // Mirroring one axis turns the sign negative, which marks a change of handedness.
  EXPECT_FLOAT_EQ(Mat4::Scale({-1, 1, 1}).Determinant(), -1.0f);
  // Scaling y by 0 flattens space, so no inverse exists. The result is the zero matrix, not values
  // from a division by zero.
  const Mat4 flat = Mat4::Scale({1, 0, 1});
  EXPECT_EQ(flat.Determinant(), 0.0f);
  EXPECT_TRUE(Near(flat.Inverse(), Mat4::zero()));
}

TEST(Mat4, PerspectiveProjectsAxisPointToCentre) {
  const float near = 0.5f, far = 100.0f;
  const Mat4 p = Mat4::Perspective(60, 2.0f, near, far);
  const Vec3 centre = p.MultiplyPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
  // Depth is not linear: with near 0.5 and far 100, z = 5 already maps to about 0.81.
  EXPECT_GT(centre.z, -1.0f);
  EXPECT_LT(centre.z, 1.0f);
  // clip w is the view depth
  EXPECT_FLOAT_EQ((p * Vec4{0, 0, 5, 1}).w, 5.0f);
  // depth range: near to -1, far to +1
  EXPECT_NEAR(p.MultiplyPoint({0, 0, near}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, far}).z, 1.0f, 1e-4f);
  // no mirroring: right stays right, up stays up; the frustum edge lands on the NDC edge
  const float edgeY = 5.0f * std::tan(30.0f * mathf::kDeg2Rad);
  // The field of view is the full vertical angle, so its half, 30 degrees, gives the edge: 5 * tan
  // 30 = 2.89 at depth 5. Aspect is width over height, so the horizontal edge is twice that.
  EXPECT_NEAR(p.MultiplyPoint({0, edgeY, 5}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({2.0f * edgeY, 0, 5}).x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({-2.0f * edgeY, -edgeY, 5}).x, -1.0f, 1e-5f);
}

TEST(Mat4, PerspectiveRejectsDegenerateArguments) {
  LogCapture capture;
  // In turn: near equal to far, no field of view, no aspect, and then a box of zero width. Each
  // would divide by zero, so each logs one error and returns the identity.
  EXPECT_TRUE(Near(Mat4::Perspective(60, 1, 1, 1), Mat4::identity()));
  EXPECT_TRUE(Near(Mat4::Perspective(0, 1, 0.1f, 10), Mat4::identity()));
  EXPECT_TRUE(Near(Mat4::Perspective(60, 0, 0.1f, 10), Mat4::identity()));
  EXPECT_TRUE(Near(Mat4::Orthographic(1, 1, 0, 1, 0, 1), Mat4::identity()));
  EXPECT_EQ(capture.Count(LogLevel::Error, "Mat4::Perspective"), 3);
  EXPECT_EQ(capture.Count(LogLevel::Error, "Mat4::Orthographic"), 1);
}

TEST(Mat4, OrthographicMapsBoxToUnitCube) {
  // The arguments are left, right, bottom, top, near, far. The box is off centre so that the
  // offsets are tested too; its middle is (-1, 1, 6).
  const Mat4 o = Mat4::Orthographic(-4, 2, -1, 3, 1, 11);
  EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, 1}), {-1, -1, -1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({2, 3, 11}), {1, 1, 1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({-1, 1, 6}), {0, 0, 0}));
}

TEST(Mat4, LookAtIsInverseOfCameraPose) {
  struct Case {
    Vec3 eye, target, up;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, Vec3::up()},
      {{0, 0, -10}, {0, 0, 0}, Vec3::up()},
      {{10, 3, 0}, {0, 0, 0}, Vec3::up()},
      {{1, 2, 3}, {-4, 0, 8}, {0, 1, 1}},
      {{0, 5, 0}, {0, 0, 0}, Vec3::up()},  // looking straight down
  };
  for (const Case& c : cases) {
    const Mat4 view = Mat4::LookAt(c.eye, c.target, c.up);
    // The camera pose places and turns the camera in the world, and the view undoes it. In the
    // straight-down case up is parallel to the view direction, so LookAt and LookRotation must
    // choose the same replacement for up.
    const Mat4 pose = Mat4::TRS(c.eye, Quat::LookRotation(c.target - c.eye, c.up), Vec3::one());
    EXPECT_TRUE(Near(view, pose.Inverse(), 1e-5f)) << "eye " << c.eye << " target " << c.target;
    // the target sits on the view axis in front of the camera
    const Vec3 t = view.MultiplyPoint(c.target);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.z, Vec3::Distance(c.eye, c.target), 1e-4f);
  }
}

TEST(Mat4, CameraProjectsThroughViewConsistently) {
  // Camera at the origin looking down +z: the view is the identity and (0,0,5) is the screen centre.
  const Mat4 view = Mat4::LookAt(Vec3::zero(), Vec3::forward());
  EXPECT_TRUE(Near(view, Mat4::identity()));
  const Mat4 proj = Mat4::Perspective(60, 1, 0.1f, 100);
  const Vec3 c = (proj * view).MultiplyPoint({0, 0, 5});
  EXPECT_NEAR(c.x, 0.0f, 1e-6f);
  EXPECT_NEAR(c.y, 0.0f, 1e-6f);
  // Camera at +x looking back at the origin: world forward is on its right, world up is up.
  const Mat4 side = proj * Mat4::LookAt({10, 0, 0}, Vec3::zero());
  // Looking along -x with y up, the right-hand direction is up x forward = (0, 1, 0) x (-1, 0, 0)
  // = (0, 0, 1), which is world forward.
  EXPECT_GT(side.MultiplyPoint({0, 0, 1}).x, 0.0f);
  EXPECT_GT(side.MultiplyPoint({0, 1, 0}).y, 0.0f);
  // A point behind the camera gets a negative clip w.
  EXPECT_LT((proj * Vec4{0, 0, -5, 1}).w, 0.0f);
}

}  // namespace
}  // namespace korrin
