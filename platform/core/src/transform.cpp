/*
 * Stores position, rotation and scale relative to the parent and derives the world matrix on
 * demand. Setters change the local values and mark the whole subtree dirty; world getters rebuild
 * the cache, ancestors first. World-space setters convert into the parent's space and then store
 * local values. SetParent moves an object between child lists and scene roots, keeps the subtree's
 * scene consistent and has the engine refresh the active state.
 */
#include "korrin/core/transform.hpp"

#include <algorithm>
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

Transform::Transform() : Component(Ticks::No) {}

// Parent and children are set by whoever places the copy.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

void Transform::MarkDirty() {
  dirty_ = true;
  hasChanged = true;
  // Goes on through children that are already dirty, so that `hasChanged` is set again even where
  // it was cleared without a world update.
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  // A clean transform has clean ancestors, because MarkDirty reaches all descendants. A setter
  // that skipped MarkDirty would leave stale matrices below it.
  if (!dirty_) return;
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    world_ = parent_->world_ * local;
    // Normalized at each level so that rounding errors do not build up down a deep hierarchy.
    worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  MarkDirty();
}

Vec3 Transform::position() const {
  UpdateWorld();
  return world_.Translation();
}
Quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  // Multiplies the scales up the chain and ignores rotation, so it is only approximate below a
  // rotated parent with uneven scale.
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}
const Mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

void Transform::SetPosition(const Vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
// The world rotation is parent * local, hence local = inverse(parent) * world.
void Transform::SetRotation(const Quat& q) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }
// Writes both parts before a single MarkDirty, so the subtree is walked once instead of twice.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = (parent_->rotation().Inverse() * q).Normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.Normalized();
  }
  MarkDirty();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  Vec3 dir = worldPoint - position();
  // The length is squared, so this means closer than 1e-6 units, where no usable direction exists
  // and the rotation is kept.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
  Quat q = Quat::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * Quat::AngleAxis(degrees, axis));
  else
    SetRotation(Quat::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  // Turns the offset from `point` and the orientation alike: around the origin, 180 degrees about
  // y takes (1, 0, 0) to (-1, 0, 0) and faces the object the other way.
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::Translate(const Vec3& delta, Space space) {
  // A Self delta is rotated but not scaled, so (1, 0, 0) moves an object of scale 2 by one unit.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
// The inverse is computed anew on each call; for many points, invert the matrix once outside the
// loop.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return localToWorldMatrix().Inverse().MultiplyPoint3x4(p); }
// Uses the rotation alone, so lengths are kept, whereas TransformVector also applies scale.
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return rotation().Inverse() * d; }
Vec3 Transform::TransformVector(const Vec3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const { return localToWorldMatrix().Inverse().MultiplyVector(v); }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("Transform::GetChild: index " + std::to_string(index) + " out of range (" +
                            std::to_string(childCount()) + " children)");
  return children_[static_cast<size_t>(index)];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at the transform itself, so it counts as its own child. SetParent relies on this to
  // refuse making an object its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    // For "Arm/Hand", the first round looks for "Arm" and leaves "Hand"; the second finds no
    // slash, takes all of "Hand" and ends the loop. The first child with a matching name is
    // followed, without going back to try a namesake.
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->sceneObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // Still at the start only when the path was empty, which counts as nothing found.
  return at == this ? nullptr : const_cast<Transform*>(at);
}

void Transform::PlaceInWorld(const Vec3& wp, const Quat& wr, const Vec3& ws) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(wp);
    localRotation_ = (parent_->rotation().Inverse() * wr).Normalized();
    Vec3 ps = parent_->lossyScale();
    // Undoes the parent's scale per axis: world 6 under parent 2 gives local 3. A parent scale of
    // 0 gives 0 instead of a division by zero.
    localScale_ = Vec3{ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
  } else {
    localPosition_ = wp;
    localRotation_ = wr;
    localScale_ = ws;
  }
  MarkDirty();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  SceneObject& self = sceneObject();
  if (newParent && newParent->IsChildOf(*this)) {
    log::Error("SetParent: '%s' cannot become a child of its own descendant '%s'", self.name().c_str(),
               newParent->sceneObject().name().c_str());
    return;
  }
  if (newParent && newParent->sceneObject().isTemplate() != self.isTemplate()) {
    log::Error("SetParent: '%s' and '%s' are not both templates or both scene objects", self.name().c_str(),
               newParent->sceneObject().name().c_str());
    return;
  }
  // Read before relinking, because these values depend on the old parent chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();

  if (parent_) {
    auto& siblings = parent_->children_;
    // Relies on a transform with a parent being listed in that parent's children; `erase` must not
    // be given the end iterator.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (self.scene_) {
    self.scene_->RemoveRoot(&self);
  }
  parent_ = newParent;
  // A child takes its new parent's scene, while a detached object stays in the scene it was in.
  Scene* scene = newParent ? newParent->sceneObject().scene_ : self.scene_;
  if (newParent)
    newParent->children_.push_back(this);
  else if (scene)
    scene->roots_.push_back(&self);
  if (scene != self.scene_) {
    struct SetScene {
      static void Apply(SceneObject& o, Scene* s) {
        o.scene_ = s;
        for (Transform* c : o.transform().children_) Apply(c->sceneObject(), s);
      }
    };
    // Descendants must follow, or their `scene_` would still name the scene the object has left.
    SetScene::Apply(self, scene);
  }

  if (worldPositionStays) PlaceInWorld(wp, wr, ws);
  // Needed when the world pose is not kept: the local values stay the same, but they now mean a
  // different place.
  MarkDirty();
  OnParentChanged();
  if (Engine* e = Engine::TryCurrent()) {
    // A root has no parent to ask, so it counts as under an active one unless it is a template.
    bool parentActive = parent_ ? parent_->sceneObject().activeInHierarchy() : !self.isTemplate();
    e->RefreshActive(self, parentActive);
  }
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
  if (list) return static_cast<int>(std::find(list->begin(), list->end(), this) - list->begin());
  const SceneObject& self = sceneObject();
  if (!self.scene()) return 0;
  const auto& roots = self.scene()->roots();
  return static_cast<int>(std::find(roots.begin(), roots.end(), &self) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the size stands for the end. In [A, B, C], moving A to 5
    // leaves [B, C], clamps to 2 and gives [B, C, A].
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  };
  if (parent_)
    move(parent_->children_, this);
  else if (sceneObject().scene_)
    move(sceneObject().scene_->roots_, &sceneObject());
}

// Larger than any real list, so the clamp turns it into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// SetParent takes the child out of `children_`, which is what ends the loop. Going from the back
// avoids shifting the rest, and the children become roots in reverse order.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace korrin
