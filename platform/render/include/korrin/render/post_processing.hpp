#pragma once
// Post-processing volume: a vignette and colour grading over the rendered scene, scaled by
// `weight` (0: no effect at all, 1: the full settings). Every enabled volume on an active object
// applies, in ascending priority; each one moves the result from the neutral look towards its
// own by its weight. The overlay (interface) is not affected.
//
// The grading (exposure, filter, contrast, saturation, hue) is an affine colour map, which the
// scene shaders apply to what they draw (it commutes with alpha blending), and the vignette is
// a ring drawn over the scene: neither needs a full-screen pass, which software GL pays dearly
// for. With every weight at 0 nothing at all is done.
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

struct PostSettings {
  // Vignette: darkens (towards vignetteColor) from the centre out.
  float vignetteIntensity = 0.0f;  // 0..1
  float vignetteSmoothness = 0.4f;  // 0..1, width of the falloff
  Color vignetteColor = Color::black();
  // Colour grading, applied in this order.
  float postExposure = 0.0f;  // stops
  Color colorFilter = Color::white();
  float contrast = 0.0f;     // -100..100
  float saturation = 0.0f;   // -100..100 (-100: grey)
  float hueShift = 0.0f;     // degrees

  // Settings `t` of the way from neutral (all zero / white) to `target`, on top of `base`.
  static PostSettings Blend(const PostSettings& base, const PostSettings& target, float t);
  bool neutral() const;
};

class PostProcessVolume : public Component {
 public:
  PostProcessVolume() : Component(Ticks::No) {}
  PostProcessVolume(const PostProcessVolume&) = default;

  float weight = 1.0f;  // clamped to 0..1 when used
  float priority = 0.0f;
  PostSettings settings;

  // The settings every enabled volume gives together (neutral with none).
  static PostSettings Evaluate();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace korrin
