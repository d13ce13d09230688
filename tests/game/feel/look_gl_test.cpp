// A level with a palette of its own, drawn through the real renderer: its backdrop, floor, walls
// and blocks show the palette's colours, shaded but not changed in hue, and a hit block shows the
// colour of its new health.
#include <gtest/gtest.h>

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
  EXPECT_TRUE(Shaded(At(field.CellPosition(5, 4)), d.colours.floor, &floorLight)) << "an empty cell";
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

}  // namespace
