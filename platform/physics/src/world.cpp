// The physics world: actors (Bullet collision objects) for colliders and bodies, the fixed step,
// pose write-back and contact-begin delivery.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "korrin/core/log.hpp"
#include "world_impl.hpp"

namespace korrin {

using detail::Actor;
using detail::ActorKind;
using detail::BodyRec;
using detail::ColliderRec;
using detail::TouchPair;

namespace {
bool SameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

bool NearlyEqual(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) <= 1e-6f * (1 + std::fabs(b.x)) && std::fabs(a.y - b.y) <= 1e-6f * (1 + std::fabs(b.y)) &&
         std::fabs(a.z - b.z) <= 1e-6f * (1 + std::fabs(b.z));
}

Vec3 AbsVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btVector3 Factors(BodyConstraints flags, BodyConstraints x, BodyConstraints y, BodyConstraints z) {
  return {HasAll(flags, x) ? 0.0f : 1.0f, HasAll(flags, y) ? 0.0f : 1.0f, HasAll(flags, z) ? 0.0f : 1.0f};
}

// Pairs with a switched-off actor stay in the broadphase, so they are there again when it comes
// back, but nothing tests them meanwhile.
void SkipSwitchedOff(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Bullet tests no pair of two resting objects either; most pairs of a resting field are such.
  if (!o0->isActive() && !o1->isActive()) return;
  auto* a0 = static_cast<Actor*>(o0->getUserPointer());
  auto* a1 = static_cast<Actor*>(o1->getUserPointer());
  if ((a0 && a0->off) || (a1 && a1->off)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Velocity of an actor's material at world point p, as of the step.
Vec3 PointVelocity(const Actor& a, const Vec3& p) {
  return a.velocity + Vec3::Cross(a.angularVelocity, p - a.centre);
}
}  // namespace

void detail::DynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (btCollisionObject* o = m_collisionObjects[i]; o->isActive()) updateSingleAabb(o);
  // The broadphase moves the proxies left untouched for a whole cycle of its stages into its
  // resting tree, and back when they move again, allocating nodes each way. Every proxy is
  // touched every step, so the ones not updated now are all in the stage that cycles out next:
  // they join the current stage instead, unchanged.
  auto& dbvt = static_cast<btDbvtBroadphase&>(*m_broadphasePairCache);
  const int current = dbvt.m_stageCurrent;
  btDbvtProxy*& resting = dbvt.m_stageRoots[(current + 1) % btDbvtBroadphase::STAGECOUNT];
  btDbvtProxy*& staged = dbvt.m_stageRoots[current];
  while (btDbvtProxy* p = resting) {
    resting = p->links[1];
    if (resting) resting->links[0] = nullptr;
    p->stage = current;
    p->links[0] = nullptr;
    p->links[1] = staged;
    if (staged) staged->links[0] = p;
    staged = p;
  }
}

void detail::DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* a0 = static_cast<Actor*>(o0->getUserPointer());
  auto* a1 = static_cast<Actor*>(o1->getUserPointer());
  if (!a0 || !a1) return true;
  if (!a0->mobile() && !a1->mobile()) return false;
  if (!((matrix[a0->layer] >> a1->layer) & 1u)) return false;
  if (a0->owner == a1->owner) return false;
  if (a0->transform->IsChildOf(*a1->transform) || a1->transform->IsChildOf(*a0->transform)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Impl: set-up

PhysicsWorld::Impl::Impl() {
  world = std::make_unique<detail::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(btVector3(0, -9.81f, 0));
  for (uint32_t& row : matrix) row = 0xFFFFFFFFu;
  filter.matrix = matrix;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  dispatcher.setNearCallback(&SkipSwitchedOff);
  actors.reserve(256);
  previous.reserve(256);
  current.reserve(256);
  begins.reserve(64);
  engine = Engine::TryCurrent();
}

PhysicsWorld::Impl::~Impl() {
  for (Actor* a : actors) {
    Leave(*a);
    if (a->single) {
      a->single->collider->rec_.set(nullptr);
      delete a->single;
    }
    for (ColliderRec* p : a->parts) {
      p->collider->rec_.set(nullptr);
      delete p;
    }
    if (a->body) {
      a->body->body->rec_.set(nullptr);
      delete a->body;
    }
    delete a;
  }
  actors.clear();
}

RigidBody* PhysicsWorld::Impl::BodyFor(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && b->rec_.get()) return b;
  return nullptr;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const Collider& c, const Vec3& scale) const {
  Vec3 s = AbsVec(scale);
  std::unique_ptr<btCollisionShape> shape;
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 half = Vec3::Scale(AbsVec(static_cast<const BoxCollider&>(c).size()), s) * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet's default margin rounds the edges; a zero margin keeps sweeps and contacts exact.
      box->setMargin(0);
      shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere:
      shape = std::make_unique<btSphereShape>(static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}));
      break;
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = static_cast<int>(cap.direction());
      float cross = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) cross = std::max(cross, s[i]);
      const float r = cap.radius() * cross;
      const float cylinder = std::max(0.0f, cap.height() * s[axis] - 2 * r);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
  }
  return shape;
}

