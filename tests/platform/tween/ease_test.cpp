// Easing against the standard formulas, written out independently here, at a few points.
#include <cmath>

#include "tween_fixture.hpp"

using namespace korrin;

namespace {
// Checks EvaluateEase from three sides. Sample points are compared with double-precision formulas
// kept apart from the library, the ends and the parameterised shapes are tested by direct calls,
// and live tweens stepped frame by frame must give matching values through their descriptors. The
// direct tests use no fixture; the fixture tests at the end create their tweens first and then
// advance time with Frames.
constexpr double kPi = 3.14159265358979323846;

// Four parabolas that meet at height 1, at t = 1/2.75, 2/2.75 and 2.5/2.75; n is 2.75 squared,
// which brings the first one to 1 exactly at its end. The added constants are the lowest points of
// the later hops. At t = 0.5 the second piece applies: 7.5625 * (0.5 - 0.54545)^2 + 0.75 =
// 0.765625. Expects t in 0..1.
double OutBounce(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
  if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
  return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

// Works in double, so nearly all of the difference measured comes from the float side. The
// formulas are no reference for the ends themselves: InExpo at 0 gives 2^-10, about 0.00098, where
// EvaluateEase has to return 0.
double Reference(TweenEase e, double t) {
  const double s = 1.70158;
  switch (e) {
    case TweenEase::Linear: return t;
    case TweenEase::InQuad: return t * t;
    case TweenEase::OutQuad: return t * (2 - t);
    case TweenEase::InOutQuad: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case TweenEase::InCubic: return t * t * t;
    case TweenEase::OutCubic: return std::pow(t - 1, 3) + 1;
    case TweenEase::InOutCubic: return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case TweenEase::InQuart: return std::pow(t, 4);
    case TweenEase::OutQuart: return 1 - std::pow(t - 1, 4);
    case TweenEase::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4);
    case TweenEase::InQuint: return std::pow(t, 5);
    case TweenEase::OutQuint: return 1 + std::pow(t - 1, 5);
    case TweenEase::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5);
    case TweenEase::InSine: return 1 - std::cos(t * kPi / 2);
    case TweenEase::OutSine: return std::sin(t * kPi / 2);
    case TweenEase::InOutSine: return 0.5 * (1 - std::cos(kPi * t));
    case TweenEase::InExpo: return std::pow(2, 10 * (t - 1));
    case TweenEase::OutExpo: return 1 - std::pow(2, -10 * t);
    case TweenEase::InOutExpo: return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
    case TweenEase::InCirc: return 1 - std::sqrt(1 - t * t);
    case TweenEase::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case TweenEase::InOutCirc:
      return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * t * t)) : 0.5 * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
    case TweenEase::InBounce: return 1 - OutBounce(1 - t);
    case TweenEase::OutBounce: return OutBounce(t);
    case TweenEase::InOutBounce: return t < 0.5 ? 0.5 * (1 - OutBounce(1 - 2 * t)) : 0.5 * (1 + OutBounce(2 * t - 1));
    case TweenEase::InBack: return t * t * ((s + 1) * t - s);
    case TweenEase::OutBack: return (t - 1) * (t - 1) * ((s + 1) * (t - 1) + s) + 1;
    // u runs over 0..2, and subtracting 2 maps the second half to -1..0; both halves give 0.5 in
    // the middle. At t = 0.25, u is 0.5 and the result about -0.0997, so values below the start
    // are correct here.
    case TweenEase::InOutBack: {
      const double s2 = s * 1.525;
      double u = 2 * t;
      if (u < 1) return 0.5 * (u * u * ((s2 + 1) * u - s2));
      u -= 2;
      return 0.5 * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    // q is a quarter period, so at t = 1 (u = 0) the sine stands at -1 and the result at 1.
    case TweenEase::InElastic: {
      const double p = 0.3, q = p / 4, u = t - 1;
      return -(std::pow(2, 10 * u) * std::sin((u - q) * 2 * kPi / p));
    }
    case TweenEase::OutElastic: {
      const double p = 0.3, q = p / 4;
      return std::pow(2, -10 * t) * std::sin((t - q) * 2 * kPi / p) + 1;
    }
    // u runs over -1..1. At u = 0 the first formula would give -0.5 * -1 and the second gives 0.5
    // * -1 + 1, both 0.5, so the halves join without a step.
    case TweenEase::InOutElastic: {
      const double p = 0.45, q = p / 4, u = 2 * t - 1;
      if (u < 0) return -0.5 * std::pow(2, 10 * u) * std::sin((u - q) * 2 * kPi / p);
      return 0.5 * std::pow(2, -10 * u) * std::sin((u - q) * 2 * kPi / p) + 1;
    }
    // NaN fails the comparison in EXPECT_NEAR, so an easing number without a case above shows up
    // as a failure.
    default: return std::nan("");
  }
}
}  // namespace

