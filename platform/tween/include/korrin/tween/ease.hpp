#pragma once
// Easing: the library's easing enumeration, the standard easing formulas and keyframed custom curves.
//
// An easing maps the linear progress p in [0, 1] of one leg of a tween to the eased progress the
// value is interpolated with (0 at the start value, 1 at the end value). The numbers of the
// enumeration are stable: scenes and components store them as plain integers.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace korrin {

enum class TweenEase : uint8_t {
  Unset = 0,  // what a tween gets when the caller sets nothing: runs linearly
  Linear = 1,
  OutQuad = 2,
  InQuad = 3,
  InOutQuad = 4,
  InCubic = 5,
  OutCubic = 6,
  InOutCubic = 7,
  InQuart = 8,
  OutQuart = 9,
  InOutQuart = 10,
  InQuint = 11,
  OutQuint = 12,
  InOutQuint = 13,
  InSine = 14,
  OutSine = 15,
  InOutSine = 16,
  InExpo = 17,
  OutExpo = 18,
  InOutExpo = 19,
  InCirc = 20,
  OutCirc = 21,
  InOutCirc = 22,
  InBounce = 23,
  OutBounce = 24,
  InOutBounce = 25,
  InBack = 26,
  OutBack = 27,
  InOutBack = 28,
  InElastic = 29,
  OutElastic = 30,
  InOutElastic = 31,
  Spring = 32,  // overshoots the end and settles on it
  Shake = 33,   // swings about the start value and comes to rest on it (ends at 0, not 1)
  Punch = 34,   // kicks out towards the end value, swings back and settles on the start (ends at 0)
  Curve = 35,   // the tween's custom keyframed curve (EaseCurve)
};

inline constexpr int kTweenEaseCount = 36;

// The easing for a stored integer; values outside the enumeration give Linear.
constexpr TweenEase TweenEaseFromInt(int value) {
  return value >= 0 && value < kTweenEaseCount ? static_cast<TweenEase>(value) : TweenEase::Linear;
}

// Shape parameters of the back and elastic easings.
//   overshoot: back: how far past the end it swings (1 = the classic 10 %); elastic: the amplitude
//              of the swing (values below 1 count as 1).
//   period:    elastic: length of one swing as a fraction of the leg (0.3 classic).
struct EaseShape {
  float overshoot = 1.0f;
  float period = 0.3f;
};

// One key of a custom curve: at progress `time` the curve is `value`; the tangents are the slopes
// (d value / d time) on the incoming and outgoing side of the key.
struct EaseCurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// A keyframed easing curve, evaluated with cubic Hermite segments between keys. The keys are shared
// and immutable, so copying a curve onto a tween costs a reference count, not an allocation.
class EaseCurve {
 public:
  // The straight line from (0, 0) to (1, 1).
  EaseCurve();
  // Keys with explicit tangents. Keys are sorted by time; a key with a non-finite time or value is
  // dropped with an error naming its index. No key left gives the straight line.
  EaseCurve(std::initializer_list<EaseCurveKey> keys);
  explicit EaseCurve(std::span<const EaseCurveKey> keys);
  // (time, value) points joined smoothly: each inner tangent is the slope between its neighbours,
  // the end tangents the slope of the end segment.
  static EaseCurve Smooth(std::span<const EaseCurveKey> points);
  static EaseCurve Smooth(std::initializer_list<EaseCurveKey> points) {
    return Smooth(std::span<const EaseCurveKey>(points.begin(), points.size()));
  }

  // Value at progress t. Before the first key the first value holds, after the last the last.
  float Evaluate(float t) const;
  std::span<const EaseCurveKey> keys() const;

 private:
  void SetKeys(std::span<const EaseCurveKey> keys);
  std::shared_ptr<const std::vector<EaseCurveKey>> keys_;
};

// Eased progress for linear progress p, clamped to [0, 1] first. At p = 0 every easing gives exactly
// 0 and at p = 1 exactly 1 (0 for Shake and Punch), so a finished tween lands exactly on its value.
// TweenEase::Curve gives the curve's own value (its ends included) and runs linearly without one.
float EvaluateEase(TweenEase ease, float p, const EaseShape& shape = {}, const EaseCurve* curve = nullptr);

// True for the easings that end a leg on the start value instead of the end value (Shake, Punch).
constexpr bool EaseEndsAtStart(TweenEase ease) { return ease == TweenEase::Shake || ease == TweenEase::Punch; }

}  // namespace korrin
