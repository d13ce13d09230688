/*
 * Draws interface images whose shape is worked out per pixel from a signed distance, not sampled
 * from a texture. BuildQuads has Resolve turn the settings from local units into a ProceduralShape
 * in pixels, with ResolveShape of the concrete image filling in what depends on the shape.
 * WriteMaterial then binds the matching shader variant and writes the uniforms, and the emitted
 * quads carry pixel offsets from the centre as their UVs. Hit tests go through the same Resolve
 * but measure on the CPU with SignedDistance, so both paths must read the resolved fields alike.
 * Each graphic owns one material, built on first use, and variant_ records which shader it holds.
 */
#include "korrin/procedural_image/procedural_image.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/shader.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace korrin {

namespace {

// The interface shader: the steps of shape_sdf.cpp in GLSL.
// The interface shader: the steps of shape_sdf.cpp in GLSL. A variant is compiled for each shape
// and set of features (KORRIN_IMAGE_*, see VariantOf), so a pixel pays only for what its image
// draws: a software rasteriser runs both sides of every branch.
const char* const kShaderBody = R"(
uniform vec4 _Shape;         // shape id, rotation (degrees), falloff px, stroke px
uniform vec4 _Size;          // shape size px (xy), outline px, circle radius px
uniform vec4 _OutlineColor;
uniform vec4 _Radii;
uniform vec4 _Tip;
uniform vec4 _Star;          // points, eroded tip and inner corner distance px, rounding px
uniform vec4 _StarOffset;    // offset px (xy), half the sector angle (radians)
uniform vec4 _Rot;           // cos, sin of the rotation
uniform vec4 _Fill;          // filled, method, origin, amount
uniform vec4 _Fill2;         // clockwise
uniform vec4 _Grad;          // enabled, type, rotation (degrees)
uniform vec4 _G0; uniform vec4 _G1; uniform vec4 _G2; uniform vec4 _G3;
uniform vec4 _G4; uniform vec4 _G5; uniform vec4 _G6; uniform vec4 _G7;

const float PI = 3.14159265358979;

#if KORRIN_IMAGE_SHAPE == 0 || KORRIN_IMAGE_SHAPE == 3
float RoundBox(vec2 p, vec2 h, vec4 r) {
  float rr = p.x > 0.0 ? (p.y > 0.0 ? r.z : r.w) : (p.y > 0.0 ? r.y : r.x);
  rr = clamp(rr, 0.0, min(h.x, h.y));
  vec2 q = abs(p) - h + vec2(rr);
  return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - rr;
}
#endif

#if KORRIN_IMAGE_SHAPE == 2 || KORRIN_IMAGE_SHAPE == 4 || KORRIN_IMAGE_SHAPE == 5
float RoundedConvex(vec2 p, vec2 v[6], float rad[6], int n) {
  for (int i = 0; i < 6; ++i) {
    if (i >= n) break;
    vec2 a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
    float la = distance(a, b), lc = distance(b, c);
    if (la <= 1e-6 || lc <= 1e-6) continue;
    vec2 u = (b - a) / la, w = (c - b) / lc;
    float theta = acos(clamp(-dot(u, w), -1.0, 1.0));
    if (theta >= PI - 1e-3) continue;
    float th = tan(theta * 0.5);
    float r = max(rad[i], 0.0);
    float len = r / th;
    float ml = 0.5 * min(la, lc);
    if (len > ml) { len = ml; r = len * th; }
    vec2 t1 = b - u * len, t2 = b + w * len;
    vec2 ce = t1 + vec2(-u.y, u.x) * r;
    if (dot(p - t1, u) > 0.0 && dot(p - t2, w) < 0.0) return distance(p, ce) - r;
  }
  float d = -1e20;
  for (int i = 0; i < 6; ++i) {
    if (i >= n) break;
    vec2 e = v[(i + 1) % n] - v[i];
    d = max(d, dot(p - v[i], normalize(vec2(e.y, -e.x))));
  }
  return d;
}
#endif

#if KORRIN_IMAGE_SHAPE == 6
// The star is symmetric about the rays through its tips and inner corners: folded into the half
// sector from the top tip to the next inner corner, the nearest edge is the one between them.
float Star(vec2 p) {
  float hs = _StarOffset.z;
  float a = atan(p.x, p.y);  // from the top, clockwise
  a = abs(mod(a + hs, 2.0 * hs) - hs);
  vec2 q = length(p) * vec2(sin(a), cos(a));
  vec2 v0 = vec2(0.0, _Star.y), v1 = _Star.z * vec2(sin(hs), cos(hs));
  vec2 e = v1 - v0, w = q - v0;
  vec2 b = w - e * clamp(dot(w, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
  float s = (e.x * w.y - e.y * w.x) * (e.y * v0.x - e.x * v0.y) > 0.0 ? -1.0 : 1.0;
  return s * length(b) - _Star.w;
}
#endif

float ShapeDistance(vec2 pixel) {
  vec2 h = _Size.xy * 0.5;
  vec2 p = vec2(_Rot.x * pixel.x + _Rot.y * pixel.y, _Rot.x * pixel.y - _Rot.y * pixel.x);
#if KORRIN_IMAGE_SHAPE == 0
  return RoundBox(p, h, vec4(0.0));
#elif KORRIN_IMAGE_SHAPE == 1
  return length(p) - _Size.w;
#elif KORRIN_IMAGE_SHAPE == 3
  return RoundBox(p, h, _Radii);
#elif KORRIN_IMAGE_SHAPE == 6
  return Star(p - _StarOffset.xy);
#else
  vec2 v[6];
  float r[6];
#if KORRIN_IMAGE_SHAPE == 2
  v[0] = vec2(-h.x, -h.y); v[1] = vec2(h.x, -h.y); v[2] = vec2(0.0, h.y);
  r[0] = _Radii.x; r[1] = _Radii.z; r[2] = _Radii.y;
  v[3] = v[4] = v[5] = vec2(0.0); r[3] = r[4] = r[5] = 0.0;
  return RoundedConvex(p, v, r, 3);
#elif KORRIN_IMAGE_SHAPE == 4
  float ts = clamp(_Tip.x, 0.0, 2.0 * h.y);
  v[0] = vec2(-h.x, -h.y); v[1] = vec2(h.x, -h.y); v[2] = vec2(h.x, h.y - ts); v[3] = vec2(0.0, h.y);
  v[4] = vec2(-h.x, h.y - ts); v[5] = vec2(0.0);
  r[0] = _Radii.x; r[1] = _Radii.w; r[2] = _Radii.z; r[3] = _Tip.z; r[4] = _Radii.y; r[5] = 0.0;
  return RoundedConvex(p, v, r, 5);
#else
  float tl = clamp(_Tip.x, 0.0, h.x), tr = clamp(_Tip.y, 0.0, h.x);
  v[0] = vec2(-h.x + tl, -h.y); v[1] = vec2(h.x - tr, -h.y); v[2] = vec2(h.x, 0.0);
  v[3] = vec2(h.x - tr, h.y); v[4] = vec2(-h.x + tl, h.y); v[5] = vec2(-h.x, 0.0);
  r[0] = _Radii.x; r[1] = _Radii.w; r[2] = _Tip.w; r[3] = _Radii.z; r[4] = _Radii.y; r[5] = _Tip.z;
  return RoundedConvex(p, v, r, 6);
#endif
#endif
}

float Coverage(float d, float f) { return clamp(0.5 - d / max(f, 1e-3), 0.0, 1.0); }

#if KORRIN_IMAGE_GRADIENT != 0
vec4 GradientAt(float t) {
  float f = t * 7.0;
  int i = int(min(floor(f), 6.0));
  float k = f - float(i);
  vec4 a = _G0, b = _G1;
  if (i == 1) { a = _G1; b = _G2; } else if (i == 2) { a = _G2; b = _G3; } else if (i == 3) { a = _G3; b = _G4; }
  else if (i == 4) { a = _G4; b = _G5; } else if (i == 5) { a = _G5; b = _G6; } else if (i == 6) { a = _G6; b = _G7; }
  return mix(a, b, k);
}
#endif

vec4 OverlayColor() {
  vec2 pixel = v_UV;  // pixels from the rect's centre, set per corner (a quad may be a piece of the image)
  float falloff = _Shape.z;
  float d = ShapeDistance(pixel);
  float stroke = _Shape.w;
  float fillA = Coverage(stroke > 0.0 ? abs(d + stroke * 0.5) - stroke * 0.5 : d, falloff);
  vec2 size = _Size.xy;
#if KORRIN_IMAGE_FILL != 0
  {
    vec2 u = (pixel + size * 0.5) / max(size, vec2(1e-6));
    int origin = int(_Fill.z + 0.5);
    float amount = _Fill.w, keep = 1.0;
#if KORRIN_IMAGE_FILL == 1
    float x = origin == 1 ? 1.0 - u.x : u.x;
    keep = clamp((amount - x) * size.x + 0.5, 0.0, 1.0);
#elif KORRIN_IMAGE_FILL == 2
    float y = origin == 1 ? 1.0 - u.y : u.y;
    keep = clamp((amount - y) * size.y + 0.5, 0.0, 1.0);
#else
    vec2 s0 = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    float a = atan(s0.x * pixel.y - s0.y * pixel.x, dot(s0, pixel));
    if (_Fill2.x > 0.5) a = -a;
    if (a < 0.0) a += 2.0 * PI;
    keep = a <= amount * 2.0 * PI ? 1.0 : 0.0;
#endif
    fillA *= keep;
  }
#endif
  vec4 base = v_Color;
#if KORRIN_IMAGE_GRADIENT != 0
  {
    vec2 q = pixel / max(size, vec2(1e-6));
#if KORRIN_IMAGE_GRADIENT == 2
    float t = clamp(length(q) * 2.0, 0.0, 1.0);
#else
    float a = radians(_Grad.z);
    vec2 dir = vec2(cos(a), sin(a));
    float t = clamp(dot(q, dir) / (abs(dir.x) + abs(dir.y)) + 0.5, 0.0, 1.0);
#endif
    base *= GradientAt(t);
  }
#endif
  float fa = base.a * fillA;
  float oa = _Size.z > 0.0 ? _OutlineColor.a * Coverage(d - _Size.z, falloff) * (1.0 - Coverage(d, falloff)) : 0.0;
  float a = fa + oa * (1.0 - fa);
  if (a <= 0.002) discard;
  vec3 rgb = (base.rgb * fa + _OutlineColor.rgb * oa * (1.0 - fa)) / a;
  return vec4(rgb, a);
}
)";

// Uniforms for eight colours spaced evenly over the gradient, sample i standing at i / 7. The
// order matters: WriteMaterial pairs name i with gradientSamples[i], and GradientAt blends
// neighbours, so t = 0.5 gives 3.5, halfway between _G3 and _G4.
const char* const kGradNames[8] = {"_G0", "_G1", "_G2", "_G3", "_G4", "_G5", "_G6", "_G7"};

// The variant an image needs: its shape, how it is filled and which gradient it has; settings that
// are animated (stroke, outline, rotation) cost little and stay uniforms, so animating them never
// changes the shader (a change of variant allocates).
int VariantOf(const ProceduralShape& s) {
  // The fill number is not the enum value: 0 means unfilled, 1 horizontal, 2 vertical, and every
  // other method shares 3, because the shader tells radial fills apart by their origin and
  // direction uniforms.
  const int fill = !s.filled ? 0 : s.fillMethod == FillMethod::Horizontal ? 1 : s.fillMethod == FillMethod::Vertical ? 2 : 3;
  const int gradient = !s.gradient ? 0 : s.gradientType == GradientType::Radial ? 2 : 1;
  // Packs the shape into bits 0 to 2, the fill into bits 3 and 4 and the gradient into bits 5 and
  // 6; ImageShader unpacks them with the same shifts. A rectangle (3) with a radial fill (3) and a
  // linear gradient (1) gives 3 + 24 + 32 = 59. A shape id above 7 would spill into the fill bits.
  return int(s.shape) | fill << 3 | gradient << 5;
}

// Returns the current engine's shader for a variant, creating it the first time. The variant
// number is part of the asset name, so each combination is looked up and compiled under its own
// name.
const Shader& ImageShader(int variant) {
  Engine& engine = Engine::Current();
  const std::string name = "ProceduralImage#" + std::to_string(variant);
  if (Shader* s = engine.FindAsset<Shader>(name)) return *s;
  std::vector<ShaderProperty> props;
  for (const char* n : {"_Shape", "_Size", "_Radii", "_Tip", "_Star", "_StarOffset", "_Rot", "_Fill", "_Fill2", "_Grad"})
    props.push_back({n, PropertyType::Vector, {}});
  // Defaults matter until WriteMaterial sets a value. White gradient samples leave the base colour
  // as it is, since the shader multiplies by them.
  props.push_back({"_OutlineColor", PropertyType::Color, {0.0f, 0.0f, 0.0f, 1.0f}});
  for (const char* n : kGradNames) props.push_back({n, PropertyType::Color, {1.0f, 1.0f, 1.0f, 1.0f}});
  // The defines have to stand before the body, whose #if lines test them. For variant 59 they come
  // out as shape 3, fill 3 and gradient 1.
  std::string body = "#define KORRIN_IMAGE_SHAPE " + std::to_string(variant & 7) + "\n";
  body += "#define KORRIN_IMAGE_FILL " + std::to_string((variant >> 3) & 3) + "\n";
  body += "#define KORRIN_IMAGE_GRADIENT " + std::to_string((variant >> 5) & 3) + "\n";
  return *Shader::CreateOverlay(engine, name, body + kShaderBody, std::move(props));
}

// Writes only what changed, so an unchanged image keeps its material's version.
void Put(Material& m, const char* name, Vec4 v) {
  if (!(m.GetVector(name) == v)) m.SetVector(name, v);
}
void PutColor(Material& m, const char* name, Color c) {
  if (!(m.GetColor(name) == c)) m.SetColor(name, c);
}

}  // namespace

const char* ToString(DrawShape shape) {
  switch (shape) {
    case DrawShape::None: return "None";
    case DrawShape::Circle: return "Circle";
    case DrawShape::Triangle: return "Triangle";
    case DrawShape::Rectangle: return "Rectangle";
    case DrawShape::Pentagon: return "Pentagon";
    case DrawShape::Hexagon: return "Hexagon";
    case DrawShape::NStarPolygon: return "NStarPolygon";
  }
  // Reached only by a value that matches no enumerator, for example an integer cast to DrawShape.
  return "?";
}

// --- shared graphic -------------------------------------------------------------------------

ProceduralGraphic::ProceduralGraphic() = default;

// Copies the settings but leaves out material_ and variant_. The destructor deletes material_, so
// a copied pointer would be deleted twice, and two graphics would overwrite each other's uniforms.
ProceduralGraphic::ProceduralGraphic(const ProceduralGraphic& other)
    : Graphic(other),
      type(other.type),
      fillMethod(other.fillMethod),
      fillOrigin(other.fillOrigin),
      fillClockwise(other.fillClockwise),
      drawShape_(other.drawShape_),
      strokeWidth_(other.strokeWidth_),
      falloff_(other.falloff_),
      outlineWidth_(other.outlineWidth_),
      rotation_(other.rotation_),
      outlineColor_(other.outlineColor_),
      fillAmount_(other.fillAmount_) {}

ProceduralGraphic::~ProceduralGraphic() { delete material_; }

// Builds the material on first call, although the method is const. It starts on variant 0 (no
// shape, fill or gradient), and variant_ is set along with it so that WriteMaterial can tell
// whether the shader must be switched.
const Material& ProceduralGraphic::material() const {
  if (!material_) {
    material_ = new Material(&ImageShader(0), "ProceduralImage");
    variant_ = 0;
  }
  return *material_;
}

// Takes the size already in pixels and scales the other lengths by ppu, so a stroke of 3 units at
// ppu 2 becomes 6 pixels. Rotation stays in degrees and the fill amount is a plain fraction, so
// neither is scaled.
ProceduralShape ProceduralGraphic::Resolve(Vec2 sizePx, float ppu) const {
  ProceduralShape s;
  s.shape = drawShape_;
  s.size = sizePx;
  s.rotation = rotation_;
  s.stroke = strokeWidth_ * ppu;
  s.falloff = std::max(falloff_ * ppu, 1.0f);  // never less than a pixel of anti-aliasing
  s.outline = outlineWidth_ * ppu;
  s.color = color();
  s.outlineColor = outlineColor_;
  s.filled = type == ImageType::Filled;
  s.fillMethod = fillMethod;
  s.fillOrigin = fillOrigin;
  s.fillAmount = fillAmount_;
  s.fillClockwise = fillClockwise;
  // Has to come after the shape and size are set: the overrides switch on s.shape and derive some
  // lengths from s.size.
  ResolveShape(s, ppu);
  return s;
}

// Brings the material in line with a resolved shape. The const_cast is valid because material()
// creates the object as non-const. Every uniform the chosen variant reads must be written here, or
// it would keep the value of an earlier shape.
void ProceduralGraphic::WriteMaterial(const ProceduralShape& s) const {
  Material& m = const_cast<Material&>(material());
  const int variant = VariantOf(s);
  if (variant != variant_) {  // rare (a new shape or kind of fill): looked up by name, which allocates
    m.SetShader(ImageShader(variant));
    variant_ = variant;
  }
  Put(m, "_Shape", {float(int(s.shape)), s.rotation, s.falloff, s.stroke});
  // Sine and cosine are worked out once here rather than in every pixel. The shader uses them to
  // turn the pixel back by the rotation, as SignedDistance does with Rotate(pixel, -rotation).
  const float a = s.rotation * mathf::kDeg2Rad;
  Put(m, "_Rot", {std::cos(a), std::sin(a), 0.0f, 0.0f});
  Put(m, "_Size", {s.size.x, s.size.y, s.outline, s.circleRadius});
  Put(m, "_Radii", s.radii);
  Put(m, "_Tip", s.tip);
  // The star's corner distances need several square roots and trigonometric calls, so they are
  // computed on the CPU. Only the star variant reads these two uniforms, so other shapes can leave
  // old values in them.
  if (s.shape == DrawShape::NStarPolygon) {
    const Vec3 star = s.StarCorners();
    // Must round and clamp the way StarPointCount does, or the sector angle would not fit the
    // corners from StarCorners. A setting of 4.6 gives 5 points and one of 40 gives 32.
    const float points = std::clamp(std::round(s.starPoints), 3.0f, 32.0f);
    Put(m, "_Star", {points, star.x, star.y, star.z});
    // Half the angle between neighbouring tips, the width of the sector the shader folds into: 5
    // points give about 0.628 radians, or 36 degrees.
    Put(m, "_StarOffset", {s.starOffset.x, s.starOffset.y, mathf::kPi / points, 0.0f});
  }
  Put(m, "_Fill", {s.filled ? 1.0f : 0.0f, float(int(s.fillMethod)), float(int(s.fillOrigin)), s.fillAmount});
  Put(m, "_Fill2", {s.fillClockwise ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f});
  Put(m, "_Grad", {s.gradient ? 1.0f : 0.0f, float(int(s.gradientType)), s.gradientRotation, 0.0f});
  PutColor(m, "_OutlineColor", s.outlineColor);
  // Without a gradient the variant has no code that reads the samples, so stale ones do no harm
  // and eight comparisons are saved.
  if (s.gradient)
    for (int i = 0; i < 8; ++i) PutColor(m, kGradNames[i], s.gradientSamples[i]);
}

// Appends one quad, or four for a ring with a large enough hole, to out. Nothing is appended
// without a transform or matrix, or when the rect has no area. All quads share this graphic's
// material, so the uniforms describe the whole image and only corners and UVs differ.
void ProceduralGraphic::BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) {
  RectTransform* rt = rectTransform();
  if (!rt || !ctx.localToScreen) return;
  const Rect r = rt->rect();
  // ppu is a divisor further down, so a zero or negative scale falls back to 1.
  const float ppu = ctx.pixelsPerUnit > 0.0f ? ctx.pixelsPerUnit : 1.0f;
  ProceduralShape s = Resolve(r.size() * ppu, ppu);
  if (s.size.x <= 0.0f || s.size.y <= 0.0f) return;
  // The outline colour reaches the shader through the material and not through the quad's colour,
  // so the context's alpha has to be applied here, before WriteMaterial.
  s.outlineColor.a *= ctx.multiply.a;
  WriteMaterial(s);
  // The quad reaches past the rect for the outline and the soft edge.
  const Vec2 half = s.size * 0.5f + Vec2{s.padding(), s.padding()};
  // The centre is in local units while half is in pixels; piece converts between the two.
  const Vec2 centre = r.center();
  const Color color = FinalColor(ctx);
  // A piece from (x0, y0) to (x1, y1), pixels from the centre; its UVs are those pixels.
  auto piece = [&](float x0, float y0, float x1, float y1) {
    // Corner order is bottom-left, top-left, top-right, bottom-right, with y pointing up.
    const Vec2 px[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    UiQuad q;
    for (int i = 0; i < 4; ++i) {
      // Divides by ppu to get back to local units before the matrix is applied: at ppu 2, a corner
      // 100 pixels from the centre lies 50 units from it.
      const Vec2 l = centre + px[i] / ppu;
      q.corners[i] = ToVec2(ctx.localToScreen->MultiplyPoint3x4({l.x, l.y, 0.0f}));
      q.uv[i] = px[i];
    }
    q.color = color;
    // Not null here, because WriteMaterial has already gone through material().
    q.material = material_;
    q.params = {x1 - x0, y1 - y0, 0.0f, 0.0f};
    q.clip = ctx.clip;
    out.push_back(q);
  };
  // A ring draws nothing well inside its inner edge: leave out the largest square there, so those
  // pixels are not shaded at all (four pieces round it instead of one quad).
  const float hole = s.shape == DrawShape::Circle && s.stroke > 0.0f
                         ? (s.circleRadius - s.stroke - s.falloff - 1.0f) * 0.70710678f
                         : 0.0f;
  // Half the side of the square left out. With radius 100, stroke 10 and falloff 1 the hole is 88
  // * 0.7071, about 62, so the square's corners lie 88 pixels out, inside the inner edge at 90.
  // Limiting it to the half extents keeps the side pieces from getting a negative width.
  const float a = std::min({hole, half.x, half.y});
  // Holes under 16 pixels across are not worth three more quads. This also catches solid shapes,
  // where hole is 0, and strokes so wide that it goes negative.
  if (a < 8.0f) {
    piece(-half.x, -half.y, half.x, half.y);
    return;
  }
  // The bottom and top pieces take the full width, the left and right ones only the height between
  // them. The pieces must not overlap, or translucent pixels there would be blended twice.
  piece(-half.x, -half.y, half.x, -a);
  piece(-half.x, a, half.x, half.y);
  piece(-half.x, -a, -a, a);
  piece(a, -a, half.x, a);
}

// Tests against the outer edge of the shape plus its outline. Stroke, fill amount and alpha play
// no part, so the hollow middle of a ring counts as a hit.
bool ProceduralGraphic::HitTestLocal(Vec2 local) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  const Rect r = rt->rect();
  // With ppu 1 the shape is resolved in local units, matching the point passed in.
  const ProceduralShape s = Resolve(r.size(), 1.0f);
  return s.SignedDistance(local - r.center()) <= s.outline;
}

