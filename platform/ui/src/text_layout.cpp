/*
 * Turns a UTF-8 string and its settings into lines and positioned glyph quads. Build drives it
 * all: Parse strips the tags into chars_, boxes_ gets one glyph box per character at the same
 * index, lines_ holds index ranges into both, and glyphs_ receives the final quads. Line breaking,
 * cutting and alignment all work on those ranges, so the two arrays must stay the same length.
 * Font metrics come in pixels at pixelSize_ and are divided by ppu_ to get layout units. The
 * default faces are shared by the whole process.
 */
#include "korrin/ui/text_layout.hpp"

#include <cmath>
#include <cstddef>
#include <string>

namespace korrin {

namespace {
FontFace* gRegular = nullptr;
FontFace* gBold = nullptr;
// True once at least one face has been set. Setting both to null clears it, which brings the
// renderer's faces back where they are built in.
bool gDefaultsSet = false;

// Slack for the fit tests, so that rounding in summed advances does not wrap or cut text that
// exactly fills its rectangle.
constexpr float kEps = 1e-3f;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in quotes.
bool ParseHexColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  // Alpha stays 1 when only six digits are given.
  float ch[4] = {1, 1, 1, 1};
  // Seven characters give three passes and nine give four. "#FF8000" becomes 255/255, 128/255 and
  // 0/255, or about 1, 0.5 and 0.
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    int hi = HexDigit(v[1 + k * 2]), lo = HexDigit(v[2 + k * 2]);
    if (hi < 0 || lo < 0) return false;
    ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}
}  // namespace

#if !KORRIN_UI_HAS_RENDER
FontFace* DefaultFontFace(bool bold) { return bold ? (gBold ? gBold : gRegular) : gRegular; }
#else
FontFace* RendererFontFace(bool bold);  // ui_font.cpp
FontFace* DefaultFontFace(bool bold) {
  if (gDefaultsSet) return bold ? (gBold ? gBold : gRegular) : gRegular;
  return RendererFontFace(bold);
}
#endif

// Only the pointers are kept, so the faces must outlive their use here.
void SetDefaultFontFaces(FontFace* regular, FontFace* bold) {
  gRegular = regular;
  gBold = bold;
  gDefaultsSet = regular || bold;
}

bool operator==(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.pixelsPerUnit == b.pixelsPerUnit && a.rect == b.rect &&
         a.horizontal == b.horizontal && a.vertical == b.vertical && a.wordWrap == b.wordWrap &&
         a.overflow == b.overflow && a.lineSpacing == b.lineSpacing && a.richText == b.richText && a.bold == b.bold &&
         a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
}

