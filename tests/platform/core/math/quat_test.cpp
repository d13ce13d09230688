/*
 * Checks Quat: building rotations from axis and angle, Euler angles or directions, reading them
 * back, combining them, and moving between them. Rotations follow the left-hand rule, angles are
 * in degrees, and in a product the right operand acts first. A quaternion and its negation
 * describe the same rotation, so most checks compare through SameRotation, or compare rotated
 * vectors, and raw components are compared just where the sign matters. Later tests lean on
 * AngleAxis and Euler to state their expectations, so a failure in those should be looked at
 * first.
 */
#include <gtest/gtest.h>

#include <random>

#include "korrin/core/math.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

// Draws four components and retries when the length is 0.1 or less, since normalising a very short
// quaternion magnifies its rounding error. Taking the generator by reference advances the caller's
// sequence, so repeated calls give different rotations. The draws fill a cube, not a ball, so the
// rotations are varied but not evenly spread.
Quat RandomRotation(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (;;) {
    Quat q{u(rng), u(rng), u(rng), u(rng)};
    if (Quat::Dot(q, q) > 0.01f) return q.Normalized();
  }
}

TEST(Quat, AngleAxisFollowsTheLeftHandRule) {
  struct Case {
    float degrees;
    Vec3 axis, v, expected;
  };
  // The zero axis names no direction and must give no rotation. The 120 degree turn about the
  // diagonal sends right to up, up to forward and forward to right.
  const Case cases[] = {
      {90, Vec3::up(), Vec3::forward(), Vec3::right()},
      {90, Vec3::right(), Vec3::forward(), Vec3::down()},
      {90, Vec3::forward(), Vec3::right(), Vec3::up()},
      {-90, Vec3::up(), Vec3::forward(), Vec3::left()},
      {180, Vec3::up(), Vec3::forward(), Vec3::back()},
      {90, {0, 5, 0}, Vec3::forward(), Vec3::right()},  // axis length does not matter
      {90, Vec3::zero(), Vec3::forward(), Vec3::forward()},
      {120, {1, 1, 1}, Vec3::right(), Vec3::up()},  // cycles the axes
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quat::AngleAxis(c.degrees, c.axis) * c.v, c.expected))
        << c.degrees << " about " << c.axis << " applied to " << c.v;
  }
}

TEST(Quat, ProductAppliesRightOperandFirst) {
  const Quat yaw = Quat::AngleAxis(90, Vec3::up());
  const Quat pitch = Quat::AngleAxis(90, Vec3::right());
  // pitch takes up to forward, then yaw takes forward to right
  EXPECT_TRUE(Near((yaw * pitch) * Vec3::up(), Vec3::right()));
  // yaw leaves up alone, then pitch takes it to forward
  EXPECT_TRUE(Near((pitch * yaw) * Vec3::up(), Vec3::forward()));
  Quat q = yaw;
  // Multiplying in place puts pitch on the right, so pitch is applied before the yaw already in q.
  q *= pitch;
  EXPECT_TRUE(SameRotation(q, yaw * pitch));
  EXPECT_TRUE(Near(Quat::identity() * Vec3{1, 2, 3}, {1, 2, 3}));
  EXPECT_TRUE(SameRotation(Quat{}, Quat::identity()));
}

TEST(Quat, EqualityMeansSameRotation) {
  const Quat q = Quat::AngleAxis(40, {1, 2, 3});
  // The same rotation reached another way: a scaled axis, two halves, the negated quaternion.
  EXPECT_EQ(q, Quat::AngleAxis(40, {2, 4, 6}));
  EXPECT_EQ(q, Quat::AngleAxis(20, {1, 2, 3}) * Quat::AngleAxis(20, {1, 2, 3}));
  EXPECT_EQ(q, (Quat{-q.x, -q.y, -q.z, -q.w}));
  // -320 and 40 are one full turn apart. The half angles, -160 and 20, have opposite sines and
  // cosines, so this is the negated quaternion again.
  EXPECT_EQ(q, Quat::AngleAxis(-320, {1, 2, 3}));
  // Within rounding (about a tenth of a degree) still equal; beyond it not.
  EXPECT_EQ(q, Quat::AngleAxis(40.1f, {1, 2, 3}));
  // For unit quaternions the dot product is the cosine of half the angle between them. A
  // difference of 0.1 degrees puts it about 6 float steps below 1 and 0.3 degrees about 57, so a
  // tighter limit would start to reject plain rounding error.
  EXPECT_NE(q, Quat::AngleAxis(40.3f, {1, 2, 3}));
  EXPECT_NE(q, Quat::AngleAxis(41, {1, 2, 3}));
  EXPECT_NE(q, Quat::AngleAxis(40, {1, 2, 3.2f}));
  EXPECT_NE(q, Quat::AngleAxis(-40, {1, 2, 3}));
  EXPECT_NE(q, Quat::identity());
}

