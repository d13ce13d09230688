#pragma once
// Vector shapes: renderers whose geometry comes from a few plain properties.
//
// Each shape builds its triangles in its object's space from its properties and rebuilds them
// the next time it is drawn (or its mesh() is read) after a property changed; an unchanged
// shape keeps its mesh. Buffers are reused, so a shape whose property is tweened every frame
// allocates nothing once its vertex count has settled.
//
// Flat shapes (Disc, Line, Rectangle) lie in the object's x-y plane, facing -z like a sprite,
// and draw unlit, double-sided and alpha-blended. Solid shapes (Sphere, Torus, Cone) draw lit.
// Every shape draws with its `color` (alpha included) unless a shared material is set, which
// then draws tinted by the colour.
//
// Angles of discs are in radians, counter-clockwise from +x as seen by a camera looking along
// +z. Dashes are measured in world units of the shape's own space; `dashOffset` shifts the
// pattern by that fraction of one period (dash plus gap), so animating it makes dashes crawl.
#include <cstdint>
#include <vector>

#include "korrin/core/math.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/mesh.hpp"
#include "korrin/render/renderer.hpp"

namespace korrin {

struct DashStyle {
  bool enabled = false;
  float size = 0.25f;     // dash length
  float spacing = 0.25f;  // gap length
  friend bool operator==(const DashStyle&, const DashStyle&) = default;
};

class ShapeRenderer : public Renderer {
 public:
  ShapeRenderer(const ShapeRenderer& other);
  ~ShapeRenderer() override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The shape's triangles in its object's space, rebuilt first when a property changed.
  const Mesh& mesh() const;
  // Counts rebuilds.
  uint32_t buildCount() const { return builds_; }

  Bounds localBounds() const override;
  void Submit(RenderQueue& queue) override;

 protected:
  // Collects one build's geometry; the shape's Build fills it.
  struct Geometry {
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    void Clear();
    uint32_t Add(Vec3 p, Vec3 n, Color c = Color::white());
    void Tri(uint32_t a, uint32_t b, uint32_t c);
  };

  explicit ShapeRenderer(bool flat);
  void Changed() { dirty_ = true; }
  // Assigns `v` and marks the shape for a rebuild when it differs. NaN is ignored.
  void Assign(float& field, float v);
  virtual void Build(Geometry& g) const = 0;

 private:
  Color color_ = Color::white();
  bool flat_;
  mutable bool dirty_ = true;
  mutable uint32_t builds_ = 0;
  mutable Mesh mesh_;
  mutable Geometry geometry_;
  Material material_;
};

enum class DiscType : uint8_t {
  Disc,  // filled (a pie between the angles)
  Ring,  // a band `thickness` wide centred on `radius` (an arc between the angles)
};

class Disc : public ShapeRenderer {
 public:
  Disc() : ShapeRenderer(true) {}
  Disc(const Disc&) = default;

  DiscType type() const { return type_; }
  void SetType(DiscType t);
  float radius() const { return radius_; }
  void SetRadius(float r) { Assign(radius_, mathf::Max(r, 0.0f)); }
  float thickness() const { return thickness_; }
  void SetThickness(float t) { Assign(thickness_, mathf::Max(t, 0.0f)); }
  // Radians; the default pair draws the full circle. Equal angles draw nothing.
  float angleRadStart() const { return angleStart_; }
  void SetAngleRadStart(float a) { Assign(angleStart_, a); }
  float angleRadEnd() const { return angleEnd_; }
  void SetAngleRadEnd(float a) { Assign(angleEnd_, a); }
  // Rings only.
  const DashStyle& dash() const { return dash_; }
  void SetDash(const DashStyle& d);
  float dashOffset() const { return dashOffset_; }
  void SetDashOffset(float o) { Assign(dashOffset_, o); }
  // Segments of a full turn (3..1024).
  int segments() const { return segments_; }
  void SetSegments(int n);

 protected:
  void Build(Geometry& g) const override;

 private:
  DiscType type_ = DiscType::Disc;
  float radius_ = 0.5f, thickness_ = 0.1f;
  float angleStart_ = 0.0f, angleEnd_ = 2.0f * mathf::kPi;
  DashStyle dash_;
  float dashOffset_ = 0.0f;
  int segments_ = 64;
};

enum class LineFacing : uint8_t {
  Camera,  // the band turns round its own axis to face the camera
  Plane,   // the band lies in the object's x-y plane
};

class Line : public ShapeRenderer {
 public:
  Line() : ShapeRenderer(true) {}
  Line(const Line&) = default;

