#pragma once
// Deformers: components that reshape the vertices of a Deformable, each in its own space.
//
// A deformer works in the local space of its own object: the Deformable hands it the points
// transformed from the mesh's local space into the deformer's, and transforms the result back.
// So moving, turning or scaling a deformer's object moves, turns or scales its effect; a
// deformer on the mesh's own object works in the mesh's space. Height ranges ("bottom", "top")
// are along the deformer's local y, radii are measured from its local y axis, angles are in
// degrees.
//
// Every setting is read and written through its accessor; setters clamp where the kind needs a
// range (documented per kind) and mark the deformer changed, so its Deformable updates. Kinds
// with a strength also offer the DeformerFactor interface.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

struct DeformContext {
  float time = 0.0f;  // scaled game time, for kinds with a speed
  Vec3 boundsMin;     // of the points as they reach this deformer, in its space
  Vec3 boundsMax;
};

class Deformer : public Component {
 public:
  Deformer() : Component(Ticks::No) {}

  // Reshapes `points` (in this deformer's space) in place.
  virtual void Deform(std::span<Vec3> points, const DeformContext& context) const = 0;
  // True when the result changes with time alone (a speed that is not zero).
  virtual bool animated() const { return false; }
  // Kind name for logs and tools ("Bend").
  virtual const char* kindName() const = 0;

  // Counts changes of the settings.
  uint32_t revision() const { return revision_; }

 protected:
  void Touch() { ++revision_; }
  void Assign(float& field, float value) {
    if (field == value) return;
    field = value;
    Touch();
  }

 private:
  uint32_t revision_ = 0;
};

// Strength of a kind's effect: 0 leaves the points as they are; 1 is the full effect (some kinds
// read it as an amount and allow more, as each documents).
class DeformerFactor {
 public:
  virtual ~DeformerFactor() = default;
  virtual float factor() const = 0;
  virtual void SetFactor(float factor) = 0;
};

// A piecewise-linear profile for the curve-driven kinds: up to kMaxKeys (time, value) keys
// sorted by time; before the first key the first value holds, after the last the last.
class DeformCurve {
 public:
  static constexpr int kMaxKeys = 16;
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
    friend bool operator==(const Key&, const Key&) = default;
  };

  DeformCurve() = default;
  DeformCurve(std::initializer_list<Key> keys) { SetKeys(std::span<const Key>(keys.begin(), keys.size())); }
  // Keys past kMaxKeys are dropped with a warning; keys are sorted by time.
  void SetKeys(std::span<const Key> keys);
  std::span<const Key> keys() const { return {keys_.data(), static_cast<size_t>(count_)}; }
  // 0 everywhere for a curve without keys.
  float Evaluate(float t) const;

  friend bool operator==(const DeformCurve& a, const DeformCurve& b);

 private:
  std::array<Key, kMaxKeys> keys_{};
  int count_ = 0;
};

}  // namespace korrin
