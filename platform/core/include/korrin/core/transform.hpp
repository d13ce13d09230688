#pragma once
// Placement of a scene object in its parent's space, and the object hierarchy.
#include <algorithm>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform();
  Transform(const Transform& other);
  ~Transform() override;

  // Local placement (relative to the parent).
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

  // World placement.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Quat::Euler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  void SetForward(const Vec3& f) { SetRotation(Quat::LookRotation(f)); }
  void SetUp(const Vec3& u) { SetRotation(Quat::FromToRotation(Vec3::up(), u)); }
  void SetRight(const Vec3& r) { SetRotation(Quat::FromToRotation(Vec3::right(), r)); }

  void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3::up());
  void LookAt(const Transform& target, const Vec3& worldUp = Vec3::up()) { LookAt(target.position(), worldUp); }
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void Translate(const Vec3& delta, Space space = Space::Self);

  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;  // rotation only
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;  // rotation and scale
  Vec3 InverseTransformVector(const Vec3& v) const;
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  // Re-parents; keeps the world placement when worldPositionStays, else keeps the local values.
  // A null parent moves the object to the root of its scene. Parenting under a descendant or across
  // a template boundary is refused with a log line.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // throws std::out_of_range
  const std::vector<Transform*>& children() const { return children_; }
  // Room for at least `count` children, so taking that many in does not grow the list (a pool
  // keeps room for every copy it may store). Grows as the list itself would, so asking for one
  // more each time stays cheap.
  void ReserveChildren(int count) {
    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
    if (children_.capacity() < n) children_.reserve(std::max(n, 2 * children_.capacity()));
  }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  Transform* Find(std::string_view childPath) const;  // "a/b/c" through names of descendants
  void DetachChildren();

  // Set whenever this transform or an ancestor changes; cleared by whoever consumes it.
  bool hasChanged = false;

 protected:
  // Derived transforms (the interface's rect transform) recompute their local values from layout.
  virtual void OnParentChanged() {}
  void MarkDirty();

 private:
  friend class SceneObject;
  friend class Engine;
  // Sets the local values that put this transform at the world pose under its current parent.
  void PlaceInWorld(const Vec3& position, const Quat& rotation, const Vec3& scale);

  Vec3 localPosition_ = Vec3::zero();
  Quat localRotation_ = Quat::identity();
  Vec3 localScale_ = Vec3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable Mat4 world_ = Mat4::identity();
  mutable Quat worldRotation_ = Quat::identity();
  mutable bool dirty_ = true;
  void UpdateWorld() const;
};

}  // namespace korrin