  Vec3 start() const { return start_; }
  void SetStart(Vec3 p);
  Vec3 end() const { return end_; }
  void SetEnd(Vec3 p);
  float thickness() const { return thickness_; }
  void SetThickness(float t) { Assign(thickness_, mathf::Max(t, 0.0f)); }
  const DashStyle& dash() const { return dash_; }
  void SetDash(const DashStyle& d);
  float dashOffset() const { return dashOffset_; }
  void SetDashOffset(float o) { Assign(dashOffset_, o); }
  LineFacing facing() const { return facing_; }
  void SetFacing(LineFacing f);

  void Submit(RenderQueue& queue) override;

 protected:
  void Build(Geometry& g) const override;

 private:
  Vec3 start_, end_{1.0f, 0.0f, 0.0f};
  float thickness_ = 0.05f;
  DashStyle dash_;
  float dashOffset_ = 0.0f;
  LineFacing facing_ = LineFacing::Camera;
  Vec3 view_ = Vec3::back();  // towards the camera, object space; -z until first drawn
};

class Rectangle : public ShapeRenderer {
 public:
  Rectangle() : ShapeRenderer(true) {}
  Rectangle(const Rectangle&) = default;

  float width() const { return width_; }
  void SetWidth(float w) { Assign(width_, mathf::Max(w, 0.0f)); }
  float height() const { return height_; }
  void SetHeight(float h) { Assign(height_, mathf::Max(h, 0.0f)); }
  // Drawn at most half the shorter side.
  float cornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float r) { Assign(cornerRadius_, mathf::Max(r, 0.0f)); }
  // Outline width; 0 fills the rectangle. Drawn at most half the shorter side.
  float thickness() const { return thickness_; }
  void SetThickness(float t) { Assign(thickness_, mathf::Max(t, 0.0f)); }
  // Linear gradient fill, multiplied with the colour: fillStart at the side the angle points
  // away from, fillEnd at the side it points to (0 degrees: left to right, 90: bottom to top).
  bool gradient() const { return gradient_; }
  void SetGradient(bool on);
  Color fillStart() const { return fillStart_; }
  void SetFillStart(Color c);
  Color fillEnd() const { return fillEnd_; }
  void SetFillEnd(Color c);
  float gradientAngle() const { return gradientAngle_; }
  void SetGradientAngle(float degrees) { Assign(gradientAngle_, degrees); }
  int cornerSegments() const { return cornerSegments_; }
  void SetCornerSegments(int n);  // 1..64

 protected:
  void Build(Geometry& g) const override;

 private:
  float width_ = 1.0f, height_ = 1.0f, cornerRadius_ = 0.0f, thickness_ = 0.0f;
  bool gradient_ = false;
  Color fillStart_ = Color::white(), fillEnd_ = Color::white();
  float gradientAngle_ = 0.0f;
  int cornerSegments_ = 8;
};

class Sphere : public ShapeRenderer {
 public:
  Sphere() : ShapeRenderer(false) {}
  Sphere(const Sphere&) = default;
  float radius() const { return radius_; }
  void SetRadius(float r) { Assign(radius_, mathf::Max(r, 0.0f)); }
  int segments() const { return segments_; }
  void SetSegments(int n);  // round the equator, 6..256

 protected:
  void Build(Geometry& g) const override;

 private:
  float radius_ = 0.5f;
  int segments_ = 32;
};

// A ring of tube round the object's z axis, in its x-y plane.
class Torus : public ShapeRenderer {
 public:
  Torus() : ShapeRenderer(false) {}
  Torus(const Torus&) = default;
  // From the centre to the middle of the tube.
  float radius() const { return radius_; }
  void SetRadius(float r) { Assign(radius_, mathf::Max(r, 0.0f)); }
  // Diameter of the tube.
  float thickness() const { return thickness_; }
  void SetThickness(float t) { Assign(thickness_, mathf::Max(t, 0.0f)); }
  int segments() const { return segments_; }
  void SetSegments(int n);  // round the ring, 6..256 (the tube takes a third)

 protected:
  void Build(Geometry& g) const override;

 private:
  float radius_ = 0.5f, thickness_ = 0.1f;
  int segments_ = 48;
};

// A cone pointing along the object's +z: the base (radius) at the origin, the tip at length.
class Cone : public ShapeRenderer {
 public:
  Cone() : ShapeRenderer(false) {}
  Cone(const Cone&) = default;
  float radius() const { return radius_; }
  void SetRadius(float r) { Assign(radius_, mathf::Max(r, 0.0f)); }
  float length() const { return length_; }
  void SetLength(float l) { Assign(length_, mathf::Max(l, 0.0f)); }
  bool fillCap() const { return fillCap_; }
  void SetFillCap(bool on);
  int segments() const { return segments_; }
  void SetSegments(int n);  // 3..256

 protected:
  void Build(Geometry& g) const override;

 private:
  float radius_ = 0.5f, length_ = 1.0f;
  bool fillCap_ = true;
  int segments_ = 32;
};

}  // namespace korrin
