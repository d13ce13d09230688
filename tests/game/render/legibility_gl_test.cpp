// Block numbers read on a phone: the built-in pack's 60-block level drawn at 540 x 960, the height
// in pixels of every number on the front rows measured in the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../platform/ui/ui_gl_support.hpp"  // OpenOffscreen
#include "../turn/turn_fixture.hpp"
#include "game/levels/LevelFile.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/render_system.hpp"

using namespace korrin;

namespace {

// Relative luminance of a displayed colour and the contrast ratio of two of them.
float Luminance(Color c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

struct Measure {
  int number = 0;  // rows of the face holding a pixel of the number
  int face = 0;    // rows of the face measured
};

// In the inner rectangle of a block's top face (90 % of it, clear of the edges), the rows that
// hold a pixel of its number: one standing out 1.5 : 1 from the face, whose luminance is the
// most common there.
Measure NumberHeight(const std::vector<uint8_t>& pixels, int width, int height, const Camera& cam, Vec3 top, float size) {
  Vec3 corners[4];
  for (int k = 0; k < 4; ++k)
    corners[k] = cam.WorldToScreenPoint(top + Vec3{k & 1 ? 0.45f : -0.45f, 0, k & 2 ? 0.45f : -0.45f} * size);
  // The face is a trapezoid on screen (corners 0 and 2 on one side edge, 1 and 3 on the other):
  // its inner rectangle lies between the inner ends of the side edges.
  const float rightEnd[2] = {std::max(corners[0].x, corners[2].x), std::max(corners[1].x, corners[3].x)};
  const float leftEnd[2] = {std::min(corners[0].x, corners[2].x), std::min(corners[1].x, corners[3].x)};
  const int left = corners[0].x < corners[1].x ? 0 : 1;  // the edge on the left of the screen
  const float x0 = rightEnd[left] + 1, x1 = leftEnd[1 - left] - 1;
  const float y0 = std::min(std::min(corners[0].y, corners[1].y), std::min(corners[2].y, corners[3].y)) + 1;
  const float y1 = std::max(std::max(corners[0].y, corners[1].y), std::max(corners[2].y, corners[3].y)) - 1;
  std::vector<float> lum;
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
      lum.push_back(Luminance(PixelOf(pixels, width, height, x, y)));
  if (lum.size() < 50) return {};
  std::vector<float> sorted = lum;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const float face = sorted[sorted.size() / 2];
  int lowest = -1, highest = -1;
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
      if (Contrast(Luminance(PixelOf(pixels, width, height, x, y)), face) >= 1.5f) {
        if (lowest < 0) lowest = y;
        highest = y;
      }
  return {lowest < 0 ? 0 : highest - lowest + 1, static_cast<int>(y1) - static_cast<int>(y0) + 1};
}

class Legibility : public turn_test::TurnTest {};

// 12 px at 540 x 960 is about 2 mm of a phone's screen held at arm's length: the size of the
// smallest text a phone's own interface shows.
TEST_F(Legibility, FrontRowNumbersStandTwelvePixelsTallAt540By960) {
  constexpr int kW = 540, kH = 960;
  constexpr int kMinPixels = 12;
  std::string why;
  RenderSystem* rs = korrin_test::OpenOffscreen(engine, kW, kH, why);
  if (!rs) KORRIN_NO_GL_CONTEXT(why);
  Screen::SetSize(kW, kH);
  const LevelDesc* level = nullptr;
  for (const LevelDesc& l : BuiltInLevelPack().levels)
    if (l.field.blocks.size() == 60) level = &l;
  ASSERT_NE(level, nullptr) << "the built-in pack has no 60-block level";
  Build(level->field);
  Step(2);
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  rs->ReadPixels(pixels, width, height);
  // The two rows nearest the player that hold blocks.
  std::vector<int> rows;
  for (const PlayfieldBlock& b : level->field.blocks) rows.push_back(b.row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  ASSERT_GE(rows.size(), 2u);
  int measured = 0;
  for (size_t i = 0; i < level->field.blocks.size(); ++i) {
    const PlayfieldBlock& b = level->field.blocks[i];
    if (b.row != rows[0] && b.row != rows[1]) continue;
    SCOPED_TRACE("block at column " + std::to_string(b.column) + ", row " + std::to_string(b.row));
    const Vec3 top = field.blocks[i]->transform().position() + Vec3{0, 0.5f * desc.blockSize, 0};
    const Measure m = NumberHeight(pixels, width, height, *field.camera, top, desc.blockSize);
    EXPECT_GE(m.number, kMinPixels);
    EXPECT_LT(m.number, m.face) << "the number lies within its face, clear of the face's edges";
    ++measured;
  }
  EXPECT_GE(measured, 2);
}

}  // namespace
