/*
 * Turns lists of points into chains of cubic segments and lets callers move along them by share of
 * length instead of by curve parameter. A build clears the old data, lays out four points per
 * segment, sets the kind and then samples the curve into a table of running lengths. PointAt
 * searches that table for the wanted length and converts the hit back to a segment and parameter
 * for SegmentPoint. A failed build leaves zero segments, for which PointAt returns the zero
 * vector.
 */
#include "korrin/tween/path.hpp"

#include <algorithm>

#include "korrin/core/log.hpp"

namespace korrin {
namespace detail {

void PathData::Clear() {
  kind = Kind::None;
  points.clear();
  arc.clear();
  segments = 0;
}

bool PathData::BuildBezier(std::span<const Vec3> in, const char* who) {
  Clear();
  const size_t n = in.size();
  // The chained form is tested first, which decides counts that fit both: 16 points are read as 5
  // chained segments, not as 4 groups of four.
  if (n >= 4 && (n - 1) % 3 == 0) {
    // Chained: every segment starts on the previous segment's last anchor.
    segments = static_cast<int>((n - 1) / 3);
    points.reserve(static_cast<size_t>(segments) * 4);
    for (int s = 0; s < segments; ++s)
      for (int j = 0; j < 4; ++j) points.push_back(in[static_cast<size_t>(s) * 3 + static_cast<size_t>(j)]);
  } else if (n >= 4 && n % 4 == 0) {
    segments = static_cast<int>(n / 4);
    points.assign(in.begin(), in.end());
  } else {
    log::Error("%s: a Bézier path needs 3n + 1 chained points or groups of 4, got %zu points; nothing moves", who, n);
    return false;
  }
  // Must be set before BuildArc, which samples through SegmentPoint and so depends on the kind.
  kind = Kind::Bezier;
  BuildArc();
  return true;
}

bool PathData::BuildSpline(std::span<const Vec3> in, const char* who) {
  Clear();
  const size_t n = in.size();
  if (n < 2) {
    log::Error("%s: a spline needs at least 2 points, got %zu; nothing moves", who, n);
    return false;
  }
  segments = static_cast<int>(n - 1);
  points.reserve(static_cast<size_t>(segments) * 4);
  auto at = [&](long i) {
    // Mirror the neighbour beyond each end so the curve leaves and reaches the end points.
    if (i < 0) return in[0] * 2.0f - in[1];
    if (i >= static_cast<long>(n)) return in[n - 1] * 2.0f - in[n - 2];
    return in[static_cast<size_t>(i)];
  };
  // Segment s stores points s - 1 to s + 2: it runs between the middle two, and the outer two only
  // shape its tangents.
  for (long s = 0; s < segments; ++s)
    for (long j = -1; j <= 2; ++j) points.push_back(at(s + j));
  kind = Kind::Spline;
  BuildArc();
  return true;
}

Vec3 PathData::SegmentPoint(int segment, float u) const {
  const Vec3* p = &points[static_cast<size_t>(segment) * 4];
  if (kind == Kind::Bezier) {
    float v = 1.0f - u;
    return p[0] * (v * v * v) + p[1] * (3.0f * v * v * u) + p[2] * (3.0f * v * u * u) + p[3] * (u * u * u);
  }
  // Uniform Catmull-Rom between p[1] and p[2].
  float u2 = u * u, u3 = u2 * u;
  return (p[1] * 2.0f + (p[2] - p[0]) * u + (p[0] * 2.0f - p[1] * 5.0f + p[2] * 4.0f - p[3]) * u2 +
          (p[1] * 3.0f - p[0] - p[2] * 3.0f + p[3]) * u3) *
         0.5f;
}

// Fills arc with segments * kSamplesPerSegment + 1 running lengths, summed over straight chords.
// Each segment starts again from its own first point, so a gap between separate Bézier groups adds
// no length.
void PathData::BuildArc() {
  arc.clear();
  arc.reserve(static_cast<size_t>(segments) * kSamplesPerSegment + 1);
  arc.push_back(0.0f);
  float total = 0.0f;
  for (int s = 0; s < segments; ++s) {
    Vec3 prev = SegmentPoint(s, 0.0f);
    for (int j = 1; j <= kSamplesPerSegment; ++j) {
      Vec3 next = SegmentPoint(s, static_cast<float>(j) / kSamplesPerSegment);
      total += Vec3::Distance(prev, next);
      arc.push_back(total);
      prev = next;
    }
  }
}

Vec3 PathData::PointAt(float ratio) const {
  if (segments <= 0) return Vec3::zero();
  ratio = mathf::Clamp01(ratio);
  const float total = length();
  const size_t samples = arc.size() - 1;
  size_t i;
  float frac;
  if (!(total > 0.0f)) {
    // A path of zero length: walk the parameter evenly.
    float f = ratio * static_cast<float>(samples);
    // At ratio 1, f equals samples; the cap keeps i on the last interval and frac becomes 1.
    i = std::min(static_cast<size_t>(f), samples - 1);
    frac = f - static_cast<float>(i);
  } else {
    float target = ratio * total;
    // First sample at or past the target length.
    auto it = std::lower_bound(arc.begin(), arc.end(), target);
    // A target of 0 matches the first entry, so hi is raised to 1 to leave an interval below it.
    // With lengths 0, 2, 6 and ratio 0.5 the target is 3, hi is 2, i is 1 and frac is (3 - 2) / 4
    // = 0.25.
    size_t hi = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - arc.begin()));
    if (hi > samples) hi = samples;
    i = hi - 1;
    float span = arc[hi] - arc[i];
    frac = span > 0.0f ? (target - arc[i]) / span : 0.0f;
  }
  frac = mathf::Clamp01(frac);
  const int segment = static_cast<int>(i / kSamplesPerSegment);
  const float u = (static_cast<float>(i % kSamplesPerSegment) + frac) / kSamplesPerSegment;
  // The search stops at the first of several equal lengths, so a last segment without length would
  // be missed; full progress therefore goes straight to the end of the path.
  if (ratio >= 1.0f) return SegmentPoint(segments - 1, 1.0f);
  return SegmentPoint(segment, u);
}

}  // namespace detail

// A rejected point count is logged by the build and leaves the path empty.
BezierPath::BezierPath(std::span<const Vec3> points) { data_.BuildBezier(points, "BezierPath"); }

SplinePath::SplinePath(std::span<const Vec3> points) { data_.BuildSpline(points, "SplinePath"); }

}  // namespace korrin