// --- basic image ----------------------------------------------------------------------------

void ProceduralImage::ResolveShape(ProceduralShape& s, float ppu) const {
  s.circleRadius = circleRadius_ * ppu;
  switch (s.shape) {
    // The corners are x for bottom-left, y for the top and z for bottom-right.
    case DrawShape::Triangle: s.radii = Vec4{triangleRadius_.x, triangleRadius_.y, triangleRadius_.z, 0.0f} * ppu; break;
    case DrawShape::Rectangle: s.radii = rectRadius_ * ppu; break;
    // The basic image has no settings for these two: tips a quarter of the size, sharp corners.
    case DrawShape::Pentagon: s.tip = {s.size.y * 0.25f, 0.0f, 0.0f, 0.0f}; break;
    // Taken from the pixel size, so not scaled by ppu again. A shape 200 pixels wide gets tips of
    // 50, and its top edge runs from -50 to 50.
    case DrawShape::Hexagon: s.tip = {s.size.x * 0.25f, s.size.x * 0.25f, 0.0f, 0.0f}; break;
    default: break;
  }
  s.starPoints = float(starSides_);
  s.starInset = starInset_ * ppu;
  s.starRadius = starRadius_ * ppu;
}

// --- full image -----------------------------------------------------------------------------

void ProceduralImageFull::SetCircle(const CircleSettings& v) {
  // Copies the whole struct to keep fitToRect, then replaces the radius with one that cannot be
  // negative.
  circle_ = v;
  circle_.radius = std::max(v.radius, 0.0f);
}

