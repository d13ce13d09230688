#pragma once
// Colour gradient over t in [0, 1]: colour keys and alpha keys, interpolated separately.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "korrin/core/math.hpp"

namespace korrin {

struct GradientColorKey {
  Color color;  // alpha is ignored; alpha comes from the alpha keys
  float time = 0.0f;

  friend constexpr bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;

  friend constexpr bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode {
  Blend,  // linear between neighbouring keys
  Fixed,  // steps: the first key at or after t
};

// Fixed capacity, so copying and evaluating never allocate.
class Gradient {
 public:
  static constexpr int kMaxKeys = 8;

  // White and opaque: white at 0 and 1, alpha 1 at 0 and 1.
  Gradient();
  Gradient(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);

  // Replaces all keys. Times are clamped to [0, 1] (a NaN time becomes 0) and the keys sorted by
  // time, equal times keeping the given order. Only the first kMaxKeys of each list (in the given
  // order) are kept; the rest are dropped with a warning. An empty colour list means white, an
  // empty alpha list opaque. The inputs may be this gradient's own key spans.
  void SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys);
  void SetKeys(std::initializer_list<GradientColorKey> colorKeys, std::initializer_list<GradientAlphaKey> alphaKeys) {
    SetKeys(std::span<const GradientColorKey>(colorKeys.begin(), colorKeys.size()),
            std::span<const GradientAlphaKey>(alphaKeys.begin(), alphaKeys.size()));
  }

  // Sorted by time; never empty.
  std::span<const GradientColorKey> colorKeys() const { return {colorKeys_.data(), static_cast<std::size_t>(colorCount_)}; }
  std::span<const GradientAlphaKey> alphaKeys() const { return {alphaKeys_.data(), static_cast<std::size_t>(alphaCount_)}; }

  // Colour at t (clamped to [0, 1]; NaN reads as 0). Before the first key the first key holds,
  // after the last key the last one.
  Color Evaluate(float t) const;

  friend bool operator==(const Gradient& a, const Gradient& b);

  GradientMode mode = GradientMode::Blend;

 private:
  std::array<GradientColorKey, kMaxKeys> colorKeys_{};
  std::array<GradientAlphaKey, kMaxKeys> alphaKeys_{};
  int colorCount_ = 0;
  int alphaCount_ = 0;
};

}  // namespace korrin
