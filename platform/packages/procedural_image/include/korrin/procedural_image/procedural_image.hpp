#pragma once
// Procedural interface images: resolution-independent shapes drawn with a signed-distance shader
// in the interface pass.
//
// Two components:
//   ProceduralImage      the basic image, with flat settings;
//   ProceduralImageFull  the full image, with one settings record per shape plus a gradient
//                        record, each read as a copy and assigned back whole.
// Both share the drawing settings of ProceduralGraphic (shape, stroke, falloff, outline,
// rotation, fill) and draw one quad over their rect with their own material.
//
// Units: every length is in the element's local (canvas) units, converted to pixels when drawn;
// angles in degrees. The shape fills the rect (centred; a circle uses its radius):
//   Circle        a circle of `radius` (or half the rect's shorter side when fitted);
//   Triangle      apex at the top middle, base along the bottom; corner radii in the order
//                 bottom-left, top, bottom-right;
//   Rectangle     corner radii bottom-left, top-left, top-right, bottom-right;
//   Pentagon      a box with a tip of `tipSize` on top (apex rounded by `tipRadius`); the box's
//                 corner radii as for Rectangle (the top two sit where the tip begins);
//   Hexagon       a box with tips of tipSize.x to the left and tipSize.y to the right (rounded by
//                 tipRadius.x / .y); the four corner radii as for Rectangle;
//   NStarPolygon  `sideCount` points on a circle filling the rect, the inner corners `inset`
//                 closer to the centre, tips rounded by `cornerRadius`, moved by `offset`.
// Radii are limited so that they fit their corners. Stroke width 0 fills the shape; a stroke
// keeps a band of that width inside the edge. The outline is a band of `outlineWidth` in
// `outlineColor` just outside the edge. `falloffDistance` softens the edges (never less than one
// pixel, which is the anti-aliasing). The image's colour (times any gradient) fills the shape.
// Fills: horizontal and vertical ones cut the shape at the amount; every radial method sweeps a
// full turn round the centre, starting from its origin's direction.
#include <array>
#include <cstdint>
#include <vector>

#include "korrin/core/gradient.hpp"
#include "korrin/core/math.hpp"
#include "korrin/ui/graphic.hpp"

namespace korrin {

class Material;

enum class DrawShape : uint8_t { None, Circle, Triangle, Rectangle, Pentagon, Hexagon, NStarPolygon };
const char* ToString(DrawShape shape);

// --- settings records of the full image ---

struct CircleSettings {
  float radius = 50.0f;
  bool fitToRect = false;  // use half the rect's shorter side instead of `radius`
  friend bool operator==(const CircleSettings&, const CircleSettings&) = default;
};

struct TriangleSettings {
  Vec3 cornerRadius;  // bottom-left, top, bottom-right
  friend bool operator==(const TriangleSettings&, const TriangleSettings&) = default;
};

struct RectangleSettings {
  Vec4 cornerRadius;  // bottom-left, top-left, top-right, bottom-right
  friend bool operator==(const RectangleSettings&, const RectangleSettings&) = default;
};

struct PentagonSettings {
  Vec4 cornerRadius;
  float tipRadius = 0.0f;
  float tipSize = 20.0f;
  friend bool operator==(const PentagonSettings&, const PentagonSettings&) = default;
};

struct HexagonSettings {
  Vec4 cornerRadius;
  Vec2 tipRadius;              // left, right
  Vec2 tipSize{20.0f, 20.0f};  // left, right
  friend bool operator==(const HexagonSettings&, const HexagonSettings&) = default;
};

struct NStarPolygonSettings {
  float sideCount = 5.0f;  // rounded to a whole number of points (at least 3) when drawn
  float inset = 20.0f;
  float cornerRadius = 0.0f;
  Vec2 offset;
  friend bool operator==(const NStarPolygonSettings&, const NStarPolygonSettings&) = default;
};

enum class GradientType : uint8_t { Linear, Radial };

struct GradientEffect {
  bool enabled = false;
  GradientType type = GradientType::Linear;
  Gradient gradient;
  float rotation = 0.0f;  // linear: the direction the gradient runs, 0 = left to right
  friend bool operator==(const GradientEffect&, const GradientEffect&) = default;
};

// Everything the shader needs, resolved to pixels; also evaluated on the CPU (tests, tools).
struct ProceduralShape {
  DrawShape shape = DrawShape::None;
  Vec2 size;              // the rect, pixels
  float rotation = 0.0f;  // degrees
  float stroke = 0.0f, falloff = 0.5f, outline = 0.0f;
  Color color = Color::white();
  Color outlineColor = Color::black();
  float circleRadius = 0.0f;
  Vec4 radii;  // corners (triangle: x, y, z)
  Vec4 tip;    // pentagon: (tipSize, 0, tipRadius, 0); hexagon: (size left, size right, radius left, right)
  float starPoints = 5.0f, starInset = 0.0f, starRadius = 0.0f;
  Vec2 starOffset;
  // Fill (ImageType::Filled): method, origin, amount, clockwise.
  bool filled = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  bool gradient = false;
  GradientType gradientType = GradientType::Linear;
  float gradientRotation = 0.0f;
  std::array<Color, 8> gradientSamples{};  // the gradient at 0, 1/7, ..., 1

