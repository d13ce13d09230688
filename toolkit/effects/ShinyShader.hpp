#pragma once
// Shine effects: components that drive the renderer's shine shader ("EDGE_1", "EDGE_2",
// "TEXTURE_OFFSET", "TEXTURE_ROTATION", "MAIN_COLOR") through the own material instance of the
// renderer on their object.
//
// ShinyShader sweeps an edge highlight (Shine), blinks a contrast band (Blink) or both; it is
// hidden (its object inactive) at rest and shows itself only while its edges move. ShinyShell moves
// a shell highlight across the texture, on demand or every `shineDelay` seconds.
#include <string_view>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Renderer;
class Material;
class TweenDescr;
}  // namespace korrin

class ShinyShaderBase : public korrin::Component {
 public:
  static constexpr std::string_view EDGE_1 = "EDGE_1";
  static constexpr std::string_view EDGE_2 = "EDGE_2";
  static constexpr std::string_view TEXTURE_OFFSET = "TEXTURE_OFFSET";
  static constexpr std::string_view TEXTURE_ROTATION = "TEXTURE_ROTATION";
  static constexpr std::string_view MAIN_COLOR = "MAIN_COLOR";
  static constexpr float blinkMidPos = 0.5f;

  float timeScale = 1;  // every duration of the shine and the blink is divided by it
  bool advance = false;
  float shinyDuration = 0.3f;
  float blinkDuration = 0.45f;
  float contrastDelay = 0.14f;

  float edgeStart() const;
  void SetEdgeStart(float v);
  float edgeEnd() const;
  void SetEdgeEnd(float v);
  float texOffset() const;
  void SetTexOffset(float v);
  float texRotation() const;
  void SetTexRotation(float v);
  korrin::Color mainColor() const;
  void SetMainColor(korrin::Color c);
  float _timeScale() const { return 1.0f / timeScale; }

  // Sets the edge to `startV` at once and returns a value tween to `endV` (0.5 s unless changed)
  // that writes the edge on every update and hides the object at completion.
  korrin::TweenDescr EdgeStart(float startV, float endV);
  korrin::TweenDescr EdgeEnd(float startV, float endV);
  // Deactivates the object.
  void Hide();

  void OnCreate() override;

 protected:
  korrin::Material& mat() const;
  korrin::Ref<korrin::Renderer> mainRenderer;
  korrin::Ref<korrin::Material> mainMat;
  TweenID edgeATween;
  TweenID edgeBTween;

 private:
  korrin::TweenDescr Edge(std::string_view property, float startV, float endV, TweenID& handle);
};

class ShinyShader : public ShinyShaderBase {
 public:
  // Both edges sweep 0 -> 1 in shinyDuration: EDGE_1 easing in, EDGE_2 easing out (ahead).
  void Shine();
  // EDGE_1 = 0 and EDGE_2 = 1 at once; after contrastDelay both move to 0.5 over blinkDuration.
  void Blink();
  // Shine, then Blink after shinyDuration + contrastDelay.
  void ShinyAndBlink();

  void OnStart() override { Hide(); }
};

class ShinyShell : public ShinyShaderBase {
 public:
  float offsetStart = -0.17f;
  float offsetEnd = 0.18f;
  float duration = 0.4f;
  bool autoShine = false;
  float shineDelay = 4;

  // Activates the object and moves TEXTURE_OFFSET from offsetStart to offsetEnd (in-out sine).
  void Shine();

  void OnStart() override;
};
