#pragma once
// VFXManager: plays the enemies' particle effects at a point of the world. Each call copies an
// effect template into the scene, plays the copy and destroys the copy's object 3 s later.
//
// Single instance: a new VFXManager destroys the older component (not its object) at creation;
// the static calls act on the newest one and stop (MissingReference) when there is none or its
// template is unset.
#include "korrin/core/engine.hpp"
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
};
