#pragma once
// Paths for move tweens: piecewise cubic Bézier paths and Catmull-Rom splines through points.
// Both are walked by arc length, so a linear tween along a path moves at an even speed.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

namespace detail {
// Shared storage of both path kinds: per segment the four points of a cubic, plus a table of
// cumulative lengths at evenly spaced parameter samples. Tween slots keep one each and reuse its
// capacity, so restarting path tweens does not allocate once warm.
struct PathData {
  enum class Kind : uint8_t { None, Bezier, Spline };
  static constexpr int kSamplesPerSegment = 24;

  Kind kind = Kind::None;
  std::vector<Vec3> points;  // 4 per segment (Bézier control points or Catmull-Rom neighbours)
  std::vector<float> arc;    // cumulative length at each sample; kSamplesPerSegment per segment + 1
  int segments = 0;

  // Builds from caller points; false (and logs naming `who`) when there are too few.
  bool BuildBezier(std::span<const Vec3> controlPoints, const char* who);
  bool BuildSpline(std::span<const Vec3> throughPoints, const char* who);
  void Clear();

  float length() const { return arc.empty() ? 0.0f : arc.back(); }
  // Point at `ratio` of the length (clamped to [0, 1]).
  Vec3 PointAt(float ratio) const;
  Vec3 SegmentPoint(int segment, float u) const;

 private:
  void BuildArc();
};
}  // namespace detail

// A chain of cubic Bézier segments. The points are either chained, 3n + 1 of them
// (anchor, control, control, anchor, control, control, anchor, ...), or, when their count is a
// multiple of 4 but not of the chained form, independent groups of four (start, control, control,
// end). The path passes through every anchor and bends towards the controls.
class BezierPath {
 public:
  BezierPath() = default;
  explicit BezierPath(std::span<const Vec3> points);
  BezierPath(std::initializer_list<Vec3> points) : BezierPath(std::span<const Vec3>(points.begin(), points.size())) {}

  bool valid() const { return data_.segments > 0; }
  float length() const { return data_.length(); }
  int segmentCount() const { return data_.segments; }
  // Point at `ratio` (0..1) of the path's length.
  Vec3 point(float ratio) const { return data_.PointAt(ratio); }
  const detail::PathData& data() const { return data_; }

 private:
  detail::PathData data_;
};

// A uniform Catmull-Rom spline through every given point (at least two), in order. The ends are
// extended by mirroring the neighbouring point, so the curve starts at the first point and ends at
// the last.
class SplinePath {
 public:
  SplinePath() = default;
  explicit SplinePath(std::span<const Vec3> points);
  SplinePath(std::initializer_list<Vec3> points) : SplinePath(std::span<const Vec3>(points.begin(), points.size())) {}

  bool valid() const { return data_.segments > 0; }
  float length() const { return data_.length(); }
  int pointCount() const { return data_.segments > 0 ? data_.segments + 1 : 0; }
  Vec3 point(float ratio) const { return data_.PointAt(ratio); }
  const detail::PathData& data() const { return data_; }

 private:
  detail::PathData data_;
};

}  // namespace korrin
