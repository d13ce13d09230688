/*
 * Holds a rigid body's settings and passes them on to Bullet while the body is in the world. The
 * record in rec_ decides which side is in charge: with it, velocities are read from and written to
 * the Bullet body; without it, they wait in the component's own fields. Enabling asks the world to
 * add the body, which starts it with those stored velocities, and removal copies the current ones
 * back. Settings are stored first and then applied to the live body. Moves and accelerations are
 * queued in the record and take effect at the next step, so their effect is not immediate.
 */
#include "korrin/physics/rigid_body.hpp"

#include <cmath>
#include <string>

#include "korrin/core/log.hpp"
#include "korrin/core/scene_object.hpp"
#include "world_impl.hpp"

namespace korrin {

namespace {
std::string Who(const RigidBody& b) {
  std::string s = "RigidBody";
  if (!b.DisplayName().empty()) s.append(" on '").append(b.DisplayName()).append("'");
  return s;
}

// Returns false after logging, and the caller must then leave its field alone. Drags may be zero;
// mass and the spin cap may not.
bool CheckValue(const RigidBody& b, const char* field, float v, bool allowZero) {
  if (std::isfinite(v) && (allowZero ? v >= 0 : v > 0)) return true;
  log::Error("%s: %s must be a finite value %s 0 (got %g); kept the old value", Who(b).c_str(), field,
             allowZero ? ">=" : ">", static_cast<double>(v));
  return false;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool CheckVector(const RigidBody& b, const char* what, const Vec3& v) {
  if (Finite(v)) return true;
  log::Error("%s: %s must be finite; ignored", Who(b).c_str(), what);
  return false;
}

void ClampSpin(btRigidBody& r, float cap) {
  const btVector3 w = r.getAngularVelocity();
  // Scales the whole vector, so the axis of spin is kept. With a cap of 7, (0, 6, 8) has length 10
  // and becomes (0, 4.2, 5.6).
  if (w.length2() > cap * cap) r.setAngularVelocity(w * (cap / w.length()));
}
}  // namespace

RigidBody::~RigidBody() {
  if (rec_.get())
    if (Engine* e = Engine::TryCurrent())
      if (PhysicsWorld* w = e->GetSystem<PhysicsWorld>()) w->ComponentDestroyed(*this);
}

void RigidBody::OnEnable() { Physics::World().impl().AddBody(*this); }

void RigidBody::OnDisable() {
  // An enabled body can lack a record, since the world turns away a second body on the same
  // object.
  if (rec_.get()) Physics::World().impl().RemoveBody(*this);
}

void RigidBody::SettingsChanged() {
  // False means the body is updated in place, without leaving the world and losing its contacts.
  if (detail::BodyRec* rec = rec_.get()) Physics::World().impl().ApplyBodySettings(*rec, false);
}

void RigidBody::SetMass(float mass) {
  // Zero is refused because Bullet takes a massless body as static and AddForce divides by the
  // mass.
  if (!CheckValue(*this, "mass", mass, false)) return;
  mass_ = mass;
  SettingsChanged();
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  SettingsChanged();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  // Bullet keeps kinematic and dynamic bodies in different lists: the body enters again.
  if (detail::BodyRec* rec = rec_.get()) {
    btRigidBody& r = *rec->actor->rigid;
    if (kinematic) {
      // The speed it had as a dynamic body must not carry over into the kinematic state.
      r.setLinearVelocity(btVector3(0, 0, 0));
      r.setAngularVelocity(btVector3(0, 0, 0));
    }
    Physics::World().impl().ApplyBodySettings(*rec, true);
  }
}

void RigidBody::SetDrag(float drag) {
  if (!CheckValue(*this, "drag", drag, true)) return;
  // Becomes a damping of 1 - exp(-drag), which keeps any accepted value between 0 and 1: a drag of
  // 1 gives about 0.63.
  drag_ = drag;
  SettingsChanged();
}

void RigidBody::SetAngularDrag(float drag) {
  if (!CheckValue(*this, "angularDrag", drag, true)) return;
  angularDrag_ = drag;
  SettingsChanged();
}

void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
  if (!CheckValue(*this, "maxAngularVelocity", radiansPerSecond, false)) return;
  maxAngularVelocity_ = radiansPerSecond;
  // The cap is not among the settings the world applies, so a spin already above it is cut here;
  // the step cuts again after simulating.
  if (detail::BodyRec* rec = rec_.get()) ClampSpin(*rec->actor->rigid, maxAngularVelocity_);
}

void RigidBody::SetConstraints(BodyConstraints flags) {
  const uint32_t raw = static_cast<uint32_t>(flags);
  const uint32_t valid = raw & static_cast<uint32_t>(BodyConstraints::FreezeAll);
  if (valid != raw)
    log::Warning("%s: constraint flags %u carry bits that are not freeze flags; kept %u", Who(*this).c_str(), raw, valid);
  const BodyConstraints next = static_cast<BodyConstraints>(valid);
  // True if any axis that was frozen is now free: going from bits 110 to 010 leaves 100, so the
  // body is woken below. Must be worked out before constraints_ is overwritten.
  const bool lifts = (static_cast<uint32_t>(constraints_) & ~valid) != 0;
  constraints_ = next;
  if (detail::BodyRec* rec = rec_.get()) {
    Physics::World().impl().ApplyBodySettings(*rec, false);
    // A frozen body has been asleep; lifting a freeze lets physics move it again at once.
    if (lifts) rec->actor->rigid->activate(true);
  }
}

Vec3 RigidBody::velocity() const {
  if (const detail::BodyRec* rec = rec_.get()) return FromBt(rec->actor->rigid->getLinearVelocity());
  return velocity_;
}

void RigidBody::SetVelocity(const Vec3& v) {
  if (!CheckVector(*this, "velocity", v)) return;
  if (detail::BodyRec* rec = rec_.get()) {
    if (kinematic_) return;  // moved by code only
    btRigidBody& r = *rec->actor->rigid;
    // The factor is 0 on frozen axes and 1 on the others: with Y frozen, (3, 4, 0) becomes (3, 0,
    // 0).
    r.setLinearVelocity(ToBt(v) * r.getLinearFactor());
    r.activate(true);
  } else {
    // Stored unfiltered; frozen axes are taken out when the body enters the world.
    velocity_ = v;
  }
}

Vec3 RigidBody::angularVelocity() const {
  if (const detail::BodyRec* rec = rec_.get()) return FromBt(rec->actor->rigid->getAngularVelocity());
  return angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (!CheckVector(*this, "angular velocity", w)) return;
  if (detail::BodyRec* rec = rec_.get()) {
    if (kinematic_) return;
    btRigidBody& r = *rec->actor->rigid;
    r.setAngularVelocity(ToBt(w) * r.getAngularFactor());
    ClampSpin(r, maxAngularVelocity_);
    r.activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vec3 RigidBody::position() const {
  if (const detail::BodyRec* rec = rec_.get()) {
    // A queued move is reported as already done, so code that reads the position and adds to it
    // several times before a step builds on its own last target.
    if (rec->hasMovePosition) return rec->movePosition;
    // A parked body's Bullet pose is out of date until the world places it again, so the transform
    // is the one to read.
    if (rec->actor->parked) return transform().position();
    return FromBt(rec->actor->rigid->getWorldTransform().getOrigin());
  }
  return transform().position();
}

Quat RigidBody::rotation() const {
  if (const detail::BodyRec* rec = rec_.get()) {
    if (rec->hasMoveRotation) return rec->moveRotation;
    if (rec->actor->parked) return transform().rotation();
    return FromBt(rec->actor->rigid->getWorldTransform().getRotation());
  }
  return transform().rotation();
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (!CheckVector(*this, "force", force)) return;
  detail::BodyRec* rec = rec_.get();
  if (!rec) {
    // Out of the world only the instant modes have something to act on.
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    // An impulse divided by mass is a change of speed: 10 on a mass of 2 adds 5. The two lasting
    // modes are dropped without a message, as there is no step to act over.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    return;
  }
  if (kinematic_) return;
  btRigidBody& r = *rec->actor->rigid;
  switch (mode) {
    case ForceMode::Force:
      r.applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Summed until the next step, which adds the sum times dt to the velocity whatever the mass:
      // 10 over 0.02 s adds 0.2.
      rec->pendingAcceleration += force;
      rec->hasAcceleration = true;
      break;
    case ForceMode::Impulse:
      r.applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      r.setLinearVelocity(r.getLinearVelocity() + ToBt(force) * r.getLinearFactor());
      break;
  }
  r.activate(true);
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!CheckVector(*this, "torque", torque)) return;
  detail::BodyRec* rec = rec_.get();
  if (!rec) {
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    else if (mode == ForceMode::Impulse)
      log::Warning("%s: a torque impulse needs the body in the world (its inertia comes from its colliders); ignored",
                   Who(*this).c_str());
    return;
  }
  if (kinematic_) return;
  btRigidBody& r = *rec->actor->rigid;
  switch (mode) {
    case ForceMode::Force:
      r.applyTorque(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      rec->pendingAngularAcceleration += torque;
      rec->hasAcceleration = true;
      break;
    case ForceMode::Impulse:
      r.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      r.setAngularVelocity(r.getAngularVelocity() + ToBt(torque) * r.getAngularFactor());
      break;
  }
  // Impulse and VelocityChange alter the spin at once and can pass the cap here; the other two act
  // during the step.
  ClampSpin(r, maxAngularVelocity_);
  r.activate(true);
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
  if (!CheckVector(*this, "force", force) || !CheckVector(*this, "point", point)) return;
  const detail::BodyRec* rec = rec_.get();
  // Out of the world there is no Bullet body to ask, so the object's position stands in for its
  // centre of mass.
  const Vec3 centre = rec ? FromBt(rec->actor->rigid->getCenterOfMassPosition()) : transform().position();
  AddForce(force, mode);
  // The torque is the arm crossed with the force: a force (0, 5, 0) at one unit along X from the
  // centre gives (0, 0, 5). A force through the centre gives none.
  AddTorque(Vec3::Cross(point - centre, force), mode);
}

void RigidBody::MovePosition(const Vec3& p) {
  if (!CheckVector(*this, "position", p)) return;
  if (detail::BodyRec* rec = rec_.get()) {
    // Only the last target before a step counts. The step places the body there, dynamic or
    // kinematic, and then clears the flag.
    rec->movePosition = p;
    rec->hasMovePosition = true;
  } else {
    transform().SetPosition(p);
  }
}

void RigidBody::MoveRotation(const Quat& q) {
  if (detail::BodyRec* rec = rec_.get()) {
    // Normalised on the way in, because rotation() returns this value as it is and the step hands
    // it to Bullet.
    rec->moveRotation = q.Normalized();
    rec->hasMoveRotation = true;
  } else {
    transform().SetRotation(q);
  }
}

bool RigidBody::IsSleeping() const {
  const detail::BodyRec* rec = rec_.get();
  // A body outside the world reports false, so false does not prove that it is being simulated.
  return rec && rec->actor->rigid->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
  if (detail::BodyRec* rec = rec_.get()) rec->actor->rigid->activate(true);
}

void RigidBody::Sleep() {
  detail::BodyRec* rec = rec_.get();
  // Kinematic bodies are kept awake while in the world, so they cannot be put to sleep.
  if (!rec || kinematic_) return;
  btRigidBody& r = *rec->actor->rigid;
  // Cleared first, or the body would carry on at its old speed when something wakes it.
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.setActivationState(ISLAND_SLEEPING);
}

}  // namespace korrin