TEST(Quat, EulerAppliesZThenXThenY) {
  const float x = 30, y = 50, z = 70;
  // Read from the right: z is applied first, then x, then y.
  const Quat expected = Quat::AngleAxis(y, Vec3::up()) * Quat::AngleAxis(x, Vec3::right()) *
                        Quat::AngleAxis(z, Vec3::forward());
  EXPECT_TRUE(SameRotation(Quat::Euler(x, y, z), expected, 1e-3f));
  EXPECT_TRUE(SameRotation(Quat::Euler(Vec3{x, y, z}), expected, 1e-3f));
  EXPECT_TRUE(Near(Quat::Euler(0, 90, 0) * Vec3::forward(), Vec3::right()));
  EXPECT_TRUE(Near(Quat::Euler(90, 0, 0) * Vec3::forward(), Vec3::down()));
  EXPECT_TRUE(Near(Quat::Euler(0, 0, 90) * Vec3::right(), Vec3::up()));
}

// Angles with x strictly between -90 and 90 come back as given, modulo 360.
TEST(Quat, EulerAnglesRoundTripTable) {
  // The inputs include negative angles and x values half a degree short of the poles, where y and
  // z are still separate.
  const Vec3 table[] = {
      {0, 0, 0},     {10, 20, 30},   {45, 135, 300}, {300, 10, 350}, {0, 180, 0},   {0, 0, 180},
      {89.5f, 45, 10}, {270.5f, 200, 100}, {-30, -60, -90}, {5, 359, 1}, {60, 0, 270}, {330, 90, 45},
  };
  for (Vec3 in : table) {
    const Quat q = Quat::Euler(in);
    const Vec3 out = q.EulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(out[i], 0.0f);
      EXPECT_LT(out[i], 360.0f);
      // Comparing through DeltaAngle accepts -30 returned as 330, and 0 returned as a value just
      // under 360.
      EXPECT_NEAR(mathf::DeltaAngle(in[i], out[i]), 0.0f, 0.01f) << "axis " << i << " of " << in << " gave " << out;
    }
    // Small errors on each axis could still add up, so the rebuilt rotation is checked as a whole
    // too.
    EXPECT_TRUE(SameRotation(Quat::Euler(out), q)) << in;
  }
}

// At x = ±90 only y - z (x = 90) or y + z (x = -90) matter; z is reported as 0.
TEST(Quat, EulerAnglesAtGimbalLock) {
  struct Case {
    Vec3 in, expected;
  };
  // Worked through: {90, 30, 20} keeps y - z = 10, {-90, 30, 20} keeps y + z = 50, and {90, 0, 45}
  // gives -45, reported as 315. An x of -90 is reported as 270.
  const Case cases[] = {
      {{90, 30, 20}, {90, 10, 0}},
      {{90, 0, 0}, {90, 0, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{270, 100, 0}, {270, 100, 0}},
      {{90, 0, 45}, {90, 315, 0}},
  };
  for (const Case& c : cases) {
    const Quat q = Quat::Euler(c.in);
    const Vec3 out = q.EulerAngles();
    for (int i = 0; i < 3; ++i) {
      // The tolerance is wider than in the table above because the sine is flat near 90 degrees,
      // so a tiny rounding error in it becomes a much larger error in the angle.
      EXPECT_NEAR(mathf::DeltaAngle(c.expected[i], out[i]), 0.0f, 0.05f)
          << "axis " << i << " of " << c.in << " gave " << out;
    }
    EXPECT_TRUE(SameRotation(Quat::Euler(out), q, 0.05f)) << c.in;
  }
}

TEST(Quat, EulerAnglesRoundTripRandomRotations) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 2000; ++i) {
    const Quat q = RandomRotation(rng);
    const Vec3 e = q.EulerAngles();
    // ASSERT ends the test at the first bad sample, which keeps one fault from printing thousands
    // of failures.
    ASSERT_TRUE(e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360) << e;
    // The angles themselves cannot be compared, since the source is a raw quaternion and different
    // Euler triples can describe one rotation.
    ASSERT_TRUE(SameRotation(Quat::Euler(e), q, 0.02f)) << "sample " << i;
  }
}

