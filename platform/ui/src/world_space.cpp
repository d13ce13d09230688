#include "korrin/ui/world_space.hpp"

#include <cmath>

namespace korrin {

namespace {
constexpr float kStep = 1.08f;    // ladder ratio above kWholeUpTo
constexpr int kWholeUpTo = 16;    // every whole pixel size up to here
// Text larger on screen is drawn magnified: an atlas of printable ASCII at this size is some
// megabytes already, and only a block flying at the camera gets there.
constexpr int kLargest = 256;

int Rung(float px) {
  if (px <= static_cast<float>(kWholeUpTo) + 0.5f) return mathf::Max(1, static_cast<int>(std::lround(px)));
  const float k = std::round(std::log(px / static_cast<float>(kWholeUpTo)) / std::log(kStep));
  const int size = static_cast<int>(std::lround(static_cast<float>(kWholeUpTo) * std::pow(kStep, k)));
  return mathf::Min(size, kLargest);
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-3f * (std::fabs(a) + std::fabs(b) + 1e-3f); }
}  // namespace

float ProjectedPixelsPerUnit(const Mat4& viewProj, const Rect& viewport, const Mat4& localToWorld, Vec2 localPoint) {
  const Vec3 o = localToWorld.MultiplyPoint3x4({localPoint.x, localPoint.y, 0.0f});
  const Vec4 c = viewProj * Vec4{o.x, o.y, o.z, 1.0f};
  if (!(c.w > 1e-6f)) return 0.0f;
  // d(screen) / d(local): the derivative of the perspective divide along each local axis.
  float best = 0.0f;
  for (int axis = 0; axis < 2; ++axis) {
    const Vec4 d = viewProj * localToWorld.GetColumn(axis);  // w of a column 0 or 1 is 0
    const float inv = 1.0f / (c.w * c.w);
    const float sx = 0.5f * viewport.width * (d.x * c.w - c.x * d.w) * inv;
    const float sy = 0.5f * viewport.height * (d.y * c.w - c.y * d.w) * inv;
    best = mathf::Max(best, std::sqrt(sx * sx + sy * sy));
  }
  return best;
}

int WorldGlyphPixelSize(float projectedPixels, int current) {
  if (!(projectedPixels > 0.0f) || !std::isfinite(projectedPixels)) return current > 0 ? current : 1;
  const float p = mathf::Min(projectedPixels, static_cast<float>(kLargest));
  if (current > 0) {
    const float c = static_cast<float>(current);
    const bool keep = current < kWholeUpTo ? std::fabs(p - c) < 1.0f : (p >= c / kStep && p <= c * kStep);
    if (keep) return current;
  }
  return Rung(p);
}

Mat4 BillboardMatrix(const Mat4& canvasToWorld, const Quat& cameraRotation) {
  return Mat4::TRS(canvasToWorld.Translation(), cameraRotation, canvasToWorld.LossyScale());
}

bool WorldQuadMatrix(const UiQuad& q, const Mat4& canvasToWorld, Mat4& out) {
  const Vec2* c = q.corners;
  const Vec2* uv = q.uv;
  // Corners 0, 1, 3 span the quad; corner 2 must close it, and the uv must follow the edges.
  if (!Near(c[0].x + c[2].x, c[1].x + c[3].x) || !Near(c[0].y + c[2].y, c[1].y + c[3].y)) return false;
  if (!Near(uv[1].x, uv[0].x) || !Near(uv[1].y, uv[2].y) || !Near(uv[3].x, uv[2].x) || !Near(uv[3].y, uv[0].y))
    return false;
  const Vec3 o = canvasToWorld.MultiplyPoint3x4({c[0].x, c[0].y, 0.0f});
  const Vec3 ex = canvasToWorld.MultiplyVector({c[3].x - c[0].x, c[3].y - c[0].y, 0.0f});
  const Vec3 ey = canvasToWorld.MultiplyVector({c[1].x - c[0].x, c[1].y - c[0].y, 0.0f});
  out.SetColumn(0, {ex.x, ex.y, ex.z, uv[0].x});
  out.SetColumn(1, {ey.x, ey.y, ey.z, uv[0].y});
  out.SetColumn(2, {0.0f, 0.0f, 0.0f, uv[2].x});
  out.SetColumn(3, {o.x, o.y, o.z, uv[2].y});
  return true;
}

void WorldQuadCorners(const Mat4& m, Vec3 out[4]) {
  const Vec3 o{m.m[12], m.m[13], m.m[14]}, ex{m.m[0], m.m[1], m.m[2]}, ey{m.m[4], m.m[5], m.m[6]};
  out[0] = o;
  out[1] = o + ey;
  out[2] = o + ex + ey;
  out[3] = o + ex;
}

float WorldTextDepth(const Mat4& viewProj, Vec3 cameraPosition, Vec3 world) {
  const Vec3 pulled = Vec3::Lerp(cameraPosition, world, 1.0f - kWorldTextDepthPull);
  const Vec4 c = viewProj * Vec4{pulled.x, pulled.y, pulled.z, 1.0f};
  return c.w != 0.0f ? c.z / c.w : c.z;
}

}  // namespace korrin
