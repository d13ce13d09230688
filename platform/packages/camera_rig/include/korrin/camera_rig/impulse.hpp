#pragma once
// Camera impulses: short shakes that sources send and listening cameras feel.
//
// A source emits an impulse: a displacement over time with a shape, an amplitude (world units),
// a duration and a direction. Every ImpulseListener whose channel mask shares a bit with the
// impulse's channels adds the displacement, times its gain, to its camera's output (the virtual
// camera's transform itself is not moved, so shakes never accumulate). Every shape starts and
// ends at rest: after `duration` the displacement is exactly zero and the impulse is dropped.
//
// Shapes, for u = elapsed / duration in [0, 1] and A the amplitude:
//   Bump       A sin(pi u) along the direction: one push and back.
//   Recoil     A e^(-4u) (1 - u) sin(4 pi u): a kick that swings back once and settles.
//   Explosion  A (1 - u)^3 times a fast wobble (frequency Hz, default 12) along the direction
//              and, at 0.6 of the strength, across it.
//   Rumble     a wobble (default 8 Hz) that fades in over the first 15 % and out from 60 %.
//
// With a `radius`, the impulse weakens linearly with the distance from where it was emitted to
// the camera, to nothing at the radius; 0 reaches every listener at full strength.
#include <cstdint>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

enum class ImpulseShape : uint8_t { Bump, Recoil, Explosion, Rumble };
enum class ImpulsePreset : uint8_t { Light, Medium, Heavy };

const char* ToString(ImpulseShape shape);

struct ImpulseDefinition {
  ImpulseShape shape = ImpulseShape::Bump;
  float amplitude = 0.2f;               // world units
  float duration = 0.2f;                // seconds
  Vec3 direction = Vec3::down();        // normalised when emitted
  float frequency = 0.0f;               // Hz for the wobbling shapes; 0: the shape's default
  float radius = 0.0f;                  // 0: no falloff
  uint32_t channels = 1;
  bool ignoreTimeScale = false;         // run on unscaled time (shakes during a pause)

  // Ready-made strengths: a light tap, a medium knock and a heavy blast.
  static ImpulseDefinition Light();
  static ImpulseDefinition Medium();
  static ImpulseDefinition Heavy();
  static ImpulseDefinition Preset(ImpulsePreset preset);

  // Displacement `seconds` after the start, for a unit `direction` and a `perpendicular` to it.
  Vec3 Displacement(float seconds, Vec3 direction, Vec3 perpendicular) const;
};

class ImpulseSource : public Component {
 public:
  ImpulseSource() : Component(Ticks::No) {}
  ImpulseDefinition definition;

  void ApplyPreset(ImpulsePreset preset) { definition = ImpulseDefinition::Preset(preset); }
  // Emits the configured impulse from this object's position.
  void GenerateImpulse();
  // Emits with `velocity` as direction and amplitude (its length).
  void GenerateImpulse(Vec3 velocity);
  void GenerateImpulseAt(Vec3 position, Vec3 velocity);
};

class ImpulseListener : public Component {
 public:
  ImpulseListener() : Component(Ticks::No) {}
  float gain = 1.0f;
  uint32_t channelMask = 0xFFFFFFFFu;

  // The displacement this listener feels this frame (computed by the rig in LateUpdate).
  Vec3 offset() const { return offset_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraRigSystem;
  Vec3 offset_;
};

}  // namespace korrin
