/*
 * Turns a list of points into a flat ribbon mesh and queues it for drawing. Given two or more
 * points, Submit() rebuilds the ribbon through Build(), because with view alignment it must turn
 * towards the queue's camera, then picks a material and adds one DrawItem. Build() puts two
 * vertices per point in world space, so the item uses an identity model matrix whatever
 * useWorldSpace says.
 */
#include "korrin/render/line_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "korrin/core/transform.hpp"

namespace korrin {

LineRenderer::LineRenderer() : ribbon_("Line"), lineMaterial_(&Shader::Line(), "Line") { castShadows = false; }

// The copy gets its own empty ribbon_ and scratch arrays, which its next Submit() fills.
LineRenderer::LineRenderer(const LineRenderer& other)
    : Renderer(other),
      useWorldSpace(other.useWorldSpace),
      loop(other.loop),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      startColor(other.startColor),
      endColor(other.endColor),
      dashLength(other.dashLength),
      gapLength(other.gapLength),
      dashOffset(other.dashOffset),
      alignment(other.alignment),
      normal(other.normal),
      points_(other.points_),
      ribbon_("Line"),
      lineMaterial_(other.lineMaterial_) {}

void LineRenderer::SetPositions(std::span<const Vec3> points) { points_.assign(points.begin(), points.end()); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index < 0 || index >= positionCount())
    throw std::out_of_range("LineRenderer::SetPosition: index " + std::to_string(index) + " outside 0.." +
                            std::to_string(positionCount() - 1));
  points_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw std::out_of_range("LineRenderer::GetPosition: index " + std::to_string(index) + " outside 0.." +
                            std::to_string(positionCount() - 1));
  return points_[static_cast<size_t>(index)];
}

// Growing repeats the last point, or zero for an empty line; a negative count clears it.
void LineRenderer::SetPositionCount(int count) {
  count = std::max(0, count);
  const Vec3 fill = points_.empty() ? Vec3::zero() : points_.back();
  points_.resize(static_cast<size_t>(count), fill);
}

// World-space length without a loop's closing segment, which Build() adds itself.
float LineRenderer::length() const {
  float len = 0.0f;
  const Mat4& m = transform().localToWorldMatrix();
  for (size_t i = 1; i < points_.size(); ++i) {
    Vec3 a = useWorldSpace ? points_[i - 1] : m.MultiplyPoint3x4(points_[i - 1]);
    Vec3 b = useWorldSpace ? points_[i] : m.MultiplyPoint3x4(points_[i]);
    len += Vec3::Distance(a, b);
  }
  return len;
}

Bounds LineRenderer::localBounds() const {
  if (points_.empty()) return {};
  const Mat4 toLocal = useWorldSpace ? transform().worldToLocalMatrix() : Mat4::identity();
  // Starts at the first point, since a default box would stretch to include the origin.
  Bounds b{toLocal.MultiplyPoint3x4(points_[0]), {}};
  for (const Vec3& p : points_) b.Encapsulate(toLocal.MultiplyPoint3x4(p));
  const float w = std::max(startWidth, endWidth) * 0.5f;
  b.extents += Vec3{w, w, w};
  return b;
}

