// Adapts the renderer's fonts to the layout's FontFace, when the render library is linked.
#include "korrin/ui/text_layout.hpp"

#if KORRIN_UI_HAS_RENDER
#include "korrin/render/font.hpp"

namespace korrin {

namespace {
class RendererFace final : public FontFace {
 public:
  explicit RendererFace(bool bold) : bold_(bold) {}
  bool Glyph(uint32_t cp, int px, GlyphBox& out) override {
    // A missing glyph comes back as the font's replacement, which is what the label draws.
    GlyphQuad q;
    bool found = font().Glyph(cp, px, q);
    out = GlyphBox{q.min, q.max, q.uvMin, q.uvMax, q.advance};
    return found || q.advance > 0.0f;
  }
  float Kerning(uint32_t l, uint32_t r, int px) override { return font().Kerning(l, r, px); }
  float LineHeight(int px) override { return font().LineHeight(px); }
  float Ascent(int px) override { return font().Ascent(px); }
  float Descent(int px) override { return font().Descent(px); }
  const Texture* Atlas(int px) override { return &font().Atlas(px); }
  uint32_t AtlasRevision(int px) override { return font().AtlasRevision(px); }

 private:
  Font& font() { return Font::Default(bold_); }
  bool bold_;
};
}  // namespace

FontFace* RendererFontFace(bool bold) {
  static RendererFace regular(false), boldFace(true);
  return bold ? &boldFace : &regular;
}

}  // namespace korrin
#endif