void ProceduralImageFull::SetTriangle(const TriangleSettings& v) { triangle_.cornerRadius = Vec3::Max(v.cornerRadius, Vec3::zero()); }

void ProceduralImageFull::SetRectangle(const RectangleSettings& v) {
  rectangle_.cornerRadius = Vec4::Max(v.cornerRadius, Vec4::zero());
}

void ProceduralImageFull::SetPentagon(const PentagonSettings& v) {
  pentagon_.cornerRadius = Vec4::Max(v.cornerRadius, Vec4::zero());
  pentagon_.tipRadius = std::max(v.tipRadius, 0.0f);
  // Only the lower bound is enforced here. The upper one depends on the rect, so SignedDistance
  // and the shader clamp the tip to the shape's height when they measure.
  pentagon_.tipSize = std::max(v.tipSize, 0.0f);
}

void ProceduralImageFull::SetHexagon(const HexagonSettings& v) {
  hexagon_.cornerRadius = Vec4::Max(v.cornerRadius, Vec4::zero());
  hexagon_.tipRadius = Vec2::Max(v.tipRadius, Vec2::zero());
  hexagon_.tipSize = Vec2::Max(v.tipSize, Vec2::zero());
}

void ProceduralImageFull::SetNStarPolygon(const NStarPolygonSettings& v) {
  // May stay fractional and has no upper limit here; rounding and the cap of 32 are applied when
  // the star is resolved into corners.
  star_.sideCount = std::max(v.sideCount, 3.0f);
  star_.inset = std::max(v.inset, 0.0f);
  star_.cornerRadius = std::max(v.cornerRadius, 0.0f);
  // Either sign is valid, since the offset moves the star in any direction from the centre.
  star_.offset = v.offset;
}

