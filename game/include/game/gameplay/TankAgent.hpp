#pragma once
// TankAgent: marks the level's tank, an enemy block whose health a TankHealthBar shows. A contact
// with an object tagged "Player" (the projectile) refreshes the bar one frame later, when the hit
// of the same contact has been counted whichever contact handler ran first. Destroying the tank
// (its death or its attack) destroys the bar.
#include "korrin/core/engine.hpp"

class Enemy;
class TankHealthBar;

class TankAgent : public korrin::Component {
 public:
  TankAgent() : Component(Ticks::No) {}

  korrin::Ref<TankHealthBar> healthBar;
  float totalHealth = 0;
  korrin::Ref<Enemy> main;

  // Links tank, bar and Enemy, takes totalHealth from the block's health, refreshes the bar.
  void Init();

  void OnContactBegin(const korrin::Contact& contact) override;
  void OnDestroy() override;
};
