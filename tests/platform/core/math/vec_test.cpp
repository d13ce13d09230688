/*
 * Checks the vector types against values worked by hand, with Vec3 covered most fully and Vec2 and
 * Vec4 where they share an operation. Most tests are independent one-line comparisons through
 * Near, which allows for rounding; exact macros are kept for components and equality itself. The
 * SmoothDamp tests differ in that they carry a velocity from call to call, so position and
 * velocity have to be reset together.
 */
#include <gtest/gtest.h>

#include "korrin/core/math.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

TEST(Vec3, CrossUsesTheStandardFormula) {
  struct Case {
    Vec3 a, b, expected;
  };
  // The first three rows fix the handedness: up x forward is right, and cycling the operands keeps
  // the sign. Swapping them flips it, as in the fourth row. For {1, 2, 3} x {4, 5, 6} the terms
  // are 12 - 15, 12 - 6 and 5 - 8. Parallel inputs give zero.
  const Case cases[] = {
      {Vec3::up(), Vec3::forward(), Vec3::right()},
      {Vec3::forward(), Vec3::right(), Vec3::up()},
      {Vec3::right(), Vec3::up(), Vec3::forward()},
      {Vec3::forward(), Vec3::up(), Vec3::left()},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 0, 0}, {4, 0, 0}, Vec3::zero()},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Vec3::Cross(c.a, c.b), c.expected)) << c.a << " x " << c.b;
  }
}

TEST(Vec3, EqualityUsesSquaredDistanceThreshold) {
  // Equality is tolerant, so values that differ by rounding compare equal. The cut-off on the
  // squared distance lies between the two cases here.
  EXPECT_EQ((Vec3{1, 2, 3}), (Vec3{1, 2, 3.000001f}));      // distance^2 ~ 1e-12
  EXPECT_NE((Vec3{1, 2, 3}), (Vec3{1, 2, 3.0001f}));        // distance^2 ~ 1e-8
  EXPECT_EQ((Vec2{1, 2}), (Vec2{1.000001f, 2}));
  EXPECT_NE((Vec2{1, 2}), (Vec2{1.0001f, 2}));
  EXPECT_EQ((Vec4{1, 2, 3, 4}), (Vec4{1, 2, 3, 4.000001f}));
  EXPECT_NE((Vec4{1, 2, 3, 4}), (Vec4{1, 2, 3, 4.0001f}));
}

TEST(Vec3, NormalizeGivesUnitOrZeroForTinyVectors) {
  EXPECT_TRUE(Near(Vec3{3, 0, 4}.Normalized(), {0.6f, 0, 0.8f}));
  EXPECT_FLOAT_EQ((Vec3{3, 0, 4}.Magnitude()), 5.0f);
  EXPECT_FLOAT_EQ((Vec3{3, 0, 4}.SqrMagnitude()), 25.0f);
  // squared length 1e-16 is below the 1e-15 cut-off, 1e-14 is above it
  EXPECT_EQ((Vec3{1e-8f, 0, 0}.Normalized().SqrMagnitude()), 0.0f);
  EXPECT_TRUE(Near(Vec3{1e-7f, 0, 0}.Normalized(), Vec3::right()));
  // Normalize changes the vector in place, while Normalized above returns a result. A zero vector
  // has to stay zero rather than turn into NaN from a division by its length.
  Vec3 v{0, -2, 0};
  v.Normalize();
  EXPECT_TRUE(Near(v, Vec3::down()));
  Vec2 w{0, 0};
  w.Normalize();
  EXPECT_TRUE(Near(w, Vec2::zero()));
}

TEST(Vec3, IndexReadsAndWritesComponents) {
  Vec3 v{1, 2, 3};
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], 3.0f);
  v[1] = 7;
  EXPECT_EQ(v.y, 7.0f);
  Vec4 q{1, 2, 3, 4};
  q[3] = 9;
  EXPECT_EQ(q.w, 9.0f);
  const Vec2 c{5, 6};
  EXPECT_EQ(c[1], 6.0f);
}