TEST(Quat, ToAngleAxisReproducesTheQuaternion) {
  struct Case {
    float degrees;
    Vec3 axis;
  };
  // At 270 degrees w is cos 135, a negative number. That sign must survive, or the result would
  // come back as 90 about the opposite axis. At 359 the vector part is short, which tests the
  // recovery of the axis.
  const Case cases[] = {{90, Vec3::up()}, {270, Vec3::up()}, {30, {1, 1, 0}}, {180, Vec3::forward()}, {359, Vec3::left()}};
  for (const Case& c : cases) {
    const Quat q = Quat::AngleAxis(c.degrees, c.axis);
    float deg = 0;
    Vec3 axis;
    q.ToAngleAxis(deg, axis);
    EXPECT_NEAR(deg, c.degrees, 1e-3f);
    EXPECT_TRUE(Near(axis, c.axis.Normalized(), 1e-4f));
    const Quat back = Quat::AngleAxis(deg, axis);
    // The raw components are compared here because SameRotation could not tell q from -q.
    EXPECT_NEAR(Vec4::Distance({back.x, back.y, back.z, back.w}, {q.x, q.y, q.z, q.w}), 0.0f, 1e-5f);
  }
  float deg = -1;
  Vec3 axis;
  // No rotation has no axis of its own, so a fixed unit vector is reported, which callers can pass
  // straight back to AngleAxis.
  Quat::identity().ToAngleAxis(deg, axis);
  EXPECT_EQ(deg, 0.0f);
  EXPECT_TRUE(Near(axis, Vec3::right()));
}

TEST(Quat, LookRotationKnownFrames) {
  struct Case {
    Vec3 forward, up;
    Vec3 toForward, toUp, toRight;  // images of z, y and x
  };
  // The image of x is up x forward. For forward = right that is (0, 1, 0) x (1, 0, 0) = (0, 0,
  // -1), or back.
  const Case cases[] = {
      {Vec3::forward(), Vec3::up(), Vec3::forward(), Vec3::up(), Vec3::right()},
      {Vec3::right(), Vec3::up(), Vec3::right(), Vec3::up(), Vec3::back()},
      {Vec3::back(), Vec3::up(), Vec3::back(), Vec3::up(), Vec3::left()},
      {Vec3::up(), Vec3::back(), Vec3::up(), Vec3::back(), Vec3::right()},
      {Vec3::down(), Vec3::forward(), Vec3::down(), Vec3::forward(), Vec3::right()},
      {Vec3::forward(), Vec3::right(), Vec3::forward(), Vec3::right(), Vec3::down()},
      // only the part of up across forward counts, and forward's length does not matter
      {{0, 0, 7}, {0, 1, 1}, Vec3::forward(), Vec3::up(), Vec3::right()},
      {{1, 0, 1}, {0, 3, 0}, Vec3{1, 0, 1}.Normalized(), Vec3::up(), Vec3{1, 0, -1}.Normalized()},
  };
  for (const Case& c : cases) {
    const Quat q = Quat::LookRotation(c.forward, c.up);
    // A quaternion that is not unit length would scale the vectors it rotates, so the length is
    // checked before the images.
    EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vec3::forward(), c.toForward)) << "forward " << c.forward << " up " << c.up;
    EXPECT_TRUE(Near(q * Vec3::up(), c.toUp)) << "forward " << c.forward << " up " << c.up;
    EXPECT_TRUE(Near(q * Vec3::right(), c.toRight)) << "forward " << c.forward << " up " << c.up;
  }
  EXPECT_TRUE(Near(Quat::LookRotation(Vec3::right()) * Vec3::forward(), Vec3::right()));
}

TEST(Quat, LookRotationDegenerateInputs) {
  // A zero forward gives no direction to face, so the result is no rotation.
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::zero()), Quat::identity()));
  // up parallel to forward: forward must still be met exactly, the frame stays orthonormal
  const Vec3 dirs[] = {Vec3::up(), Vec3::down(), {0, 2, 0}};
  for (Vec3 f : dirs) {
    const Quat q = Quat::LookRotation(f, Vec3::up());
    EXPECT_TRUE(Near(q * Vec3::forward(), f.Normalized())) << f;
    // The roll about forward is not fixed by the inputs, so the check asks for a right angle and
    // accepts whichever sideways direction is chosen.
    EXPECT_NEAR(Vec3::Dot(q * Vec3::up(), f), 0.0f, 1e-5f);
  }
  EXPECT_TRUE(Near(Quat::LookRotation(Vec3::right(), Vec3::zero()) * Vec3::forward(), Vec3::right()));
}

TEST(Quat, FromToRotationMapsDirections) {
  // The list holds opposite pairs, left with right and up with down. Their cross product is zero,
  // so the axis must come from some other perpendicular vector. Each direction is also paired with
  // itself.
  const Vec3 dirs[] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), {1, 2, 3}, {-3, 0.5f, 2}, {0, 0, -4}};
  for (Vec3 a : dirs) {
    for (Vec3 b : dirs) {
      const Quat q = Quat::FromToRotation(a, b);
      EXPECT_TRUE(Near(q * a.Normalized(), b.Normalized(), 1e-5f)) << a << " to " << b;
      // The turn must be no larger than the angle between the two directions. Extra twist about
      // the target would pass the check above and fail here.
      EXPECT_NEAR(Quat::Angle(Quat::identity(), q), Vec3::Angle(a, b), 0.01f) << a << " to " << b;
    }
  }
  EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::zero(), Vec3::up()), Quat::identity()));
}

