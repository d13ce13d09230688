/*
 * Holds a text with its style and turns it into one textured quad per visible glyph. The setters
 * funnel into SetText, which marks the layout dirty only on a real change. BuildQuads picks a
 * pixel density, asks LayoutFor for a cached or rebuilt TextLayout, and then maps each glyph to
 * the screen. LayoutFor must run before the fonts and atlases are read, because it chooses the
 * faces and may bake glyphs.
 */
#include "korrin/ui/label.hpp"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "korrin/core/chars.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/world_space.hpp"

namespace korrin {

// Copies the settings and the text only; the layout, the faces it was built with and the baked
// world size are left out.
Label::Label(const Label& other)
    : Graphic(other),
      fontSize(other.fontSize),
      bold(other.bold),
      horizontalAlign(other.horizontalAlign),
      verticalAlign(other.verticalAlign),
      wordWrap(other.wordWrap),
      overflow(other.overflow),
      lineSpacing(other.lineSpacing),
      richText(other.richText),
      font(other.font),
      boldFont(other.boldFont),
      text_(other.text_) {}

// Setting the same text every frame costs just this comparison and keeps the layout.
void Label::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  dirty_ = true;
}

void Label::SetNumber(float value) {
  char buf[32];
  auto r = ToChars(buf, buf + sizeof buf, value);
  SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Label::SetNumber(double value) {
  char buf[40];
  auto r = ToChars(buf, buf + sizeof buf, value);
  SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Label::SetInteger(long long value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Label::SetTextFormat(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n < 0) n = 0;
  // vsnprintf returns the length it wanted, not the length it wrote. A 600-character result
  // therefore has to be cut to the 511 that fit beside the terminator.
  SetText(std::string_view(buf, static_cast<size_t>(mathf::Min(n, static_cast<int>(sizeof buf) - 1))));
}

TextSettings Label::CurrentSettings(float pixelsPerUnit) const {
  TextSettings s;
  s.fontSize = fontSize;
  s.pixelsPerUnit = pixelsPerUnit;
  if (RectTransform* rt = rectTransform()) s.rect = rt->rect();
  s.horizontal = horizontalAlign;
  s.vertical = verticalAlign;
  s.wordWrap = wordWrap;
  s.overflow = overflow;
  s.lineSpacing = lineSpacing;
  s.richText = richText;
  s.bold = bold;
  // The label's own colour is applied when drawing, so colour tweens never re-lay the text out.
  s.color = Color::white();
  return s;
}

const TextLayout& Label::LayoutFor(float pixelsPerUnit) {
  TextSettings s = CurrentSettings(pixelsPerUnit);
  FontFace* regular = font ? font : DefaultFontFace(false);
  // A custom font without a bold partner serves as its own bold face, so the default bold face is
  // not mixed into it.
  FontFace* boldFace = boldFont ? boldFont : (font ? font : DefaultFontFace(true));
  // An atlas that grew moved every glyph's uv: the layout then fetches them again.
  const int px = mathf::Max(1, mathf::RoundToInt(s.fontSize * s.pixelsPerUnit));
  const uint32_t revision = (regular ? regular->AtlasRevision(px) : 0) + (boldFace ? boldFace->AtlasRevision(px) : 0);
  // The text, settings, faces and atlas revision together form the cache key. Size changes are
  // caught by the settings comparison, since these include the rect and the pixel density.
  if (dirty_ || !(s == built_) || regular != builtFont_ || boldFace != builtBold_ || revision != builtRevision_) {
    layout_.Build(text_, s, regular, boldFace);
    // Building may itself bake new glyphs and grow the atlas.
    builtRevision_ = (regular ? regular->AtlasRevision(px) : 0) + (boldFace ? boldFace->AtlasRevision(px) : 0);
    // If the first build changed an atlas, the uvs it fetched early on may be out of date, so it
    // runs once more with the glyphs already baked.
    if (builtRevision_ != revision) layout_.Build(text_, s, regular, boldFace);
    built_ = s;
    builtFont_ = regular;
    builtBold_ = boldFace;
    dirty_ = false;
  }
  return layout_;
}

// Gives measurements outside drawing, so it has to work out a pixel density without a
// GraphicContext. Using the density of the last draw where it can lets both share one cached
// layout.
const TextLayout& Label::layout() {
  float ppu = 1.0f;
  if (worldBaked_ > 0) {
    // In world space the scale to screen is the camera's business: keep the size last drawn.
    ppu = static_cast<float>(worldBaked_) / mathf::Max(fontSize, 1e-6f);
  } else if (RectTransform* rt = rectTransform()) {
    const Mat4& m = rt->localToWorldMatrix();
    // The length of the local y axis on screen is the vertical scale, and it stays right when the
    // label is rotated.
    ppu = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
    // Not drawn yet in world space, where the matrix gives world units: measure in canvas units.
    for (Transform* t = &transform(); t; t = t->parent())
      if (Canvas* c = t->sceneObject().GetComponent<Canvas>(); c && c->enabled()) {
        // The nearest enabled canvas settles the question, and the walk stops there.
        if (c->isWorldSpace()) ppu = 1.0f;
        break;
      }
  }
  return LayoutFor(ppu);
}

void Label::BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) {
  if (!ctx.localToScreen || text_.empty()) return;
  const Color base = color();
  const Color mul = tint() * ctx.multiply;
  if (base.a * mul.a <= 0.0f) return;
  float ppu = ctx.pixelsPerUnit;
  if (ctx.worldSpace) {
    // Baked at the projected size, stepping only when that moved by a step (no shimmer).
    worldBaked_ = WorldGlyphPixelSize(fontSize * ppu, worldBaked_);
    ppu = static_cast<float>(worldBaked_) / mathf::Max(fontSize, 1e-6f);
  } else {
    // Forgets the world size, so layout() goes back to reading the scale from the matrix.
    worldBaked_ = 0;
  }
  const TextLayout& l = LayoutFor(ppu);
  if (l.glyphs().empty()) return;
  // Takes the faces the layout was really built with, as LayoutFor recorded them.
  FontFace* regular = builtFont_;
  FontFace* boldFace = builtBold_ ? builtBold_ : regular;
  const Texture* atlas = regular ? regular->Atlas(l.pixelSize()) : nullptr;
  const Texture* boldAtlas = boldFace && boldFace != regular ? boldFace->Atlas(l.pixelSize()) : atlas;

  const Mat4& m = *ctx.localToScreen;
  // Unrotated labels snap every glyph to whole pixels; the glyph keeps its baked pixel size.
  const bool axisAligned = !ctx.worldSpace && m.m[1] == 0.0f && m.m[4] == 0.0f;
  for (const LaidGlyph& g : l.glyphs()) {
    // A colour tag replaces the label's rgb but is still faded by its alpha: a tag alpha of 0.5 on
    // a label at 0.5 gives 0.25.
    Color c = g.tagged ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base;
    c = c * mul;
    if (c.a <= 0.0f) continue;
    UiQuad q;
    q.mode = UiQuadMode::Glyph;
    q.texture = g.bold ? boldAtlas : atlas;
    q.color = c;
    q.clip = ctx.clip;
    if (axisAligned) {
      Vec3 lo = m.MultiplyPoint3x4({g.min.x, g.min.y, 0});
      Vec3 hi = m.MultiplyPoint3x4({g.max.x, g.max.y, 0});
      // Both corners move by the same offset instead of being rounded separately. With x from 10.4
      // to 18.4, dx is -0.4 and the glyph covers 10 to 18, still 8 pixels wide.
      float dx = std::round(lo.x) - lo.x, dy = std::round(lo.y) - lo.y;
      float x0 = lo.x + dx, y0 = lo.y + dy, x1 = hi.x + dx, y1 = hi.y + dy;
      q.corners[0] = {x0, y0};
      q.corners[1] = {x0, y1};
      q.corners[2] = {x1, y1};
      q.corners[3] = {x1, y0};
    } else {
      // A rotated or world-space glyph has all four corners transformed, in the order bottom-left,
      // top-left, top-right, bottom-right that the uvs below follow.
      Vec3 c0 = m.MultiplyPoint3x4({g.min.x, g.min.y, 0});
      Vec3 c1 = m.MultiplyPoint3x4({g.min.x, g.max.y, 0});
      Vec3 c2 = m.MultiplyPoint3x4({g.max.x, g.max.y, 0});
      Vec3 c3 = m.MultiplyPoint3x4({g.max.x, g.min.y, 0});
      q.corners[0] = {c0.x, c0.y};
      q.corners[1] = {c1.x, c1.y};
      q.corners[2] = {c2.x, c2.y};
      q.corners[3] = {c3.x, c3.y};
    }
    // uvMin belongs to the glyph's bottom-left corner, uvMax to its top-right.
    q.uv[0] = {g.uvMin.x, g.uvMin.y};
    q.uv[1] = {g.uvMin.x, g.uvMax.y};
    q.uv[2] = {g.uvMax.x, g.uvMax.y};
    q.uv[3] = {g.uvMax.x, g.uvMin.y};
    out.push_back(q);
  }
}

}  // namespace korrin
