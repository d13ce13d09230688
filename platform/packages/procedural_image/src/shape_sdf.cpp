// Signed distances of the procedural shapes, on the CPU. The interface shader (procedural_image.cpp)
// runs the same steps in GLSL, keep the two in step; only the star is measured there another way
// (in one folded half sector, not against every edge), so the tests check one against the other.
#include <algorithm>
#include <cmath>

#include "korrin/procedural_image/procedural_image.hpp"

namespace korrin {

namespace {

constexpr float kPi = mathf::kPi;

Vec2 Rotate(Vec2 p, float degrees) {
  const float a = degrees * mathf::kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// A box of half size `h` with a radius per quadrant (bottom-left, top-left, top-right, bottom-right).
float RoundBox(Vec2 p, Vec2 h, Vec4 r) {
  float rr = p.x > 0.0f ? (p.y > 0.0f ? r.z : r.w) : (p.y > 0.0f ? r.y : r.x);
  rr = std::clamp(rr, 0.0f, std::min(h.x, h.y));
  const Vec2 q{std::fabs(p.x) - h.x + rr, std::fabs(p.y) - h.y + rr};
  const Vec2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return std::min(std::max(q.x, q.y), 0.0f) + m.Magnitude() - rr;
}

// A convex polygon, counter-clockwise, each corner rounded with its own radius (limited so that
// two roundings never overlap on an edge). In a corner's wedge (between the perpendiculars at
// its tangent points) the nearest edge is the arc; elsewhere the nearest of the edge lines.
float RoundedConvex(Vec2 p, const Vec2* v, const float* radius, int n) {
  for (int i = 0; i < n; ++i) {
    const Vec2 a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
    const float la = Vec2::Distance(a, b), lc = Vec2::Distance(b, c);
    if (la <= 1e-6f || lc <= 1e-6f) continue;
    const Vec2 u = (b - a) / la, w = (c - b) / lc;
    const float cosT = std::clamp(-Dot(u, w), -1.0f, 1.0f);
    const float theta = std::acos(cosT);
    if (theta >= kPi - 1e-3f) continue;  // a straight "corner"
    const float tanHalf = std::tan(theta * 0.5f);
    float r = std::max(radius[i], 0.0f);
    float len = r / tanHalf;
    const float maxLen = 0.5f * std::min(la, lc);
    if (len > maxLen) {
      len = maxLen;
      r = len * tanHalf;
    }
    const Vec2 t1 = b - u * len, t2 = b + w * len;
    const Vec2 centre = t1 + Vec2{-u.y, u.x} * r;  // inward of the incoming edge
    if (Dot(p - t1, u) > 0.0f && Dot(p - t2, w) < 0.0f) return Vec2::Distance(p, centre) - r;
  }
  float d = -mathf::kInfinity;
  for (int i = 0; i < n; ++i) {
    const Vec2 e = v[(i + 1) % n] - v[i];
    const Vec2 out = Vec2{e.y, -e.x}.Normalized();
    d = std::max(d, Dot(p - v[i], out));
  }
  return d;
}

// Points of a star: tips on a circle of radius R from the top, inner corners at radius `inner`,
// counter-clockwise.
Vec2 StarPoint(int i, int points, float outerR, float innerR) {
  const float a = kPi * 0.5f + kPi * float(i) / float(points);
  const float r = (i % 2 == 0) ? outerR : innerR;
  return {std::cos(a) * r, std::sin(a) * r};
}

// The star's corner moved inwards so that every edge is `r` closer to the inside: rounding is then
// that smaller star grown by r again.
Vec2 StarPointEroded(int i, int points, float outerR, float innerR, float r) {
  const int n = 2 * points;
  const Vec2 a = StarPoint((i + n - 1) % n, points, outerR, innerR);
  const Vec2 b = StarPoint(i % n, points, outerR, innerR);
  const Vec2 c = StarPoint((i + 1) % n, points, outerR, innerR);
  const Vec2 e1 = (b - a).Normalized(), e2 = (c - b).Normalized();
  const Vec2 n1{-e1.y, e1.x}, n2{-e2.y, e2.x};
  const float k = 1.0f + Dot(n1, n2);
  if (k <= 1e-4f) return b;
  return b + (n1 + n2) * (r / k);
}

// Any simple polygon (the star is not convex).
template <class VertexAt>
float Polygon(Vec2 p, int n, VertexAt&& at) {
  Vec2 v0 = at(0);
  float d = Dot(p - v0, p - v0);
  float s = 1.0f;
  Vec2 prev = at(n - 1);
  for (int i = 0; i < n; ++i) {
    const Vec2 vi = at(i), vj = prev;
    const Vec2 e = vj - vi, w = p - vi;
    const float t = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-12f), 0.0f, 1.0f);
    const Vec2 b = w - e * t;
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= vi.y, c2 = p.y < vj.y, c3 = Cross(e, w) > 0.0f;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    prev = vi;
  }
  return s * std::sqrt(d);
}

int StarPointCount(float points) { return std::clamp(int(std::lround(points)), 3, 32); }

// Rounding no wider than the tips allow.
float StarRounding(float radius, float outerR, int points) {
  return std::clamp(radius, 0.0f, outerR * std::sin(kPi / float(points)) * 0.5f);
}

float Coverage(float d, float falloff) { return mathf::Clamp01(0.5f - d / std::max(falloff, 1e-3f)); }

}  // namespace

