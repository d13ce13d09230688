/*
 * Ties the tank to its health bar. Init, called from the bar's OnStart, links the two both ways
 * and takes the enemy's health at that moment as the total. Contact with the player redraws the
 * bar, and the bar's object is destroyed with the tank.
 */
#include "game/gameplay/TankAgent.hpp"

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "korrin/physics/physics.hpp"

void TankAgent::Init() {
  TankHealthBar* bar = korrin::FindFirstOfType<TankHealthBar>();
  if (!bar) throw korrin::MissingReference("TankAgent on '" + std::string(DisplayName()) + "': no TankHealthBar in the scene");
  healthBar = bar;
  bar->tankAgent = this;
  main = &sceneObject().RequireComponent<Enemy>();
  totalHealth = main->health;
  bar->Refresh();
}

void TankAgent::OnContactBegin(const korrin::Contact& contact) {
  const korrin::SceneObject* other = contact.sceneObject.get();
  if (!other || !other->CompareTag("Player")) return;
  // The tank may be gone when this runs, so the callback holds a Ref and checks it.
  TweenExt::After(*this, 1, [self = korrin::Ref<TankAgent>(this)] {
    if (TankAgent* tank = self.get()) tank->healthBar->Refresh();
  }).setUseFrames();
}

void TankAgent::OnDestroy() {
  if (TankHealthBar* bar = healthBar.get()) korrin::Destroy(&bar->sceneObject());
}
