#include "game/gameplay/BlockLook.hpp"

#include <algorithm>
#include <cmath>

#include "game/gameplay/TankAgent.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/label.hpp"

using korrin::Color;
using korrin::Vec3;

namespace {

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

void PaintRenderers(korrin::Transform& t, korrin::Material& m) {
  // Renderers without material slots (the number's text) draw with their own material.
  if (auto* r = t.sceneObject().GetComponent<korrin::Renderer>(); r && r->materialCount() > 0) r->SetSharedMaterial(&m);
  for (korrin::Transform* child : t.children()) PaintRenderers(*child, m);
}

}  // namespace

void BlockLook::OnCreate() { Enemy::AddHitListener(*this, *this); }
void BlockLook::OnDestroy() { Enemy::RemoveHitListener(*this); }

int BlockLook::StepFor(float health) const {
  const int last = static_cast<int>(rampMaterials.size()) - 1;
  return std::clamp(static_cast<int>(std::ceil(health)) - 1, 0, std::max(last, 0));
}

korrin::Material& BlockLook::MaterialFor(float health) const {
  if (rampMaterials.empty())
    throw korrin::MissingReference("BlockLook on '" + std::string(DisplayName()) + "': no rampMaterials");
  return *rampMaterials[static_cast<size_t>(StepFor(health))];
}

Color BlockLook::InkOn(Color surface, Color dark, Color light) {
  // Light ink on saturated reds and blues reads as well as dark and looks brighter: it wins as
  // soon as it passes the contrast large bold text needs (3:1).
  const float s = Luminance(surface);
  const float onLight = Contrast(s, Luminance(light));
  return onLight >= 3.0f || onLight >= Contrast(s, Luminance(dark)) ? light : dark;
}

Color BlockLook::InkFor(float health) const { return InkOn(MaterialFor(health).color(), darkInk, lightInk); }

void BlockLook::Paint(Enemy& enemy) const {
  if (enemy.sceneObject().GetComponent<TankAgent>()) return;
  PaintRenderers(*enemy.visualRoot, MaterialFor(enemy.health));
  if (korrin::Label* label = enemy.healthLabel.get()) label->SetColor(InkFor(enemy.health));
}

void BlockLook::OnEnemyHit(Enemy& enemy, const korrin::Ref<PlayerBullet>& bullet, bool killed) {
  if (killed) {
    if (korrin::Label* label = enemy.healthLabel.get()) label->SetColor(deadInk);
    return;
  }
  Paint(enemy);
  // Sparks leave the side the projectile touched, towards the projectile (towards the player's
  // side when no projectile is known).
  const Vec3 centre = enemy.transform().position();
  const PlayerBullet* ball = bullet.get();
  Vec3 towards = ball ? ball->transform().position() - centre : Vec3::back();
  towards.y = 0;
  if (towards.SqrMagnitude() < 1e-8f) towards = Vec3::back();
  towards = towards.Normalized();
  const auto* box = enemy.sceneObject().GetComponent<korrin::BoxCollider>();
  const float half = box ? 0.5f * box->size().x : 0.5f;
  VFXManager::PlayEnemyHit(centre + towards * half, centre + towards * (half + 1));
}
