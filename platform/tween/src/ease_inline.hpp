#pragma once
// The easing formulas, inline so the update loop pays one predictable branch per tween.
#include <cmath>

#include "korrin/tween/ease.hpp"

namespace korrin::detail {

inline constexpr float kEasePi = 3.14159265358979323846f;

inline float Pow5(float x) { return x * x * x * x * x; }

inline float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t >= 1.0f) return 1.0f;  // exact, so in-bounce starts exactly at 0
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// The in-out form of an easing from its out form: with x = 2t - 1, in-out(t) = 1/2 + sign(x) out(|x|) / 2.
// Identical to the two-halved formulas, and free of a branch on which half t is in (random across
// tweens, so such a branch mispredicts about every other tween).
template <class Out>
[[gnu::always_inline]] inline float InOutFromOut(float t, Out out) {
  const float x = 2.0f * t - 1.0f;
  return 0.5f + std::copysign(0.5f * out(std::fabs(x)), x);
}

inline float ElasticPhase(float amplitude, float period) {
  // Where the sine starts so that the swing passes through the end value.
  return amplitude <= 1.0f ? period / 4.0f : period / (2.0f * kEasePi) * std::asin(1.0f / amplitude);
}

// p is expected in [0, 1]. Every easing without a shape gives exactly 0 at 0 (the update loop calls
// this directly for running tweens); exact values at 1 come from Ease().
[[gnu::always_inline]] inline float EaseInner(TweenEase ease, float t, const EaseShape& shape, const EaseCurve* curve) {
  switch (ease) {
    case TweenEase::Unset:
    case TweenEase::Linear:
      return t;
    case TweenEase::InQuad:
      return t * t;
    case TweenEase::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case TweenEase::InOutQuad:
      return InOutFromOut(t, [](float a) { return 1.0f - (1.0f - a) * (1.0f - a); });
    case TweenEase::InCubic:
      return t * t * t;
    case TweenEase::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case TweenEase::InOutCubic:
      return InOutFromOut(t, [](float a) {
        float u = 1.0f - a;
        return 1.0f - u * u * u;
      });
    case TweenEase::InQuart:
      return t * t * t * t;
    case TweenEase::OutQuart: {
      float u = 1.0f - t;
      return 1.0f - u * u * u * u;
    }
    case TweenEase::InOutQuart:
      return InOutFromOut(t, [](float a) {
        float u = (1.0f - a) * (1.0f - a);
        return 1.0f - u * u;
      });
    case TweenEase::InQuint:
      return Pow5(t);
    case TweenEase::OutQuint:
      return 1.0f - Pow5(1.0f - t);
    case TweenEase::InOutQuint:
      return InOutFromOut(t, [](float a) { return 1.0f - Pow5(1.0f - a); });
    case TweenEase::InSine:
      return 1.0f - std::cos(t * kEasePi / 2.0f);
    case TweenEase::OutSine:
      return std::sin(t * kEasePi / 2.0f);
    case TweenEase::InOutSine:
      return -(std::cos(kEasePi * t) - 1.0f) / 2.0f;
    case TweenEase::InExpo:
      return t > 0.0f ? std::exp2(10.0f * t - 10.0f) : 0.0f;
    case TweenEase::OutExpo:
      return 1.0f - std::exp2(-10.0f * t);
    case TweenEase::InOutExpo:
      return InOutFromOut(t, [](float a) { return a < 1.0f ? 1.0f - std::exp2(-10.0f * a) : 1.0f; });
    case TweenEase::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case TweenEase::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case TweenEase::InOutCirc:
      return InOutFromOut(t, [](float a) { return std::sqrt(1.0f - (a - 1.0f) * (a - 1.0f)); });
    case TweenEase::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case TweenEase::OutBounce:
      return OutBounce(t);
    case TweenEase::InOutBounce:
      return InOutFromOut(t, OutBounce);
    case TweenEase::InBack: {
      float c1 = 1.70158f * shape.overshoot, c3 = c1 + 1.0f;
      return c3 * t * t * t - c1 * t * t;
    }
    case TweenEase::OutBack: {
      float c1 = 1.70158f * shape.overshoot, c3 = c1 + 1.0f, u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case TweenEase::InOutBack: {
      float c2 = 1.70158f * shape.overshoot * 1.525f;
      if (t < 0.5f) {
        float u = 2.0f * t;
        return u * u * ((c2 + 1.0f) * u - c2) / 2.0f;
      }
      float u = 2.0f * t - 2.0f;
      return (u * u * ((c2 + 1.0f) * u + c2) + 2.0f) / 2.0f;
    }
    case TweenEase::InElastic: {
      float a = shape.overshoot < 1.0f ? 1.0f : shape.overshoot, p = shape.period > 0 ? shape.period : 0.3f;
      float s = ElasticPhase(a, p), u = t - 1.0f;
      return -(a * std::exp2(10.0f * u) * std::sin((u - s) * 2.0f * kEasePi / p));
    }
    case TweenEase::OutElastic: {
      float a = shape.overshoot < 1.0f ? 1.0f : shape.overshoot, p = shape.period > 0 ? shape.period : 0.3f;
      float s = ElasticPhase(a, p);
      return a * std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * kEasePi / p) + 1.0f;
    }
    case TweenEase::InOutElastic: {
      float a = shape.overshoot < 1.0f ? 1.0f : shape.overshoot;
      float p = (shape.period > 0 ? shape.period : 0.3f) * 1.5f;
      float s = ElasticPhase(a, p), u = 2.0f * t - 1.0f;
      if (u < 0.0f) return -0.5f * a * std::exp2(10.0f * u) * std::sin((u - s) * 2.0f * kEasePi / p);
      return a * std::exp2(-10.0f * u) * std::sin((u - s) * 2.0f * kEasePi / p) * 0.5f + 1.0f;
    }
    case TweenEase::Spring: {
      float u = 1.0f - t;
      return 1.0f - u * u * u * std::cos(3.5f * kEasePi * t);
    }
    case TweenEase::Shake:
      return std::sin(2.0f * kEasePi * t) * (1.0f - t);
    case TweenEase::Punch: {
      float u = (1.0f - t) / 0.9f;
      return std::sin(5.0f * kEasePi * t) * u * u * u;
    }
    case TweenEase::Curve:
      return curve ? curve->Evaluate(t) : t;
  }
  return t;
}

[[gnu::always_inline]] inline float Ease(TweenEase ease, float p, const EaseShape& shape, const EaseCurve* curve) {
  if (ease == TweenEase::Curve) {  // a custom curve owns its ends too
    float t = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;
    return curve ? curve->Evaluate(t) : t;
  }
  if (!(p > 0.0f)) return 0.0f;  // also NaN
  if (p >= 1.0f) return EaseEndsAtStart(ease) ? 0.0f : 1.0f;
  return EaseInner(ease, p, shape, curve);
}

}  // namespace korrin::detail
