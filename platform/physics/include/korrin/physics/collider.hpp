#pragma once
// Colliders: box, sphere and capsule shapes on a scene object, in its layer and with its tag.
//
// A collider takes part in physics while it is enabled and its object is active in the hierarchy.
// It joins the RigidBody on its own object when there is an enabled one; otherwise it is static.
// A static collider whose transform is moved by code follows it before the next physics step and
// from then on makes contacts with other static colliders too (it counts as moving). Colliders on
// child objects of a body are separate colliders that follow their transforms; they make no
// contacts with their ancestors' or descendants' colliders.
//
// Sizes are in the object's local units: the object's lossy scale scales them (the sphere's radius
// by the largest scale component, the capsule's radius by the largest of its two cross axes).
// Copies made by Instantiate get their own physics objects when they become active.
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

class RigidBody;
class PhysicsWorld;

namespace detail {
struct ColliderRec;
struct BodyRec;
// Link from a component to its physics-side record. Copies start unlinked, so an Instantiate copy
// builds its own Bullet objects.
template <class T>
class PhysicsLink {
 public:
  PhysicsLink() = default;
  PhysicsLink(const PhysicsLink&) {}
  PhysicsLink& operator=(const PhysicsLink&) { return *this; }
  T* get() const { return p_; }
  void set(T* p) { p_ = p; }

 private:
  T* p_ = nullptr;
};
}  // namespace detail

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape shape() const { return shape_; }
  // Offset of the shape from the object's origin, in local units.
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  // A trigger detects contacts but pushes nothing and is pushed by nothing.
  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);

  // The body this collider is part of, or null when it is static or not in the world.
  RigidBody* attachedRigidBody() const;
  // True while the collider is in the physics world.
  bool inWorld() const;

  // Nearest point of the shape to `point` (the point itself when inside), from the shape as it is
  // in the world now; `point` when the collider is not in the world.
  Vec3 ClosestPoint(const Vec3& point) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderShape shape);
  Collider(const Collider&) = default;
  // Size fields changed: rebuilds the Bullet shape when the collider is in the world.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  ColliderShape shape_;
  bool trigger_ = false;
  Vec3 center_;
  detail::PhysicsLink<detail::ColliderRec> rec_;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3::zero());
  BoxCollider(const BoxCollider&) = default;
  // Full edge lengths; each must be >= 0.
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

 private:
  Vec3 size_ = Vec3::one();
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  explicit SphereCollider(float radius, const Vec3& center = Vec3::zero());
  SphereCollider(const SphereCollider&) = default;
  float radius() const { return radius_; }
  void SetRadius(float radius);  // >= 0

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  CapsuleCollider(float radius, float height, Axis direction = Axis::Y, const Vec3& center = Vec3::zero());
  CapsuleCollider(const CapsuleCollider&) = default;
  float radius() const { return radius_; }
  void SetRadius(float radius);  // >= 0
  // Full length, caps included; a height below twice the radius gives a sphere.
  float height() const { return height_; }
  void SetHeight(float height);  // >= 0
  Axis direction() const { return direction_; }
  void SetDirection(Axis axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

}  // namespace korrin
