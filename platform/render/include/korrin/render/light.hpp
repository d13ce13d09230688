#pragma once
// Lighting: one directional light (the first enabled Light), an ambient colour, emission from
// materials, and blob shadows on a ground plane as the grounding cue.
#include <cstdint>

#include "korrin/core/component.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

// Directional light shining along its transform's forward direction.
class Light : public Component {
 public:
  Light() : Component(Ticks::No) {}
  Light(const Light&) = default;

  Color color = Color::white();
  float intensity = 1.0f;

  // The first enabled light on an active object, or null.
  static Light* main();

  void OnEnable() override;
  void OnDisable() override;
};

// Per-engine render settings, made on first use (no GL needed).
struct RenderSettings {
  Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
  // Used when the scene has no Light: from above, slightly from the front-left.
  Vec3 defaultLightDirection{0.35f, -0.85f, 0.4f};
  Color defaultLightColor{0.75f, 0.75f, 0.72f, 1.0f};
  // Blob shadows: soft discs on the plane y = shadowPlaneY under each shadow caster, fading as
  // the caster rises above it.
  bool blobShadows = true;
  float shadowPlaneY = 0.0f;
  float shadowStrength = 0.45f;
  float shadowFadeHeight = 4.0f;  // no shadow from this height above the plane on
  // Clear colour when no camera draws (or a camera clears with Nothing).
  Color clearColor = Color::black();

  // Made on first use: do that outside the frame loop's system hooks (scene set-up, components'
  // hooks are fine), since a system cannot be added while the systems run.
  static RenderSettings& Of(Engine& engine);
  static RenderSettings& Current() { return Of(Engine::Current()); }
  // The engine's settings if they were made, else null.
  static RenderSettings* Find(const Engine& engine);
};

}  // namespace korrin
