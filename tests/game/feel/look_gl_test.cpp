// A level with a palette of its own, drawn through the real renderer: its backdrop, floor, walls
// and blocks show the palette's colours, shaded but not changed in hue, and a hit block shows the
// colour of its new health; every number of the default palette stands out from its block as
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../platform/ui/ui_gl_support.hpp"  // OpenOffscreen
#include "../turn/turn_fixture.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/render_system.hpp"

using namespace korrin;

namespace {

class LookDraw : public turn_test::TurnTest {
 protected:
  static constexpr int kW = 270, kH = 480;

  bool Open() {
    rs = korrin_test::OpenOffscreen(engine, kW, kH, why);
    return rs != nullptr;
  }
  Color At(Vec3 world) {
    const Vec3 s = field.camera->WorldToScreenPoint(world);
    return PixelOf(pixels, width, height, static_cast<int>(s.x), static_cast<int>(s.y));
  }
  void Grab() { rs->ReadPixels(pixels, width, height); }

  RenderSystem* rs = nullptr;
  std::string why;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

// `got` is `want` lit by some light in [0.45, 1.15]: the same hue and saturation, any brightness
// the shading gives a face.
::testing::AssertionResult Shaded(Color got, Color want, float* brightness = nullptr) {
  const float dot = got.r * want.r + got.g * want.g + got.b * want.b;
  const float k = dot / (want.r * want.r + want.g * want.g + want.b * want.b);
  if (brightness) *brightness = k;
  const float er = got.r - k * want.r, eg = got.g - k * want.g, eb = got.b - k * want.b;
  const float off = std::sqrt(er * er + eg * eg + eb * eb);
  if (k > 0.45f && k < 1.15f && off < 0.08f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") is not a shade of (" << want.r
                                       << ", " << want.g << ", " << want.b << "): brightness " << k << ", off by " << off;
}

TEST_F(LookDraw, TheFrameShowsTheLevelsPalette) {
  if (!Open()) KORRIN_NO_GL_CONTEXT(why);
  Screen::SetSize(kW, kH);
  PlayfieldDesc d;
  d.colours.background = {0.85f, 0.25f, 0.75f, 1};
  d.colours.floor = {0.35f, 0.85f, 0.35f, 1};
  d.colours.wall = {0.25f, 0.35f, 0.9f, 1};
  d.colours.blockRamp = {{0.95f, 0.55f, 0.1f, 1}, {0.2f, 0.75f, 0.85f, 1}};
  d.blocks = {{1, 3, 2}};
  Build(d);
  Step(2);
  Grab();
  // The backdrop, in the top corner above the field, is the clear colour as it stands.
  const Color sky = PixelOf(pixels, width, height, 3, height - 3);
  EXPECT_NEAR(sky.r, d.colours.background.r, 0.02f);
  EXPECT_NEAR(sky.g, d.colours.background.g, 0.02f);
  EXPECT_NEAR(sky.b, d.colours.background.b, 0.02f);
  float floorLight = 0, topLight = 0;
  EXPECT_TRUE(Shaded(At(field.CellPosition(4, 4)), d.colours.floor, &floorLight)) << "an empty cell of an even column";
  EXPECT_TRUE(Shaded(At(field.CellPosition(5, d.rows - 1) + Vec3{0, d.blockSize, 0.7f}), d.colours.wall)) << "the far wall's top";
  // Near a corner of the block's top face, beside its number.
  SceneObject& block = *field.blocks[0];
  const Vec3 corner = block.transform().position() + Vec3{0.33f, 0.5f, 0.33f} * d.blockSize;
  EXPECT_TRUE(Shaded(At(corner), d.colours.blockRamp[1], &topLight)) << "two points";
  // Floor and block tops face the same light; no edge's shadow lies over the open floor.
  EXPECT_NEAR(floorLight, topLight, 0.05f);

  block.RequireComponent<Enemy>().Hit();
  RunFor(1);  // past the hit's blink and shake
  Grab();
  EXPECT_TRUE(Shaded(At(corner), d.colours.blockRamp[0])) << "one point left";
}

// Relative luminance of a displayed colour and the contrast ratio of two of them.
float Luminance(Color c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

TEST_F(LookDraw, EveryNumberOfTheDefaultRampStandsOutFromItsBlock) {
  constexpr int kBigW = 540, kBigH = 960;
  rs = korrin_test::OpenOffscreen(engine, kBigW, kBigH, why);
  if (!rs) KORRIN_NO_GL_CONTEXT(why);
  Screen::SetSize(kBigW, kBigH);
  PlayfieldDesc d;
  const int steps = static_cast<int>(d.colours.blockRamp.size());
  for (int i = 0; i < steps; ++i) d.blocks.push_back({i % d.columns, 2 + 2 * (i / d.columns), static_cast<float>(i + 1)});
  Build(d);
  Step(2);
  Grab();
  for (int i = 0; i < steps; ++i) {
    SCOPED_TRACE("a block of " + std::to_string(i + 1));
    // The top face's middle, where the number is: its face colour is the most common luminance
    // there, the number's the one farthest from it.
    const Vec3 top = field.blocks[static_cast<size_t>(i)]->transform().position() + Vec3{0, 0.5f * d.blockSize, 0};
    const Vec3 a = field.camera->WorldToScreenPoint(top + Vec3{-0.3f, 0, -0.3f} * d.blockSize);
    const Vec3 b = field.camera->WorldToScreenPoint(top + Vec3{0.3f, 0, 0.3f} * d.blockSize);
    std::vector<float> lum;
    for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
      for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x)
        lum.push_back(Luminance(PixelOf(pixels, width, height, x, y)));
    ASSERT_GT(lum.size(), 100u);
    std::vector<float> sorted = lum;
    std::sort(sorted.begin(), sorted.end());
    // The face fills most of the square, so its luminance is the median.
    const float face = sorted[sorted.size() / 2];
    float ink = face;
    for (float l : lum)
      if (Contrast(l, face) > Contrast(ink, face)) ink = l;
    EXPECT_GE(Contrast(ink, face), 3.0f) << "face " << face << ", number " << ink;
  }
}

}  // namespace
