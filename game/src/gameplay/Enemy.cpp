/*
 * Runs an enemy from its registration with EnemyManager to its removal, along two paths. A bullet
 * goes through Hit, which lowers the health, refreshes layer and label, starts the death or the
 * shake, and tells the listeners. In the manager's move phase CheckMoveDown probes the space
 * ahead, then steps, attacks or stays put. Steps are tweens that outlast the call, so a later
 * phase first finishes one that is still running. The listener table is shared by all enemies.
 */
#include "game/gameplay/Enemy.hpp"

#include <array>

#include "effects/Flicker.hpp"
#include "effects/Vibrator.hpp"
#include "events/TweenExt.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/probes/RayCast.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "korrin/core/log.hpp"
#include "korrin/render/renderer.hpp"
#include "motion/GameUtil.hpp"
#include "ui/NumberText.hpp"

using korrin::Ref;
using korrin::TweenEase;
using korrin::Vec3;

namespace {
// A place is live while its owner still resolves. The listener pointer is raw, so it is called
// only after that check, and the listener must live as long as its owner.
struct HitListenerPlace {
  Ref<korrin::Component> owner;
  EnemyHitListener* listener = nullptr;
};
std::array<HitListenerPlace, Enemy::kMaxHitListeners> hitListeners_;
}  // namespace

float Enemy::posZ() const { return transform().position().z; }

void Enemy::OnStart() {
  EnemyManager::Register(*this);
  CheckLayerByHealth();
  UpdateHealthLabel();
}

void Enemy::OnDestroy() {
  // The manager may be gone first, and UnRegister dereferences the instance. After a death or a
  // landed attack the enemy has already left the list, and this second call removes nothing.
  if (EnemyManager::instance.get()) EnemyManager::UnRegister(*this);
}

// Health 2 gives layer 3, while health 1 gives layer 0, so the layer changes when one more hit
// will kill.
void Enemy::CheckLayerByHealth() { sceneObject().SetLayer(health > 1 ? 3 : 0); }

void Enemy::UpdateHealthLabel() { NumberText::SetText(*healthLabel, health); }

void Enemy::Hit(Ref<PlayerBullet> bullet) {
  health -= 1;
  UIFigureManager::PlayDelta(transform().position(), 1);
  CheckLayerByHealth();
  UpdateHealthLabel();
  const bool killed = health <= 0;
  if (killed) {
    Dead(bullet);
    VFXManager::PlayEnemyDead(transform().position());
  } else {
    Shake();
  }
  // Told last, so listeners read the lowered health. A killed enemy still exists here, because
  // Dead only schedules its removal after kRemoveDelay.
  TellHitListeners(bullet, killed);
}

bool Enemy::AddHitListener(korrin::Component& owner, EnemyHitListener& listener) {
  HitListenerPlace* free = nullptr;
  for (HitListenerPlace& p : hitListeners_) {
    const bool live = p.owner.get() != nullptr;
    // The scan goes on past a free place, since the same listener may sit in a later one;
    // registering it twice succeeds without using a second place.
    if (live && p.listener == &listener) return true;
    if (!live && !free) free = &p;
  }
  if (!free) {
    const std::string_view name = owner.DisplayName();
    korrin::log::Error("Enemy.AddHitListener on '%.*s': all %d places hold live listeners", static_cast<int>(name.size()),
                       name.data(), kMaxHitListeners);
    return false;
  }
  free->owner = &owner;
  free->listener = &listener;
  return true;
}

void Enemy::RemoveHitListener(const EnemyHitListener& listener) {
  for (HitListenerPlace& p : hitListeners_)
    if (p.listener == &listener) p = HitListenerPlace{};
}

void Enemy::TellHitListeners(const Ref<PlayerBullet>& bullet, bool killed) {
  // A listener's own failure stops only that listener.
  const Ref<Enemy> self(this);
  for (HitListenerPlace& p : hitListeners_) {
    korrin::Component* owner = p.owner.get();
    if (!owner || owner->markedForDestroy()) continue;
    EnemyHitListener* listener = p.listener;
    korrin::Engine::Guard(owner, "OnEnemyHit", [&] {
      // Looked up again for each listener, because an earlier one may have destroyed the enemy.
      if (Enemy* e = self.get()) listener->OnEnemyHit(*e, bullet, killed);
    });
  }
}