void ProceduralImageFull::ResolveShape(ProceduralShape& s, float ppu) const {
  // A fitted circle uses the pixel size directly, so 200 by 120 gives a radius of 60; only the
  // explicit radius needs scaling.
  s.circleRadius = circle_.fitToRect ? std::min(s.size.x, s.size.y) * 0.5f : circle_.radius * ppu;
  switch (s.shape) {
    case DrawShape::Triangle: {
      const Vec3 r = triangle_.cornerRadius;
      s.radii = Vec4{r.x, r.y, r.z, 0.0f} * ppu;
      break;
    }
    case DrawShape::Rectangle: s.radii = rectangle_.cornerRadius * ppu; break;
    case DrawShape::Pentagon:
      s.radii = pentagon_.cornerRadius * ppu;
      // The slots follow what SignedDistance reads for a pentagon: x is the tip's height and z its
      // rounding.
      s.tip = Vec4{pentagon_.tipSize, 0.0f, pentagon_.tipRadius, 0.0f} * ppu;
      break;
    case DrawShape::Hexagon:
      s.radii = hexagon_.cornerRadius * ppu;
      // Here x and y are the widths of the left and right tips, and z and w their roundings in the
      // same order.
      s.tip = Vec4{hexagon_.tipSize.x, hexagon_.tipSize.y, hexagon_.tipRadius.x, hexagon_.tipRadius.y} * ppu;
      break;
    default: break;
  }
  s.starPoints = star_.sideCount;
  s.starInset = star_.inset * ppu;
  s.starRadius = star_.cornerRadius * ppu;
  s.starOffset = star_.offset * ppu;
  s.gradient = gradient_.enabled;
  s.gradientType = gradient_.type;
  s.gradientRotation = gradient_.rotation;
  // Dividing by 7 puts the first sample at 0 and the last exactly at 1. Colours in between are
  // blended linearly, so a change sharper than a seventh of the range comes out softened.
  if (s.gradient)
    for (int i = 0; i < 8; ++i) s.gradientSamples[i] = gradient_.gradient.Evaluate(float(i) / 7.0f);
}

}  // namespace korrin
