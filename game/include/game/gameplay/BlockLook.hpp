#pragma once
// BlockLook: a level's numbered blocks wear the colour of their health. It holds one material per
// step of the palette's ramp (a block of i + 1 points wears step i, a block above the ramp the last
// one) and the number's ink for each step, dark on light colours and white on dark ones, whichever
// contrasts more. Every hit repaints the block for its new health and throws sparks from where the
// projectile touched it, back towards the projectile; a block that died keeps its grey and its
// number turns pale.
//
// Tanks (blocks with a TankAgent) keep their own look. One per level scene; it hears hits through
// Enemy's hit listeners while it exists.
#include <vector>

#include "game/gameplay/Enemy.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/render/material.hpp"

class BlockLook : public korrin::Component, public EnemyHitListener {
 public:
  BlockLook() : Component(Ticks::No) {}

  std::vector<korrin::Ref<korrin::Material>> rampMaterials;  // set per scene: step i for i + 1 points
  korrin::Color darkInk{0.13f, 0.14f, 0.24f, 1};
  korrin::Color lightInk = korrin::Color::white();
  korrin::Color deadInk{0.92f, 0.93f, 0.96f, 1};

  // The ramp step of a block with `health` points.
  int StepFor(float health) const;
  korrin::Material& MaterialFor(float health) const;
  korrin::Color InkFor(float health) const;
  // The ink for a number on `surface`: light when it passes 3:1, else the one of higher contrast.
  static korrin::Color InkOn(korrin::Color surface, korrin::Color dark, korrin::Color light);

  // Gives the block's renderers (those with material slots under its visual root) and its number
  // the look of its health now.
  void Paint(Enemy& enemy) const;

  void OnEnemyHit(Enemy& enemy, const korrin::Ref<PlayerBullet>& bullet, bool killed) override;
  void OnCreate() override;
  void OnDestroy() override;
};
