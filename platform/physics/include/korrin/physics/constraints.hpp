#pragma once
// Position and parent constraints: place an object from weighted source transforms.
//
// The constraint system (LateUpdate hook, order 100: after updates, tweens and routines) applies
// every enabled, active constraint once per frame, in the order they were enabled:
//
//   blend    = the weighted average of the usable sources (live transform, weight > 0)
//   driven   = blend + translation offset
//   position = rest + (driven - rest) * weight        (only on the axes the constraint drives)
//
// With no usable source the object is placed at rest. A constraint whose `constraintActive` is
// false places nothing. While `locked` is false, a move made by other code since the last
// application is kept: it is absorbed into the offset (into the rest pose while the weight is 0),
// so the object stays where it was put and follows the sources from there.
#include <cstdint>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"

namespace korrin {

class Transform;

// World axes a constraint drives.
enum class Axes : uint8_t { None = 0, X = 1, Y = 2, Z = 4, All = 7 };
constexpr Axes operator|(Axes a, Axes b) { return static_cast<Axes>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b)); }
constexpr bool HasAxis(Axes set, int axis) { return (static_cast<uint8_t>(set) >> axis) & 1; }

struct ConstraintSource {
  Ref<Transform> sourceTransform;
  float weight = 1.0f;
};

// Shared part of both constraints: sources, weights, flags and registration with the system.
class Constraint : public Component {
 public:
  ~Constraint() override;

  // Overall weight, clamped to 0..1.
  float weight() const { return weight_; }
  void SetWeight(float weight);
  bool constraintActive() const { return active_; }
  void SetConstraintActive(bool active) { active_ = active; }
  bool locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }

  int sourceCount() const { return static_cast<int>(sources_.size()); }
  // Index accessors throw std::out_of_range naming the object and the index.
  const ConstraintSource& GetSource(int index) const;
  void SetSource(int index, const ConstraintSource& source);
  int AddSource(const ConstraintSource& source);  // returns the new index
  void RemoveSource(int index);
  void SetSources(const std::vector<ConstraintSource>& sources);
  void ClearSources();
  const std::vector<ConstraintSource>& sources() const { return sources_; }

  // Places the object now, as the system does each frame (when enabled, active and in the world).
  void Apply();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Constraint() : Component(Ticks::No) {}
  // A copy starts unregistered and has placed nothing yet.
  Constraint(const Constraint& other);
  virtual void ApplyNow() = 0;
  // Source `index` left the list (all of them for -1).
  virtual void SourceRemoved(int) {}
  void CheckIndex(int index, const char* what) const;
  float TotalWeight() const;  // of the usable sources

  std::vector<ConstraintSource> sources_;
  float weight_ = 1.0f;
  bool active_ = true;
  bool locked_ = true;
  bool applied_ = false;  // lastPosition_ / lastRotation_ hold the pose last placed
  Vec3 lastPosition_;
  Quat lastRotation_;

 private:
  friend class ConstraintSystem;
  int32_t slot_ = -1;  // index in the system's list while registered
};

class PositionConstraint final : public Constraint {
 public:
  PositionConstraint() = default;
  PositionConstraint(const PositionConstraint&) = default;

  const Vec3& translationAtRest() const { return rest_; }
  void SetTranslationAtRest(const Vec3& rest) { rest_ = rest; }
  const Vec3& translationOffset() const { return offset_; }
  void SetTranslationOffset(const Vec3& offset) { offset_ = offset; }
  Axes translationAxes() const { return axes_; }
  void SetTranslationAxes(Axes axes) { axes_ = axes; }

  // Where the constraint places the object with the current sources and settings.
  Vec3 Evaluate() const;

 private:
  void ApplyNow() override;
  Vec3 rest_;
  Vec3 offset_;
  Axes axes_ = Axes::All;
};

// Per-source offsets of a parent constraint, in the source's own axes (scale ignored).
struct ParentOffset {
  Vec3 translation;
  Quat rotation;
};

// Keeps the object as if parented to the blend of its sources: each source carries the object's
// position and rotation relative to it (its offsets).
class ParentConstraint final : public Constraint {
 public:
  ParentConstraint() = default;
  ParentConstraint(const ParentConstraint&) = default;

  const Vec3& translationAtRest() const { return restPosition_; }
  void SetTranslationAtRest(const Vec3& rest) { restPosition_ = rest; }
  const Quat& rotationAtRest() const { return restRotation_; }
  void SetRotationAtRest(const Quat& rest) { restRotation_ = rest; }
  Axes translationAxes() const { return translationAxes_; }
  void SetTranslationAxes(Axes axes) { translationAxes_ = axes; }
  // Rotation axes other than All constrain Euler angles one by one.
  Axes rotationAxes() const { return rotationAxes_; }
  void SetRotationAxes(Axes axes) { rotationAxes_ = axes; }

  // Offsets of source `index` (kept in step with the source list; new sources get zero offsets).
  const ParentOffset& GetOffset(int index) const;
  void SetTranslationOffset(int index, const Vec3& offset);
  void SetRotationOffset(int index, const Quat& offset);
  // Sets the offsets of every source from the object's current pose, so it stays where it is.
  void CaptureOffsets();

  void Evaluate(Vec3& position, Quat& rotation) const;

 private:
  void ApplyNow() override;
  void SourceRemoved(int index) override;
  std::vector<ParentOffset> offsets_;
  Vec3 restPosition_;
  Quat restRotation_;
  Axes translationAxes_ = Axes::All;
  Axes rotationAxes_ = Axes::All;
};

// The engine system that applies constraints after the frame's updates. Created on first use.
class ConstraintSystem final : public EngineSystem {
 public:
  static constexpr int kOrder = 100;
  static ConstraintSystem& Of(Engine& engine);

  ConstraintSystem() { list_.reserve(64); }
  void LateUpdate(Engine& engine) override;
  int count() const { return live_; }

 private:
  friend class Constraint;
  void Register(Constraint& c);
  void Unregister(Constraint& c);
  std::vector<Constraint*> list_;  // in enable order; null where removed, compacted after the pass
  int live_ = 0;
  bool applying_ = false;
};

}  // namespace korrin
