/*
 * Turns the properties of a shape into a triangle mesh and queues that mesh for drawing. Setters
 * store a value and raise a dirty flag. Nothing is built until mesh() is called, directly or
 * through localBounds() or Submit(); it then clears the shared Geometry buffer, lets the derived
 * Build fill it and copies the result into the Mesh. Builders emit vertices with outward normals
 * and leave triangle winding to Geometry::Tri. Disc rings and lines share one dash walker, which
 * hands them intervals to cover with quads.
 */
#include "korrin/shapes/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "korrin/core/transform.hpp"

namespace korrin {

namespace {

constexpr float kTwoPi = 2.0f * mathf::kPi;
const Vec3 kFlatNormal = Vec3::back();  // flat shapes face -z

// Both ends of the range are allowed. The segment setters call this before touching their field,
// so a rejected count leaves the shape as it was.
void CheckRange(const char* shape, const char* what, int v, int lo, int hi) {
  if (v >= lo && v <= hi) return;
  throw std::invalid_argument(std::string(shape) + ": " + what + " must be in " + std::to_string(lo) + ".." +
                              std::to_string(hi) + ", got " + std::to_string(v));
}

Vec3 OnCircle(float angle, float r) { return {std::cos(angle) * r, std::sin(angle) * r, 0.0f}; }

// Intervals [from, to] of a dash pattern laid along [0, length]; `visit(from, to)` per dash.
template <class F>
void ForEachDash(float length, const DashStyle& dash, float offset, F&& visit) {
  // With size and spacing 0.25 the period is 0.5. Over length 1, offset 0 gives dashes 0..0.25 and
  // 0.5..0.75; offset 0.25 moves them to 0.125..0.375 and 0.625..0.875.
  const float period = dash.size + dash.spacing;
  // A disabled pattern, or one without a positive dash size or period, falls back to one solid
  // piece. A length of zero or less gives no visit at all.
  if (!dash.enabled || dash.size <= 0.0f || period <= 0.0f || length <= 0.0f) {
    if (length > 0.0f) visit(0.0f, length);
    return;
  }
  // The pattern starts `offset` periods in; begin with the dash that covers or precedes 0.
  float s = mathf::Repeat(offset, 1.0f) * period;
  // Stepping back one period catches a dash that is cut by the start. With period 0.5 and offset
  // 0.75, s goes from 0.375 to -0.125, and the dash -0.125..0.125 is drawn as 0..0.125.
  if (s > 0.0f) s -= period;
  const int maxDashes = 4096;  // a pattern finer than this is a mistake, not a look
  // The count also bounds the vertices built and ends the loop when the period is too small to
  // advance s. Whatever lies beyond the last counted dash stays undrawn.
  for (int i = 0; i < maxDashes && s < length; ++i, s += period) {
    const float a = std::max(s, 0.0f), b = std::min(s + dash.size, length);
    // Drops a first dash that ends at or before 0, which happens when the start falls inside a
    // gap.
    if (b > a) visit(a, b);
  }
}

}  // namespace

// --- base -----------------------------------------------------------------------------------

void ShapeRenderer::Geometry::Clear() {
  // clear() keeps the capacity of a vector, which is what lets the next build reuse the memory.
  positions.clear();
  normals.clear();
  colors.clear();
  indices.clear();
}

// The three vertex arrays grow together so that one index addresses all of them. The returned
// index is what builders pass to Tri.
uint32_t ShapeRenderer::Geometry::Add(Vec3 p, Vec3 n, Color c) {
  positions.push_back(p);
  normals.push_back(n);
  colors.push_back(c);
  return static_cast<uint32_t>(positions.size() - 1);
}

// Front faces wind counter-clockwise on screen, as the renderer's meshes do: Cross(b - a, c - a)
// points away from the viewer, against the outward normal. Triangles are turned to match their
// normals, so builders need not mind the order.
void ShapeRenderer::Geometry::Tri(uint32_t a, uint32_t b, uint32_t c) {
  // For a flat shape the normals are -z. Corners running counter-clockwise from +x towards +y give
  // a cross product along +z, so the dot product is negative and the order stays; the reverse
  // order is swapped. A zero-area triangle gives 0 and is kept as it came.
  const Vec3 f = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
  if (Vec3::Dot(f, normals[a] + normals[b] + normals[c]) > 0.0f) std::swap(b, c);
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

ShapeRenderer::ShapeRenderer(bool flat)
    : flat_(flat), mesh_("Shape"), material_(flat ? &Shader::Sprite() : &Shader::Lit(), "Shape") {
  castShadows = !flat;
}

// The mesh, buffers, dirty flag and build count are deliberately not copied: they take their
// initial values, so a copy starts dirty and builds a mesh of its own on first use.
ShapeRenderer::ShapeRenderer(const ShapeRenderer& other)
    : Renderer(other), color_(other.color_), flat_(other.flat_), mesh_("Shape"), material_(other.material_) {}

ShapeRenderer::~ShapeRenderer() = default;

void ShapeRenderer::Assign(float& field, float v) {
  // Only NaN differs from itself. Once stored it would also defeat the equality test, and the
  // shape would be marked for a rebuild on every later set.
  if (v != v || field == v) return;
  field = v;
  dirty_ = true;
}

// Const for callers, yet it writes the mutable mesh, buffer and flag, so the first read after a
// change must not overlap with another read on a second thread.
const Mesh& ShapeRenderer::mesh() const {
  if (dirty_) {
    geometry_.Clear();
    Build(geometry_);
    // Indices first go empty so that a shorter vertex list never sees stale indices.
    mesh_.SetTriangles({});
    mesh_.SetVertices(geometry_.positions);
    mesh_.SetNormals(geometry_.normals);
    mesh_.SetColors(geometry_.colors);
    mesh_.SetTriangles(geometry_.indices);
    mesh_.RecalculateBounds();
    // Cleared last, so a Build that throws leaves the shape dirty and the next read tries again.
    dirty_ = false;
    ++builds_;
  }
  return mesh_;
}

// Goes through mesh(), so asking for bounds after a change triggers the rebuild.
Bounds ShapeRenderer::localBounds() const { return mesh().bounds(); }

void ShapeRenderer::Submit(RenderQueue& queue) {
  const Mesh& m = mesh();
  // A shape with nothing to show, such as a disc of radius 0, queues neither a draw nor a shadow.
  if (m.indices().empty()) return;
  DrawItem item;
  item.mesh = &m;
  item.subMesh = -1;
  item.model = transform().localToWorldMatrix();
  item.sortingOrder = sortingOrder;
  // The colour takes one of two routes: as the item's tint over a shared material, or inside the
  // shape's own material. It is not part of the mesh, which is why SetColor does not mark the
  // shape dirty.
  if (const Material* shared = DrawMaterial(0)) {
    item.material = shared;
    item.tint = color_;
  } else {
    // Written only on change, so an unchanged shape keeps its batch key.
    if (!(material_.color() == color_)) material_.SetColor(color_);
    item.material = &material_;
  }
  queue.Add(item);
  SubmitShadow(queue);
}

// --- disc -----------------------------------------------------------------------------------

void Disc::SetType(DiscType t) {
  if (type_ == t) return;
  type_ = t;
  Changed();
}

void Disc::SetDash(const DashStyle& d) {
  if (dash_ == d) return;
  dash_ = d;
  Changed();
}

void Disc::SetSegments(int n) {
  CheckRange("Disc", "segments", n, 3, 1024);
  if (segments_ == n) return;
  segments_ = n;
  Changed();
}

void Disc::Build(Geometry& g) const {
  const float sweep = angleEnd_ - angleStart_;
  // This also keeps the divisions by radius_ further down away from zero.
  if (sweep == 0.0f || radius_ <= 0.0f) return;
  const float dir = sweep > 0.0f ? 1.0f : -1.0f;
  // Sweeps beyond a full turn are cut to one turn, so the band or pie never overlaps itself. The
  // sign of the sweep lives on in dir alone.
  const float span = std::min(std::fabs(sweep), kTwoPi);
  // Steps for a piece of the circle from `a` to `b` (angles along the sweep).
  auto steps = [&](float a, float b) { return std::max(1, int(std::ceil((b - a) / kTwoPi * segments_))); };

  if (type_ == DiscType::Disc) {
    const uint32_t centre = g.Add(Vec3::zero(), kFlatNormal);
    // The step count scales with the angle and is rounded up: a sweep of 1 radian at 64 segments
    // is 10.19, so 11 steps and 12 rim vertices. A full circle repeats its first rim point at the
    // end instead of wrapping the indices.
    const int n = steps(0.0f, span);
    for (int i = 0; i <= n; ++i) g.Add(OnCircle(angleStart_ + dir * span * i / n, radius_), kFlatNormal);
    for (int i = 0; i < n; ++i) g.Tri(centre, centre + 1 + i, centre + 2 + i);
    return;
  }
  if (thickness_ <= 0.0f) return;
  // A band thicker than the diameter stops at the centre on its inner side while the outer side
  // keeps growing.
  const float inner = std::max(0.0f, radius_ - thickness_ * 0.5f);
  const float outer = radius_ + thickness_ * 0.5f;
  // Dashes are measured along the centre line of the band.
  const float arc = span * radius_;
  // Radius 0.5 and a full turn give an arc of 3.14. With the default dash sizes, enabled, that is
  // seven dashes, the last cut to 3.0..3.14; the period is not stretched to fit, so that one
  // touches the dash starting at 0.
  ForEachDash(arc, dash_, dashOffset_, [&](float from, float to) {
    const float a0 = from / radius_, a1 = to / radius_;
    const int n = steps(a0, a1);
    // Each dash adds its own strip, so its indices start from the vertices already present. Inner
    // points sit at even offsets, outer points at odd ones.
    const uint32_t first = static_cast<uint32_t>(g.positions.size());
    for (int i = 0; i <= n; ++i) {
      const float a = angleStart_ + dir * (a0 + (a1 - a0) * i / n);
      g.Add(OnCircle(a, inner), kFlatNormal);
      g.Add(OnCircle(a, outer), kFlatNormal);
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t k = first + 2 * i;
      g.Tri(k, k + 1, k + 3);
      g.Tri(k, k + 3, k + 2);
    }
  });
}

// --- line -----------------------------------------------------------------------------------

void Line::SetStart(Vec3 p) {
  // Counts as unchanged only if both tests agree, so an == with some tolerance cannot swallow a
  // very small move.
  if (start_ == p && Vec3::Distance(start_, p) == 0.0f) return;
  start_ = p;
  Changed();
}

void Line::SetEnd(Vec3 p) {
  if (end_ == p && Vec3::Distance(end_, p) == 0.0f) return;
  end_ = p;
  Changed();
}

void Line::SetDash(const DashStyle& d) {
  if (dash_ == d) return;
  dash_ = d;
  Changed();
}

void Line::SetFacing(LineFacing f) {
  if (facing_ == f) return;
  facing_ = f;
  Changed();
}

void Line::Submit(RenderQueue& queue) {
  if (facing_ == LineFacing::Camera) {
    const Vec3 mid = transform().TransformPoint((start_ + end_) * 0.5f);
    const Vec3 toCam = transform().InverseTransformDirection(queue.cameraPosition() - mid).Normalized();
    // Skips a camera sitting exactly on the midpoint, which has no direction, and turns smaller
    // than about 0.0001 radians, which would cost a rebuild for no visible gain. view_ stays put
    // on a skip, so slow drift adds up until it passes the limit.
    if (toCam.SqrMagnitude() > 0.0f && (toCam - view_).SqrMagnitude() > 1e-8f) {
      view_ = toCam;
      Changed();
    }
  }
  // Must follow the view_ update, because the base call rebuilds the mesh from it.
  ShapeRenderer::Submit(queue);
}

void Line::Build(Geometry& g) const {
  const Vec3 d = end_ - start_;
  const float len = d.Magnitude();
  if (len <= 0.0f || thickness_ <= 0.0f) return;
  const Vec3 dir = d / len;
  const Vec3 facing = facing_ == LineFacing::Camera ? view_ : kFlatNormal;
  Vec3 side = Vec3::Cross(facing, dir).Normalized();
  if (side.SqrMagnitude() == 0.0f) side = Vec3::AnyPerpendicular(dir);  // looking straight along it
  // This is the facing direction with its part along the line removed, so the band is lit and
  // wound towards the viewer's side. A line along +x facing -z gets side -y and normal -z.
  const Vec3 n = Vec3::Cross(dir, side).Normalized();
  const Vec3 half = side * (thickness_ * 0.5f);
  ForEachDash(len, dash_, dashOffset_, [&](float from, float to) {
    const Vec3 a = start_ + dir * from, b = start_ + dir * to;
    const uint32_t k = g.Add(a - half, n);
    g.Add(a + half, n);
    g.Add(b - half, n);
    g.Add(b + half, n);
    g.Tri(k, k + 1, k + 3);
    g.Tri(k, k + 3, k + 2);
  });
}

// --- rectangle ------------------------------------------------------------------------------

void Rectangle::SetGradient(bool on) {
  if (gradient_ == on) return;
  gradient_ = on;
  Changed();
}

void Rectangle::SetFillStart(Color c) {
  if (fillStart_ == c) return;
  fillStart_ = c;
  Changed();
}

void Rectangle::SetFillEnd(Color c) {
  if (fillEnd_ == c) return;
  fillEnd_ = c;
  Changed();
}

void Rectangle::SetCornerSegments(int n) {
  CheckRange("Rectangle", "cornerSegments", n, 1, 64);
  if (cornerSegments_ == n) return;
  cornerSegments_ = n;
  Changed();
}

void Rectangle::Build(Geometry& g) const {
  const float hw = width_ * 0.5f, hh = height_ * 0.5f;
  if (hw <= 0.0f || hh <= 0.0f) return;
  // The limits apply here and not in the setters, so a large corner radius comes back when the
  // rectangle grows again.
  const float limit = std::min(hw, hh);
  const float r = std::min(cornerRadius_, limit);
  const float t = std::min(thickness_, limit);
  const float ga = gradientAngle_ * mathf::kDeg2Rad;
  const Vec2 gdir{std::cos(ga), std::sin(ga)};
  // Extent of the rectangle along the gradient direction, so the ends get the pure colours.
  const float gext = std::fabs(gdir.x) * hw + std::fabs(gdir.y) * hh;
  auto colorAt = [&](Vec3 p) {
    if (!gradient_) return Color::white();
    // Projects the point on the gradient direction and maps -gext..gext to 0..1. For width 2,
    // height 1 and angle 0, gext is 1: x = -1 gives 0, the centre 0.5 and x = 1 gives 1.
    const float u = gext > 0.0f ? (p.x * gdir.x + p.y * gdir.y) / (2.0f * gext) + 0.5f : 0.5f;
    return Color::Lerp(fillStart_, fillEnd_, u);
  };
  // The contour: four corner arcs, counter-clockwise from the top right, for a box inset by `in`.
  const int cs = cornerSegments_;
  auto contour = [&](float in, int i) {
    // Each corner has cs + 1 points, both arc ends included. With 8 segments, i = 8 ends the first
    // corner at 90 degrees and i = 9 starts the second at the same angle; the straight top edge
    // spans the two.
    const int corner = i / (cs + 1), step = i % (cs + 1);
    const float cr = std::max(0.0f, r - in);
    const float cx = (corner == 0 || corner == 3) ? hw - r : -(hw - r);
    const float cy = (corner == 0 || corner == 1) ? hh - r : -(hh - r);
    const float a = (corner + float(step) / cs) * (mathf::kPi * 0.5f);
    // A corner whose radius the inset swallows stays a sharp corner of the inset box.
    const float ex = std::max(0.0f, in - r), ey = ex;
    // A centre coordinate of exactly 0 takes the sign -1, which has no effect: r then equals the
    // limit, no inset exceeds it, and ex is 0. Otherwise, with hw 0.5, r 0.1 and inset 0.3, x is
    // 0.4 - 0.2 = 0.2, the edge of the inset box.
    const float sx = cx > 0.0f ? 1.0f : -1.0f, sy = cy > 0.0f ? 1.0f : -1.0f;
    return Vec3{cx + std::cos(a) * cr - sx * ex, cy + std::sin(a) * cr - sy * ey, 0.0f};
  };
  const int count = 4 * (cs + 1);
  if (t <= 0.0f) {
    const uint32_t centre = g.Add(Vec3::zero(), kFlatNormal, colorAt(Vec3::zero()));
    for (int i = 0; i < count; ++i) {
      const Vec3 p = contour(0.0f, i);
      g.Add(p, kFlatNormal, colorAt(p));
    }
    // A fan from the centre works because the rounded rectangle is convex. The modulo closes the
    // loop on the first contour point.
    for (int i = 0; i < count; ++i) g.Tri(centre, centre + 1 + i, centre + 1 + (i + 1) % count);
    return;
  }
  const uint32_t first = static_cast<uint32_t>(g.positions.size());
  for (int i = 0; i < count; ++i) {
    // Both contours have the same number of points, even where a sharp corner makes several
    // coincide, so inner and outer points pair up by index.
    const Vec3 o = contour(0.0f, i), in = contour(t, i);
    g.Add(in, kFlatNormal, colorAt(in));
    g.Add(o, kFlatNormal, colorAt(o));
  }
  for (int i = 0; i < count; ++i) {
    const uint32_t k = first + 2 * i, next = first + 2 * ((i + 1) % count);
    g.Tri(k, k + 1, next + 1);
    g.Tri(k, next + 1, next);
  }
}

// --- sphere, torus, cone --------------------------------------------------------------------

void Sphere::SetSegments(int n) {
  CheckRange("Sphere", "segments", n, 6, 256);
  if (segments_ == n) return;
  segments_ = n;
  Changed();
}

void Sphere::Build(Geometry& g) const {
  if (radius_ <= 0.0f) return;
  // 32 segments give 16 bands from pole to pole, and 17 rows of 33 vertices.
  const int lon = segments_, lat = std::max(3, segments_ / 2);
  for (int i = 0; i <= lat; ++i) {
    const float v = mathf::kPi * i / lat;  // from the south pole up
    const float y = -std::cos(v), ring = std::sin(v);
    for (int j = 0; j <= lon; ++j) {
      const float u = kTwoPi * j / lon;
      const Vec3 n{ring * std::cos(u), y, ring * std::sin(u)};
      g.Add(n * radius_, n);
    }
  }
  const uint32_t row = lon + 1;
  for (int i = 0; i < lat; ++i)
    for (int j = 0; j < lon; ++j) {
      // Counts from vertex 0, which holds because mesh() clears the buffer before Build. In the
      // first and last band one triangle of each quad collapses at the pole.
      const uint32_t a = i * row + j, b = a + row;
      g.Tri(a, b + 1, b);
      g.Tri(a, a + 1, b + 1);
    }
}

void Torus::SetSegments(int n) {
  CheckRange("Torus", "segments", n, 6, 256);
  if (segments_ == n) return;
  segments_ = n;
  Changed();
}

void Torus::Build(Geometry& g) const {
  const float tube = thickness_ * 0.5f;
  // A zero ring radius alone still draws: the tube then turns about its own centre and forms a
  // sphere.
  if (radius_ <= 0.0f && tube <= 0.0f) return;
  const int ringSteps = segments_, tubeSteps = std::max(3, segments_ / 3);
  for (int i = 0; i <= ringSteps; ++i) {
    const float u = kTwoPi * i / ringSteps;
    const Vec3 out{std::cos(u), std::sin(u), 0.0f};  // from the centre towards the tube
    for (int j = 0; j <= tubeSteps; ++j) {
      const float v = kTwoPi * j / tubeSteps;
      // The tube angle starts on the outer rim and turns towards -z. The normal is a unit vector,
      // so scaling it by the tube radius also gives the surface point.
      const Vec3 n = out * std::cos(v) + Vec3::back() * std::sin(v);
      g.Add(out * radius_ + n * tube, n);
    }
  }
  const uint32_t row = tubeSteps + 1;
  for (int i = 0; i < ringSteps; ++i)
    for (int j = 0; j < tubeSteps; ++j) {
      const uint32_t a = i * row + j, b = a + row;
      g.Tri(a, a + 1, b + 1);
      g.Tri(a, b + 1, b);
    }
}

void Cone::SetFillCap(bool on) {
  if (fillCap_ == on) return;
  fillCap_ = on;
  Changed();
}

void Cone::SetSegments(int n) {
  CheckRange("Cone", "segments", n, 3, 256);
  if (segments_ == n) return;
  segments_ = n;
  Changed();
}

void Cone::Build(Geometry& g) const {
  if (radius_ <= 0.0f) return;
  const Vec3 tip{0.0f, 0.0f, length_};
  // Side normals lean back from the tip by the cone's slope.
  const float slant = std::sqrt(radius_ * radius_ + length_ * length_);
  // The normal is perpendicular to the slanted edge. Radius 0.5 and length 1 give a slant of
  // 1.118, nr 0.894 and nz 0.447; against the edge (-0.5, 1) that sums to 0. At length 0 the side
  // is a flat disc facing +z.
  const float nr = slant > 0.0f ? length_ / slant : 1.0f, nz = slant > 0.0f ? radius_ / slant : 0.0f;
  for (int i = 0; i <= segments_; ++i) {
    const float u = kTwoPi * i / segments_;
    const Vec3 out{std::cos(u), std::sin(u), 0.0f};
    const Vec3 n = out * nr + Vec3::forward() * nz;
    g.Add(out * radius_, n);
    g.Add(tip, n);  // one tip per slice, so each slice keeps its own normal
  }
  for (int i = 0; i < segments_; ++i) {
    const uint32_t k = 2 * i;
    // Even indices are base points and odd ones tips, so this joins two neighbouring base points
    // to the first one's tip.
    g.Tri(k, k + 2, k + 1);
  }
  if (!fillCap_) return;
  // The cap needs its own rim vertices, since the side's vertices at the same places carry slanted
  // normals.
  const uint32_t centre = g.Add(Vec3::zero(), Vec3::back());
  for (int i = 0; i <= segments_; ++i) {
    const float u = kTwoPi * i / segments_;
    g.Add({std::cos(u) * radius_, std::sin(u) * radius_, 0.0f}, Vec3::back());
  }
  for (int i = 0; i < segments_; ++i) g.Tri(centre, centre + 2 + i, centre + 1 + i);
}

}  // namespace korrin
