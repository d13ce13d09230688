#pragma once
// Rigid bodies: mass, gravity, damping, freeze flags, velocities, forces and kinematic moves.
//
// A body simulates the object it sits on, together with the colliders of that object. Each fixed
// step the world moves bodies whose transform was moved by code (a dynamic body is teleported, a
// kinematic one is moved there within the step and gets the matching velocity), steps Bullet, and
// writes the simulated pose of every awake dynamic body back to its transform.
//
// Settings may be changed at any time, also while the body is not in the world (object inactive,
// component disabled): they apply when it enters. A disabled body leaves the world and its
// colliders become static until it is enabled again.
#include <cstdint>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/physics/collider.hpp"

namespace korrin {

// Freeze flags. Position flags lock movement along a world axis, rotation flags lock turning
// about it. The numbers are part of the interface: game data stores them.
enum class BodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr BodyConstraints operator~(BodyConstraints a) {
  return static_cast<BodyConstraints>(~static_cast<uint32_t>(a) & static_cast<uint32_t>(BodyConstraints::FreezeAll));
}
constexpr bool HasAll(BodyConstraints flags, BodyConstraints test) { return (flags & test) == test; }

// How AddForce / AddTorque interpret their argument.
enum class ForceMode : uint8_t {
  Force,           // newtons (newton-metres), over the next step, scaled by mass (inertia)
  Acceleration,    // metres (radians) per second squared over the next step, whatever the mass
  Impulse,         // newton-seconds, at once, scaled by mass (inertia)
  VelocityChange,  // metres (radians) per second, at once, whatever the mass
};

class RigidBody final : public Component {
 public:
  RigidBody() : Component(Ticks::No) {}
  RigidBody(const RigidBody&) = default;
  ~RigidBody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);  // > 0
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body is moved only by code (MovePosition or its transform) and pushes dynamic
  // bodies; forces do not act on it.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  // Velocity decays as exp(-drag * t); angular velocity as exp(-angularDrag * t).
  float drag() const { return drag_; }
  void SetDrag(float drag);  // >= 0
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);  // >= 0
  // Angular speed cap in radians per second (default 7), so torque impulses sized for heavy
  // bodies do not spin light ones wildly.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);  // > 0

  BodyConstraints constraints() const { return constraints_; }
  // Bits outside the freeze flags are dropped with a warning. Lifting a freeze wakes the body.
  void SetConstraints(BodyConstraints flags);
  void SetConstraints(uint32_t flags) { SetConstraints(static_cast<BodyConstraints>(flags)); }

  // World-space velocities; angular in radians per second about the world axes.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  // The body's pose in the world (its object's transform while it is not in the world).
  Vec3 position() const;
  Quat rotation() const;

  // Frozen axes ignore their share of forces, torques and velocity changes.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force at the centre plus the torque it makes about it.
  void AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);
  // Moves the body to `position` (turns it to `rotation`) within the next step. A kinematic body
  // gets the velocity that takes it there and pushes what is in the way; a dynamic body is
  // placed there.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  bool inWorld() const { return rec_.get() != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  BodyConstraints constraints_ = BodyConstraints::None;
  // Held here while the body is out of the world; Bullet holds them while it is in.
  Vec3 velocity_;
  Vec3 angularVelocity_;
  detail::PhysicsLink<detail::BodyRec> rec_;
};

}  // namespace korrin