void LineRenderer::Build(const RenderQueue& queue) {
  // A loop of 3 or more points repeats its first point at the end: 4 points give n 5, 10 vertices
  // and 4 segments with 24 indices. world() wraps the index by modulo, so points_ must not be
  // empty; Submit() sees to that.
  const size_t n = points_.size() + (loop && points_.size() > 2 ? 1 : 0);
  verts_.resize(n * 2);
  uvs_.resize(n * 2);
  cols_.resize(n * 2);
  const Mat4& m = transform().localToWorldMatrix();
  auto world = [&](size_t i) {
    const Vec3& p = points_[i % points_.size()];
    return useWorldSpace ? p : m.MultiplyPoint3x4(p);
  };
  // The floor keeps t finite when the points coincide.
  const float total = std::max(length() + (n > points_.size() ? Vec3::Distance(world(points_.size() - 1), world(0)) : 0.0f), 1e-6f);
  const Vec3 planeNormal = normal.Normalized();
  float along = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = world(i);
    Vec3 prevDir = i > 0 ? (p - world(i - 1)).Normalized() : Vec3::zero();
    Vec3 nextDir = i + 1 < n ? (world(i + 1) - p).Normalized() : Vec3::zero();
    if (i > 0) along += Vec3::Distance(p, world(i - 1));
    Vec3 tangent = (prevDir + nextDir).Normalized();
    // At a full reversal the two directions cancel out, so one of them is used alone.
    if (tangent.SqrMagnitude() < 1e-12f) tangent = prevDir.SqrMagnitude() > 0.0f ? prevDir : nextDir;
    const Vec3 facing = alignment == LineAlignment::View ? (queue.cameraPosition() - p).Normalized() : planeNormal;
    Vec3 side = Vec3::Cross(facing, tangent).Normalized();
    // Keep the ribbon's width across corners (miter), within reason at sharp turns.
    const Vec3 segDir = nextDir.SqrMagnitude() > 0.0f ? nextDir : prevDir;
    const Vec3 segSide = Vec3::Cross(facing, segDir).Normalized();
    // A straight run gives 1. At a 90 degree corner seen face on, side and segSide are 45 degrees
    // apart, so the factor is 1 / 0.707 = 1.41; the 0.5 floor caps it at 2.
    const float miter = 1.0f / std::max(std::fabs(Vec3::Dot(side, segSide)), 0.5f);
    const float t = along / total;
    const float halfWidth = mathf::Lerp(startWidth, endWidth, t) * 0.5f * miter;
    const Color c = Color::Lerp(startColor, endColor, t);
    verts_[i * 2] = p - side * halfWidth;
    verts_[i * 2 + 1] = p + side * halfWidth;
    // u is the world distance from the start, not a 0..1 fraction; v runs across the ribbon.
    uvs_[i * 2] = {along, 0.0f};
    uvs_[i * 2 + 1] = {along, 1.0f};
    cols_[i * 2] = cols_[i * 2 + 1] = c;
  }
  // Must be read before SetVertices() changes the count. The indices depend on the number of
  // points alone, so moving points keeps them.
  const bool topologyChanged = static_cast<size_t>(ribbon_.vertexCount()) != verts_.size();
  ribbon_.SetVertices(verts_);
  ribbon_.SetUV(uvs_);
  ribbon_.SetColors(cols_);
  if (topologyChanged || ribbon_.indices().empty()) {
    idx_.clear();
    for (size_t i = 0; i + 1 < n; ++i) {
      const uint32_t a = static_cast<uint32_t>(i * 2);
      const uint32_t tri[6] = {a, a + 1, a + 3, a, a + 3, a + 2};
      idx_.insert(idx_.end(), tri, tri + 6);
    }
    ribbon_.SetTriangles(idx_);
  }
}

void LineRenderer::Submit(RenderQueue& queue) {
  if (points_.size() < 2) return;
  Build(queue);
  const Material* mat = DrawMaterial(0);
  if (!mat) {
    static const int kDash = PropertyId("_DashLength"), kGap = PropertyId("_GapLength"), kOffset = PropertyId("_DashOffset");
    // Written only on change, so an unchanged line keeps its batch key.
    if (lineMaterial_.GetFloat(kDash) != dashLength) lineMaterial_.SetFloat(kDash, dashLength);
    if (lineMaterial_.GetFloat(kGap) != gapLength) lineMaterial_.SetFloat(kGap, gapLength);
    if (lineMaterial_.GetFloat(kOffset) != dashOffset) lineMaterial_.SetFloat(kOffset, dashOffset);
    mat = &lineMaterial_;
  }
  DrawItem item;
  item.mesh = &ribbon_;
  item.subMesh = -1;
  item.material = mat;
  item.model = Mat4::identity();
  item.sortingOrder = sortingOrder;
  // The first and last vertex lie on opposite edges of the ribbon, so their midpoint falls near
  // the middle between both ends.
  item.sortPoint = (verts_.front() + verts_.back()) * 0.5f;
  item.hasSortPoint = true;
  queue.Add(item);
}

}  // namespace korrin
