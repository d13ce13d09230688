#pragma once
// Text layout for labels: UTF-8 text (optionally with rich-text tags) broken into lines inside a
// rectangle and placed glyph by glyph, with no GL involved.
//
// Rich text tags (when enabled): <b> ... </b> bold; <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>
// (quotes around the value allowed), nested. A tag colour replaces the label colour's red, green and
// blue; alphas multiply, so fading the label fades tagged runs too. Anything else, including a
// malformed tag, is shown as written.
//
// Metrics come from a FontFace at an exact pixel size: a label's font size (canvas units) times its
// pixels per unit, rounded. Glyphs are therefore baked at the size they are drawn.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

class Texture;

// A glyph's box in pixels relative to the pen on the baseline (y up), its atlas region and advance.
struct GlyphBox {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
  float advance = 0.0f;
};

// A font at any pixel size. The renderer's fonts are adapted to it (DefaultFontFace); tests give
// their own with simple metrics.
class FontFace {
 public:
  virtual ~FontFace() = default;
  // False when the font has no such glyph.
  virtual bool Glyph(uint32_t codepoint, int pixelSize, GlyphBox& out) = 0;
  virtual float Kerning(uint32_t left, uint32_t right, int pixelSize) = 0;
  virtual float LineHeight(int pixelSize) = 0;  // baseline to baseline
  virtual float Ascent(int pixelSize) = 0;      // above the baseline, positive
  virtual float Descent(int pixelSize) = 0;     // below the baseline, negative
  // The atlas the glyph uv refer to; null when there is none (metrics only).
  virtual const Texture* Atlas(int pixelSize) = 0;
  // Changes when the atlas of that size was rebuilt so that earlier glyph uv are stale.
  virtual uint32_t AtlasRevision(int /*pixelSize*/) { return 0; }
};

// The faces labels use when they name none: the renderer's regular and bold fonts when the render
// library is linked, else whatever was set here (null: labels lay out and draw nothing).
FontFace* DefaultFontFace(bool bold = false);
void SetDefaultFontFaces(FontFace* regular, FontFace* bold);

enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };
// What happens to text that does not fit: drawn anyway; whole lines (and, without wrapping, glyphs
// past the right edge) dropped; dropped with an ellipsis ending the last line shown.
enum class TextOverflow : uint8_t { Overflow, Truncate, Ellipsis };

struct TextSettings {
  float fontSize = 36.0f;      // local units (canvas units for a label on a canvas)
  float pixelsPerUnit = 1.0f;  // screen pixels per local unit
  Rect rect{};                 // local units
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wordWrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  float lineSpacing = 1.0f;  // multiplies the font's line height
  bool richText = false;
  bool bold = false;
  Color color = Color::white();

  friend bool operator==(const TextSettings& a, const TextSettings& b);
};

struct LaidGlyph {
  Vec2 min, max;  // local units
  Vec2 uvMin, uvMax;
  Color color;
  uint32_t codepoint = 0;
  bool bold = false;
  bool tagged = false;  // coloured by a tag (else by the settings' colour)
};

struct TextLine {
  int firstChar = 0, endChar = 0;  // into chars(): the characters shown on the line
  float width = 0.0f;              // local units, trailing spaces not counted (ellipsis included)
  float baseline = 0.0f;           // local y
  float x = 0.0f;                  // local x of the line's start after alignment
  bool ellipsis = false;
};

class TextLayout {
 public:
  struct Char {
    uint32_t codepoint;
    Color color;
    bool bold;
    bool tagged;
  };

  TextLayout();

  void Build(std::string_view text, const TextSettings& settings, FontFace* regular, FontFace* bold);

  const std::vector<LaidGlyph>& glyphs() const { return glyphs_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  // The text's characters after tags were taken out, with their style.
  const std::vector<Char>& chars() const { return chars_; }
  int pixelSize() const { return pixelSize_; }
  // Width of the longest line and height of all lines, unwrapped by the rect's height.
  Vec2 preferredSize() const { return preferredSize_; }
  // Some text was dropped by Truncate or Ellipsis.
  bool truncated() const { return truncated_; }
  // The characters of line i (without tags); for tests and tools (allocates).
  std::u32string LineText(size_t i) const;

 private:
  void Parse(std::string_view text, const TextSettings& s);
  float Advance(size_t i, FontFace* regular, FontFace* bold);
  float Kern(size_t i, FontFace* regular, FontFace* bold);
  FontFace* FaceOf(size_t i, FontFace* regular, FontFace* bold) const;

  std::vector<Char> chars_;
  std::vector<GlyphBox> boxes_;
  std::vector<TextLine> lines_;
  std::vector<LaidGlyph> glyphs_;
  int pixelSize_ = 0;
  float ppu_ = 1.0f;
  Vec2 preferredSize_{};
  bool truncated_ = false;
};

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes decode as U+FFFD.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace korrin
