#include "korrin/physics/collider.hpp"

#include <cmath>
#include <string>

#include "korrin/core/log.hpp"
#include "korrin/core/scene_object.hpp"
#include "world_impl.hpp"

namespace korrin {

namespace {
// "BoxCollider on 'crate'" (or just the type before the collider is attached).
std::string Who(const Component& c) {
  std::string s = c.TypeName();
  if (!c.DisplayName().empty()) s.append(" on '").append(c.DisplayName()).append("'");
  return s;
}

// Sizes must be finite and not negative; a bad value is refused with a line naming the field.
bool CheckSize(const Collider& c, const char* field, float v) {
  if (std::isfinite(v) && v >= 0) return true;
  log::Error("%s: %s must be a finite value >= 0 (got %g); kept the old value", Who(c).c_str(), field,
             static_cast<double>(v));
  return false;
}
}  // namespace

Collider::Collider(ColliderShape shape) : Component(Ticks::No), shape_(shape) {}

Collider::~Collider() {
  // The world frees its records when the component is destroyed; this only covers a collider
  // freed some other way while its engine still runs.
  if (rec_.get())
    if (Engine* e = Engine::TryCurrent())
      if (PhysicsWorld* w = e->GetSystem<PhysicsWorld>()) w->ComponentDestroyed(*this);
}

void Collider::OnEnable() { Physics::World().impl().AddCollider(*this); }

void Collider::OnDisable() {
  if (rec_.get()) Physics::World().impl().SwitchOff(*this);
}

void Collider::ShapeChanged() {
  if (rec_.get()) Physics::World().impl().RebuildCollider(*this);
}

void Collider::SetCenter(const Vec3& center) {
  if (!(std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z))) {
    log::Error("%s: center must be finite; kept the old value", Who(*this).c_str());
    return;
  }
  center_ = center;
  ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  ShapeChanged();
}

namespace {
// The collider's record while it is in play; a switched-off collider keeps its record but is out.
const detail::ColliderRec* InPlay(const detail::ColliderRec* rec) {
  return rec && rec->actor && rec->actor->off ? nullptr : rec;
}
}  // namespace

bool Collider::inWorld() const { return InPlay(rec_.get()) != nullptr; }

RigidBody* Collider::attachedRigidBody() const {
  const detail::ColliderRec* rec = InPlay(rec_.get());
  if (!rec || !rec->actor || rec->actor->kind != detail::ActorKind::Body) return nullptr;
  return rec->actor->body->body;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
  const detail::ColliderRec* rec = InPlay(rec_.get());
  if (!rec || !rec->actor) return point;
  btVector3 closest;
  detail::SqrDistanceToShape(*rec->shape, rec->actor->PartTransform(*rec), ToBt(point), &closest);
  return FromBt(closest);
}

BoxCollider::BoxCollider(const Vec3& size, const Vec3& center) : Collider(ColliderShape::Box) {
  SetSize(size);
  SetCenter(center);
}

void BoxCollider::SetSize(const Vec3& size) {
  if (!CheckSize(*this, "size.x", size.x) || !CheckSize(*this, "size.y", size.y) || !CheckSize(*this, "size.z", size.z))
    return;
  size_ = size;
  ShapeChanged();
}

SphereCollider::SphereCollider(float radius, const Vec3& center) : Collider(ColliderShape::Sphere) {
  SetRadius(radius);
  SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
  if (!CheckSize(*this, "radius", radius)) return;
  radius_ = radius;
  ShapeChanged();
}

CapsuleCollider::CapsuleCollider(float radius, float height, Axis direction, const Vec3& center)
    : Collider(ColliderShape::Capsule) {
  SetRadius(radius);
  SetHeight(height);
  SetDirection(direction);
  SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckSize(*this, "radius", radius)) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!CheckSize(*this, "height", height)) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
  if (static_cast<int>(axis) > 2) {
    log::Error("%s: direction must be X, Y or Z; kept the old value", Who(*this).c_str());
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

}  // namespace korrin
