// Fonts: metrics and glyph boxes, without any GL.
#include <gtest/gtest.h>

#include <cmath>

#include "korrin/render/font.hpp"
#include "korrin/render/overlay.hpp"
#include "korrin/render/texture.hpp"

using namespace korrin;

namespace {

TEST(FontTest, MetricsScaleWithThePixelSize) {
  Font& f = Font::Default();
  EXPECT_GT(f.Ascent(32), 0.0f);
  EXPECT_LT(f.Descent(32), 0.0f);
  EXPECT_GE(f.LineHeight(32), f.Ascent(32) - f.Descent(32));
  // DejaVu Sans: the line is about 1.16 em.
  EXPECT_NEAR(f.LineHeight(100), 116.4f, 1.0f);
  EXPECT_NEAR(f.LineHeight(64), 2.0f * f.LineHeight(32), 1e-3f);
}

TEST(FontTest, GlyphBoxesSitOnTheBaseline) {
  Font& f = Font::Default();
  GlyphQuad h, g, space;
  ASSERT_TRUE(f.Glyph('H', 48, h));
  ASSERT_TRUE(f.Glyph('g', 48, g));
  ASSERT_TRUE(f.Glyph(' ', 48, space));
  // A capital stands on the baseline (padding of a pixel aside) and reaches the cap height.
  EXPECT_NEAR(h.min.y, -1.0f, 1.0f);
  EXPECT_NEAR(h.max.y, 0.73f * 48 + 1.0f, 2.0f);
  EXPECT_LT(g.min.y, -5.0f);  // the descender
  EXPECT_GT(h.advance, 0.0f);
  EXPECT_GT(space.advance, 0.0f);
  EXPECT_EQ(space.min, space.max);  // nothing to draw
  EXPECT_LT(h.uvMin.x, h.uvMax.x);
  EXPECT_LT(h.uvMin.y, h.uvMax.y);
}

TEST(FontTest, AtlasIsBakedAtTheRequestedSize) {
  Font& f = Font::Default();
  GlyphQuad small, large;
  f.Glyph('W', 12, small);
  f.Glyph('W', 96, large);
  const float ws = small.max.x - small.min.x - 2.0f, wl = large.max.x - large.min.x - 2.0f;
  EXPECT_NEAR(wl / ws, 8.0f, 1.0f);
  // The atlas pixels under a glyph hold its coverage.
  const Texture& atlas = f.Atlas(96);
  EXPECT_EQ(atlas.format(), TextureFormat::R8);
  float maxCoverage = 0.0f;
  for (int y = static_cast<int>(large.uvMin.y * atlas.height()); y < static_cast<int>(large.uvMax.y * atlas.height()); ++y)
    for (int x = static_cast<int>(large.uvMin.x * atlas.width()); x < static_cast<int>(large.uvMax.x * atlas.width()); ++x)
      maxCoverage = std::max(maxCoverage, atlas.GetPixel(x, y).r);
  EXPECT_GT(maxCoverage, 0.9f);
}

TEST(FontTest, MissingGlyphsReportFalseAndGiveTheReplacement) {
  Font& f = Font::Default();
  GlyphQuad q;
  EXPECT_FALSE(f.HasGlyph(0x10FFFD));
  EXPECT_FALSE(f.Glyph(0x10FFFD, 24, q));
  EXPECT_GT(q.advance, 0.0f);  // the replacement's box
  EXPECT_TRUE(f.Glyph(0x00E9, 24, q));  // é, baked on demand
}

TEST(FontTest, KerningAndMeasuredWidth) {
  Font& f = Font::Default();
  EXPECT_LT(f.Kerning('A', 'V', 40), 0.0f);
  EXPECT_FLOAT_EQ(f.Kerning('H', 'H', 40), 0.0f);
  GlyphQuad a, v;
  f.Glyph('A', 40, a);
  f.Glyph('V', 40, v);
  EXPECT_NEAR(f.MeasureWidth("AV", 40), a.advance + v.advance + f.Kerning('A', 'V', 40), 1e-4f);
  EXPECT_GT(Font::Default(true).MeasureWidth("Score", 40), f.MeasureWidth("Score", 40));  // bold is wider
}

TEST(FontTest, FullAtlasGrowsAndReportsIt) {
  Font f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const int size = 40;
  const uint32_t before = f.AtlasRevision(size);  // 0: not baked yet
  GlyphQuad q;
  f.Glyph('A', size, q);
  const uint32_t baked = f.AtlasRevision(size);
  EXPECT_NE(baked, before);
  const int width = f.Atlas(size).width();
  // Latin extensions, Greek and Cyrillic: more than the first atlas holds.
  for (uint32_t cp = 0x0100; cp < 0x0700; ++cp) f.Glyph(cp, size, q);
  EXPECT_GT(f.Atlas(size).width(), width);
  EXPECT_GT(f.AtlasRevision(size), baked);
  // Glyph quads fetched after the growth point at the right place in the bigger atlas.
  GlyphQuad again;
  f.Glyph('A', size, again);
  EXPECT_LT(again.uvMax.x, 0.5f + 1e-6f);
}

TEST(FontTest, BadFontFilesAreRefusedNamingTheFile) {
  try {
    Font f("/nonexistent/font.ttf");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
  }
  EXPECT_THROW(Font("/etc/hostname"), std::runtime_error);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz\xE2\x82";
  size_t i = 0;
  std::vector<uint32_t> cps;
  while (i < s.size()) cps.push_back(NextCodepoint(s, i));
  const std::vector<uint32_t> want = {'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 'z', 0xFFFD};
  EXPECT_EQ(cps, want);
}

TEST(OverlayBatchTest, CollectsQuadsInOrderWithoutGl) {
  OverlayBatch batch;
  batch.Add(OverlayQuad::FromRect({10, 20, 30, 40}, Color::red()));
  OverlayQuad q = OverlayQuad::FromRect({0, 0, 5, 5});
  q.mode = OverlayMode::RoundedRect;
  batch.Add(q);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch.quads()[0].corners[1], (Vec2{10, 60}));  // top-left
  EXPECT_EQ(batch.quads()[0].corners[3], (Vec2{40, 20}));  // bottom-right
  EXPECT_EQ(batch.quads()[0].params.x, 30.0f);
  EXPECT_EQ(batch.quads()[1].mode, OverlayMode::RoundedRect);
  EXPECT_EQ(batch.drawCalls(), 0);
  batch.Clear();
  EXPECT_EQ(batch.size(), 0u);
}

}  // namespace