  // Signed distance in pixels from the shape's edge (negative inside) of a point given in
  // pixels from the rect's centre, before stroke and outline.
  float SignedDistance(Vec2 p) const;
  // The star drawn: the distances of its rounded-off tip and inner corner from the centre (of the
  // star shrunk by the rounding) and the rounding, pixels. Tips and corners lie on rays from the
  // centre, so the shader folds every point into one tip's half sector.
  Vec3 StarCorners() const;
  // The colour drawn at a point (pixels from the centre), straight alpha.
  Color Evaluate(Vec2 p) const;
  // Extra room round the rect the quad needs for the outline and the soft edge, pixels.
  float padding() const { return outline + falloff + 1.0f; }
};

// The shared drawing settings and the drawing itself.
class ProceduralGraphic : public Graphic {
 public:
  ProceduralGraphic();
  ProceduralGraphic(const ProceduralGraphic& other);
  ~ProceduralGraphic() override;

  DrawShape drawShape() const { return drawShape_; }
  void SetDrawShape(DrawShape s) { drawShape_ = s; }
  float strokeWidth() const { return strokeWidth_; }
  void SetStrokeWidth(float w) { strokeWidth_ = Positive(w, strokeWidth_); }
  float falloffDistance() const { return falloff_; }
  void SetFalloffDistance(float f) { falloff_ = Positive(f, falloff_); }
  float outlineWidth() const { return outlineWidth_; }
  void SetOutlineWidth(float w) { outlineWidth_ = Positive(w, outlineWidth_); }
  Color outlineColor() const { return outlineColor_; }
  void SetOutlineColor(Color c) { outlineColor_ = c; }
  float shapeRotation() const { return rotation_; }
  void SetShapeRotation(float degrees) { rotation_ = degrees == degrees ? degrees : rotation_; }

  // Filled images show the part given by the fill amount (interface image fill rules).
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = mathf::Clamp01(v == v ? v : fillAmount_); }

  // The shape as drawn for a rect of `sizePx` pixels at `pixelsPerUnit`.
  ProceduralShape Resolve(Vec2 sizePx, float pixelsPerUnit) const;

  void BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) override;
  // Hits inside the shape (the outline counts), not the whole rect.
  bool HitTestLocal(Vec2 local) const override;

  // The material the image draws with (made on first use).
  const Material& material() const;

 protected:
  // The kind's own part of Resolve: shape-specific settings in local units.
  virtual void ResolveShape(ProceduralShape& s, float pixelsPerUnit) const = 0;
  static float Positive(float v, float keep) { return v == v ? mathf::Max(v, 0.0f) : keep; }

 private:
  void WriteMaterial(const ProceduralShape& s) const;

  DrawShape drawShape_ = DrawShape::Rectangle;
  float strokeWidth_ = 0.0f, falloff_ = 0.5f, outlineWidth_ = 0.0f, rotation_ = 0.0f;
  Color outlineColor_ = Color::black();
  float fillAmount_ = 1.0f;
  mutable Material* material_ = nullptr;  // owned: deleted with the graphic
  mutable int variant_ = -1;              // the shader variant material_ has
};

class ProceduralImage : public ProceduralGraphic {
 public:
  ProceduralImage() = default;
  ProceduralImage(const ProceduralImage&) = default;

  float circleRadius() const { return circleRadius_; }
  void SetCircleRadius(float r) { circleRadius_ = Positive(r, circleRadius_); }
  Vec3 triangleCornerRadius() const { return triangleRadius_; }
  void SetTriangleCornerRadius(Vec3 r) { triangleRadius_ = Vec3::Max(r, Vec3::zero()); }
  Vec4 rectangleCornerRadius() const { return rectRadius_; }
  void SetRectangleCornerRadius(Vec4 r) { rectRadius_ = Vec4::Max(r, Vec4::zero()); }
  int starPolygonSideCount() const { return starSides_; }
  void SetStarPolygonSideCount(int n) { starSides_ = n < 3 ? 3 : (n > 64 ? 64 : n); }
  float starPolygonInset() const { return starInset_; }
  void SetStarPolygonInset(float v) { starInset_ = Positive(v, starInset_); }
  float starPolygonCornerRadius() const { return starRadius_; }
  void SetStarPolygonCornerRadius(float v) { starRadius_ = Positive(v, starRadius_); }

 protected:
  void ResolveShape(ProceduralShape& s, float pixelsPerUnit) const override;

 private:
  float circleRadius_ = 50.0f;
  Vec3 triangleRadius_;
  Vec4 rectRadius_;
  int starSides_ = 5;
  float starInset_ = 20.0f, starRadius_ = 0.0f;
};

class ProceduralImageFull : public ProceduralGraphic {
 public:
  ProceduralImageFull() = default;
  ProceduralImageFull(const ProceduralImageFull&) = default;

  // Read a copy, change it, assign it back. Assigning limits values (radii, sizes and the
  // inset to at least 0, at least 3 star points).
  CircleSettings circle() const { return circle_; }
  void SetCircle(const CircleSettings& v);
  TriangleSettings triangle() const { return triangle_; }
  void SetTriangle(const TriangleSettings& v);
  RectangleSettings rectangle() const { return rectangle_; }
  void SetRectangle(const RectangleSettings& v);
  PentagonSettings pentagon() const { return pentagon_; }
  void SetPentagon(const PentagonSettings& v);
  HexagonSettings hexagon() const { return hexagon_; }
  void SetHexagon(const HexagonSettings& v);
  NStarPolygonSettings nStarPolygon() const { return star_; }
  void SetNStarPolygon(const NStarPolygonSettings& v);
  GradientEffect gradientEffect() const { return gradient_; }
  void SetGradientEffect(const GradientEffect& v) { gradient_ = v; }

 protected:
  void ResolveShape(ProceduralShape& s, float pixelsPerUnit) const override;

 private:
  CircleSettings circle_;
  TriangleSettings triangle_;
  RectangleSettings rectangle_;
  PentagonSettings pentagon_;
  HexagonSettings hexagon_;
  NStarPolygonSettings star_;
  GradientEffect gradient_;
};

}  // namespace korrin
