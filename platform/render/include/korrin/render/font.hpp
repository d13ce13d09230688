#pragma once
// Fonts: TrueType outlines (the DejaVu faces by default) rasterised with stb_truetype into one
// glyph atlas per pixel size, so text drawn at N pixels is baked at exactly N pixels and stays
// crisp at every size. Metrics and glyph boxes need no GL; the atlases upload lazily when the
// renderer draws them.
//
// Atlases: printable ASCII is baked when a size is first used; any other glyph is rasterised and
// packed the first time Glyph() asks for it. Should an atlas fill up it doubles in size, which
// changes the UVs of glyphs handed out before: AtlasRevision() grows then, and text built with
// older glyph quads must fetch them again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

class Texture;

struct GlyphQuad {
  Vec2 min, max;  // pixels relative to the pen on the baseline, y up
  Vec2 uvMin, uvMax;
  float advance = 0.0f;  // pen movement in pixels
};

class Font {
 public:
  // Loads a TrueType file; throws std::runtime_error naming the file when it cannot be read or
  // is not a font.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // DejaVu Sans (regular or bold), loaded on first use and kept for the program's life.
  static Font& Default(bool bold = false);

  const std::string& path() const { return path_; }

  // Atlas texture for glyphs baked at exactly `pixelSize` (clamped to 1..512; cached per size).
  // The texture is R8: coverage in the red channel (OverlayMode::Glyph).
  const Texture& Atlas(int pixelSize);
  // Fills `out` for the codepoint at `pixelSize`; false when the font has no such glyph (draw
  // the replacement, U+FFFD or '?', whose quad `out` then holds).
  bool Glyph(uint32_t codepoint, int pixelSize, GlyphQuad& out);
  // Extra pen movement between two codepoints, in pixels (usually zero or negative).
  float Kerning(uint32_t left, uint32_t right, int pixelSize) const;
  // Baseline-to-baseline distance.
  float LineHeight(int pixelSize) const;
  // Above the baseline (positive) / below it (negative), in pixels.
  float Ascent(int pixelSize) const;
  float Descent(int pixelSize) const;
  bool HasGlyph(uint32_t codepoint) const;
  // Pen advance of a UTF-8 string on one line, kerning included.
  float MeasureWidth(std::string_view utf8, int pixelSize);
  // Changes when an atlas of that size grew (see above).
  uint32_t AtlasRevision(int pixelSize) const;

 private:
  struct SizeCache;
  SizeCache& Cache(int pixelSize);
  const SizeCache* FindCache(int pixelSize) const;
  float Scale(int pixelSize) const;

  std::string path_;
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  std::vector<std::unique_ptr<SizeCache>> sizes_;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;  // font units
};

// Decodes the next UTF-8 codepoint at `i` and advances it; malformed bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace korrin