// Needs i < s.size() on entry and moves i forward by at least one byte, so a loop over the text
// ends. A bad lead byte, a cut-off sequence or a wrong continuation byte gives U+FFFD and skips
// one byte only; decoding resumes at the next.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // E2 80 A6 starts as 2, becomes 0x80, then 0x2026.
  uint32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = byte(i + static_cast<size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

TextLayout::TextLayout() {
  // Build empties these vectors with clear(), which keeps their capacity, so rebuilding a short
  // label need not allocate.
  chars_.reserve(64);
  boxes_.reserve(64);
  lines_.reserve(4);
  glyphs_.reserve(64);
}

// Recognised tags change the state and leave no character behind. Anything else that starts with
// '<' falls through and is kept as ordinary text.
void TextLayout::Parse(std::string_view text, const TextSettings& s) {
  chars_.clear();
  int boldDepth = 0;
  Color stack[16];
  int depth = 0;
  Color current = s.color;  // the colour in force; tagged while depth > 0
  size_t i = 0;
  while (i < text.size()) {
    if (s.richText && text[i] == '<') {
      size_t close = text.find('>', i + 1);
      // The distance limit allows at most 39 characters between the brackets, so a lone '<' is not
      // paired with a '>' far along the text.
      if (close != std::string_view::npos && close - i <= 40) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == "b") {
          ++boldDepth;
        } else if (tag == "/b") {
          if (boldDepth > 0) --boldDepth;
        } else if (tag.substr(0, 6) == "color=") {
          Color c;
          // The depth test keeps the push below inside the 16 entries of the stack.
          if (ParseHexColor(tag.substr(6), c) && depth < 16) {
            stack[depth++] = current;
            // Alpha is scaled by the base colour's, so fading the label fades tagged text too.
            // Nested tags do not compound: tag alpha 0.5 with base alpha 0.5 gives 0.25 at any
            // depth.
            current = {c.r, c.g, c.b, c.a * s.color.a};
          } else {
            known = false;
          }
        } else if (tag == "/color") {
          if (depth > 0) current = stack[--depth];
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    uint32_t cp = DecodeUtf8(text, i);
    // Dropping carriage returns makes "\r\n" a single line break.
    if (cp == '\r') continue;
    chars_.push_back({cp, current, s.bold || boldDepth > 0, depth > 0});
  }
}

FontFace* TextLayout::FaceOf(size_t i, FontFace* regular, FontFace* bold) const {
  return chars_[i].bold && bold ? bold : regular;
}

float TextLayout::Advance(size_t i, FontFace*, FontFace*) { return boxes_[i].advance / ppu_; }

// Kerning between character i and the one before it. It is zero when the two use different faces,
// since a pair value belongs to one face. Callers skip it for the first character of a line.
float TextLayout::Kern(size_t i, FontFace* regular, FontFace* bold) {
  if (i == 0) return 0.0f;
  FontFace* f = FaceOf(i, regular, bold);
  if (f != FaceOf(i - 1, regular, bold)) return 0.0f;
  return f->Kerning(chars_[i - 1].codepoint, chars_[i].codepoint, pixelSize_) / ppu_;
}

void TextLayout::Build(std::string_view text, const TextSettings& s, FontFace* regular, FontFace* bold) {
  chars_.clear();
  boxes_.clear();
  lines_.clear();
  glyphs_.clear();
  preferredSize_ = {};
  truncated_ = false;
  if (!regular) regular = bold;
  // The negated comparisons also reject NaN. The results were cleared above, so the layout is then
  // empty.
  if (!regular || !(s.fontSize > 0.0f) || !(s.pixelsPerUnit > 0.0f)) return;
  if (!bold) bold = regular;
  // Glyphs are asked for at a whole pixel size: 14 units at 1.5 pixels per unit gives 21. Tiny
  // sizes are held at 1.
  pixelSize_ = mathf::Max(1, mathf::RoundToInt(s.fontSize * s.pixelsPerUnit));
  ppu_ = s.pixelsPerUnit;

  Parse(text, s);
  const size_t n = chars_.size();
  boxes_.resize(n);
  // Tries the character, then U+FFFD, then '?'. If all fail the box is empty with no advance, but
  // the character keeps its index.
  auto glyphOf = [&](FontFace* f, uint32_t cp, GlyphBox& b) {
    if (f->Glyph(cp, pixelSize_, b)) return true;
    if (f->Glyph(0xFFFD, pixelSize_, b)) return true;
    if (f->Glyph('?', pixelSize_, b)) return true;
    b = GlyphBox{};
    return false;
  };
  for (size_t i = 0; i < n; ++i) {
    if (chars_[i].codepoint == '\n') {
      boxes_[i] = GlyphBox{};
      continue;
    }
    glyphOf(FaceOf(i, regular, bold), chars_[i].codepoint, boxes_[i]);
  }

  auto measure = [&](size_t b, size_t e) {
    float w = 0.0f;
    for (size_t j = b; j < e; ++j) w += (j > b ? Kern(j, regular, bold) : 0.0f) + Advance(j, regular, bold);
    return w;
  };
  // Trailing spaces stay in the range but not in the width, so they do not shift centred or
  // right-aligned lines.
  auto pushLine = [&](size_t b, size_t e) {
    size_t trimmed = e;
    while (trimmed > b && chars_[trimmed - 1].codepoint == ' ') --trimmed;
    TextLine line;
    line.firstChar = static_cast<int>(b);
    line.endChar = static_cast<int>(e);
    line.width = measure(b, trimmed);
    lines_.push_back(line);
  };

  // Greedy line breaking: at the last space that fits, else before the glyph that does not.
  const float maxW = std::fabs(s.rect.width);
  size_t start = 0;
  float pen = 0.0f;
  std::ptrdiff_t lastSpace = -1;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t cp = chars_[i].codepoint;
    if (cp == '\n') {
      pushLine(start, i);
      start = i + 1;
      pen = 0.0f;
      lastSpace = -1;
      continue;
    }
    float k = i > start ? Kern(i, regular, bold) : 0.0f;
    const float adv = Advance(i, regular, bold);
    // A space never triggers a break; it may hang past the edge. Requiring i > start leaves at
    // least one character on each wrapped line, so even a zero width makes progress.
    if (s.wordWrap && i > start && cp != ' ' && pen + k + adv > maxW + kEps) {
      if (lastSpace >= static_cast<std::ptrdiff_t>(start)) {
        // The space at the break belongs to neither line. With advances of 10 and a width of 40,
        // "ab cd" overflows at 'd': the first line is "ab" and the next starts at 'c'.
        pushLine(start, static_cast<size_t>(lastSpace));
        start = static_cast<size_t>(lastSpace) + 1;
      } else {
        pushLine(start, i);
        start = i;
      }
      lastSpace = -1;
      // The characters carried over to the new line are measured again, because their kerning at
      // the line start is gone.
      pen = measure(start, i);
      k = i > start ? Kern(i, regular, bold) : 0.0f;
    }
    if (cp == ' ') lastSpace = static_cast<std::ptrdiff_t>(i);
    pen += k + adv;
  }
  // Runs even when nothing is left, so empty text has one empty line and a final newline adds one.
  pushLine(start, n);

  const float asc = regular->Ascent(pixelSize_) / ppu_;
  // The sign is turned so that asc + desc is the height of a single line. The regular face sets
  // the vertical metrics for bold text too.
  const float desc = -regular->Descent(pixelSize_) / ppu_;
  const float lh = regular->LineHeight(pixelSize_) / ppu_ * s.lineSpacing;
  auto blockHeight = [&](size_t count) { return count ? static_cast<float>(count - 1) * lh + asc + desc : 0.0f; };
  // Measured before any cutting, so the preferred size covers the lines that are dropped or
  // shortened below.
  for (const TextLine& l : lines_) preferredSize_.x = mathf::Max(preferredSize_.x, l.width);
  preferredSize_.y = blockHeight(lines_.size());

  // Ellipsis: the single character when the font has it, else three full stops.
  uint32_t ellCp = 0x2026;
  int ellCount = 1;
  GlyphBox ellBox;
  FontFace* ellFace = n ? FaceOf(n - 1, regular, bold) : regular;
  if (!ellFace->Glyph(ellCp, pixelSize_, ellBox)) {
    ellCp = '.';
    ellCount = 3;
    ellFace->Glyph('.', pixelSize_, ellBox);
  }
  const float ellW = static_cast<float>(ellCount) * ellBox.advance / ppu_;

  const float h = std::fabs(s.rect.height);
  if (s.overflow != TextOverflow::Overflow) {
    // The first line needs asc + desc, each further one lh. With 13, 16 and a height of 40 that is
    // 1 + floor(27 / 16) = 2 lines. The result can be 0, hence the check before back().
    size_t fit = h + kEps >= asc + desc ? 1 + static_cast<size_t>(std::floor((h - asc - desc) / lh + kEps)) : 0;
    if (fit < lines_.size()) {
      truncated_ = true;
      lines_.resize(fit);
      if (s.overflow == TextOverflow::Ellipsis && fit > 0) lines_.back().ellipsis = true;
    }
    // Lines too wide (no wrapping, or a word longer than the line) and the line taking the ellipsis.
    for (TextLine& l : lines_) {
      const float extra = l.ellipsis ? ellW : 0.0f;
      if (l.width + extra <= maxW + kEps) {
        // The ellipsis counts towards the width, so alignment places text and ellipsis as one.
        l.width += extra;
        continue;
      }
      truncated_ = true;
      if (s.overflow == TextOverflow::Ellipsis) l.ellipsis = true;
      // With a width of 100 and an ellipsis of 12, the characters must fit in 88. The loops below
      // then drop characters from the end, and any spaces left there.
      const float room = maxW - (l.ellipsis ? ellW : 0.0f);
      size_t e = static_cast<size_t>(l.endChar);
      while (e > static_cast<size_t>(l.firstChar) && measure(static_cast<size_t>(l.firstChar), e) > room + kEps) --e;
      while (e > static_cast<size_t>(l.firstChar) && chars_[e - 1].codepoint == ' ') --e;
      l.endChar = static_cast<int>(e);
      l.width = measure(static_cast<size_t>(l.firstChar), e) + (l.ellipsis ? ellW : 0.0f);
    }
  }

  // Placement.
  const Rect& r = s.rect;
  const float top = r.yMax(), bottom = r.yMin();
  const float blockH = blockHeight(lines_.size());
  float blockTop = top;
  // The y axis points up. For a rectangle from 0 to 100 and a block of 45, the block starts at
  // 72.5 and the baselines step down from there.
  if (s.vertical == VerticalAlign::Middle) blockTop = (top + bottom) * 0.5f + blockH * 0.5f;
  if (s.vertical == VerticalAlign::Bottom) blockTop = bottom + blockH;
  for (size_t k = 0; k < lines_.size(); ++k) {
    TextLine& l = lines_[k];
    l.baseline = blockTop - asc - static_cast<float>(k) * lh;
    switch (s.horizontal) {
      case HorizontalAlign::Left: l.x = r.xMin(); break;
      case HorizontalAlign::Center: l.x = (r.xMin() + r.xMax()) * 0.5f - l.width * 0.5f; break;
      case HorizontalAlign::Right: l.x = r.xMax() - l.width; break;
    }
  }

  auto emit = [&](const GlyphBox& b, float penX, float baseline, const Char& c) {
    // Spaces and other empty boxes make no quad; the caller still moves the pen.
    if (!(b.max.x > b.min.x) || !(b.max.y > b.min.y)) return;
    glyphs_.push_back(LaidGlyph{{penX + b.min.x / ppu_, baseline + b.min.y / ppu_},
                                {penX + b.max.x / ppu_, baseline + b.max.y / ppu_},
                                b.uvMin,
                                b.uvMax,
                                c.color,
                                c.codepoint,
                                c.bold,
                                c.tagged});
  };
  for (const TextLine& l : lines_) {
    float x = l.x;
    for (size_t j = static_cast<size_t>(l.firstChar); j < static_cast<size_t>(l.endChar); ++j) {
      // Adds kerning and advance just as measure does, so the drawn line matches the width used to
      // align it.
      if (j > static_cast<size_t>(l.firstChar)) x += Kern(j, regular, bold);
      emit(boxes_[j], x, l.baseline, chars_[j]);
      x += Advance(j, regular, bold);
    }
    if (l.ellipsis) {
      // The ellipsis takes the style of the last character kept, or the label's own style when the
      // line has none left.
      Char style = l.endChar > l.firstChar ? chars_[static_cast<size_t>(l.endChar - 1)]
                                           : Char{ellCp, s.color, s.bold, false};
      style.codepoint = ellCp;
      for (int e = 0; e < ellCount; ++e) {
        emit(ellBox, x, l.baseline, style);
        x += ellBox.advance / ppu_;
      }
    }
  }
}

// Gives a single U+2026 for a cut line even if three full stops were drawn. An index out of range
// gives an empty string.
std::u32string TextLayout::LineText(size_t i) const {
  std::u32string out;
  if (i >= lines_.size()) return out;
  for (int j = lines_[i].firstChar; j < lines_[i].endChar; ++j) out.push_back(chars_[static_cast<size_t>(j)].codepoint);
  if (lines_[i].ellipsis) out.push_back(U'\u2026');
  return out;
}

}  // namespace korrin