TEST(Vec3DeathTest, IndexOutOfRangeAborts) {
  Vec3 v;
  // The statement runs in a child process, and its error output has to match the text, so the
  // message wording is part of what is checked.
  EXPECT_DEATH_IF_SUPPORTED(v[3] = 1.0f, "Vec3 index 3 out of range");
  Vec2 w;
  EXPECT_DEATH_IF_SUPPORTED(w[-1] = 1.0f, "Vec2 index -1 out of range");
}

TEST(Vec3, AngleIsUnsignedDegrees) {
  struct Case {
    Vec3 from, to;
    float degrees;
  };
  // Lengths must not matter, as {2, 0, 0} against {5, 5, 0} shows, and a zero vector gives 0
  // instead of NaN. In the last row the expected 0.0057 is well above the 1e-4 tolerance, so a
  // result rounded to 0 fails.
  const Case cases[] = {
      {Vec3::right(), Vec3::forward(), 90},
      {Vec3::right(), Vec3::left(), 180},
      {{2, 0, 0}, {5, 5, 0}, 45},
      {Vec3::up(), Vec3::up(), 0},
      {Vec3::zero(), Vec3::up(), 0},
      // nearly parallel: acos of the dot would round to 0 here
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.degrees, 1e-4f) << c.from << " to " << c.to;
  }
}

TEST(Vec3, SignedAngleAgreesWithAngleAxis) {
  // Swapping the target side or flipping the axis negates the angle.
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward(), Vec3::right(), Vec3::down()), -90.0f, 1e-4f);
  // Turning `from` by the signed angle about the axis lands on `to`.
  const Vec3 dirs[] = {{1, 0, 2}, {-3, 0, 1}, {0.5f, 0, -1}, {-1, 0, -1}};
  // Pairs each direction with each other one and with itself, so the zero turn is covered too. The
  // lengths differ, hence both ends are normalised before comparing.
  for (Vec3 from : dirs) {
    for (Vec3 to : dirs) {
      const float a = Vec3::SignedAngle(from, to, Vec3::up());
      EXPECT_TRUE(Near(Quat::AngleAxis(a, Vec3::up()) * from.Normalized(), to.Normalized(), 1e-4f))
          << from << " to " << to << " by " << a;
    }
  }
}

TEST(Vec3, LerpClampsAndLerpUnclampedExtrapolates) {
  const Vec3 a{0, 0, 0}, b{10, -10, 2};
  EXPECT_TRUE(Near(Vec3::Lerp(a, b, 0.25f), {2.5f, -2.5f, 0.5f}));
  EXPECT_TRUE(Near(Vec3::Lerp(a, b, 1.5f), b));
  EXPECT_TRUE(Near(Vec3::Lerp(a, b, -1.0f), a));
  EXPECT_TRUE(Near(Vec3::LerpUnclamped(a, b, 1.5f), {15, -15, 3}));
  EXPECT_TRUE(Near(Vec2::Lerp({0, 0}, {4, 2}, 2.0f), {4, 2}));
}

TEST(Vec3, MoveTowardsStepsWithoutOvershoot) {
  const Vec3 from{0, 0, 0}, to{3, 4, 0};
  // The target is 5 away, so a step of 1 covers a fifth of {3, 4, 0}. Steps of 5 or more land on
  // the target, a negative step moves away from it, and starting on the target must not divide by
  // a zero distance.
  EXPECT_TRUE(Near(Vec3::MoveTowards(from, to, 1.0f), {0.6f, 0.8f, 0}));
  EXPECT_TRUE(Near(Vec3::MoveTowards(from, to, 5.0f), to));
  EXPECT_TRUE(Near(Vec3::MoveTowards(from, to, 50.0f), to));
  EXPECT_TRUE(Near(Vec3::MoveTowards(from, to, -1.0f), {-0.6f, -0.8f, 0}));
  EXPECT_TRUE(Near(Vec3::MoveTowards(to, to, 1.0f), to));
  EXPECT_TRUE(Near(Vec2::MoveTowards({0, 0}, {0, 2}, 0.5f), {0, 0.5f}));
}

