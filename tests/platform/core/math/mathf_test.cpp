/*
 * Checks the scalar helpers in mathf: clamping, interpolation, wrapping, rounding, angles and
 * damped movement. Most tests are tables of hand-worked results that favour edges such as ties,
 * reversed bounds, zero lengths, NaN and infinity. SmoothDamp gets three tests because it carries
 * state: the caller owns the velocity and passes the same variable again on the next step. They
 * cover a single exact step, a long run, and a fast arrival at the target.
 */
#include <gtest/gtest.h>

#include "korrin/core/math.hpp"

namespace korrin {
namespace {

using namespace mathf;

TEST(Mathf, ClampTestsLowerBoundFirstWithoutSorting) {
  struct Case {
    float v, lo, hi, expected;
  };
  const Case cases[] = {
      {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10},
      // reversed bounds: below "min" gives min, otherwise above "max" gives max
      {5, 10, 0, 10}, {-5, 10, 0, 10}, {15, 10, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
  // Whole-number arguments pick an integer version, which must treat reversed bounds the same way.
  EXPECT_EQ(Clamp(5, 10, 0), 10);
  EXPECT_EQ(Clamp(-3, -2, 2), -2);
  EXPECT_EQ(Clamp(7, -2, 2), 2);
  EXPECT_FLOAT_EQ(Clamp(0.25f, 0, 1), 0.25f);  // mixed arguments take the float version
  EXPECT_EQ(Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Clamp01(-0.5f), 0.0f);
}

TEST(Mathf, LerpAndInverseLerp) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 2.0f), 4.0f);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 2.0f), 6.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 10), 1.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 0), 0.0f);
  // Falling ranges work too: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(InverseLerp(4, 2, 3.5f), 0.25f);
  // With equal ends there is no range to divide by, so the answer is 0 whatever the value.
  EXPECT_EQ(InverseLerp(3, 3, 3), 0.0f);
  EXPECT_EQ(InverseLerp(3, 3, 100), 0.0f);
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5.0f);
  // The eased position is 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625, times the range of 10.
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.25f), 1.5625f);
}

TEST(Mathf, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Negative input wraps upwards: Repeat(-4, 3) = -4 + 2 * 3 = 2. PingPong folds a wrap of twice
  // the length: 7.25 over 2 wraps to 3.25 in 4, and 2 - |3.25 - 2| = 0.75.
  const Case cases[] = {
      {0, 3, 0, 0},       {1, 3, 1, 1},        {3, 3, 0, 3},   {4, 3, 1, 2},     {5.5f, 3, 2.5f, 0.5f},
      {6, 3, 0, 0},       {-1, 3, 2, 1},       {-4, 3, 2, 2},  {7.25f, 2, 1.25f, 0.75f},
      {2, 0, 0, 0},  // no length: nothing to repeat over
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f) << "Repeat(" << c.t << ", " << c.length << ")";
    EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f) << "PingPong(" << c.t << ", " << c.length << ")";
  }
  // never returns the length itself, even when rounding would
  EXPECT_LT(Repeat(-1e-8f, 360.0f), 360.0f);
}

TEST(Mathf, RoundHalfToEven) {
  struct Case {
    float v, expected;
  };
  // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. At 1e9 a float has no
  // fraction left and must come back unchanged.
  const Case cases[] = {
      {0.5f, 0},   {1.5f, 2},   {2.5f, 2},    {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
      {0.49f, 0},  {0.51f, 1},  {-0.51f, -1}, {2.0f, 2},   {-7.3f, -7}, {1e9f, 1e9f},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfToEven(c.v), c.expected) << c.v;
  EXPECT_EQ(RoundToInt(2.5f), 2);
  EXPECT_EQ(RoundToInt(3.5f), 4);
  EXPECT_EQ(RoundToInt(-2.6f), -3);
  // Converting an out-of-range or NaN float to int is undefined in C++, so these two need explicit
  // results: the largest int and 0.
  EXPECT_EQ(RoundToInt(1e20f), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundToInt(std::nanf("")), 0);
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(CeilToInt(0.1f), 1);
  EXPECT_TRUE(std::isinf(RoundHalfToEven(kInfinity)));
}

TEST(Mathf, AngleHelpersWrapAt360) {
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180.0f);
  // Half a turn is reported as +180 from either side, so the result lies above -180 and up to 180.
  EXPECT_FLOAT_EQ(DeltaAngle(0, -180), 180.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(720, 45), 45.0f);
  // The result is start plus a share of the shorter difference and is not wrapped: 350 + 20 * 0.5
  // = 360, and further down 10 - 20 = -10 once t is clamped to 1.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.25f), 5.0f);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 2.0f), -10.0f);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355.0f);
  // Once the target is within reach it is returned as given, 10 and not 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10.0f);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(0, 90, 10), 10.0f);
}

