#pragma once
// TweenExtDeformer: tweens of every float setting of every mesh deformer kind, and ForceUpdate.
//
// Every setting has two members of one name, both free float value tweens of TweenExt (0.5 s,
// owned by the deformer's object): the `to` form runs from the setting's current value, the range
// form from range.x to range.y without reading it. The value is written through the deformer's own
// setter on every update, so the package's clamps hold (a spherify factor tweened to 2 stops at 1).
//
// TweenFactor takes any deformer and works through the package's factor interface; a kind without a
// factor stops the call (MissingReference naming the object and kind). Its range form is the `to`
// form to range.y with the start value then set to range.x.
//
// The members are generated from TAMSOR_DEFORMER_SETTINGS below, one line per setting, and the tests
// run over the same list. Starting one allocates nothing once the library is warm.
#include "events/TweenExt.hpp"
#include "korrin/deformers/deformable.hpp"
#include "korrin/deformers/kinds.hpp"

// X(Kind, Setting, setting): TweenSetting(Kind##Deformer&, ...) drives setting() / SetSetting().
#define TAMSOR_DEFORMER_SETTINGS(X)                                                                  \
  X(Magnet, Falloff, falloff)                                                                        \
  X(LatheDisplace, Bias, bias)                                                                       \
  X(LatheDisplace, Offset, offset)                                                                   \
  X(Cylindrify, Radius, radius)                                                                      \
  X(CurveScale, Bias, bias)                                                                          \
  X(CurveScale, Offset, offset)                                                                      \
  X(CurveDisplace, Offset, offset)                                                                   \
  X(Cubify, Width, width)                                                                            \
  X(Cubify, Height, height)                                                                          \
  X(Cubify, Length, length)                                                                          \
  X(Bulge, Top, top)                                                                                 \
  X(Bulge, Bottom, bottom)                                                                           \
  X(BoundedBend, Angle, angle)                                                                       \
  X(Bend, Angle, angle)                                                                              \
  X(Bend, Top, top)                                                                                  \
  X(Bend, Bottom, bottom)                                                                            \
  X(Melt, Falloff, falloff)                                                                          \
  X(Melt, Radius, radius)                                                                            \
  X(Melt, Top, top)                                                                                  \
  X(Melt, Bottom, bottom)                                                                            \
  X(Melt, VerticalFrequency, verticalFrequency)                                                      \
  X(Melt, VerticalMagnitude, verticalMagnitude)                                                      \
  X(Melt, RadialFrequency, radialFrequency)                                                          \
  X(Melt, RadialMagnitude, radialMagnitude)                                                          \
  X(RadialCurve, Offset, offset)                                                                     \
  X(RadialCurve, Falloff, falloff)                                                                   \
  X(Wave, WaveLength, waveLength)                                                                    \
  X(Wave, Steepness, steepness)                                                                      \
  X(Wave, Speed, speed)                                                                              \
  X(Wave, Offset, offset)                                                                            \
  X(Twist, StartAngle, startAngle)                                                                   \
  X(Twist, EndAngle, endAngle)                                                                       \
  X(Twist, Offset, offset)                                                                           \
  X(Twist, Top, top)                                                                                 \
  X(Twist, Bottom, bottom)                                                                           \
  X(Twirl, Angle, angle)                                                                             \
  X(Twirl, Inner, inner)                                                                             \
  X(Twirl, Outer, outer)                                                                             \
  X(Taper, Top, top)                                                                                 \
  X(Taper, Bottom, bottom)                                                                           \
  X(Taper, Curvature, curvature)                                                                     \
  X(Star, Frequency, frequency)                                                                      \
  X(Star, Magnitude, magnitude)                                                                      \
  X(Star, Offset, offset)                                                                            \
  X(Star, Speed, speed)                                                                              \
  X(SquashAndStretch, Curvature, curvature)                                                          \
  X(SquashAndStretch, Top, top)                                                                      \
  X(SquashAndStretch, Bottom, bottom)                                                                \
  X(Spherify, Radius, radius)                                                                        \
  X(Skew, Top, top)                                                                                  \
  X(Skew, Bottom, bottom)                                                                            \
  X(Sine, Frequency, frequency)                                                                      \
  X(Sine, Amplitude, amplitude)                                                                      \
  X(Sine, Falloff, falloff)                                                                          \
  X(Sine, Offset, offset)                                                                            \
  X(Sine, Speed, speed)                                                                              \
  X(Ripple, Frequency, frequency)                                                                    \
  X(Ripple, Amplitude, amplitude)                                                                    \
  X(Ripple, Falloff, falloff)                                                                        \
  X(Ripple, InnerRadius, innerRadius)                                                                \
  X(Ripple, OuterRadius, outerRadius)                                                                \
  X(Ripple, Speed, speed)                                                                            \
  X(Ripple, Offset, offset)                                                                          \
  X(RadialSkew, Top, top)                                                                            \
  X(RadialSkew, Bottom, bottom)

class TweenExtDeformer {
 public:
  TweenExtDeformer() = delete;

#define TAMSOR_DECLARE_DEFORMER_SETTING(Kind, Setting, setting)                                \
  static korrin::TweenDescr Tween##Setting(korrin::Kind##Deformer& deformer, float to);        \
  static korrin::TweenDescr Tween##Setting(korrin::Kind##Deformer& deformer, korrin::Vec2 range);
  TAMSOR_DEFORMER_SETTINGS(TAMSOR_DECLARE_DEFORMER_SETTING)
#undef TAMSOR_DECLARE_DEFORMER_SETTING

  // Any deformer with a factor (korrin::DeformerFactor).
  static korrin::TweenDescr TweenFactor(korrin::Deformer& deformer, float to);
  static korrin::TweenDescr TweenFactor(korrin::Deformer& deformer, korrin::Vec2 range);

  // Shows the deformers' current settings at once: completes the pending update, runs one now and
  // schedules the next regular one.
  static void ForceUpdate(korrin::Deformable& deformable);
};
