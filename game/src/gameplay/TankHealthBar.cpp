/*
 * Shows the tank's health as a fill and a label that follow the tank on screen. OnStart finds the
 * tank and lets its Init set tankAgent and call Refresh; without a tank the bar switches itself
 * off.
 */
#include "game/gameplay/TankHealthBar.hpp"

#include "effects/ScreenShake.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankAgent.hpp"

void TankHealthBar::OnStart() {
  mainCam = korrin::Camera::main();
  if (auto* tank = korrin::FindFirstOfType<TankAgent>()) {
    tank->Init();
  } else {
    sceneObject().SetActive(false);
  }
}

void TankHealthBar::OnFixedUpdate() {
  const korrin::Vec3 screen = mainCam->WorldToScreenPoint(tankAgent->transform().position());
  transform().SetPosition({screen.x + posOffset.x, screen.y + posOffset.y, 0});
}

void TankHealthBar::Refresh() {
  // Needs TankAgent::Init first: it sets tankAgent, main and totalHealth.
  TankAgent& tank = *tankAgent;
  const float health = tank.main->health;
  const float ratio = health_text::Ratio(health, tank.totalHealth);
  if (ratio <= 0) ScreenShake::MediumShake();
  barFill->SetFillAmount(ratio);
  health_text::SetRatioText(*mainLabel, health, tank.totalHealth);
}