TEST(Mathf, MoveTowardsNeverPassesTarget) {
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3.0f);
  EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10.0f);
  EXPECT_FLOAT_EQ(MoveTowards(0, -10, 3), -3.0f);
  // A negative step moves away from the target.
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, -3), -3.0f);
}

TEST(Mathf, SmoothDampMatchesHandComputedStep) {
  struct Case {
    float maxSpeed, position, velocity;
  };
  // 0 -> 10, smoothTime 1, dt 0.1: omega 2, x 0.2, exp = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947.
  // Unlimited: change -10, temp -2, velocity 4 * exp, position 10 - 12 * exp.
  // maxSpeed 2: change clamped to -2 (goal 2), temp -0.4, velocity 0.8 * exp, position 2 - 2.4 * exp.
  const Case cases[] = {{kInfinity, 0.17263406f, 3.27578865f}, {2.0f, 0.03452681f, 0.65515773f}};
  // With change = current - goal, temp = (velocity + omega * change) * dt. The new velocity is
  // (velocity - omega * temp) * exp and the new position is goal + (change + temp) * exp. The
  // speed limit caps change at maxSpeed * smoothTime.
  for (const Case& c : cases) {
    float vel = 0;
    const float p = SmoothDamp(0, 10, vel, 1.0f, c.maxSpeed, 0.1f);
    EXPECT_NEAR(p, c.position, 1e-5f) << "maxSpeed " << c.maxSpeed;
    EXPECT_NEAR(vel, c.velocity, 1e-5f) << "maxSpeed " << c.maxSpeed;
  }
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  struct Case {
    float from, to, smoothTime, maxSpeed;
  };
  // The third case needs the long run: 100 units at no more than 20 per second take at least 5 of
  // the 10 seconds.
  const Case cases[] = {{0, 10, 0.3f, kInfinity}, {10, -5, 0.1f, kInfinity}, {0, 100, 0.5f, 20.0f}, {3, 3.01f, 1, kInfinity}};
  for (const Case& c : cases) {
    float p = c.from, vel = 0;
    // Multiplying by the direction lets one set of checks serve rising and falling movement.
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    // ten seconds at 60 Hz
    for (int frame = 0; frame < 600; ++frame) {
      const float prev = p;
      p = SmoothDamp(p, c.to, vel, c.smoothTime, c.maxSpeed, 1.0f / 60.0f);
      ASSERT_GE((c.to - p) * dir, 0.0f) << "passed the target at frame " << frame;
      ASSERT_GE((p - prev) * dir, 0.0f) << "moved backwards at frame " << frame;
      ASSERT_LE(std::fabs(vel), c.maxSpeed + 1e-3f) << "frame " << frame;
    }
    EXPECT_NEAR(p, c.to, 1e-3f) << c.from << " -> " << c.to;
  }
  // a zero step leaves everything as it was
  float vel = 4;
  EXPECT_EQ(SmoothDamp(1, 5, vel, 0.3f, kInfinity, 0.0f), 1.0f);
  EXPECT_EQ(vel, 4.0f);
}

TEST(Mathf, SmoothDampStopsOnTargetInsteadOfPassingIt) {
  // Arriving fast: smoothTime 0.5, dt 0.1 -> omega 4, exp 0.6702; change -10, temp (200 - 40) * 0.1 = 16,
  // so the raw step would land at 10 + 6 * 0.6702 = 14.02, past the target.
  float vel = 200;
  EXPECT_EQ(SmoothDamp(0, 10, vel, 0.5f, kInfinity, 0.1f), 10.0f);
  // The velocity must be cleared as well, or the next call would start with the old speed and push
  // past the target again.
  EXPECT_EQ(vel, 0.0f);
  // the same from above
  vel = -200;
  EXPECT_EQ(SmoothDamp(10, 0, vel, 0.5f, kInfinity, 0.1f), 0.0f);
  EXPECT_EQ(vel, 0.0f);
}

TEST(Mathf, SignApproximatelyAndConstants) {
  EXPECT_EQ(Sign(0.0f), 1.0f);
  // Zero counts as positive, and negative zero compares equal to zero, so Sign does not return 0
  // for either.
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(-3.0f), -1.0f);
  EXPECT_EQ(Sign(2.0f), 1.0f);
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Approximately(1.0f, 1.0001f));
  // The tolerance grows with the size of the values: 0.5 is accepted at a million, while near zero
  // even 1e-30 is a difference.
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Approximately(0.0f, 1e-30f));
  EXPECT_FLOAT_EQ(180.0f * kDeg2Rad, kPi);
  EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180.0f);
  EXPECT_GT(kEpsilon, 0.0f);
  // This is the smallest positive float, not the gap between 1 and the next float, so it is far
  // too small to serve as a rounding tolerance.
  EXPECT_EQ(kEpsilon / 2.0f, 0.0f);  // nothing smaller than it is representable
  EXPECT_TRUE(std::isinf(kInfinity) && kInfinity > 0);
}

}  // namespace
}  // namespace korrin
