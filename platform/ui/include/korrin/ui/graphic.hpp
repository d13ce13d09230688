#pragma once
// Graphics: the drawable interface components (images, labels). A graphic turns its rect transform
// and settings into screen-space quads (UiQuad); the interface system walks the canvases in draw
// order and hands those quads to the renderer's overlay batch. Building quads needs no GL, so
// geometry is tested headless.
#include <cstdint>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

class Texture;   // the renderer's texture
class Material;  // the renderer's material
class RectTransform;

enum class UiQuadMode : uint8_t {
  Textured,     // texture (or white) times colour
  RoundedRect,  // signed-distance rounded box over the quad, params = (width px, height px, radius px, softness px)
  Glyph,        // alpha from the red channel of a glyph atlas
};

// One screen-space quad, in the renderer's overlay layout: pixels from the bottom-left, y up;
// corners and uv ordered bottom-left, top-left, top-right, bottom-right.
struct UiQuad {
  Vec2 corners[4];
  Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  Color color = Color::white();  // straight alpha
  const Texture* texture = nullptr;
  const Material* material = nullptr;
  UiQuadMode mode = UiQuadMode::Textured;
  // RoundedRect: the box spans the quad's corners (bottom-left (0, 0) to top-right (width, height)).
  Vec4 params{};
  Vec4 params2{};
  Rect clip{0, 0, -1, -1};  // scissor in pixels; width < 0: none
};

// What a graphic needs from its place in the canvas walk.
struct GraphicContext {
  const Mat4* localToScreen = nullptr;  // the graphic's rect transform to screen pixels
  Color multiply = Color::white();      // canvas groups' alpha (and nothing else for now)
  Rect clip{0, 0, -1, -1};
  // Screen pixels per local unit along y (canvas scale times the element's scale); labels bake
  // their glyphs at fontSize times this, so text is crisp at every size.
  float pixelsPerUnit = 1.0f;
  // A world-space canvas: localToScreen maps to the canvas's own plane (canvas units), not to
  // pixels, so nothing snaps to it; pixelsPerUnit is the projected size on screen, which labels
  // bake at through WorldGlyphPixelSize (world_space.hpp).
  bool worldSpace = false;
};

class Graphic : public Component {
 public:
  Graphic() : Component(Ticks::No) {}
  Graphic(const Graphic&) = default;

  const Color& color() const { return color_; }
  virtual void SetColor(const Color& c) { color_ = c; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) { SetColor(color_.WithAlpha(a)); }

  // Multiplier owned by transitions (a button's pressed / disabled tint), kept apart from the
  // colour so that tweens of the colour and the tint do not fight.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }

  // Whether the pointer can hit this graphic (canvas groups can still block it).
  bool raycastTarget = true;

  RectTransform* rectTransform() const;

  // Appends this graphic's quads. Called in draw order by the interface system.
  virtual void BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) = 0;
  // Hit test in local units (the rect transform's space); the default is the whole rectangle.
  virtual bool HitTestLocal(Vec2 local) const;

 protected:
  // color * tint * the context's multiplier.
  Color FinalColor(const GraphicContext& ctx) const { return color_ * tint_ * ctx.multiply; }

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
};

// A region of a texture.
struct Sprite {
  const Texture* texture = nullptr;
  Rect uv{0, 0, 1, 1};
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Where a fill starts. Horizontal: Left, Right; Vertical: Bottom, Top; Radial90: the corner the
// quarter circle is centred on; Radial180: the edge whose middle is the centre; Radial360: the
// direction of the starting ray from the centre.
enum class FillOrigin : uint8_t {
  Left = 0, Right = 1,
  Bottom = 0, Top = 1,
  BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3,
  Radial180Bottom = 0, Radial180Left = 1, Radial180Top = 2, Radial180Right = 3,
  Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3,
};

// One piece of fill geometry in local units, with its uv across the whole image.
// Corners go round clockwise (as bottom-left, top-left, top-right, bottom-right do); a triangle
// repeats its last corner.
struct FillQuad {
  Vec2 pos[4];
  Vec2 uv[4];
};

struct FillSettings {
  FillMethod method = FillMethod::Horizontal;
  FillOrigin origin = FillOrigin::Left;
  float amount = 1.0f;   // 0..1
  bool clockwise = true;  // radial fills
};

// The filled part of `rect` as up to four convex quads (a triangle repeats a corner). `uvRect`
// maps the rect's corners to texture coordinates. Nothing is appended for an amount of 0.
void BuildFillGeometry(const Rect& rect, const Rect& uvRect, const FillSettings& fill, std::vector<FillQuad>& out);

class Image : public Graphic {
 public:
  Image() = default;
  Image(const Image&) = default;

  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = mathf::Clamp01(v); }

  // Rounded rectangle: corner radius in local units (0: sharp); edge softness in pixels.
  float cornerRadius = 0.0f;
  float edgeSoftness = 1.0f;

  // A custom material (its shader with the interface vertex layout), e.g. a package's image shader.
  const Material* material = nullptr;
  Vec4 materialParams{};

  // Simple: one quad with the sprite. Filled: the filled part only. With a corner radius the image
  // is a rounded box (times its sprite); a horizontal or vertical fill is then a rounded bar of
  // its own length (both ends rounded, as progress bars are), while radial fills stay sharp.
  // On a world-space canvas corners are square and radial fills draw nothing.
  void BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) override;

 private:
  float fillAmount_ = 1.0f;
  std::vector<FillQuad> scratch_;  // reused between frames
};

}  // namespace korrin
