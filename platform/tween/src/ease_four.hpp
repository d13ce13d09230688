#pragma once
// Four-lane forms of the polynomial easings for the update loop. Each mirrors its scalar form in
// ease_inline.hpp operation for operation, so a tween gets bit-identical values whether it was
// updated alone or in a group of four.
#if defined(__SSE2__)
#include <emmintrin.h>

#include "korrin/tween/ease.hpp"

namespace korrin::detail {

namespace four {
inline __m128 Set(float v) { return _mm_set1_ps(v); }
inline __m128 SignBit() { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u))); }
inline __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 Sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 OneMinus(__m128 a) { return _mm_sub_ps(Set(1.0f), a); }

template <class Out>
inline __m128 InOutFromOut(__m128 t, Out out) {
  const __m128 x = Sub(Mul(Set(2.0f), t), Set(1.0f));
  const __m128 sign = _mm_and_ps(x, SignBit());
  const __m128 ax = _mm_andnot_ps(SignBit(), x);
  return Add(Set(0.5f), _mm_or_ps(Mul(Set(0.5f), out(ax)), sign));
}
inline __m128 OutQuad(__m128 a) {
  const __m128 u = OneMinus(a);
  return OneMinus(Mul(u, u));
}
inline __m128 OutCubic(__m128 a) {
  const __m128 u = OneMinus(a);
  return OneMinus(Mul(Mul(u, u), u));
}
inline __m128 OutQuart(__m128 a) {
  const __m128 u = Mul(OneMinus(a), OneMinus(a));
  return OneMinus(Mul(u, u));
}
inline __m128 Pow5(__m128 x) { return Mul(Mul(Mul(Mul(x, x), x), x), x); }
inline __m128 OutQuint(__m128 a) { return OneMinus(Pow5(OneMinus(a))); }
}  // namespace four

// The easings with a four-lane form.
inline bool EaseFourSupported(TweenEase ease) { return ease <= TweenEase::InOutQuint; }

// Eased progress of four lanes sharing one easing; false for easings without a four-lane form.
inline bool EaseFour(TweenEase ease, __m128 t, __m128& k) {
  using namespace four;
  switch (ease) {
    case TweenEase::Unset:
    case TweenEase::Linear: k = t; return true;
    case TweenEase::InQuad: k = Mul(t, t); return true;
    case TweenEase::OutQuad: {
      const __m128 u = OneMinus(t);
      k = OneMinus(Mul(u, u));
      return true;
    }
    case TweenEase::InOutQuad: k = InOutFromOut(t, OutQuad); return true;
    case TweenEase::InCubic: k = Mul(Mul(t, t), t); return true;
    case TweenEase::OutCubic: k = OutCubic(t); return true;
    case TweenEase::InOutCubic: k = InOutFromOut(t, OutCubic); return true;
    case TweenEase::InQuart: k = Mul(Mul(Mul(t, t), t), t); return true;
    case TweenEase::OutQuart: {
      const __m128 u = OneMinus(t);
      k = OneMinus(Mul(Mul(Mul(u, u), u), u));
      return true;
    }
    case TweenEase::InOutQuart: k = InOutFromOut(t, OutQuart); return true;
    case TweenEase::InQuint: k = Pow5(t); return true;
    case TweenEase::OutQuint: k = OutQuint(t); return true;
    case TweenEase::InOutQuint: k = InOutFromOut(t, OutQuint); return true;
    default: return false;
  }
}

}  // namespace korrin::detail
#endif
