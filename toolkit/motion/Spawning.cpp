/*
 * Launches pooled objects at a target, releases frozen ragdolls when a limb is hit, and keeps a
 * line attached to two moving points. Both launch styles get their objects from NewObject but
 * return them differently: Spread hands the pool to each curve, while EruptOne schedules the
 * return itself. The stream's timer lives in eruptTween, which lets a new Erupt or
 * RemoveSpawnGroup stop it. Ragdoll limbs reach their body through a link made in OnStart, so that
 * must run before the first hit.
 */
#include "motion/Spawning.hpp"

#include "effects/AudioNode.hpp"
#include "events/TweenExt.hpp"
#include "korrin/core/random.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/shapes/shapes.hpp"
#include "motion/GameUtil.hpp"
#include "motion/PathMotion.hpp"

using korrin::Vec3;

// --- ObjectErupt ---

korrin::SceneObject& ObjectErupt::NewObject(Vec3 pos) {
  // Created on demand, so spawning again after RemoveSpawnGroup simply makes a new group.
  if (!spawnGroup) spawnGroup = korrin::SceneObject::Create(std::string(kSpawnGroupName));
  korrin::SceneObject* o = objectPool->Spawn(pos, korrin::Quat::identity(), &spawnGroup->transform());
  if (!o) throw korrin::MissingReference("the pool of ObjectErupt on '" + sceneObject().name() + "' gave no object");
  // A reused object may still carry the constraint of its last flight.
  if (auto* pc = o->GetComponent<korrin::PositionConstraint>()) pc->SetEnabled(false);
  return *o;
}

void ObjectErupt::PlaySpawnSFX() {
  if (AudioNode* a = audioCom.get()) a->Play();
}

namespace {
// Trivially copyable and two words long, so std::function keeps it without a heap block.
struct LandingSound {
  // This pointer may outlive its component, so it is only compared until the id resolves to the
  // same object. A landing after the component is destroyed therefore plays nothing.
  ObjectErupt* erupt;
  korrin::ObjectId id;
  void operator()() const {
    if (korrin::detail::Resolve(id) == erupt) erupt->PlayLandingSound();
  }
};
}  // namespace

void ObjectErupt::Spread(int count, float delay) {
  korrin::Transform& goal = *target;
  for (int i = 0; i < count; ++i) {
    korrin::SceneObject& o = NewObject(transform().position());
    CurvyTracing* c = CurvyTracing::Init(o.transform(), goal);
    c->objectPool = objectPool;
    c->spreadRadius = spreadRadius;
    c->totalTime = moveTime;
    // Each object draws its own delay: with delay 2 and a draw of 0.25 it waits 0.5 seconds.
    c->initDelay = korrin::Random::Value() * delay;
    c->callback = LandingSound{this, id()};
    c->Play();
  }
}

void ObjectErupt::EruptOne() {
  PlaySpawnSFX();
  korrin::SceneObject& o = NewObject(transform().position());
  Tracing::To(o.transform(), *target).setDuration(moveTime).setEase(korrin::TweenEase::InCubic);
  // The delay equals the pull's duration, so the object goes back as it arrives; change the two
  // together.
  objectPool->Despawn(&o, moveTime);
}

// Cancelling comes before the count check, so Erupt(0, gap) also stops a running stream. With
// count 3 and gap 0.5, objects appear at 0, 0.5 and 1 second.
void ObjectErupt::Erupt(int count, float gap) {
  eruptTween.Cancel();
  if (count < 1) return;
  // The first spawn at once, then a timer for the rest: a timer repeating count - 1 times would
  // never stop for a count of 1 (a repeat count of 0 means without end).
  EruptOne();
  if (count == 1) return;
  korrin::Ref<ObjectErupt> self(this);
  auto timer = TweenExt::Every(*this, gap, [self] {
                 if (ObjectErupt* e = self.get()) e->EruptOne();
               }).setRepeat(count - 1);
  TweenExt::setTweenId(timer, eruptTween);
}

void ObjectErupt::RemoveSpawnGroup() {
  // The timer must stop first: a later tick would call NewObject and create a fresh group after
  // this one was destroyed.
  eruptTween.Cancel();
  if (korrin::ObjectPool* pool = objectPool.get()) pool->DespawnAll();
  if (korrin::SceneObject* group = spawnGroup.get()) korrin::Destroy(group);
  spawnGroup.reset();
}

// --- ragdolls ---

void RagdollBody::OnStart() {
  for (auto& c : components) c->body = this;
}

void RagdollBody::Freeze() {
  for (auto& c : components) GameUtil::Freeze(c->rigidbody());
}

void RagdollBody::UnFreeze() {
  for (auto& c : components) GameUtil::UnFreeze(c->rigidbody());
}

korrin::RigidBody& RagdollComponent::rigidbody() const { return sceneObject().RequireComponent<korrin::RigidBody>(); }

void RagdollComponent::OnHit(Vec3 force) {
  // Constraints are cleared before the push, because an impulse along a frozen axis would be lost.
  body->UnFreeze();
  AddForce(force);
}

void RagdollComponent::OnHit() { body->UnFreeze(); }

void RagdollComponent::AddForce(Vec3 force) { rigidbody().AddForce(force, korrin::ForceMode::Impulse); }

// --- ShapeLine ---

void ShapeLine::OnUpdate() {
  korrin::Line& l = *line;
  // The ends are stored in the line's own space, so they are recomputed on each update to follow
  // movement of the line as well as of the points.
  const korrin::Transform& space = l.transform();
  l.SetStart(space.InverseTransformPoint(pointA->position()));
  l.SetEnd(space.InverseTransformPoint(pointB->position()));
}
