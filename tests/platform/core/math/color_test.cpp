/*
 * Checks the Color type: conversion between RGB and HSV, component arithmetic, blending and
 * exchange with Vec4. The first test pins RGBToHSV to known values, and the second feeds its
 * output back through HSVToRGB and then runs the pair the other way. That order matters when
 * reading failures, since a wrong table value points at RGBToHSV itself. The tests share no state,
 * and hue is a fraction of a turn from 0 up to but not including 1.
 */
#include <gtest/gtest.h>

#include "korrin/core/math.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

TEST(Color, RGBToHSVKnownValues) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  // Saturation is (max - min) / max, so {0.5, 0.25, 0.25} gives 0.25 / 0.5 = 0.5. Hue for a red
  // maximum is (g - b) / (max - min) / 6, so {2, 1, 0} gives 1/2/6 = 1/12. A negative result wraps
  // by one turn: blue 0.001 gives -0.000167, reported as 0.99983335.
  const Case cases[] = {
      {Color::red(), 0, 1, 1},
      {Color::yellow(), 1.0f / 6.0f, 1, 1},
      {Color::green(), 1.0f / 3.0f, 1, 1},
      {Color::cyan(), 0.5f, 1, 1},
      {Color::blue(), 2.0f / 3.0f, 1, 1},
      {Color::magenta(), 5.0f / 6.0f, 1, 1},
      {Color::grey(), 0, 0, 0.5f},
      {Color::black(), 0, 0, 0},
      {{0.5f, 0.25f, 0.25f, 1}, 0, 0.5f, 0.5f},
      {{1, 0, 0.001f, 1}, 0.99983335f, 1, 1},  // just below red again: hue stays under 1
      {{2, 1, 0, 1}, 1.0f / 12.0f, 1, 2},       // HDR value above 1
  };
  for (const Case& c : cases) {
    // The starting -1 lies outside the expected results, so an output that is left unwritten fails
    // the checks.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
}

TEST(Color, HSVRoundTrip) {
  const Color colours[] = {Color::red(),          Color::yellow(),       Color::cyan(),
                           Color::magenta(),      {0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.1f, 0.5f, 1},
                           {0.3f, 0.3f, 0.2f, 1}, {0.05f, 0.8f, 0.7f, 1}, {1, 1, 1, 1}};
  for (Color c : colours) {
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    // Colours are compared, not hues, because a grey or white has no hue of its own to recover.
    EXPECT_TRUE(Near(Color::HSVToRGB(h, s, v), c)) << h << " " << s << " " << v;
  }
  // and the other way, across every hue sector
  for (int i = 0; i < 12; ++i) {
    // Steps of 1/12 put two samples in each sixth of the hue circle. The offset keeps them off the
    // sector borders, and the largest, 11/12 + 0.01 = 0.927, stays under 1, so h2 can be compared
    // without wrapping.
    const float h = i / 12.0f + 0.01f;
    const Color c = Color::HSVToRGB(h, 0.7f, 0.9f);
    float h2, s2, v2;
    Color::RGBToHSV(c, h2, s2, v2);
    EXPECT_NEAR(h2, h, 1e-5f);
    EXPECT_NEAR(s2, 0.7f, 1e-5f);
    EXPECT_NEAR(v2, 0.9f, 1e-5f);
  }
}

TEST(Color, HSVToRGBWrapsHueAndClampsWithoutHdr) {
  EXPECT_TRUE(Near(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green()));
  // 4/3 and -2/3 each differ from 1/3 by one whole turn, so both must land on green.
  EXPECT_TRUE(Near(Color::HSVToRGB(1.0f + 1.0f / 3.0f, 1, 1), Color::green()));
  EXPECT_TRUE(Near(Color::HSVToRGB(-2.0f / 3.0f, 1, 1), Color::green()));
  EXPECT_TRUE(Near(Color::HSVToRGB(0, 1, 2, true), {2, 0, 0, 1}));
  EXPECT_TRUE(Near(Color::HSVToRGB(0, 1, 2, false), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Color::HSVToRGB(0.3f, 0, 0.25f), {0.25f, 0.25f, 0.25f, 1}));
  // the hue-flip used for a "negative" colour: red becomes cyan
  float h, s, v;
  Color::RGBToHSV(Color::red(), h, s, v);
  EXPECT_TRUE(Near(Color::HSVToRGB(std::fmod(h + 0.5f, 1.0f), s, v), Color::cyan()));
}

TEST(Color, ArithmeticLerpAndVec4) {
  const Color a{0.2f, 0.4f, 0.6f, 1.0f};
  EXPECT_TRUE(Near(a * 0.5f, {0.1f, 0.2f, 0.3f, 0.5f}));
  EXPECT_TRUE(Near(0.5f * a, a * 0.5f));
  EXPECT_TRUE(Near(a * Color{0.5f, 0, 1, 0.5f}, {0.1f, 0, 0.6f, 0.5f}));
  EXPECT_TRUE(Near(a + a - a, a));
  EXPECT_TRUE(Near(a / 2.0f, a * 0.5f));
  Color b = a;
  b *= Color::red();
  EXPECT_TRUE(Near(b, {0.2f, 0, 0, 1}));
  EXPECT_TRUE(Near(Color::Lerp(Color::black(), Color::white(), 0.25f), {0.25f, 0.25f, 0.25f, 1}));
  EXPECT_TRUE(Near(Color::Lerp(Color::black(), Color::white(), 4.0f), Color::white()));
  // Unclamped t = 2 doubles the step from clear: 0 + 2 * 0.5 = 1 for the colour channels and 0 + 2
  // * 1 = 2 for alpha.
  EXPECT_TRUE(Near(Color::LerpUnclamped(Color::clear(), Color::grey(), 2.0f), {1, 1, 1, 2}));
  const Vec4 v = a;
  EXPECT_EQ(v, (Vec4{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_EQ(ToVec4(a), v);
  EXPECT_EQ(Color::FromVec4(v), a);
  EXPECT_EQ(FromVec4(v), a);
  EXPECT_EQ(a.WithAlpha(0.0f), (Color{0.2f, 0.4f, 0.6f, 0.0f}));
  // Colour equality has a small tolerance: alpha off by 0.000001 still matches, off by 0.0001 does
  // not.
  EXPECT_EQ(a, (Color{0.2f, 0.4f, 0.6f, 1.000001f}));
  EXPECT_NE(a, (Color{0.2f, 0.4f, 0.6f, 1.0001f}));
  EXPECT_EQ(Color{}, Color::clear());
}

}  // namespace
}  // namespace korrin
