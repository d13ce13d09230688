#pragma once
// Particle emitter: bursts and a continuous rate, lifetime, speed, size and colour over life,
// gravity, drag, world or local simulation; drawn as camera-facing billboards in one draw call
// per emitter.
//
// The simulation runs in OnUpdate on game time (unscaled time when useUnscaledTime), so it works
// headless with no renderer. Random values come from the emitter's own stream, seeded from the
// global Random source when the emitter is created (or set with SetSeed), so a seeded run is
// repeatable. Particle storage is allocated once for maxParticles; nothing allocates per frame.
#include <cstdint>
#include <vector>

#include "korrin/core/gradient.hpp"
#include "korrin/core/random.hpp"
#include "korrin/render/renderer.hpp"

namespace korrin {

// A float range picked uniformly per particle; min == max is a constant.
struct FloatRange {
  float min = 0.0f, max = 0.0f;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}
  FloatRange(float a, float b) : min(a), max(b) {}
};

// Piecewise-linear curve over t in 0..1 (up to 8 keys); empty means 1 everywhere.
struct FloatCurve {
  struct Key {
    float time = 0.0f, value = 1.0f;
  };
  Key keys[8];
  int count = 0;
  FloatCurve() = default;
  FloatCurve(float start, float end) { keys[0] = {0.0f, start}; keys[1] = {1.0f, end}; count = 2; }
  // Keys must be added in ascending time; beyond 8 they are ignored.
  void AddKey(float time, float value);
  float Evaluate(float t) const;
};

struct Burst {
  float time = 0.0f;  // seconds after Play (within each cycle of a looping emitter)
  int count = 10;
  int cycles = 1;         // times the burst fires; 0 fires every interval without end
  float interval = 0.0f;  // between cycles
};

enum class EmitterShape : uint8_t {
  Point,   // from the origin, directions over the whole sphere
  Sphere,  // inside a sphere of `radius`, outwards
  Cone,    // from a disc of `radius` along the object's forward, spread by `angle` degrees
  Box,     // inside a box of `boxSize`, along forward
};
enum class SimulationSpace : uint8_t { Local, World };
enum class StopAction : uint8_t { None, Disable, Destroy };

class ParticleEmitter : public Renderer {
 public:
  ParticleEmitter();
  ParticleEmitter(const ParticleEmitter& other);

  // --- main ---
  float duration = 1.0f;  // one cycle
  bool looping = false;
  bool playOnAwake = true;  // plays when it first becomes enabled
  int maxParticles = 500;
  FloatRange startLifetime{1.0f};
  FloatRange startSpeed{3.0f};
  FloatRange startSize{0.2f};
  FloatRange startRotation{0.0f};  // degrees, around the view axis
  FloatRange angularVelocity{0.0f};  // degrees per second
  Color startColor = Color::white();
  Color startColorMax = Color::white();  // a random blend between startColor and this
  float gravityModifier = 0.0f;          // times (0, -9.81, 0)
  float drag = 0.0f;                     // velocity lost per second, as a fraction
  SimulationSpace simulationSpace = SimulationSpace::World;
  bool useUnscaledTime = false;
  StopAction stopAction = StopAction::None;  // when it has stopped and the last particle died

  // --- emission ---
  float rateOverTime = 10.0f;      // particles per second while emitting
  float rateOverDistance = 0.0f;   // per world unit the emitter moves (trails)
  std::vector<Burst> bursts;

  // --- shape ---
  EmitterShape shape = EmitterShape::Cone;
  float radius = 0.1f;
  float angle = 25.0f;
  Vec3 boxSize = Vec3::one();

  // --- over lifetime ---
  FloatCurve sizeOverLifetime;   // multiplies the start size
  Gradient colorOverLifetime;    // multiplies the start colour
  FloatCurve speedOverLifetime;  // multiplies the speed

  // --- look ---
  bool additive = false;  // built-in particle material: alpha blend or additive
  // Particle texture; without one the built-in particle shaders draw a soft round dot.
  const Texture* texture() const { return texture_.get(); }
  void SetTexture(const Texture* t) { texture_ = t; }

  // --- control ---
  void Play();
  // Stops emitting; particles alive play out unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  // Emits `count` particles at once (also while stopped).
  void Emit(int count);
  // Playing: started and not yet stopped and finished (a non-looping emitter stops emitting at
  // the end of its duration and stops playing once its last particle died).
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && count_ == 0; }
  int particleCount() const { return count_; }
  float time() const { return time_; }  // into the current cycle
  void SetSeed(uint64_t seed) { rng_.Seed(seed); }
  // Advances the simulation by dt seconds (what OnUpdate does with the frame's delta).
  void Simulate(float dt);

  struct Particle {
    Vec3 position, velocity;
    Color color;
    float size, rotation, angularVelocity;
    float age, lifetime;
  };
  const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }

  Bounds localBounds() const override;
  void Submit(RenderQueue& queue) override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Reserve();
  void EmitOne(const Mat4& world);
  void RunBursts(float to);  // fires bursts due before `to` in the current cycle

  std::vector<Particle> particles_;
  int count_ = 0;
  bool playing_ = false, emitting_ = false;
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  float distanceAccumulator_ = 0.0f;
  Vec3 lastPosition_;
  bool hasLastPosition_ = false;
  std::vector<int> burstFired_;
  Rng rng_;
  Ref<const Texture> texture_;
  Mesh quads_;
  Material ownMaterial_;
  bool materialAdditive_ = false;
  std::vector<Vec3> verts_;
  std::vector<Vec2> uvs_;
  std::vector<Color> cols_;
  std::vector<uint32_t> idx_;
};

}  // namespace korrin
