#pragma once
// The deformer kinds. Each works in its own object's local space (see deformer.hpp); below,
// p = (x, y, z) is a point, r = |(x, z)| its distance from the y axis, phi = atan2(z, x) its
// angle round it, and t = (y - bottom) / (top - bottom) clamped to [0, 1] its place in a height
// range (1 above and 0 below when top == bottom). Angles are degrees; `time` is game time.
//
// Kind              Settings (clamps)                             Formula
// Bend              angle, top, bottom                            bends [bottom, top] into an arc of
//                                                                 `angle` in the x-y plane (towards +x
//                                                                 for positive angles); above the range
//                                                                 the mesh goes on straight, below it
//                                                                 is untouched
// BoundedBend       angle                                         Bend over the points' own height
// Twist             startAngle, endAngle, offset, top, bottom     turns round y by
//                                                                 lerp(startAngle, endAngle, t) + offset
// Twirl             angle, inner, outer (>= 0)                    turns round y by angle * w, w = 1 inside
//                                                                 `inner`, 0 beyond `outer`, smooth between
// Taper             top, bottom, curvature, factor                (x, z) *= 1 + factor (t + curvature t (1 - t))
// Bulge             top, bottom, factor                           (x, z) *= 1 + factor sin(pi t) inside the range
// Spherify          radius (>= 0), factor [0, 1]                  p -> lerp(p, radius p / |p|, factor)
// Cylindrify        radius (>= 0), factor [0, 1]                  (x, z) -> lerp((x, z), radius (x, z) / r, factor)
// Cubify            width, height, length (>= 0), factor [0, 1]   p -> lerp(p, p / m, factor),
//                                                                 m = max(|x| / (w/2), |y| / (h/2), |z| / (l/2))
// Magnet            falloff (>= 0), factor [0, 1]                 p *= 1 - factor exp(-falloff |p|^2): pulled
//                                                                 towards the deformer's origin
// Melt              falloff (>= 0), radius (>= 0), top, bottom,   w = factor (1 - t)^falloff;
//                   verticalFrequency, verticalMagnitude,         r' = r + w (radius + radialMagnitude
//                   radialFrequency, radialMagnitude,                    sin(radialFrequency phi));
//                   factor [0, 1]                                 y' = lerp(y, bottom, w)
//                                                                      + w verticalMagnitude
//                                                                        sin(verticalFrequency r'),
//                                                                 never below bottom
// LatheDisplace     bias, offset, factor, curve                   r' = r + factor (bias + curve(y + offset))
// CurveScale        bias, offset, factor, curve                   (x, z) *= 1 + factor (bias + curve(y + offset))
// CurveDisplace     offset, factor, curve                         y' = y + factor curve(x + offset)
// RadialCurve       offset, falloff (>= 0), factor, curve         y' = y + factor curve(r + offset) exp(-falloff r)
// Wave              waveLength (>= 0.001), steepness [0, 1],      k = 2 pi / waveLength, a = steepness / k,
//                   speed, offset, factor                         u = k (x - speed time) + offset:
//                                                                 x' = x + factor a cos u, y' = y + factor a sin u
// Star              frequency, magnitude, offset, speed           r' = r (1 + magnitude sin(frequency phi
//                                                                       + offset + speed time))  [radians]
// SquashAndStretch  curvature, top, bottom, factor (>= -0.99)     y' = y (1 + factor); (x, z) *= 1 + (s - 1)
//                                                                 (1 + curvature 4 t (1 - t)), s = 1 / sqrt(1 + factor)
// Skew              top, bottom, factor                           x' = x + factor (clamp(y, bottom, top) - bottom)
// RadialSkew        top, bottom, factor                           r' = r + factor (clamp(y, bottom, top) - bottom)
// Sine              frequency, amplitude, falloff (>= 0),         y' = y + amplitude sin(2 pi frequency x
//                   offset, speed                                       + offset + speed time) exp(-falloff |x|)
// Ripple            frequency, amplitude, falloff (>= 0),         for inner <= r <= outer:
//                   innerRadius, outerRadius (>= 0), speed,       y' = y + amplitude sin(2 pi frequency r
//                   offset                                              - speed time + offset)
//                                                                        exp(-falloff (r - innerRadius))
#include <limits>

#include "korrin/deformers/deformer.hpp"

