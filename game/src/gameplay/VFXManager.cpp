#include "game/gameplay/VFXManager.hpp"

using korrin::ParticleEmitter;
using korrin::Vec3;

void VFXManager::OnCreate() {
  VFXManager* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

ParticleEmitter& VFXManager::Play(const korrin::Ref<ParticleEmitter>& effect, Vec3 playPos) {
  korrin::SceneObject* copy = korrin::Instantiate(effect->sceneObject(), playPos, korrin::Quat::identity());
  auto& emitter = copy->RequireComponent<ParticleEmitter>();
  emitter.Play();
  korrin::Destroy(copy, kEffectLifeTime);
  return emitter;
}

void VFXManager::PlayEnemyHit(Vec3 playPos, Vec3 lookPos) {
  ParticleEmitter& emitter = Play(instance->enemyHit, playPos);
  emitter.transform().LookAt(lookPos);
}

void VFXManager::PlayEnemyDead(Vec3 playPos) { Play(instance->enemyDead, playPos); }
