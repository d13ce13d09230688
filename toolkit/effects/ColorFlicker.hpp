#pragma once
// ColorFlicker: a renderer's own material shows another colour, alpha or emission in the on-phases
// of a blink. Only the renderer's own material instance is written, never the shared material.
#include <cstdint>
#include <string_view>

#include "effects/Flicker.hpp"
#include "korrin/render/renderer.hpp"

enum class ColorFlickerType : int32_t { Color = 0, Alpha = 1, Emission = 2 };

class ColorFlicker : public Flicker {
 public:
  static constexpr std::string_view BaseColor = "_BaseColor";
  static constexpr std::string_view EmissionColor = "_EmissionColor";

  korrin::Ref<korrin::Renderer> mainRenderer;
  ColorFlickerType type = ColorFlickerType::Color;
  korrin::Color toColor = korrin::Color::white();
  float toAlpha = 0;
  korrin::Color toEmissionColor{2, 2, 2, 2};

  bool isColorType() const { return type == ColorFlickerType::Color; }
  bool isAlphaType() const { return type == ColorFlickerType::Alpha; }
  bool isEmissionType() const { return type == ColorFlickerType::Emission; }

  // toEmissionColor becomes the shared material's "_EmissionColor" (zero without a shared material).
  void ResetEmission();

 protected:
  void StoreState() override;
  void UpdateState() override;

 private:
  korrin::Color fromColor;
};
