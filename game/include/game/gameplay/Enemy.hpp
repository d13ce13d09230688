#pragma once
// Enemy: a numbered block. Each hit of the projectile costs it one point and shows a "-1" figure;
// at zero it is thrown up, greyed out and removed 1.5 s later. In the enemy phase it looks one row
// ahead (its look-ahead probe, straight down) and steps forward, attacks the player's row, or stays.
//
// The block's object carries the Enemy, a rigid body frozen by the scene, a collider and the tag
// "Enemy". Its physics layer is 3 above one point and 0 on its last, set when it starts and after
// every hit. It registers with the EnemyManager when it starts and leaves the manager's list when
// it dies, when its attack lands, or when it is destroyed in any other way (so a block removed by
// scene code never keeps a level from completing).
//
// A step or an attack switches the collider off at once, so the block behind sees the cell free
// in the same phase. An enemy whose attack is under way takes no part in a later phase, and one
// still stepping finishes its step first, so no block attacks twice or stops between two cells.
//
// Scene-wide listeners (the blocks' look, the sounds) hear every hit once it is counted: after the
// health, layer and label changed and, at zero, after the block died. They are kept by id in a
// small fixed table, so a hit allocates nothing; a gone listener's place is taken by the next.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/material.hpp"
#include "korrin/ui/label.hpp"

class Flicker;
class PlayerBullet;
class RayCast;
class Vibrator;

class Enemy;

class EnemyHitListener {
 public:
  // `killed`: this hit took the block to zero or below (it may be hit again while it falls).
  virtual void OnEnemyHit(Enemy& enemy, const korrin::Ref<PlayerBullet>& bullet, bool killed) = 0;

 protected:
  ~EnemyHitListener() = default;
};

class Enemy : public korrin::Component {
 public:
  Enemy() : Component(Ticks::No) {}

  korrin::Ref<korrin::Transform> visualRoot;  // set per scene: root of the visible parts
  float health = 0;                           // set per scene: hits left
  korrin::Ref<Vibrator> vibrator;             // set per scene
  korrin::Ref<RayCast> rayCast;               // set per scene: the look-ahead probe, one row ahead
  korrin::Ref<Flicker> hitFlicker;            // set per scene
  korrin::Ref<korrin::Label> healthLabel;     // set per scene
  float firePower = 1;
  float explodeForce = 20;     // upward speed change at death, units per second
  float explodeTorque = 10000;  // torque impulse at death, about the world's -x axis
  korrin::Ref<korrin::Material> greyMat;  // set per scene

  static constexpr float kStepHop = 0.5f;
  static constexpr float kAttackHop = 2.0f;
  static constexpr float kHopLegTime = 0.2f;
  static constexpr float kMoveTime = 0.4f;
  static constexpr float kRemoveDelay = 1.5f;

  korrin::RigidBody& rigidbody() const { return sceneObject().RequireComponent<korrin::RigidBody>(); }
  korrin::Collider& collider() const { return sceneObject().RequireComponent<korrin::Collider>(); }
  float posZ() const;

  // One point of damage; the projectile is not used.
  void Hit(korrin::Ref<PlayerBullet> bullet = {});
  void CheckMoveDown();
  void MoveDown();
  void AttackPlayer();
  void Shake();
  bool CheckDamageToDeath(float damage) const { return health - damage <= 0; }

  bool isAttacking() const { return attacking_; }

  static constexpr int kMaxHitListeners = 8;
  // `owner` is the listener's own component: the listener is heard while it exists. Adding one
  // twice keeps one place; false (and an error line) when every place holds a live listener.
  static bool AddHitListener(korrin::Component& owner, EnemyHitListener& listener);
  static void RemoveHitListener(const EnemyHitListener& listener);

  void OnStart() override;
  void OnDestroy() override;

 private:
  void Dead(korrin::Ref<PlayerBullet> bullet);
  void GreyOut(korrin::Transform& inputTF);
  void CheckLayerByHealth();
  void UpdateHealthLabel();
  // Lands a step still under way (its target cell reached, collider back on).
  void FinishStep();
  void TellHitListeners(const korrin::Ref<PlayerBullet>& bullet, bool killed);

  TweenID hopTween;
  TweenID moveTween;   // z of a step or an attack
  TweenID moveXTween;  // x of an attack
  bool attacking_ = false;
};
