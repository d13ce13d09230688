#include "game/gameplay/VFXManager.hpp"

using korrin::ObjectPool;
using korrin::ParticleEmitter;
using korrin::Vec3;

void VFXManager::OnCreate() {
  VFXManager* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

ObjectPool& VFXManager::PoolFor(korrin::SceneObject& source) {
  for (const auto& p : pools_)
    if (ObjectPool* pool = p.get(); pool && pool->templateObject() == &source) return *pool;
  // Templates are set per scene and seldom change, so the list stays as short as their number.
  std::erase_if(pools_, [](const korrin::Ref<ObjectPool>& p) { return !p.get(); });
  ObjectPool* pool = sceneObject().AddComponent<ObjectPool>();
  pool->SetTemplate(&source);
  pools_.push_back(pool);
  return *pool;
}

ParticleEmitter& VFXManager::Play(const korrin::Ref<ParticleEmitter>& effect, Vec3 playPos) {
  VFXManager& self = *instance;
  ObjectPool& pool = self.PoolFor(effect->sceneObject());
  korrin::SceneObject* copy = pool.Spawn(playPos, korrin::Quat::identity());
  if (!copy) throw korrin::MissingReference("VFXManager: no copy of '" + effect->sceneObject().name() + "'");
  auto& emitter = copy->RequireComponent<ParticleEmitter>();
  // A reused copy may still hold particles or be part-way through its cycle: start afresh.
  emitter.Stop(true);
  emitter.Play();
  pool.Despawn(copy, kEffectLifeTime);
  return emitter;
}

void VFXManager::PlayEnemyHit(Vec3 playPos, Vec3 lookPos) {
  ParticleEmitter& emitter = Play(instance->enemyHit, playPos);
  emitter.transform().LookAt(lookPos);
}

void VFXManager::PlayEnemyDead(Vec3 playPos) { Play(instance->enemyDead, playPos); }