Actor* PhysicsWorld::Impl::NewActor(ActorKind kind, SceneObject& owner) {
  auto* a = new Actor;
  a->kind = kind;
  a->owner = &owner;
  a->transform = &owner.transform();
  a->layer = owner.layer();
  a->scale = owner.transform().lossyScale();
  a->synced = owner.transform().localToWorldMatrix();
  a->index = static_cast<int>(actors.size());
  actors.push_back(a);
  return a;
}

void PhysicsWorld::Impl::FreeActor(Actor* a) {
  Leave(*a);
  const auto i = static_cast<size_t>(a->index);
  actors[i] = actors.back();
  actors[i]->index = static_cast<int>(i);
  actors.pop_back();
  delete a;
}

void PhysicsWorld::Impl::Enter(Actor& a) {
  if (a.inWorld) return;
  a.layer = a.owner->layer();
  if (a.kind == ActorKind::Static) {
    int flags = a.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (a.trigger || a.off) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    a.object->setCollisionFlags(flags);
    world->addCollisionObject(a.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Moving colliders stay awake so that they wake and touch what they run into.
    a.object->forceActivationState(a.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  } else {
    world->addRigidBody(a.rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    const RigidBody& b = *a.body->body;
    a.rigid->setGravity(b.useGravity_ && !b.kinematic_ ? world->getGravity() : btVector3(0, 0, 0));
    if (b.kinematic_) a.rigid->forceActivationState(DISABLE_DEACTIVATION);
  }
  a.inWorld = true;
}

void PhysicsWorld::Impl::Leave(Actor& a) {
  if (!a.inWorld) return;
  if (a.rigid)
    world->removeRigidBody(a.rigid);
  else
    world->removeCollisionObject(a.object.get());
  a.inWorld = false;
}

void PhysicsWorld::Impl::PlaceStatic(Actor& a, const Vec3& position, const Quat& rotation) {
  const Vec3 offset = Vec3::Scale(a.single->collider->center(), a.scale);
  a.object->setWorldTransform(btTransform(ToBt(rotation), ToBt(position + rotation * offset)));
  if (a.inWorld) world->updateSingleAabb(a.object.get());
}

void PhysicsWorld::Impl::MakeStaticActor(ColliderRec& rec, bool moving) {
  Collider& c = *rec.collider;
  Actor* a = NewActor(ActorKind::Static, c.sceneObject());
  a->single = &rec;
  a->trigger = c.isTrigger();
  a->moving = moving;
  rec.actor = a;
  rec.child = -1;
  rec.shape = MakeShape(c, a->scale);
  rec.shape->setUserPointer(&rec);
  a->object = std::make_unique<btCollisionObject>();
  a->object->setCollisionShape(rec.shape.get());
  a->object->setUserPointer(a);
  PlaceStatic(*a, a->transform->position(), a->transform->rotation());
  a->stepPosition = FromBt(a->object->getWorldTransform().getOrigin());
  Enter(*a);
}

void PhysicsWorld::Impl::BuildBodyShape(Actor& a) {
  for (ColliderRec* p : a.parts) {
    p->shape = MakeShape(*p->collider, a.scale);
    p->shape->setUserPointer(p);
  }
  btCollisionShape* shape;
  if (a.parts.size() == 1 && a.parts[0]->collider->center() == Vec3::zero()) {
    a.compound.reset();
    a.parts[0]->child = -1;
    shape = a.parts[0]->shape.get();
  } else {
    a.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(a.parts.size()));
    for (size_t i = 0; i < a.parts.size(); ++i) {
      ColliderRec* p = a.parts[i];
      btTransform local(btQuaternion::getIdentity(), ToBt(Vec3::Scale(p->collider->center(), a.scale)));
      a.compound->addChildShape(local, p->shape.get());
      p->child = static_cast<int>(i);
    }
    shape = a.compound.get();
  }
  if (a.rigid) a.rigid->setCollisionShape(shape);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRec& rec, bool readd) {
  Actor& a = *rec.actor;
  const RigidBody& b = *rec.body;
  btRigidBody& r = *a.rigid;
  const bool wasIn = a.inWorld;
  if (readd) Leave(a);
  if (b.kinematic_) {
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    btVector3 inertia(0, 0, 0);
    if (a.parts.empty() || a.off)
      inertia.setValue(b.mass_ / 6, b.mass_ / 6, b.mass_ / 6);  // a unit cube's
    else
      r.getCollisionShape()->calculateLocalInertia(b.mass_, inertia);
    r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r.setMassProps(b.mass_, inertia);
  }
  r.updateInertiaTensor();
  int flags = r.getFlags();
  flags = b.useGravity_ ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY);
  r.setFlags(flags);
  r.setGravity(b.useGravity_ && !b.kinematic_ ? world->getGravity() : btVector3(0, 0, 0));
  r.setDamping(1 - std::exp(-b.drag_), 1 - std::exp(-b.angularDrag_));
  const BodyConstraints f = b.constraints_;
  r.setLinearFactor(Factors(f, BodyConstraints::FreezePositionX, BodyConstraints::FreezePositionY,
                            BodyConstraints::FreezePositionZ));
  r.setAngularFactor(Factors(f, BodyConstraints::FreezeRotationX, BodyConstraints::FreezeRotationY,
                             BodyConstraints::FreezeRotationZ));
  if (readd && wasIn) Enter(a);
  if (b.kinematic_) {
    r.forceActivationState(DISABLE_DEACTIVATION);
  } else if (r.getActivationState() == DISABLE_DEACTIVATION) {
    r.forceActivationState(ACTIVE_TAG);
    r.activate(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Colliders and bodies entering and leaving

void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (ColliderRec* kept = c.rec_.get()) {
    if (kept->actor && kept->actor->off) SetOff(*kept->actor, false);
    return;
  }
  auto* rec = new ColliderRec;
  rec->collider = &c;
  c.rec_.set(rec);
  SceneObject& o = c.sceneObject();
  RigidBody* body = BodyFor(o);
  if (body && !c.isTrigger()) {
    Actor& a = *body->rec_.get()->actor;
    // A switched-off collider cannot stay kept once the body has two: it leaves for good.
    if (a.off) RemoveCollider(*a.parts[0]->collider);
    Leave(a);
    rec->actor = &a;
    a.parts.push_back(rec);
    BuildBodyShape(a);
    ApplyBodySettings(*a.body, false);
    Enter(a);
  } else {
    // A trigger on a body's object rides along with it, so it counts as moving from the start.
    MakeStaticActor(*rec, body != nullptr);
  }
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  ColliderRec* rec = c.rec_.get();
  if (!rec) return;
  if (Actor* a = rec->actor) {
    if (a->kind == ActorKind::Static) {
      FreeActor(a);
    } else {
      if (a->off) SetOff(*a, false);
      Leave(*a);
      a->parts.erase(std::find(a->parts.begin(), a->parts.end(), rec));
      BuildBodyShape(*a);
      ApplyBodySettings(*a->body, false);
      Enter(*a);
    }
  }
  delete rec;
  c.rec_.set(nullptr);
}

void PhysicsWorld::Impl::SwitchOff(Collider& c) {
  ColliderRec* rec = c.rec_.get();
  if (!rec) return;
  Actor* a = rec->actor;
  if (a && a->off) return;
  // An actor of this one collider keeps everything, so switching allocates nothing; a compound is
  // rebuilt without it.
  if (a && (a->kind == ActorKind::Static || a->parts.size() == 1)) {
    SetOff(*a, true);
    return;
  }
  RemoveCollider(c);
}

void PhysicsWorld::Impl::SetOff(Actor& a, bool off) {
  a.off = off;
  btCollisionObject& o = *a.object;
  int flags = o.getCollisionFlags();
  if (off)
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;  // and merges no simulation islands
  else if (!a.trigger)
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Drop the pairs' contact points now; the pairs themselves stay for when it comes back.
  if (off && a.inWorld) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o.getBroadphaseHandle(), &dispatcher);
  if (a.parked && !off) Follow(a);
  // A body without colliders in play simulates with a unit cube's inertia. Back in play, it
  // looks for what it touches in the next step even if it is frozen (and so asleep).
  if (a.body) {
    ApplyBodySettings(*a.body, false);
    if (!off) a.rigid->activate(true);
  }
}

void PhysicsWorld::Impl::RebuildCollider(Collider& c) {
  ColliderRec* rec = c.rec_.get();
  if (!rec) return;
  if (rec->actor && rec->actor->off) {
    RemoveCollider(c);  // built anew when it is switched on
    return;
  }
  const bool moving = rec->actor && rec->actor->kind == ActorKind::Static && rec->actor->moving;
  RemoveCollider(c);
  AddCollider(c);
  if (moving && c.rec_.get()->actor->kind == ActorKind::Static && !c.rec_.get()->actor->moving) {
    Actor& a = *c.rec_.get()->actor;
    Leave(a);
    a.moving = true;
    Enter(a);
  }
}

void PhysicsWorld::Impl::AddBody(RigidBody& b) {
  if (b.rec_.get()) return;
  SceneObject& o = b.sceneObject();
  if (BodyFor(o)) {
    log::Warning("RigidBody on '%s': the object already has a body in the world; this one stays out",
                 o.name().c_str());
    return;
  }
  auto* rec = new BodyRec;
  rec->body = &b;
  b.rec_.set(rec);
  Actor* a = NewActor(ActorKind::Body, o);
  a->body = rec;
  rec->actor = a;
  // Switched-off colliders leave for good and join the body when they come back.
  for (const auto& comp : o.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_.get() && c->rec_.get()->actor &&
                                                       c->rec_.get()->actor->off)
      RemoveCollider(*c);
  // Take the object's colliders over from their static actors; triggers ride along instead.
  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->rec_.get()) continue;
    ColliderRec* cr = c->rec_.get();
    if (c->isTrigger()) {
      if (!cr->actor->moving) {
        Leave(*cr->actor);
        cr->actor->moving = true;
        Enter(*cr->actor);
      }
      continue;
    }
    FreeActor(cr->actor);
    cr->actor = a;
    a->parts.push_back(cr);
  }
  BuildBodyShape(*a);
  // A body without colliders still simulates, with an empty shape.
  btCollisionShape* shape = a->compound ? static_cast<btCollisionShape*>(a->compound.get()) : a->parts[0]->shape.get();
  btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, shape);
  info.m_startWorldTransform = btTransform(ToBt(o.transform().rotation()), ToBt(o.transform().position()));
  auto rigid = std::make_unique<btRigidBody>(info);
  a->rigid = rigid.get();
  a->object = std::move(rigid);
  a->object->setUserPointer(a);
  ApplyBodySettings(*rec, false);
  a->rigid->setLinearVelocity(ToBt(Vec3::Scale(b.velocity_, FromBt(a->rigid->getLinearFactor()))));
  a->rigid->setAngularVelocity(ToBt(Vec3::Scale(b.angularVelocity_, FromBt(a->rigid->getAngularFactor()))));
  Enter(*a);
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& b) {
  BodyRec* rec = b.rec_.get();
  if (!rec) return;
  Actor* a = rec->actor;
  b.velocity_ = FromBt(a->rigid->getLinearVelocity());
  b.angularVelocity_ = FromBt(a->rigid->getAngularVelocity());
  Leave(*a);
  std::vector<ColliderRec*> parts;
  parts.swap(a->parts);
  a->compound.reset();
  const bool off = a->off;
  FreeActor(a);
  delete rec;
  b.rec_.set(nullptr);
  // Its colliders stay in the world as static ones; a switched-off one leaves for good.
  for (ColliderRec* p : parts) {
    p->actor = nullptr;
    if (off) {
      p->collider->rec_.set(nullptr);
      delete p;
      continue;
    }
    MakeStaticActor(*p, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Frame work

void PhysicsWorld::Impl::Follow(Actor& a) {
  a.parked = false;
  Transform& t = *a.transform;
  a.synced = t.localToWorldMatrix();
  const Vec3 position = a.synced.Translation();
  const Quat rotation = t.rotation();
  const Vec3 scale = t.lossyScale();
  const bool rescale = !NearlyEqual(scale, a.scale);
  if (a.kind == ActorKind::Static) {
    // Placed while switched off, it comes back as it was: only a move in play makes it moving.
    const bool startsMoving = !a.moving && !a.off;
    if (startsMoving || rescale) Leave(a);
    if (startsMoving) a.moving = true;
    if (rescale) {
      a.scale = scale;
      a.single->shape = MakeShape(*a.single->collider, scale);
      a.single->shape->setUserPointer(a.single);
      a.object->setCollisionShape(a.single->shape.get());
    }
    PlaceStatic(a, position, rotation);
    Enter(a);
    return;
  }
  if (rescale) {
    Leave(a);
    a.scale = scale;
    BuildBodyShape(a);
    ApplyBodySettings(*a.body, false);
  }
  const btTransform tr(ToBt(rotation), ToBt(position));
  a.rigid->setWorldTransform(tr);
  if (!a.kinematic()) {
    // Moved by code: a dynamic body is placed there and keeps its velocity.
    a.rigid->setInterpolationWorldTransform(tr);
    a.rigid->activate(true);
  }
  Enter(a);
  if (a.inWorld) world->updateSingleAabb(a.rigid);
}

void PhysicsWorld::Impl::Sync(float dt, bool forStep) {
  for (size_t i = 0; i < actors.size(); ++i) {
    Actor& a = *actors[i];
    if (!SameMatrix(a.transform->localToWorldMatrix(), a.synced)) {
      // A frozen body with its collider off touches nothing, no query finds it and nothing
      // moves it but code: it is placed when its collider comes back or its freeze is lifted.
      if (a.off && a.kind == ActorKind::Body && !a.kinematic() && a.body->body->constraints_ == BodyConstraints::FreezeAll)
        a.parked = true;
      else
        Follow(a);
    }
    if (a.owner->layer() != a.layer && a.inWorld) {
      // Pairs were filtered with the old layer: enter again so the broadphase filters anew.
      Leave(a);
      Enter(a);
    }
    if (!forStep) continue;
    if (a.kind == ActorKind::Body) {
      BodyRec& b = *a.body;
      btRigidBody& r = *a.rigid;
      if (b.hasMovePosition || b.hasMoveRotation) {
        btTransform tr = r.getWorldTransform();
        if (b.hasMovePosition) tr.setOrigin(ToBt(b.movePosition));
        if (b.hasMoveRotation) tr.setRotation(ToBt(b.moveRotation));
        r.setWorldTransform(tr);
        if (!a.kinematic()) {
          r.setInterpolationWorldTransform(tr);
          r.activate(true);
        }
        world->updateSingleAabb(&r);
      }
      if (b.hasAcceleration) {
        if (!a.kinematic()) {
          r.setLinearVelocity(r.getLinearVelocity() + ToBt(b.pendingAcceleration * dt) * r.getLinearFactor());
          r.setAngularVelocity(r.getAngularVelocity() + ToBt(b.pendingAngularAcceleration * dt) * r.getAngularFactor());
          r.activate(true);
        }
        b.pendingAcceleration = Vec3::zero();
        b.pendingAngularAcceleration = Vec3::zero();
        b.hasAcceleration = false;
      }
      // Remember whether it was awake: a body that falls asleep in this step still moved in it.
      a.wasAwake = r.isActive();
      a.velocity = FromBt(r.getLinearVelocity());
      a.angularVelocity = FromBt(r.getAngularVelocity());
      a.centre = FromBt(r.getCenterOfMassPosition());
    } else if (a.moving) {
      const Vec3 p = FromBt(a.object->getWorldTransform().getOrigin());
      a.velocity = dt > 0 ? (p - a.stepPosition) / dt : Vec3::zero();
      a.stepPosition = p;
      a.centre = p;
    }
  }
  if (engine) syncedFrame = engine->clock().frameCount;
}

bool PhysicsWorld::Impl::AnythingAwake() const {
  // A world at rest steps to nothing: no motion, no new touch, no change of sleep. What is
  // switched off and cannot fall (a static collider or a frozen body) counts as at rest.
  for (const Actor* a : actors) {
    if (!a->inWorld || !a->object->isActive()) continue;
    if (!a->off) return true;
    if (a->kind == ActorKind::Body && !a->kinematic() && a->body->body->constraints_ != BodyConstraints::FreezeAll)
      return true;
  }
  return false;
}

void PhysicsWorld::Impl::EnsureSynced() {
  if (!engine || engine->clock().frameCount != syncedFrame) Sync(0, false);
}

void PhysicsWorld::Impl::Step(float dt) {
  if (!(dt > 0)) return;
  Sync(dt, true);
  if (AnythingAwake()) world->stepSimulation(dt, 0);
  for (Actor* a : actors) {
    if (a->kind != ActorKind::Body) continue;
    btRigidBody& r = *a->rigid;
    BodyRec& b = *a->body;
    bool write = false;
    if (a->kinematic()) {
      write = b.hasMovePosition || b.hasMoveRotation;
      a->velocity = FromBt(r.getLinearVelocity());
      a->angularVelocity = FromBt(r.getAngularVelocity());
    } else if (b.hasMovePosition || b.hasMoveRotation) {
      write = true;
    } else if (b.body->constraints_ == BodyConstraints::FreezeAll) {
      // Nothing can move it, so it waits for nothing to fall asleep: Bullet then neither
      // integrates nor solves it, nor tests it against the resting world. A move by code or a
      // touching awake body wakes it for the step that needs it.
      write = false;
      r.setActivationState(ISLAND_SLEEPING);
    } else if (a->wasAwake || r.isActive()) {
      const float cap = b.body->maxAngularVelocity_;
      const btVector3 w = r.getAngularVelocity();
      if (w.length2() > cap * cap) r.setAngularVelocity(w * (cap / w.length()));
      write = true;
      // Bounds are computed before Bullet moves a body: one that fell asleep in this step gets
      // its final ones now, since resting bounds are not computed again.
      if (!r.isActive() && a->inWorld) world->updateSingleAabb(&r);
    }
    b.hasMovePosition = b.hasMoveRotation = false;
    a->written = write;
    if (write) {
      const btTransform& tr = r.getWorldTransform();
      a->transform->SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    }
  }
  // Cache after all writes: writing a parent body moves its children.
  for (Actor* a : actors)
    if (a->written) a->synced = a->transform->localToWorldMatrix();
  CollectTouches();
  DeliverBegins();
}

void PhysicsWorld::Impl::CollectTouches() {
  current.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    auto* a0 = static_cast<Actor*>(m->getBody0()->getUserPointer());
    auto* a1 = static_cast<Actor*>(m->getBody1()->getUserPointer());
    if (!a0 || !a1 || a0->off || a1->off) continue;
    for (int j = 0; j < n; ++j) {
      // Any point Bullet keeps counts: it drops points beyond its breaking threshold (about a
      // centimetre), and the solver acts on the closer ones, so the approach speed is still that of
      // the step before the bodies slowed each other.
      const btManifoldPoint& cp = m->getContactPoint(j);
      ColliderRec* c0 = a0->Part(cp.m_index0);
      ColliderRec* c1 = a1->Part(cp.m_index1);
      if (!c0 || !c1) continue;
      const uint64_t k0 = c0->collider->id().bits(), k1 = c1->collider->id().bits();
      const Vec3 point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
      const Vec3 normalOnB = FromBt(cp.m_normalWorldOnB);  // from body 1 towards body 0
      TouchPair p;
      p.distance = cp.getDistance();
      p.point = point;
      if (k0 < k1) {
        p.lo = k0, p.hi = k1;
        p.colliderLo = c0->collider, p.colliderHi = c1->collider;
        p.normalToLo = normalOnB;
        p.velocityLo = PointVelocity(*a0, point), p.velocityHi = PointVelocity(*a1, point);
      } else {
        p.lo = k1, p.hi = k0;
        p.colliderLo = c1->collider, p.colliderHi = c0->collider;
        p.normalToLo = -normalOnB;
        p.velocityLo = PointVelocity(*a1, point), p.velocityHi = PointVelocity(*a0, point);
      }
      current.push_back(p);
    }
  }
  // One entry per pair, the deepest point first.
  std::sort(current.begin(), current.end(), [](const TouchPair& x, const TouchPair& y) {
    if (x.lo != y.lo) return x.lo < y.lo;
    if (x.hi != y.hi) return x.hi < y.hi;
    return x.distance < y.distance;
  });
  current.erase(std::unique(current.begin(), current.end(),
                            [](const TouchPair& x, const TouchPair& y) { return x.lo == y.lo && x.hi == y.hi; }),
                current.end());
  begins.clear();
  size_t k = 0;
  for (const TouchPair& p : current) {
    while (k < previous.size() && (previous[k].lo < p.lo || (previous[k].lo == p.lo && previous[k].hi < p.hi))) ++k;
    if (k < previous.size() && previous[k].lo == p.lo && previous[k].hi == p.hi) continue;
    begins.push_back(p);
  }
  previous.swap(current);
}

namespace {
bool TakesPart(Collider* c, ObjectId id) {
  if (detail::Resolve(id) != c) return false;  // gone
  return c->isActiveAndEnabled() && c->inWorld() && !c->sceneObject().markedForDestroy();
}

// Runs OnContactBegin on the enabled components of `self`'s object while both sides take part.
void Deliver(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, const Contact& contact) {
  SceneObject& o = self->sceneObject();
  const ObjectId objectId = o.id();
  const size_t n = o.components().size();
  for (size_t i = 0; i < n; ++i) {
    if (!TakesPart(self, selfId) || !TakesPart(other, otherId)) return;
    if (detail::Resolve(objectId) != &o || i >= o.components().size()) return;
    Component* comp = o.components()[i].get();
    if (!comp->isActiveAndEnabled()) continue;
    Engine::Guard(comp, "OnContactBegin", [&] { comp->OnContactBegin(contact); });
  }
}
}  // namespace

void PhysicsWorld::Impl::DeliverBegins() {
  for (size_t i = 0; i < begins.size(); ++i) {
    const TouchPair& p = begins[i];
    Collider* lo = p.colliderLo;
    Collider* hi = p.colliderHi;
    const ObjectId loId = lo->id(), hiId = hi->id();
    if (!TakesPart(lo, loId) || !TakesPart(hi, hiId)) continue;
    const bool trigger = lo->isTrigger() || hi->isTrigger();
    Contact toLo;
    toLo.thisCollider = lo;
    toLo.collider = hi;
    toLo.sceneObject = &hi->sceneObject();
    toLo.rigidBody = hi->attachedRigidBody();
    toLo.point = p.point;
    toLo.normal = p.normalToLo;
    toLo.relativeVelocity = p.velocityLo - p.velocityHi;
    toLo.trigger = trigger;
    Contact toHi;
    toHi.thisCollider = hi;
    toHi.collider = lo;
    toHi.sceneObject = &lo->sceneObject();
    toHi.rigidBody = lo->attachedRigidBody();
    toHi.point = p.point;
    toHi.normal = -p.normalToLo;
    toHi.relativeVelocity = p.velocityHi - p.velocityLo;
    toHi.trigger = trigger;
    Deliver(lo, loId, hi, hiId, toLo);
    Deliver(hi, hiId, lo, loId, toHi);
  }
  begins.clear();
}

void PhysicsWorld::Impl::RefilterAll() {
  for (Actor* a : actors) {
    if (!a->inWorld) continue;
    Leave(*a);
    Enter(*a);
  }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

namespace {
PhysicsWorld* gCachedWorld = nullptr;
Engine* gCachedEngine = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  if (gCachedWorld == this) gCachedWorld = nullptr, gCachedEngine = nullptr;
}

PhysicsWorld& Physics::World() {
  Engine& e = Engine::Current();
  if (gCachedWorld && gCachedEngine == &e) return *gCachedWorld;
  PhysicsWorld& w = e.AddSystem<PhysicsWorld>(PhysicsWorld::kOrder);
  w.impl_->engine = &e;
  gCachedWorld = &w;
  gCachedEngine = &e;
  return w;
}

void PhysicsWorld::FixedStep(Engine& engine) {
  impl_->engine = &engine;
  impl_->Step(static_cast<float>(engine.clock().fixedDeltaTime));
}

void PhysicsWorld::Simulate(float dt) { impl_->Step(dt); }

void PhysicsWorld::ComponentDestroyed(Component& component) {
  if (auto* c = dynamic_cast<Collider*>(&component)) {
    impl_->RemoveCollider(*c);
  } else if (auto* b = dynamic_cast<RigidBody*>(&component)) {
    impl_->RemoveBody(*b);
  }
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  // Bullet only updates awake bodies; sleeping ones must fall the new way too when they wake.
  for (Actor* a : impl_->actors) {
    if (!a->rigid) continue;
    const RigidBody& b = *a->body->body;
    a->rigid->setGravity(b.useGravity_ && !b.kinematic_ ? ToBt(g) : btVector3(0, 0, 0));
  }
}

LayerMask PhysicsWorld::layerCollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? impl_->matrix[layer] : 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
    log::Error("Physics: layer collision between %d and %d: layers are 0..31", layerA, layerB);
    return;
  }
  uint32_t* m = impl_->matrix;
  const uint32_t beforeA = m[layerA], beforeB = m[layerB];
  if (collide) {
    m[layerA] |= 1u << layerB;
    m[layerB] |= 1u << layerA;
  } else {
    m[layerA] &= ~(1u << layerB);
    m[layerB] &= ~(1u << layerA);
  }
  if (m[layerA] != beforeA || m[layerB] != beforeB) impl_->RefilterAll();
}

void PhysicsWorld::SetLayerCollisionMask(int layer, LayerMask collidesWith) {
  if (layer < 0 || layer >= kLayerCount) {
    log::Error("Physics: layer collision mask for layer %d: layers are 0..31", layer);
    return;
  }
  for (int other = 0; other < kLayerCount; ++other) {
    const bool on = (collidesWith >> other) & 1u;
    uint32_t* m = impl_->matrix;
    m[layer] = on ? (m[layer] | (1u << other)) : (m[layer] & ~(1u << other));
    m[other] = on ? (m[other] | (1u << layer)) : (m[other] & ~(1u << layer));
  }
  impl_->RefilterAll();
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
void PhysicsWorld::SyncTransforms() { impl_->Sync(0, false); }

void PhysicsWorld::SetScreenRayProvider(Physics::ScreenRayProvider provider) { impl_->screenRays = std::move(provider); }
const Physics::ScreenRayProvider& PhysicsWorld::screenRayProvider() const { return impl_->screenRays; }

int PhysicsWorld::collisionObjectCount() const {
  int n = 0;
  // A body whose collider is off still simulates; a switched-off static collider is out.
  for (const Actor* a : impl_->actors) n += a->inWorld && (a->kind == ActorKind::Body || !a->off);
  return n;
}
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->previous.size()); }

}  // namespace korrin