TEST(Quat, InverseAngleAndDot) {
  const Quat q = Quat::Euler(10, 20, 30);
  EXPECT_TRUE(SameRotation(q * q.Inverse(), Quat::identity()));
  EXPECT_TRUE(SameRotation(Quat::Inverse(q) * q, Quat::identity()));
  EXPECT_TRUE(Near(q.Inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3}));
  EXPECT_NEAR(Quat::Angle(Quat::identity(), Quat::AngleAxis(30, Vec3::up())), 30.0f, 1e-3f);
  // The two are 200 degrees apart one way and 160 the other; Angle reports the shorter.
  EXPECT_NEAR(Quat::Angle(Quat::AngleAxis(-100, Vec3::up()), Quat::AngleAxis(100, Vec3::up())), 160.0f, 1e-3f);
  // At this size the dot product is 1 - 3.8e-9, which a float rounds to 1, so an angle taken from
  // its arc cosine would be 0 and miss the tolerance. Angle must get small values another way.
  EXPECT_NEAR(Quat::Angle(Quat::identity(), Quat::AngleAxis(0.01f, Vec3::right())), 0.01f, 1e-4f);
  EXPECT_FLOAT_EQ(Quat::Dot(Quat::identity(), Quat::identity()), 1.0f);
  const Quat n = Quat{0, 0, 0, 2}.Normalized();
  EXPECT_FLOAT_EQ(n.w, 1.0f);
  // A zero quaternion cannot be scaled to unit length, so it becomes the identity and no division
  // by zero spreads NaN.
  EXPECT_TRUE(SameRotation(Quat{0, 0, 0, 0}.Normalized(), Quat::identity()));
}

TEST(Quat, SlerpAndLerpFollowTheShorterArc) {
  const Quat a = Quat::identity();
  const Quat b = Quat::AngleAxis(90, Vec3::up());
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::up())));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.25f), Quat::AngleAxis(22.5f, Vec3::up())));
  // t is clamped to 1 here, while the unclamped version below carries on along the same arc to 180
  // degrees.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 3.0f), b));
  EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, 2.0f), Quat::AngleAxis(180, Vec3::up())));
  // b negated is the same rotation; the path must not go the long way round
  const Quat negB{-b.x, -b.y, -b.z, -b.w};
  // The dot product of a and negB is -0.707. A negative value means the stored path is the long
  // one, so one end has to be negated before blending.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, negB, 0.5f), Quat::AngleAxis(45, Vec3::up())));
  EXPECT_TRUE(SameRotation(Quat::Lerp(a, negB, 0.5f), Quat::AngleAxis(45, Vec3::up())));
  const Quat l = Quat::Lerp(a, b, 0.3f);
  // A straight mix at 0.3 cuts across the arc and has a length of about 0.94, so Lerp must
  // normalise its result.
  EXPECT_NEAR(Quat::Dot(l, l), 1.0f, 1e-5f);
  EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, -1.0f), a));
  EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, 2.0f), b));
  // nearly equal inputs take the linear branch and stay unit length
  const Quat c = Quat::AngleAxis(0.5f, Vec3::up());
  // Slerp divides by the sine of the angle between its inputs, which nears zero here; that is why
  // the linear branch is needed.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, c, 0.5f), Quat::AngleAxis(0.25f, Vec3::up()), 1e-3f));
}

TEST(Quat, RotateTowardsStepsByAtMostMaxDegrees) {
  const Quat from = Quat::identity();
  const Quat to = Quat::AngleAxis(100, Vec3::right());
  Quat q = from;
  int steps = 0;
  // Equality is tolerant, so the loop ends once q is within rounding of the target. The limit of
  // 100 turns a step that makes no progress into a failure instead of a hang.
  while (!(q == to) && steps < 100) {
    const Quat next = Quat::RotateTowards(q, to, 15.0f);
    ASSERT_LE(Quat::Angle(q, next), 15.0f + 1e-3f);
    q = next;
    ++steps;
  }
  EXPECT_EQ(steps, 7);  // 6 x 15 = 90, then the last 10
  EXPECT_TRUE(SameRotation(q, to));
  // A step larger than the remaining 100 degrees must stop at the target and not swing past it.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 1000.0f), to));
}

}  // namespace
}  // namespace korrin