TEST(Vec3, ReflectProjectAndProjectOnPlane) {
  EXPECT_TRUE(Near(Vec3::Reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
  EXPECT_TRUE(Near(Vec3::Reflect({0, 0, 5}, Vec3::back()), {0, 0, -5}));
  // The vector projected onto need not have unit length: the dot is 8 and the squared length 4, so
  // {0, 2, 0} is scaled by 2. Projecting onto zero gives zero, which leaves ProjectOnPlane with
  // its input unchanged.
  EXPECT_TRUE(Near(Vec3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
  EXPECT_TRUE(Near(Vec3::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), {3, 0, 5}));
  EXPECT_TRUE(Near(Vec3::Project({3, 4, 5}, Vec3::zero()), Vec3::zero()));
  EXPECT_TRUE(Near(Vec3::ProjectOnPlane({3, 4, 5}, Vec3::zero()), {3, 4, 5}));
  EXPECT_TRUE(Near(Vec2::Reflect({1, -2}, Vec2::up()), {1, 2}));
}

TEST(Vec3, ClampMagnitudeMinMaxScale) {
  // The length 5 is halved to 2.5 with the direction kept; a limit above the length changes
  // nothing.
  EXPECT_TRUE(Near(Vec3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
  EXPECT_TRUE(Near(Vec3::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0}));
  EXPECT_TRUE(Near(Vec2::ClampMagnitude({0, -4}, 1), {0, -1}));
  EXPECT_TRUE(Near(Vec3::Min({1, 5, -2}, {3, 0, -1}), {1, 0, -2}));
  EXPECT_TRUE(Near(Vec3::Max({1, 5, -2}, {3, 0, -1}), {3, 5, -1}));
  EXPECT_TRUE(Near(Vec3::Scale({1, 2, 3}, {4, 5, -6}), {4, 10, -18}));
  EXPECT_TRUE(Near(Vec2::Scale({1, 2}, {3, -1}), {3, -2}));
}

TEST(Vec3, OperatorsAndConversions) {
  Vec3 v{1, 2, 3};
  // Runs through {2, 3, 4}, {4, 6, 8} and {4, 6, 0} to {2, 3, 0}.
  v += {1, 1, 1};
  v *= 2;
  v -= {0, 0, 8};
  v /= 2;
  EXPECT_TRUE(Near(v, {2, 3, 0}));
  EXPECT_TRUE(Near(-v, {-2, -3, 0}));
  EXPECT_TRUE(Near(2.0f * v, v * 2.0f));
  EXPECT_TRUE(Near(ToVec3(Vec2{4, 5}), {4, 5, 0}));
  EXPECT_TRUE(Near(ToVec2(Vec3{4, 5, 6}), {4, 5}));
  EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
  EXPECT_FLOAT_EQ(Vec3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  // These hold at compile time, so Cross, the named directions and == must stay constexpr or the
  // test no longer builds.
  static_assert(Vec3::Cross(Vec3::up(), Vec3::forward()) == Vec3::right());
  static_assert(Vec3{} == Vec3::zero());
}

TEST(Vec3, SlerpTurnsDirectionAndLerpsLength) {
  // Direction and length are blended separately: halfway between lengths 2 and 4 is 3, and the
  // direction is at 45 degrees. A plain Lerp would give {1, 0, 2}.
  const Vec3 mid = Vec3::Slerp(Vec3::right() * 2.0f, Vec3::forward() * 4.0f, 0.5f);
  EXPECT_NEAR(mid.Magnitude(), 3.0f, 1e-5f);
  EXPECT_TRUE(Near(mid.Normalized(), Vec3{1, 0, 1}.Normalized()));
  // a third of the way round a quarter turn is 30 degrees from the start
  const Vec3 third = Vec3::Slerp(Vec3::right(), Vec3::forward(), 1.0f / 3.0f);
  EXPECT_NEAR(Vec3::Angle(Vec3::right(), third), 30.0f, 1e-3f);
  EXPECT_TRUE(Near(Vec3::Slerp(Vec3::right(), Vec3::forward(), 2.0f), Vec3::forward()));
  // Twice a quarter turn is 180 degrees from right, which is left; the clamped call above stops at
  // forward.
  EXPECT_TRUE(Near(Vec3::SlerpUnclamped(Vec3::right(), Vec3::forward(), 2.0f), Vec3::left()));
  // opposite directions still turn through a perpendicular
  const Vec3 half = Vec3::Slerp(Vec3::right(), Vec3::left(), 0.5f);
  EXPECT_NEAR(half.Magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vec3::Dot(half, Vec3::right()), 0.0f, 1e-5f);
}

TEST(Vec3, SmoothDampReachesTargetWithoutOvershootAndMatchesHandStep) {
  // One step by hand: smoothTime 1, dt 0.1 -> omega 2, x 0.2, exp 1/1.22108 = 0.818947.
  Vec3 vel;
  // With the factors above, z is 10 - 12 * 0.818947 = 0.17263 and the velocity is 4 * 0.818947 =
  // 3.27579. The velocity is passed by reference and updated.
  Vec3 p = Vec3::SmoothDamp({0, 0, 0}, {0, 0, 10}, vel, 1.0f, mathf::kInfinity, 0.1f);
  EXPECT_NEAR(p.z, 0.17263406f, 1e-5f);
  EXPECT_NEAR(vel.z, 3.27578865f, 1e-4f);

  // Diagonal approach at 60 Hz with a speed limit: stays on the line, never passes the goal.
  const Vec3 goal{3, -4, 0};
  p = Vec3::zero();
  // The hand step left a speed in vel, which would otherwise carry over into this run.
  vel = Vec3::zero();
  for (int frame = 0; frame < 600; ++frame) {
    p = Vec3::SmoothDamp(p, goal, vel, 0.3f, 8.0f, 1.0f / 60.0f);
    // The dot starts at 25, the squared length of goal, falls to 0 on arrival and turns negative
    // beyond it. The two bounds therefore catch both backing away and overshooting.
    ASSERT_LE(Vec3::Dot(p - goal, Vec3::zero() - goal), 25.0f + 1e-3f) << "frame " << frame;
    ASSERT_GE(Vec3::Dot(p - goal, Vec3::zero() - goal), -1e-4f) << "passed the goal at frame " << frame;
    ASSERT_LE(vel.Magnitude(), 8.0f + 1e-3f) << "frame " << frame;
  }
  EXPECT_TRUE(Near(p, goal, 1e-4f));
}

TEST(Vec3, SmoothDampStopsOnTargetInsteadOfPassingIt) {
  // Arriving at 200 units/s the raw step would end 4 units past the goal (see the scalar case).
  Vec3 vel{0, 0, 200};
  EXPECT_TRUE(Near(Vec3::SmoothDamp(Vec3::zero(), {0, 0, 10}, vel, 0.5f, mathf::kInfinity, 0.1f), {0, 0, 10}));
  // The velocity has to be cleared as well, or the next step would start with the old speed and
  // leave the goal.
  EXPECT_TRUE(Near(vel, Vec3::zero()));
  Vec2 vel2{200, 0};
  EXPECT_TRUE(Near(Vec2::SmoothDamp(Vec2::zero(), {10, 0}, vel2, 0.5f, mathf::kInfinity, 0.1f), {10, 0}));
  EXPECT_TRUE(Near(vel2, Vec2::zero()));
}

TEST(Vec2, SignedAngleIsCounterClockwisePositive) {
  EXPECT_NEAR(Vec2::SignedAngle(Vec2::right(), Vec2::up()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec2::SignedAngle(Vec2::up(), Vec2::right()), -90.0f, 1e-4f);
  // {-1, -1} lies 225 degrees counter-clockwise from right, so the shorter way round is -135.
  // Angle drops the sign.
  EXPECT_NEAR(Vec2::SignedAngle(Vec2::right(), {-1, -1}), -135.0f, 1e-4f);
  EXPECT_NEAR(Vec2::Angle(Vec2::right(), {-1, -1}), 135.0f, 1e-4f);
  EXPECT_TRUE(Near(Vec2::Perpendicular(Vec2::right()), Vec2::up()));
}

TEST(Vec2, SmoothDampConverges) {
  Vec2 vel;
  Vec2 p{10, 10};
  for (int frame = 0; frame < 300; ++frame) {
    p = Vec2::SmoothDamp(p, {0, 0}, vel, 0.2f, mathf::kInfinity, 1.0f / 60.0f);
    // The approach comes from positive x, so a negative value means the goal was passed.
    ASSERT_GE(p.x, -1e-5f) << "passed the goal at frame " << frame;
  }
  EXPECT_TRUE(Near(p, {0, 0}, 1e-4f));
}

}  // namespace
}  // namespace korrin
