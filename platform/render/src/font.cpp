/*
 * Loads a TrueType file with stb_truetype and draws its glyphs on first use into an R8 atlas, one
 * per pixel size. Glyph() finds or makes the SizeCache, packs and rasterises a glyph it does not
 * hold yet, then returns the quad and UVs. Cells keep their pixel position, but UVs change when
 * the atlas doubles, so a caller that stores UVs must compare AtlasRevision().
 */
#include "korrin/render/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "korrin/render/texture.hpp"

namespace korrin {

// Decodes one UTF-8 sequence and moves i past it: E2 82 AC builds up 2, then 130, then 8364, the
// euro sign. Malformed input gives U+FFFD and still moves i forward, so a loop over the string
// ends. At the end it returns 0 and leaves i alone.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  if (i >= s.size()) return 0;
  uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end consumes the rest, so byte() does not read past the view.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    uint8_t b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // Stops on the offending byte, not after it, as it may begin the next character.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

struct Font::Info {
  stbtt_fontinfo font;
};

// Atlas and packing state for one size: penX is the next free column on the current shelf, shelfY
// its bottom row, shelfH its tallest cell so far.
struct Font::SizeCache {
  struct Entry {
    int x = 0, y = 0, w = 0, h = 0;  // cell in the atlas (GL rows, bottom first), padding included
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float advance = 0;
  };
  int pixelSize = 0;
  float scale = 1.0f;
  Texture atlas;
  int penX = 0, shelfY = 0, shelfH = 0;
  std::unordered_map<uint32_t, Entry> glyphs;
  // Starts at 1, as AtlasRevision() returns 0 for a size with no cache.
  uint32_t revision = 1;
};

namespace {
constexpr int kPad = 1;
int NextPow2(int v) {
  int p = 64;
  while (p < v && p < 4096) p *= 2;
  return p;
}
}  // namespace

Font::Font(const std::string& path) : path_(path), info_(std::make_unique<Info>()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open font file");
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (data_.empty()) throw std::runtime_error(path + ": font file is empty");
  const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
  // stbtt_InitFont keeps a pointer to these bytes, so data_ must not change or move while info_ is
  // in use.
  if (offset < 0 || !stbtt_InitFont(&info_->font, data_.data(), offset))
    throw std::runtime_error(path + ": not a TrueType font");
  stbtt_GetFontVMetrics(&info_->font, &ascent_, &descent_, &lineGap_);
}

Font::~Font() = default;

// Loaded on first request and not deleted, so the reference stays good until the program ends. If
// loading throws, f is still null and the next call tries again.
Font& Font::Default(bool bold) {
  static Font* regular = nullptr;
  static Font* boldFont = nullptr;
  Font*& f = bold ? boldFont : regular;
  if (!f) {
    f = new Font(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                      : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  }
  return *f;
}

float Font::Scale(int pixelSize) const {
  return stbtt_ScaleForMappingEmToPixels(&info_->font, static_cast<float>(std::clamp(pixelSize, 1, 512)));
}

const Font::SizeCache* Font::FindCache(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 1, 512);
  for (const auto& c : sizes_)
    if (c->pixelSize == pixelSize) return c.get();
  return nullptr;
}

Font::SizeCache& Font::Cache(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  for (auto& c : sizes_)
    if (c->pixelSize == pixelSize) return *c;
  auto c = std::make_unique<SizeCache>();
  c->pixelSize = pixelSize;
  c->scale = Scale(pixelSize);
  // Size 20 gives ceil(12.5 * 22) = 275, so a side of 512.
  const int side = NextPow2(static_cast<int>(std::ceil(12.5f * static_cast<float>(pixelSize + 2 * kPad))));
  c->atlas.Resize(side, side, TextureFormat::R8);
  c->atlas.SetName(path_ + " @" + std::to_string(pixelSize) + "px");
  c->atlas.wrap = TextureWrap::Clamp;
  SizeCache& ref = *c;
  // The cache must be in sizes_ before the loop below: Glyph() calls Cache() again and would
  // recurse without end if it did not find this size. ref stays good because sizes_ holds
  // pointers.
  sizes_.push_back(std::move(c));
  GlyphQuad unused;
  for (uint32_t cp = 32; cp < 127; ++cp) Glyph(cp, pixelSize, unused);
  return ref;
}

const Texture& Font::Atlas(int pixelSize) { return Cache(pixelSize).atlas; }

uint32_t Font::AtlasRevision(int pixelSize) const {
  const SizeCache* c = FindCache(pixelSize);
  return c ? c->revision : 0;
}

bool Font::HasGlyph(uint32_t codepoint) const {
  return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) != 0;
}