float ProceduralShape::SignedDistance(Vec2 pixel) const {
  const Vec2 h = size * 0.5f;
  const Vec2 p = Rotate(pixel, -rotation);
  switch (shape) {
    case DrawShape::None: return RoundBox(p, h, Vec4::zero());
    case DrawShape::Circle: return p.Magnitude() - circleRadius;
    case DrawShape::Rectangle: return RoundBox(p, h, radii);
    case DrawShape::Triangle: {
      const Vec2 v[3] = {{-h.x, -h.y}, {h.x, -h.y}, {0.0f, h.y}};
      const float r[3] = {radii.x, radii.z, radii.y};
      return RoundedConvex(p, v, r, 3);
    }
    case DrawShape::Pentagon: {
      const float ts = std::clamp(tip.x, 0.0f, 2.0f * h.y);
      const Vec2 v[5] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y - ts}, {0.0f, h.y}, {-h.x, h.y - ts}};
      const float r[5] = {radii.x, radii.w, radii.z, tip.z, radii.y};
      return RoundedConvex(p, v, r, 5);
    }
    case DrawShape::Hexagon: {
      const float tl = std::clamp(tip.x, 0.0f, h.x), tr = std::clamp(tip.y, 0.0f, h.x);
      const Vec2 v[6] = {{-h.x + tl, -h.y}, {h.x - tr, -h.y}, {h.x, 0.0f}, {h.x - tr, h.y}, {-h.x + tl, h.y}, {-h.x, 0.0f}};
      const float r[6] = {radii.x, radii.w, tip.w, radii.z, radii.y, tip.z};
      return RoundedConvex(p, v, r, 6);
    }
    case DrawShape::NStarPolygon: {
      const int points = StarPointCount(starPoints);
      const float outerR = std::min(h.x, h.y);
      const float innerR = std::max(outerR - starInset, 0.0f);
      const float r = StarRounding(starRadius, outerR, points);
      const Vec2 q = p - starOffset;
      return Polygon(q, 2 * points, [&](int i) { return StarPointEroded(i, points, outerR, innerR, r); }) - r;
    }
  }
  return mathf::kInfinity;
}

Vec3 ProceduralShape::StarCorners() const {
  const int points = StarPointCount(starPoints);
  const float outerR = std::min(size.x, size.y) * 0.5f;
  const float innerR = std::max(outerR - starInset, 0.0f);
  const float r = StarRounding(starRadius, outerR, points);
  return {StarPointEroded(0, points, outerR, innerR, r).Magnitude(), StarPointEroded(1, points, outerR, innerR, r).Magnitude(), r};
}

Color ProceduralShape::Evaluate(Vec2 pixel) const {
  const float d = SignedDistance(pixel);
  const float ds = stroke > 0.0f ? std::fabs(d + stroke * 0.5f) - stroke * 0.5f : d;
  float fillA = Coverage(ds, falloff);
  const Vec2 h = size * 0.5f;
  if (filled) {
    const Vec2 u{size.x > 0.0f ? (pixel.x + h.x) / size.x : 0.0f, size.y > 0.0f ? (pixel.y + h.y) / size.y : 0.0f};
    float keep = 1.0f;
    switch (fillMethod) {
      case FillMethod::Horizontal: {
        const float x = fillOrigin == FillOrigin::Right ? (1.0f - u.x) : u.x;
        keep = mathf::Clamp01((fillAmount - x) * size.x + 0.5f);
        break;
      }
      case FillMethod::Vertical: {
        const float y = fillOrigin == FillOrigin::Top ? (1.0f - u.y) : u.y;
        keep = mathf::Clamp01((fillAmount - y) * size.y + 0.5f);
        break;
      }
      default: {
        // Radial fills sweep round the centre from the origin's direction.
        static const Vec2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const Vec2 s0 = starts[int(fillOrigin) & 3];
        float a = std::atan2(Cross(s0, pixel), Dot(s0, pixel));  // counter-clockwise from the start
        if (fillClockwise) a = -a;
        if (a < 0.0f) a += 2.0f * kPi;
        keep = a <= fillAmount * 2.0f * kPi ? 1.0f : 0.0f;
        break;
      }
    }
    fillA *= keep;
  }
  Color base = color;
  if (gradient) {
    const Vec2 q{size.x > 0.0f ? pixel.x / size.x : 0.0f, size.y > 0.0f ? pixel.y / size.y : 0.0f};
    float t;
    if (gradientType == GradientType::Radial) {
      t = mathf::Clamp01(q.Magnitude() * 2.0f);
    } else {
      const float a = gradientRotation * mathf::kDeg2Rad;
      const Vec2 dir{std::cos(a), std::sin(a)};
      t = mathf::Clamp01(Dot(q, dir) / (std::fabs(dir.x) + std::fabs(dir.y)) + 0.5f);
    }
    const float f = t * 7.0f;
    const int i = std::min(int(f), 6);
    base = base * Color::LerpUnclamped(gradientSamples[i], gradientSamples[i + 1], f - float(i));
  }
  const float fa = base.a * fillA;
  const float oa = outline > 0.0f ? outlineColor.a * Coverage(d - outline, falloff) * (1.0f - Coverage(d, falloff)) : 0.0f;
  // The fill over the outline.
  const float a = fa + oa * (1.0f - fa);
  if (a <= 0.0f) return Color::clear();
  const float wf = fa / a, wo = oa * (1.0f - fa) / a;
  return {base.r * wf + outlineColor.r * wo, base.g * wf + outlineColor.g * wo, base.b * wf + outlineColor.b * wo, a};
}

}  // namespace korrin
