#pragma once
// Line renderer: a polyline drawn as a flat ribbon of `width`, either facing the camera or lying
// in the plane given by a normal (an aim line on the ground), solid or dashed.
//
// The ribbon mesh is rebuilt each frame in reused storage (no allocation in steady state).
#include <span>
#include <vector>

#include "korrin/render/renderer.hpp"

namespace korrin {

enum class LineAlignment : uint8_t {
  View,    // the ribbon turns to face the camera
  Normal,  // the ribbon lies flat in the plane perpendicular to `normal`
};

class LineRenderer : public Renderer {
 public:
  LineRenderer();
  LineRenderer(const LineRenderer& other);

  // Points in world space, or in the object's space when useWorldSpace is false.
  void SetPositions(std::span<const Vec3> points);
  void SetPosition(int index, Vec3 p);  // throws std::out_of_range
  Vec3 GetPosition(int index) const;    // throws std::out_of_range
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Resizes keeping the first points (new ones at the last point).
  void SetPositionCount(int count);
  std::span<const Vec3> positions() const { return points_; }

  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  void SetWidth(float w) { startWidth = endWidth = w; }
  // Multiplied with the material's main colour, along the line.
  Color startColor = Color::white(), endColor = Color::white();
  void SetColor(Color c) { startColor = endColor = c; }
  // Dashes in world units along the line; dashLength 0 draws a solid line. dashOffset shifts
  // the pattern (animate it to make the dashes crawl). With a material of your own set, its
  // "_DashLength", "_GapLength" and "_DashOffset" apply instead.
  float dashLength = 0.0f, gapLength = 0.0f, dashOffset = 0.0f;
  LineAlignment alignment = LineAlignment::View;
  Vec3 normal = Vec3::up();

  float length() const;  // along the points, world units
  const Mesh& ribbon() const { return ribbon_; }

  Bounds localBounds() const override;
  void Submit(RenderQueue& queue) override;

 private:
  void Build(const RenderQueue& queue);
  std::vector<Vec3> points_;
  Mesh ribbon_;
  Material lineMaterial_;  // used when no material is set: carries this line's dashes
  std::vector<Vec3> verts_;
  std::vector<Vec2> uvs_;
  std::vector<Color> cols_;
  std::vector<uint32_t> idx_;
};

}  // namespace korrin
