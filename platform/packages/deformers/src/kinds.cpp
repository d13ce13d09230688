/*
 * Moves mesh points in place, with one Deform method for each kind of shape change. Each method
 * reads its settings from its own fields and works on the coordinates it is given, so when several
 * run one after another their order changes the result. The y axis is the usual centre line: the
 * distance from it is taken in x and z, and a height range often decides how strongly a point is
 * affected. The context supplies only the clock for the moving kinds and the bounds for the
 * bounded bend.
 */
#include "korrin/deformers/kinds.hpp"

#include <cmath>

namespace korrin {

namespace {

constexpr float kTwoPi = 2.0f * mathf::kPi;

// Place of y in [bottom, top], clamped; a range of no height is a step at `top`.
float RangeT(float y, float bottom, float top) {
  // A negative span is fine: with bottom 4 and top 0, y = 1 gives (1 - 4) / -4 = 0.75, so the
  // range simply runs downwards.
  const float span = top - bottom;
  if (span == 0.0f) return y >= top ? 1.0f : 0.0f;
  return mathf::Clamp01((y - bottom) / span);
}

float Smooth01(float t) {
  t = mathf::Clamp01(t);
  // The slope is zero at both ends, so a blend starts and stops without a crease; 0.25 gives
  // 0.0625 * 2.5 = 0.156.
  return t * t * (3.0f - 2.0f * t);
}

// Turns (x, z) round the y axis by `degrees`, the same way as Quat::AngleAxis(degrees, up)
// (positive takes +z towards +x).
void TurnXZ(Vec3& p, float degrees) {
  const float a = degrees * mathf::kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  // Both old values are kept, because the line for z still needs x from before the turn.
  const float x = p.x, z = p.z;
  p.x = x * c + z * s;
  p.z = -x * s + z * c;
}

// Bends the range [bottom, top] of the y axis into an arc in the x-y plane.
void BendPoints(std::span<Vec3> points, float angleDeg, float bottom, float top) {
  const float span = top - bottom;
  // A zero angle would make the radius below infinite, and an empty or inverted range has no arc,
  // so the points stay as they are.
  if (angleDeg == 0.0f || span <= 0.0f) return;
  const float k = angleDeg * mathf::kDeg2Rad / span;  // radians per unit of height
  const float r = 1.0f / k;                            // radius of the arc (negative bends to -x)
  for (Vec3& p : points) {
    const float yc = mathf::Clamp(p.y, bottom, top);
    // The arc's centre is at x = r, y = bottom. With 90 degrees over [0, 1], r is 0.637, and (0,
    // 1) lands on (0.637, 0.637). A point at y = 2 has rest = 1 and continues sideways to (1.637,
    // 0.637). Below the range theta is 0, so nothing moves.
    const float theta = k * (yc - bottom);
    const float c = std::cos(theta), s = std::sin(theta);
    const float rest = p.y - yc;  // beyond the range: straight on along the arc's tangent
    const float x = r - (r - p.x) * c + rest * s;
    const float y = bottom + (r - p.x) * s + rest * c;
    p.x = x;
    p.y = y;
  }
}

}  // namespace

void BendDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  BendPoints(points, angle_, bottom_, top_);
}

void BoundedBendDeformer::Deform(std::span<Vec3> points, const DeformContext& ctx) const {
  // The range comes from the bounds in the context instead of from fields, so the arc spans their
  // full height; flat bounds leave the points alone.
  BendPoints(points, angle_, ctx.boundsMin.y, ctx.boundsMax.y);
}

void TwistDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const float t = RangeT(p.y, bottom_, top_);
    // RangeT clamps t, so points below the range turn by the start angle and points above it by
    // the end angle, plus the offset in both cases.
    TurnXZ(p, startAngle_ + (endAngle_ - startAngle_) * t + offset_);
  }
}

void TwirlDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  if (angle_ == 0.0f) return;
  for (Vec3& p : points) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    float w;
    // Testing inner_ first means the division further down is reached only when inner_ < r <
    // outer_, so equal radii give a hard edge and no division by zero.
    if (r <= inner_) w = 1.0f;
    else if (r >= outer_) w = 0.0f;
    else w = 1.0f - Smooth01((r - inner_) / (outer_ - inner_));
    if (w > 0.0f) TurnXZ(p, angle_ * w);
  }
}

void TaperDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const float t = RangeT(p.y, bottom_, top_);
    // The curvature term vanishes at t = 0 and t = 1, so it shapes only the middle. With factor_
    // -0.45 and curvature_ 0 the top shrinks to 0.55 of its width.
    const float s = 1.0f + factor_ * (t + curvature_ * t * (1.0f - t));
    p.x *= s;
    p.z *= s;
  }
}

void BulgeDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    if (p.y < mathf::Min(bottom_, top_) || p.y > mathf::Max(bottom_, top_)) continue;
    // Half a sine wave over the range: the scale is 1 at both ends and 1 + factor_ halfway, so the
    // bulge joins the untouched parts without a step.
    const float s = 1.0f + factor_ * std::sin(mathf::kPi * RangeT(p.y, bottom_, top_));
    p.x *= s;
    p.z *= s;
  }
}

void SpherifyDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  // The target is the point at distance radius_ in the same direction. The blend is not clamped,
  // so a factor_ above 1 overshoots the sphere and a negative one moves away from it.
  for (Vec3& p : points) p = Vec3::LerpUnclamped(p, p.Normalized() * radius_, factor_);
}

void CylindrifyDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const Vec2 xz{p.x, p.z};
    // The y of this Vec2 holds the point's z; the height is not touched.
    const Vec2 on = xz.Normalized() * radius_;
    p.x = xz.x + (on.x - xz.x) * factor_;
    p.z = xz.y + (on.y - xz.y) * factor_;
  }
}

void CubifyDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  const float hx = width_ * 0.5f, hy = height_ * 0.5f, hz = length_ * 0.5f;
  for (Vec3& p : points) {
    // How far out the point is, measured in half-sizes of the box along each axis.
    float m = 0.0f;
    if (hx > 0.0f) m = mathf::Max(m, std::fabs(p.x) / hx);
    if (hy > 0.0f) m = mathf::Max(m, std::fabs(p.y) / hy);
    if (hz > 0.0f) m = mathf::Max(m, std::fabs(p.z) / hz);
    if (m <= 0.0f) continue;
    // Dividing by the largest ratio puts the point on the box surface along its own direction. In
    // a 2 x 2 x 2 box, (2, 1, 0) has m = 2 and goes to (1, 0.5, 0). An axis without size takes no
    // part in m and is flattened to 0 below.
    Vec3 box = p / m;
    if (hx <= 0.0f) box.x = 0.0f;
    if (hy <= 0.0f) box.y = 0.0f;
    if (hz <= 0.0f) box.z = 0.0f;
    p = Vec3::LerpUnclamped(p, box, factor_);
  }
}

void MagnetDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  if (factor_ == 0.0f) return;
  // The pull is strongest at the origin and fades with the squared distance. With factor_ 0.5 and
  // falloff_ 1, a point at distance 1 is scaled by 1 - 0.5 * 0.368 = 0.816.
  for (Vec3& p : points) p *= 1.0f - factor_ * std::exp(-falloff_ * p.SqrMagnitude());
}

void MeltDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  if (factor_ == 0.0f) return;
  for (Vec3& p : points) {
    const float t = RangeT(p.y, bottom_, top_);
    // The weight is factor_ at the bottom and, for a positive falloff_, drops to 0 at the top. A
    // negative factor_ makes it negative, and the next test then skips the point.
    const float w = factor_ * std::pow(1.0f - t, falloff_);
    if (w <= 0.0f) continue;
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    const float phi = std::atan2(p.z, p.x);
    const float r2 = r + w * (radius_ + radialMagnitude_ * std::sin(radialFrequency_ * phi));
    // On the axis there is no direction to spread in, so x and z stay, but the point still sinks.
    if (r > 1e-12f) {
      const float k = r2 / r;
      p.x *= k;
      p.z *= k;
    }
    float y = p.y + (bottom_ - p.y) * w + w * verticalMagnitude_ * std::sin(verticalFrequency_ * r2);
    // Keeps the sinking and the vertical ripple from pushing a point below the floor at bottom_.
    p.y = mathf::Max(y, bottom_);
  }
}

void LatheDisplaceDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r <= 1e-12f) continue;  // no direction to push along
    // Scaling by (r + d) / r adds d to the radius: r = 2 and d = 0.5 give k = 1.25.
    const float k = (r + factor_ * (bias_ + curve_.Evaluate(p.y + offset_))) / r;
    p.x *= k;
    p.z *= k;
  }
}

void CurveScaleDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    // Here the curve multiplies the radius instead of adding to it, so points on the axis need no
    // special case.
    const float s = 1.0f + factor_ * (bias_ + curve_.Evaluate(p.y + offset_));
    p.x *= s;
    p.z *= s;
  }
}

void CurveDisplaceDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) p.y += factor_ * curve_.Evaluate(p.x + offset_);
}

void RadialCurveDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    p.y += factor_ * curve_.Evaluate(r + offset_) * std::exp(-falloff_ * r);
  }
}

void WaveDeformer::Deform(std::span<Vec3> points, const DeformContext& ctx) const {
  if (factor_ == 0.0f) return;
  const float k = kTwoPi / waveLength_;
  // The height follows from the wave length, so longer waves are also taller at the same
  // steepness_.
  const float a = steepness_ / k;
  for (Vec3& p : points) {
    // The phase is taken once from the old x; both lines below must use it, or the sine would see
    // the x already moved by the cosine.
    const float u = k * (p.x - speed_ * ctx.time) + offset_;
    p.x += factor_ * a * std::cos(u);
    p.y += factor_ * a * std::sin(u);
  }
}

void StarDeformer::Deform(std::span<Vec3> points, const DeformContext& ctx) const {
  if (magnitude_ == 0.0f) return;
  for (Vec3& p : points) {
    const float phi = std::atan2(p.z, p.x);
    // A whole frequency_ closes the outline where the angle jumps from pi to -pi; 5 gives five
    // lobes.
    const float s = 1.0f + magnitude_ * std::sin(frequency_ * phi + offset_ + speed_ * ctx.time);
    p.x *= s;
    p.z *= s;
  }
}

void SquashAndStretchDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  if (factor_ == 0.0f) return;
  // With factor_ 3 the height grows 4 times and each width halves: 4 * 0.5 * 0.5 = 1.
  const float s0 = 1.0f / std::sqrt(1.0f + factor_);  // keeps the volume
  for (Vec3& p : points) {
    // Must be read before p.y is scaled below, since the range refers to the unscaled height.
    const float t = RangeT(p.y, bottom_, top_);
    const float s = 1.0f + (s0 - 1.0f) * (1.0f + curvature_ * 4.0f * t * (1.0f - t));
    p.x *= s;
    p.z *= s;
    p.y *= 1.0f + factor_;
  }
}

void SkewDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  // Above top_ the shift stays at its full value: with range [0, 4] and factor_ 0.5, y = 10 still
  // moves by 2.
  for (Vec3& p : points) p.x += factor_ * (mathf::Clamp(p.y, bottom_, top_) - bottom_);
}

void RadialSkewDeformer::Deform(std::span<Vec3> points, const DeformContext&) const {
  for (Vec3& p : points) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r <= 1e-12f) continue;
    const float k = (r + factor_ * (mathf::Clamp(p.y, bottom_, top_) - bottom_)) / r;
    p.x *= k;
    p.z *= k;
  }
}

void SineDeformer::Deform(std::span<Vec3> points, const DeformContext& ctx) const {
  if (amplitude_ == 0.0f) return;
  for (Vec3& p : points)
    p.y += amplitude_ * std::sin(kTwoPi * frequency_ * p.x + offset_ + speed_ * ctx.time) *
           std::exp(-falloff_ * std::fabs(p.x));
}

void RippleDeformer::Deform(std::span<Vec3> points, const DeformContext& ctx) const {
  if (amplitude_ == 0.0f) return;
  for (Vec3& p : points) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    // Points outside the band stay flat; inside it the fading starts at full strength at
    // innerRadius_.
    if (r < innerRadius_ || r > outerRadius_) continue;
    p.y += amplitude_ * std::sin(kTwoPi * frequency_ * r - speed_ * ctx.time + offset_) *
           std::exp(-falloff_ * (r - innerRadius_));
  }
}

}  // namespace korrin
