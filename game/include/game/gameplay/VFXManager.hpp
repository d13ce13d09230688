#pragma once
// VFXManager: plays the enemies' particle effects at a point of the world. Each call takes a copy
// of the effect template from an object pool (one per template, on the manager's object, grown on
// first use), places it, restarts its emitter from the beginning and hands it back to the pool
// 3 s later; so once warm, a frame with hits and deaths allocates nothing. A copy out in the
// scene is never handed out again before it is back; a scene load frees the copies with the pools.
//
// Single instance: a new VFXManager destroys the older component (not its object) at creation;
// the static calls act on the newest one and stop (MissingReference) when there is none or its
// template is unset. Copies the older one handed out still go back to its pools, which stay on its
// object.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/render/particles.hpp"

class VFXManager : public korrin::Component {
 public:
  VFXManager() : Component(Ticks::No) {}

  korrin::Ref<korrin::ParticleEmitter> enemyHit;   // set per scene: an emitter on a template
  korrin::Ref<korrin::ParticleEmitter> enemyDead;  // set per scene

  static inline korrin::Ref<VFXManager> instance;
  static constexpr float kEffectLifeTime = 3.0f;

  // A hit effect at `playPos`, turned to look at `lookPos`.
  static void PlayEnemyHit(korrin::Vec3 playPos, korrin::Vec3 lookPos);
  static void PlayEnemyDead(korrin::Vec3 playPos);

  void OnCreate() override;

 private:
  static korrin::ParticleEmitter& Play(const korrin::Ref<korrin::ParticleEmitter>& effect, korrin::Vec3 playPos);
  korrin::ObjectPool& PoolFor(korrin::SceneObject& source);

  std::vector<korrin::Ref<korrin::ObjectPool>> pools_;  // one per template seen
};
