/*
 * Lets callers sample, travel, measure and project in percents of a clipped stretch, converting to
 * and from percents of the whole spline. Setting the clip and converting work alone; the rest
 * needs a spline.
 */
#include "korrin/spline/spline_tracer.hpp"

#include <algorithm>
#include <utility>

namespace korrin {

namespace {
// NaN fails both comparisons and v == v, so it becomes 0.
double Clamp01d(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : (v == v ? v : 0.0)); }
}  // namespace

void SplineTracer::SetClip(double from, double to) {
  from = Clamp01d(from);
  to = Clamp01d(to);
  // Keeps clipFrom_ <= clipTo_, which std::clamp in Travel requires.
  if (from > to) std::swap(from, to);
  clipFrom_ = from;
  clipTo_ = to;
}

double SplineTracer::ClipToSpline(double percent) const {
  // With a clip of 0.2 to 0.6, percent 0.5 gives 0.4.
  return clipFrom_ + Clamp01d(percent) * (clipTo_ - clipFrom_);
}

double SplineTracer::SplineToClip(double splinePercent) const {
  const double span = clipTo_ - clipFrom_;
  if (span <= 0.0) return 0.0;
  return Clamp01d((splinePercent - clipFrom_) / span);
}

void SplineTracer::Evaluate(double percent, SplineSample& out) const {
  spline->Evaluate(ClipToSpline(percent), out);
  out.percent = Clamp01d(percent);
}

SplineSample SplineTracer::Evaluate(double percent) const {
  SplineSample s;
  Evaluate(percent, s);
  return s;
}

Vec3 SplineTracer::EvaluatePosition(double percent) const { return spline->EvaluatePosition(ClipToSpline(percent)); }

double SplineTracer::Travel(double from, double distance, TravelDirection dir) const {
  const Spline& s = *spline;
  // With no length to walk, the sign of the distance alone picks the end.
  if (clipTo_ - clipFrom_ <= 0.0 || s.CalculateLength(clipFrom_, clipTo_) <= 1e-12) {
    const double signedDist = dir == TravelDirection::Forward ? distance : -distance;
    if (signedDist > 0.0) return 1.0;
    if (signedDist < 0.0) return 0.0;
    return Clamp01d(from);
  }
  // Overshoot stops at the clip edge, which converts to exactly 0 or 1, the values
  // SplineFollower::Move tests for arrival.
  const double sp = std::clamp(s.Travel(ClipToSpline(from), distance, dir), clipFrom_, clipTo_);
  return SplineToClip(sp);
}

double SplineTracer::CalculateLength(double from, double to) const {
  return spline->CalculateLength(ClipToSpline(from), ClipToSpline(to));
}

double SplineTracer::Project(Vec3 worldPoint) const {
  return SplineToClip(spline->Project(worldPoint, clipFrom_, clipTo_));
}

}  // namespace korrin