namespace korrin {

namespace deform_limits {
inline constexpr float kLow = -std::numeric_limits<float>::infinity();
inline constexpr float kHigh = std::numeric_limits<float>::infinity();
}  // namespace deform_limits

// A float setting with a getter, a clamping setter and a default. NaN is ignored.
#define KORRIN_DEFORM_SETTING(Name, name, def, lo, hi)   \
 public:                                                  \
  float name() const { return name##_; }                  \
  void Set##Name(float v) {                               \
    if (v != v) return;                                   \
    Assign(name##_, mathf::Clamp(v, (lo), (hi)));         \
  }                                                       \
                                                          \
 private:                                                 \
  float name##_ = def;

#define KORRIN_DEFORM_FACTOR(def, lo, hi)                                           \
 public:                                                                             \
  float factor() const override { return factor_; }                                  \
  void SetFactor(float v) override {                                                 \
    if (v != v) return;                                                              \
    Assign(factor_, mathf::Clamp(v, (lo), (hi)));                                    \
  }                                                                                  \
                                                                                     \
 private:                                                                            \
  float factor_ = def;

#define KORRIN_DEFORM_KIND(Name)                                                       \
 public:                                                                               \
  void Deform(std::span<Vec3> points, const DeformContext& context) const override;   \
  const char* kindName() const override { return #Name; }

#define KORRIN_DEFORM_CURVE                                                             \
 public:                                                                                \
  const DeformCurve& curve() const { return curve_; }                                   \
  void SetCurve(const DeformCurve& c) {                                                 \
    if (curve_ == c) return;                                                            \
    curve_ = c;                                                                         \
    Touch();                                                                            \
  }                                                                                     \
                                                                                        \
 private:                                                                               \
  DeformCurve curve_{{-1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.0f}};

class BendDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Bend)
  KORRIN_DEFORM_SETTING(Angle, angle, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class BoundedBendDeformer : public Deformer {
  KORRIN_DEFORM_KIND(BoundedBend)
  KORRIN_DEFORM_SETTING(Angle, angle, 0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class TwistDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Twist)
  KORRIN_DEFORM_SETTING(StartAngle, startAngle, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(EndAngle, endAngle, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class TwirlDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Twirl)
  KORRIN_DEFORM_SETTING(Angle, angle, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Inner, inner, 0.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Outer, outer, 1.0f, 0.0f, deform_limits::kHigh)
};

class TaperDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Taper)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Curvature, curvature, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class BulgeDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Bulge)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class SpherifyDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Spherify)
  KORRIN_DEFORM_SETTING(Radius, radius, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, 0.0f, 1.0f)
};

class CylindrifyDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Cylindrify)
  KORRIN_DEFORM_SETTING(Radius, radius, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, 0.0f, 1.0f)
};

class CubifyDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Cubify)
  KORRIN_DEFORM_SETTING(Width, width, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Height, height, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Length, length, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, 0.0f, 1.0f)
};

class MagnetDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Magnet)
  KORRIN_DEFORM_SETTING(Falloff, falloff, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, 0.0f, 1.0f)
};

class MeltDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Melt)
  KORRIN_DEFORM_SETTING(Falloff, falloff, 1.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Radius, radius, 0.5f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(VerticalFrequency, verticalFrequency, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(VerticalMagnitude, verticalMagnitude, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(RadialFrequency, radialFrequency, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(RadialMagnitude, radialMagnitude, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, 0.0f, 1.0f)
};

class LatheDisplaceDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(LatheDisplace)
  KORRIN_DEFORM_SETTING(Bias, bias, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_CURVE
};

class CurveScaleDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(CurveScale)
  KORRIN_DEFORM_SETTING(Bias, bias, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_CURVE
};

class CurveDisplaceDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(CurveDisplace)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_CURVE
};

class RadialCurveDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(RadialCurve)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Falloff, falloff, 0.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_CURVE
};

class WaveDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Wave)
  KORRIN_DEFORM_SETTING(WaveLength, waveLength, 1.0f, 0.001f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Steepness, steepness, 0.5f, 0.0f, 1.0f)
  KORRIN_DEFORM_SETTING(Speed, speed, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(1.0f, deform_limits::kLow, deform_limits::kHigh)

 public:
  bool animated() const override { return speed_ != 0.0f && factor_ != 0.0f; }
};

class StarDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Star)
  KORRIN_DEFORM_SETTING(Frequency, frequency, 5.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Magnitude, magnitude, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Speed, speed, 0.0f, deform_limits::kLow, deform_limits::kHigh)

 public:
  bool animated() const override { return speed_ != 0.0f && magnitude_ != 0.0f; }
};

class SquashAndStretchDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(SquashAndStretch)
  KORRIN_DEFORM_SETTING(Curvature, curvature, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, -0.99f, deform_limits::kHigh)
};

class SkewDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(Skew)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class RadialSkewDeformer : public Deformer, public DeformerFactor {
  KORRIN_DEFORM_KIND(RadialSkew)
  KORRIN_DEFORM_SETTING(Top, top, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Bottom, bottom, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_FACTOR(0.0f, deform_limits::kLow, deform_limits::kHigh)
};

class SineDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Sine)
  KORRIN_DEFORM_SETTING(Frequency, frequency, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Amplitude, amplitude, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Falloff, falloff, 0.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Speed, speed, 0.0f, deform_limits::kLow, deform_limits::kHigh)

 public:
  bool animated() const override { return speed_ != 0.0f && amplitude_ != 0.0f; }
};

class RippleDeformer : public Deformer {
  KORRIN_DEFORM_KIND(Ripple)
  KORRIN_DEFORM_SETTING(Frequency, frequency, 1.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Amplitude, amplitude, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Falloff, falloff, 0.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(InnerRadius, innerRadius, 0.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(OuterRadius, outerRadius, 10.0f, 0.0f, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Speed, speed, 0.0f, deform_limits::kLow, deform_limits::kHigh)
  KORRIN_DEFORM_SETTING(Offset, offset, 0.0f, deform_limits::kLow, deform_limits::kHigh)

 public:
  bool animated() const override { return speed_ != 0.0f && amplitude_ != 0.0f; }
};

#undef KORRIN_DEFORM_SETTING
#undef KORRIN_DEFORM_FACTOR
#undef KORRIN_DEFORM_KIND
#undef KORRIN_DEFORM_CURVE

}  // namespace korrin