TEST(TweenEase, StandardFormulasAtSamplePoints) {
  // 0.5 is where the InOut formulas change branch; t < 0.5 sends it to the second half.
  const double points[] = {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9};
  for (int e = 1; e <= 31; ++e) {
    const TweenEase ease = static_cast<TweenEase>(e);
    for (double t : points) {
      SCOPED_TRACE(testing::Message() << "ease " << e << " at " << t);
      EXPECT_NEAR(EvaluateEase(ease, static_cast<float>(t)), Reference(ease, t), 2e-5);
    }
  }
}

// The ends are exact, so a finished tween lands exactly on its value.
TEST(TweenEase, EndsAreExact) {
  // Starts at 0 and runs to the count, so it also covers the easings that have no reference
  // formula.
  for (int e = 0; e < kTweenEaseCount; ++e) {
    const TweenEase ease = static_cast<TweenEase>(e);
    SCOPED_TRACE(e);
    EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 1.0f), EaseEndsAtStart(ease) ? 0.0f : 1.0f);
    EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f);  // clamped
  }
}

TEST(TweenEase, UnsetIsLinearAndNumbersAreStable) {
  EXPECT_EQ(EvaluateEase(TweenEase::Unset, 0.3f), 0.3f);
  EXPECT_EQ(TweenEaseFromInt(7), TweenEase::InOutCubic);
  EXPECT_EQ(TweenEaseFromInt(2), TweenEase::OutQuad);
  EXPECT_EQ(TweenEaseFromInt(29), TweenEase::InElastic);
  // A number outside the enum falls back to Linear, not to Unset.
  EXPECT_EQ(TweenEaseFromInt(99), TweenEase::Linear);
  // Pins the upper limit of the sample loop, which stops at 31, just before Spring.
  EXPECT_EQ(static_cast<int>(TweenEase::Spring), 32);
}

TEST(TweenEase, OvershootShapesBackAndElastic) {
  // Back: the overshoot scales the swing past the end.
  const float small = EvaluateEase(TweenEase::OutBack, 0.7f, {.overshoot = 1});
  // With the default constant the reference formula gives about 1.080 at 0.7, so this point lies
  // in the part of the curve beyond the end.
  const float large = EvaluateEase(TweenEase::OutBack, 0.7f, {.overshoot = 2});
  EXPECT_GT(small, 1.0f);
  EXPECT_GT(large, small);
  // Elastic: amplitude 2 (the period's own phase shifts too): reference with a = 2.
  const double a = 2, p = 0.3, q = p / (2 * kPi) * std::asin(1 / a), t = 0.2;
  // asin(1/2) is a twelfth of a turn, so q = 0.3 / 12 = 0.025, which keeps the start at 0: 2 *
  // sin(-30 degrees) + 1. With a = 1 the same formula gives the p / 4 used in Reference. Here ref
  // = 2 * 0.25 * sin(420 degrees) + 1, about 1.433.
  const double ref = a * std::pow(2, -10 * t) * std::sin((t - q) * 2 * kPi / p) + 1;
  EXPECT_NEAR(EvaluateEase(TweenEase::OutElastic, static_cast<float>(t), {.overshoot = 2, .period = 0.3f}), ref, 1e-5);
}

// Spring overshoots and settles; shake and punch swing about the start and end there.
TEST(TweenEase, SpringShakePunchShapes) {
  float maxSpring = 0, maxShake = 0, minShake = 0, maxPunch = 0;
  for (int i = 1; i < 100; ++i) {
    const float t = i / 100.0f;
    maxSpring = std::max(maxSpring, EvaluateEase(TweenEase::Spring, t));
    maxShake = std::max(maxShake, EvaluateEase(TweenEase::Shake, t));
    minShake = std::min(minShake, EvaluateEase(TweenEase::Shake, t));
    maxPunch = std::max(maxPunch, EvaluateEase(TweenEase::Punch, t));
  }
  EXPECT_GT(maxSpring, 1.05f);
  EXPECT_GT(maxShake, 0.5f);
  // minShake starts at 0, so this holds only if the shake really swings to the negative side.
  EXPECT_LT(minShake, -0.2f);
  EXPECT_NEAR(maxPunch, 1.0f, 0.03f);
  EXPECT_NEAR(EvaluateEase(TweenEase::Shake, 0.99f), 0.0f, 0.001f);
}

TEST(TweenEase, CustomCurve) {
  // Up to 1 at the middle and back to 0: the curve's own ends count.
  EaseCurve hump = EaseCurve::Smooth({{0, 0}, {0.5f, 1}, {1, 0}});
  EXPECT_EQ(EvaluateEase(TweenEase::Curve, 0.5f, {}, &hump), 1.0f);
  EXPECT_EQ(EvaluateEase(TweenEase::Curve, 1.0f, {}, &hump), 0.0f);
  // Straight lines between the keys would give exactly 0.5; more than that shows the rounded hump.
  EXPECT_GT(EvaluateEase(TweenEase::Curve, 0.25f, {}, &hump), 0.5f);
  // Straight keys with matching tangents reproduce the line.
  EaseCurve line{{0, 0, 1, 1}, {1, 1, 1, 1}};
  EXPECT_NEAR(line.Evaluate(0.37f), 0.37f, 1e-6);
  EXPECT_NEAR(EaseCurve().Evaluate(0.8f), 0.8f, 1e-6);
  // Unsorted keys are sorted; a bad key is dropped with an error.
  LogCapture capture;
  // The log names the key by its place in the list as passed, before sorting, hence key 1. A NaN
  // time has no place in any order, so it must go before the keys are sorted.
  EaseCurve messy{{1, 2, 0, 0}, {std::nanf(""), 5, 0, 0}, {0, 1, 0, 0}};
  EXPECT_EQ(capture.Count(LogLevel::Error, "key 1"), 1);
  ASSERT_EQ(messy.keys().size(), 2u);
  // Sorted, the keys are (0, 1) and (1, 2); times outside them take the value of the nearer end
  // key.
  EXPECT_EQ(messy.Evaluate(-1), 1.0f);
  EXPECT_EQ(messy.Evaluate(5), 2.0f);
}

