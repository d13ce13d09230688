#include "korrin/core/random.hpp"

#include <cmath>
#include <stdexcept>

namespace korrin {
namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

constexpr float kTwoPi = 2.0f * mathf::kPi;

}  // namespace

void Rng::Seed(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix64(x);
  const uint64_t b = SplitMix64(x);
  state_.s[0] = static_cast<uint32_t>(a);
  state_.s[1] = static_cast<uint32_t>(a >> 32);
  state_.s[2] = static_cast<uint32_t>(b);
  state_.s[3] = static_cast<uint32_t>(b >> 32);
  // splitmix64 is a bijection, so two consecutive outputs are never both zero; keep the
  // generator's invariant explicit anyway.
  if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0) state_.s[0] = 1;
}

uint32_t Rng::NextUInt() {
  uint32_t* s = state_.s;
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Rng::UnitFromBits(uint32_t bits) {
  // Both numbers are exact in a float and the division is correctly rounded, so the top draw
  // gives exactly 1 and the bottom one exactly 0.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Rng::Value() { return UnitFromBits(NextUInt()); }

float Rng::Range(float min, float max) {
  // std::lerp is exact at t = 0 and t = 1 and stays between the bounds, whatever their order.
  return std::lerp(min, max, Value());
}

uint32_t Rng::Below(uint32_t bound) {
  // Lemire's multiply-and-reject: unbiased, and rarely draws twice.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * bound;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < bound) {
    const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * bound;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

int Rng::Range(int min, int max) {
  const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
  if (span == 0) return min;
  if (span > 0) return static_cast<int>(static_cast<int64_t>(min) + Below(static_cast<uint32_t>(span)));
  return static_cast<int>(static_cast<int64_t>(min) - Below(static_cast<uint32_t>(-span)));
}

Vec2 Rng::InsideUnitCircle() {
  // Rejection from the square keeps the length bound exact in float arithmetic.
  for (;;) {
    const Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vec3 Rng::InsideUnitSphere() {
  for (;;) {
    const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vec3 Rng::OnUnitSphere() {
  // Archimedes: z uniform in [-1, 1] and a uniform angle give a uniform point on the sphere.
  const float z = Range(-1.0f, 1.0f);
  const float angle = kTwoPi * Value();
  const float r = std::sqrt(mathf::Max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

Quat Rng::RotationUniform() {
  const float u1 = Value();
  const float a = kTwoPi * Value();
  const float b = kTwoPi * Value();
  const float r1 = std::sqrt(1.0f - u1);
  const float r2 = std::sqrt(u1);
  return {r1 * std::sin(a), r1 * std::cos(a), r2 * std::sin(b), r2 * std::cos(b)};
}

bool Rng::Bool() { return (NextUInt() >> 31) != 0; }

void Rng::SetState(const RandomState& state) {
  if ((state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0) {
    throw std::invalid_argument("Rng::SetState: the all-zero state is not a valid generator state");
  }
  state_ = state;
}

Rng& Random::Global() {
  static Rng global;
  return global;
}

}  // namespace korrin