// The result tells whether the font has the requested codepoint; out is filled either way, from
// U+FFFD or '?' if it does not.
bool Font::Glyph(uint32_t codepoint, int pixelSize, GlyphQuad& out) {
  bool found = HasGlyph(codepoint);
  if (!found) codepoint = HasGlyph(0xFFFD) ? 0xFFFD : '?';
  SizeCache& c = Cache(pixelSize);
  auto it = c.glyphs.find(codepoint);
  if (it == c.glyphs.end()) {
    SizeCache::Entry e;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(codepoint), &adv, &lsb);
    e.advance = static_cast<float>(adv) * c.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info_->font, static_cast<int>(codepoint), c.scale, c.scale, &x0, &y0, &x1, &y1);
    const int bw = std::max(0, x1 - x0), bh = std::max(0, y1 - y0);
    if (bw > 0 && bh > 0) {
      e.w = bw + 2 * kPad;
      e.h = bh + 2 * kPad;
      // Shelf packing from the bottom row up; the atlas doubles when full.
      for (;;) {
        const int W = c.atlas.width(), H = c.atlas.height();
        if (c.penX + e.w > W) {
          c.shelfY += c.shelfH;
          c.penX = 0;
          c.shelfH = 0;
        }
        if (c.shelfY + e.h <= H && e.w <= W) break;
        if (W >= 4096) {  // give up on this glyph rather than grow without bound
          // The entry is still cached with its advance, so spacing holds and the glyph is not
          // tried again.
          e.w = e.h = 0;
          break;
        }
        std::vector<uint8_t> old(c.atlas.pixels().begin(), c.atlas.pixels().end());
        c.atlas.Resize(W * 2, H * 2, TextureFormat::R8);
        auto dst = c.atlas.pixels();
        // Rows go back at the same x and y but with twice the stride, which keeps the stored cells
        // correct.
        for (int row = 0; row < H; ++row)
          std::memcpy(&dst[static_cast<size_t>(row) * static_cast<size_t>(W) * 2], &old[static_cast<size_t>(row) * static_cast<size_t>(W)],
                      static_cast<size_t>(W));
        c.atlas.MarkDirty();
        ++c.revision;
      }
      if (e.w > 0) {
        e.x = c.penX;
        e.y = c.shelfY;
        c.penX += e.w;
        c.shelfH = std::max(c.shelfH, e.h);
        std::vector<unsigned char> bitmap(static_cast<size_t>(bw) * static_cast<size_t>(bh));
        stbtt_MakeCodepointBitmap(&info_->font, bitmap.data(), bw, bh, bw, c.scale, c.scale, static_cast<int>(codepoint));
        auto px = c.atlas.pixels();
        const int W = c.atlas.width();
        for (int r = 0; r < bh; ++r) {
          // stb_truetype writes the top row first, the atlas holds the bottom row first: with e.y
          // 0 and bh 10, row 0 lands in 10 and row 9 in 1.
          const int glRow = e.y + kPad + (bh - 1 - r);
          std::memcpy(&px[static_cast<size_t>(glRow) * static_cast<size_t>(W) + static_cast<size_t>(e.x + kPad)],
                      &bitmap[static_cast<size_t>(r) * static_cast<size_t>(bw)], static_cast<size_t>(bw));
        }
        c.atlas.MarkDirty(e.x, e.y, e.w, e.h);
        // The stb box has y pointing down from the baseline: y0 -12 and y1 3 become minY -4 and
        // maxY 13, padding included.
        e.minX = static_cast<float>(x0 - kPad);
        e.minY = static_cast<float>(-y1 - kPad);
        e.maxX = static_cast<float>(x1 + kPad);
        e.maxY = static_cast<float>(-y0 + kPad);
      }
    }
    it = c.glyphs.emplace(codepoint, e).first;
  }
  const SizeCache::Entry& e = it->second;
  const float W = static_cast<float>(c.atlas.width()), H = static_cast<float>(c.atlas.height());
  out.min = {e.minX, e.minY};
  out.max = {e.maxX, e.maxY};
  out.uvMin = {static_cast<float>(e.x) / W, static_cast<float>(e.y) / H};
  out.uvMax = {static_cast<float>(e.x + e.w) / W, static_cast<float>(e.y + e.h) / H};
  out.advance = e.advance;
  return found;
}

float Font::Kerning(uint32_t left, uint32_t right, int pixelSize) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right))) *
         Scale(pixelSize);
}

// descent_ is normally negative, so subtracting it adds the part below the baseline.
float Font::LineHeight(int pixelSize) const {
  return static_cast<float>(ascent_ - descent_ + lineGap_) * Scale(pixelSize);
}
float Font::Ascent(int pixelSize) const { return static_cast<float>(ascent_) * Scale(pixelSize); }
float Font::Descent(int pixelSize) const { return static_cast<float>(descent_) * Scale(pixelSize); }

// Measures up to the first newline. Not const, because measuring may rasterise glyphs and grow the
// atlas.
float Font::MeasureWidth(std::string_view utf8, int pixelSize) {
  float w = 0.0f;
  uint32_t prev = 0;
  size_t i = 0;
  GlyphQuad g;
  while (i < utf8.size()) {
    uint32_t cp = NextCodepoint(utf8, i);
    if (cp == '\n') break;
    if (prev) w += Kerning(prev, cp, pixelSize);
    Glyph(cp, pixelSize, g);
    w += g.advance;
    prev = cp;
  }
  return w;
}

}  // namespace korrin
