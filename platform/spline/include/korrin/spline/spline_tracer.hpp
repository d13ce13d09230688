#pragma once
// Base of the components that read a spline: followers, layout tools, positioners.
//
// A tracer may use a part of its spline only: percents given to and returned by the tracer run
// from 0 at `clipFrom` to 1 at `clipTo` (both spline percents, default the whole spline). With
// the default clip the tracer's percents are the spline's.
//
// Every query needs the spline: an empty or dead `spline` throws MissingReference, which the
// engine's hook guard logs with the caller's name.
#include "korrin/core/component.hpp"
#include "korrin/core/object.hpp"
#include "korrin/spline/spline.hpp"

namespace korrin {

class SplineTracer : public Component {
 public:
  SplineTracer() : Component(Ticks::No) {}

  Ref<Spline> spline;
  // Part of the spline in use, as spline percents; clipFrom <= clipTo is kept by SetClip.
  double clipFrom() const { return clipFrom_; }
  double clipTo() const { return clipTo_; }
  void SetClip(double from, double to);  // clamped to [0, 1]; a reversed pair is swapped
  TravelDirection direction = TravelDirection::Forward;

  // Percent conversions between the tracer's range and the spline's.
  double ClipToSpline(double percent) const;
  double SplineToClip(double splinePercent) const;

  // The queries of Spline, in the tracer's percents (sample.percent is the tracer's too).
  SplineSample Evaluate(double percent) const;
  void Evaluate(double percent, SplineSample& out) const;
  Vec3 EvaluatePosition(double percent) const;
  double Travel(double from, double distance, TravelDirection direction) const;
  double Travel(double from, double distance) const { return Travel(from, distance, direction); }
  double CalculateLength(double from = 0.0, double to = 1.0) const;
  // Nearest point within the clip range.
  double Project(Vec3 worldPoint) const;

 protected:
  explicit SplineTracer(Ticks ticks) : Component(ticks) {}

 private:
  double clipFrom_ = 0.0;
  double clipTo_ = 1.0;
};

}  // namespace korrin
