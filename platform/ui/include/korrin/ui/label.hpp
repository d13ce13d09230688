#pragma once
// Text labels. A label lays its text out inside its rect transform's rectangle (text_layout.hpp) and
// draws one glyph quad per visible character from the font's atlas baked at the exact pixel size it
// is drawn at, snapped to whole pixels when the label is not rotated, so text stays crisp at every
// size and canvas scale.
//
// Setting text that equals the current text does nothing and allocates nothing, so counters can set
// their text every frame. The number setters format into a stack buffer first.
//
// RichLabel is the same label with rich-text tags on (<b>, <color=#RRGGBB[AA]>).
//
// On a world-space canvas the label is drawn in the scene (canvas.hpp): its glyphs are baked at
// the size the camera shows them, in steps, and are not snapped to pixels.
#include <string>
#include <string_view>

#include "korrin/ui/graphic.hpp"
#include "korrin/ui/text_layout.hpp"

namespace korrin {

class Label : public Graphic {
 public:
  Label() = default;
  Label(const Label& other);

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  void SetText(const char* text) { SetText(std::string_view(text ? text : "")); }
  // Shortest form that reads back as the same float: 3 -> "3", 2.5 -> "2.5", 0.1f -> "0.1".
  void SetNumber(float value);
  void SetNumber(double value);
  void SetInteger(long long value);
  // printf-style into a 512-byte stack buffer (longer results are cut there).
  [[gnu::format(printf, 2, 3)]] void SetTextFormat(const char* fmt, ...);

  // Layout settings; changes take effect at the next layout (drawing or layout()).
  float fontSize = 36.0f;  // canvas units
  bool bold = false;
  HorizontalAlign horizontalAlign = HorizontalAlign::Left;
  VerticalAlign verticalAlign = VerticalAlign::Top;
  void SetAlignment(HorizontalAlign h, VerticalAlign v) { horizontalAlign = h, verticalAlign = v; }
  bool wordWrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  float lineSpacing = 1.0f;
  bool richText = false;
  // Faces to use instead of the defaults (DefaultFontFace); they must outlive the label.
  FontFace* font = nullptr;
  FontFace* boldFont = nullptr;

  // The layout for the label's current rectangle and screen scale (rebuilt only when something
  // that affects it changed).
  const TextLayout& layout();
  // Size the text needs without wrapping limits in height (width of the longest line).
  Vec2 preferredSize() { return layout().preferredSize(); }

  void BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) override;

 private:
  TextSettings CurrentSettings(float pixelsPerUnit) const;
  const TextLayout& LayoutFor(float pixelsPerUnit);

  std::string text_;
  TextLayout layout_;
  TextSettings built_;
  bool dirty_ = true;
  FontFace* builtFont_ = nullptr;
  FontFace* builtBold_ = nullptr;
  uint32_t builtRevision_ = 0;
  int worldBaked_ = 0;  // glyph pixel size last drawn on a world-space canvas (0: screen space)
};

class RichLabel : public Label {
 public:
  RichLabel() { richText = true; }
  RichLabel(const RichLabel&) = default;
};

}  // namespace korrin