class TweenEaseDriven : public korrin_test::TweenTest {};

TEST_F(TweenEaseDriven, TweenUsesItsEaseAndCurve) {
  SceneObject* o = Obj();
  TweenDescr cubic = Tweens::value(*o, 0.0f, 10.0f, 0.25f).setEase(TweenEase::InOutCubic);
  TweenDescr curve = Tweens::value(*o, 0.0f, 10.0f, 0.25f).setEase(EaseCurve::Smooth({{0, 0}, {0.5f, 1}, {1, 0}}));
  TweenDescr unset = Tweens::value(*o, 0.0f, 10.0f, 0.25f);
  TweenDescr back = Tweens::value(*o, 0.0f, 10.0f, 0.25f).setEase(28).setOvershoot(2);
  // Four steps of 1/64 s are 0.0625 s of the 0.25 s duration.
  Frames(4);  // p = 0.25
  EXPECT_NEAR(cubic.value().x, 10 * EvaluateEase(TweenEase::InOutCubic, 0.25f), 1e-5);
  EXPECT_GT(curve.value().x, 5.0f);
  EXPECT_FLOAT_EQ(unset.value().x, 2.5f);
  EXPECT_EQ(unset.ease(), TweenEase::Unset);
  EXPECT_EQ(back.ease(), TweenEase::InOutBack);
  EXPECT_NEAR(back.value().x, 10 * EvaluateEase(TweenEase::InOutBack, 0.25f, {.overshoot = 2}), 1e-5);
  // Sixteen frames in all, the full duration; the curve tween ends on time although its curve
  // finishes at 0.
  Frames(12);
  EXPECT_FALSE(curve.alive());
}

// The update handles four neighbouring tweens with the same easing at once; a tween must get the
// same value, to the bit, as when it is updated on its own.
TEST_F(TweenEaseDriven, GroupedAndSingleUpdatesAgreeExactly) {
  const TweenEase eases[] = {TweenEase::Linear,   TweenEase::InQuad,   TweenEase::OutQuad,  TweenEase::InOutQuad,
                             TweenEase::InCubic,  TweenEase::OutCubic, TweenEase::InOutCubic, TweenEase::InQuart,
                             TweenEase::OutQuart, TweenEase::InOutQuart, TweenEase::InQuint, TweenEase::OutQuint,
                             TweenEase::InOutQuint};
  SceneObject* o = Obj();
  for (TweenEase ease : eases) {
    SCOPED_TRACE(static_cast<int>(ease));
    // The previous easing's tweens loop without end and would otherwise still stand among the new
    // ones.
    Tweens::cancelAll();
    // Four alike (one group), then the same four broken up by a fifth of another easing.
    std::vector<TweenDescr> grouped, single;
    // Starts and durations (0.30 to 0.33 s) differ, so the four members of a group have different
    // progress and turn round at different times.
    for (int i = 0; i < 4; ++i)
      grouped.push_back(Tweens::value(*o, Vec3{0.1f * i, -2, 5}, Vec3{3, 0.7f, -1}, 0.3f + 0.01f * i).setEase(ease)
                            .setLoopPingPong(-1));
    for (int i = 0; i < 4; ++i) {
      // The first single follows the grouped four as a fifth, then comes this breaker, then three
      // alike, so no further four stand together. Its 1 s spans the 60 frames compared below.
      if (i == 1) Tweens::value(*o, 0.0f, 1.0f, 1.0f).setEase(TweenEase::InSine);
      single.push_back(Tweens::value(*o, Vec3{0.1f * i, -2, 5}, Vec3{3, 0.7f, -1}, 0.3f + 0.01f * i).setEase(ease)
                           .setLoopPingPong(-1));
    }
    // One second covers three leg ends even for the slowest tween (3 * 0.33 = 0.99 s), so both
    // directions and the turns are compared.
    for (int frame = 0; frame < 60; ++frame) {
      Frames(1, 1.0 / 60);
      for (int i = 0; i < 4; ++i) {
        const Vec3 a = grouped[static_cast<size_t>(i)].value(), b = single[static_cast<size_t>(i)].value();
        ASSERT_EQ(a.x, b.x) << "frame " << frame << " tween " << i;
        ASSERT_EQ(a.y, b.y);
        ASSERT_EQ(a.z, b.z);
      }
    }
  }
}