void Enemy::Shake() {
  hitFlicker->Blink();
  vibrator->Shake();
}

void Enemy::Dead(Ref<PlayerBullet>) {
  korrin::Transform& tf = transform();
  tf.SetPosition(tf.position() + Vec3::up());
  korrin::RigidBody& body = rigidbody();
  GameUtil::UnFreeze(body);
  body.AddForce(Vec3::up() * explodeForce, korrin::ForceMode::VelocityChange);
  body.AddTorque(Vec3::left() * explodeTorque, korrin::ForceMode::Impulse);
  // Leaves the list at once rather than after kRemoveDelay, so a dying enemy neither moves in the
  // next phase nor holds back the end of the level.
  EnemyManager::UnRegister(*this);
  GreyOut(*visualRoot);
  korrin::Destroy(&sceneObject(), kRemoveDelay);
}

void Enemy::GreyOut(korrin::Transform& inputTF) {
  // Renderers without material slots (the number's own text renderer draws with its own material)
  // have nothing to grey, and giving them a slot would allocate at every death.
  if (auto* r = inputTF.sceneObject().GetComponent<korrin::Renderer>(); r && r->materialCount() > 0)
    r->SetSharedMaterial(greyMat.get());
  for (korrin::Transform* child : inputTF.children()) GreyOut(*child);
}

void Enemy::FinishStep() {
  if (!moveTween.isTweening()) return;
  hopTween.SkipToEnd();
  moveTween.SkipToEnd();
  collider().SetEnabled(true);
}

void Enemy::CheckMoveDown() {
  if (attacking_) return;
  // The probe must start from where the last step ends; cast in mid-step, it would test the wrong
  // place and MoveDown would aim at a wrong z. Anything ahead other than the player leaves the
  // enemy where it is.
  FinishStep();
  RayCast& probe = *rayCast;
  if (probe.CastOne(probe.transform().position(), Vec3::down()) == 0) {
    MoveDown();
  } else if (const korrin::Transform* hit = probe.hitResult[0].transform.get();
             hit && hit->sceneObject().CompareTag("Player")) {
    AttackPlayer();
  }
}

void Enemy::MoveDown() {
  collider().SetEnabled(false);
  // Reads the shared delay without advancing it, so enemies that step after the same number of
  // attacks start together.
  const float d = EnemyManager::delay;
  korrin::Transform& tf = transform();
  TweenExt::setTweenId(
      TweenExt::TweenPosByY(tf, kStepHop, kHopLegTime).setLoopPingPong(1).setEase(TweenEase::OutSine).setDelay(d),
      hopTween);
  TweenExt::setTweenId(TweenExt::TweenPosZ(tf, rayCast->transform().position().z, kMoveTime)
                           .setDelay(d)
                           .setOnComplete([self = Ref<Enemy>(this)] {
                             if (Enemy* e = self.get()) e->collider().SetEnabled(true);
                           }),
                       moveTween);
}

void Enemy::AttackPlayer() {
  collider().SetEnabled(false);
  KorrinPlayer* player = EnemyManager::AttackTarget();
  if (!player)
    throw korrin::MissingReference("Enemy on '" + std::string(DisplayName()) + "': no KorrinPlayer in the scene");
  attacking_ = true;
  // Takes the current delay and raises it by kDelayStep, so attacks start one after another.
  const float d = EnemyManager::NewDelay();
  const Vec3 target = player->transform().position();
  korrin::Transform& tf = transform();
  TweenExt::setTweenId(
      TweenExt::TweenPosByY(tf, kAttackHop, kHopLegTime).setLoopPingPong(1).setEase(TweenEase::OutSine).setDelay(d),
      hopTween);
  TweenExt::setTweenId(TweenExt::TweenPosX(tf, target.x, kMoveTime).setDelay(d), moveXTween);
  TweenExt::setTweenId(TweenExt::TweenPosZ(tf, target.z, kMoveTime).setDelay(d).setOnComplete([self = Ref<Enemy>(this)] {
    Enemy* e = self.get();
    if (!e) return;
    // Unregistered before the event goes out, so handlers of PlayerHurt find a list without this
    // enemy.
    if (EnemyManager::instance.get()) EnemyManager::UnRegister(*e);
    TweenExt::Dispatch(*e, GameEvent::PlayerHurt, e->firePower);
    korrin::Destroy(&e->sceneObject());
  }),
                       moveTween);
}
