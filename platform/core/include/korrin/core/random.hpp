#pragma once
// Seedable pseudo-random numbers.
//
// The generator is xoshiro128** (32-bit output, period 2^128 - 1) whose 128-bit state is filled
// from a 64-bit seed by splitmix64, so nearby seeds give unrelated streams. Sequences depend
// only on the seed: the same seed gives the same numbers on every run and machine.
//
// `Random` is the one global source the game uses (main thread only); it starts from
// Rng::kDefaultSeed until Random::Seed is called. `Rng` is the same generator as a value, for
// code that wants a stream of its own.
#include <cstdint>

#include "korrin/core/math.hpp"

namespace korrin {

// The full generator state: save it, draw, restore it and the same numbers come again.
struct RandomState {
  uint32_t s[4] = {0, 0, 0, 0};
  friend bool operator==(const RandomState&, const RandomState&) = default;
};

class Rng {
 public:
  // The seed every Rng (and the global source) starts from until seeded.
  static constexpr uint64_t kDefaultSeed = 0x4B6F7272696E2121ull;

  Rng() { Seed(kDefaultSeed); }
  explicit Rng(uint64_t seed) { Seed(seed); }

  void Seed(uint64_t seed);

  // 32 random bits.
  uint32_t NextUInt();
  // In [0, 1], both ends included (24-bit resolution: every value is k / (2^24 - 1)).
  float Value();
  // Between min and max, both ends included; min > max is fine (the bounds are not sorted).
  float Range(float min, float max);
  // In [min, max) for min < max; min when max == min; in (max, min] when max < min.
  // Unbiased for every span, including the full int range.
  int Range(int min, int max);
  // Uniform in the disc / ball of radius 1 (length <= 1).
  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();
  // Uniform on the sphere of radius 1.
  Vec3 OnUnitSphere();
  // Uniform over all rotations (Shoemake's method); a unit quaternion.
  Quat RotationUniform();
  bool Bool();

  RandomState GetState() const { return state_; }
  // Throws std::invalid_argument for the all-zero state, which the generator cannot leave.
  void SetState(const RandomState& state);

  // The mapping Value() applies to one 32-bit draw (its top 24 bits).
  static float UnitFromBits(uint32_t bits);

 private:
  uint32_t Below(uint32_t bound);
  RandomState state_;
};

class Random {
 public:
  static void Seed(uint64_t seed) { Global().Seed(seed); }
  static float Value() { return Global().Value(); }
  static float Range(float min, float max) { return Global().Range(min, max); }
  static int Range(int min, int max) { return Global().Range(min, max); }
  static Vec2 InsideUnitCircle() { return Global().InsideUnitCircle(); }
  static Vec3 InsideUnitSphere() { return Global().InsideUnitSphere(); }
  static Vec3 OnUnitSphere() { return Global().OnUnitSphere(); }
  static Quat RotationUniform() { return Global().RotationUniform(); }
  static bool Bool() { return Global().Bool(); }
  static RandomState GetState() { return Global().GetState(); }
  static void SetState(const RandomState& state) { Global().SetState(state); }

  // The global source itself.
  static Rng& Global();
};

}  // namespace korrin
