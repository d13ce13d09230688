#pragma once
// EnemyManager: the registry of the living enemies and the driver of the enemy phase.
//
// At LevelStart it fixes the level's score (enemies x 100) and three stars. At AllBulletReturned:
// no enemy left completes the level (confetti, LevelComplete, no TurnEnd); otherwise Move() lets
// every enemy step, attack or stay, nearest row first, and TurnEnd follows 1 s later. Attackers of
// one phase start 0.1 s apart (NewDelay); stepping enemies start at the delay the attackers before
// them accumulated.
//
// Single instance: a new EnemyManager destroys the older component (not its object) at creation.
// Register / UnRegister with no manager stop (MissingReference). A level without confetti still
// completes.
#include <vector>

#include "korrin/core/engine.hpp"

class Enemy;
class KorrinPlayer;

class EnemyManager : public korrin::Component {
 public:
  EnemyManager() : Component(Ticks::No) {}

  std::vector<korrin::Ref<Enemy>> enemies;         // the living enemies
  korrin::Ref<korrin::SceneObject> confettiNode;  // set per scene

  static inline korrin::Ref<EnemyManager> instance;
  // Start delay of the next enemy-phase animation, seconds.
  static inline float delay = 0;

  static constexpr float kDelayStep = 0.1f;
  static constexpr float kTurnEndDelay = 1.0f;
  static constexpr float kScorePerEnemy = 100;

  static void Register(Enemy& enemy);
  static void UnRegister(Enemy& enemy);
  // The current delay; the next caller gets 0.1 s more.
  static float NewDelay();
  void Move();
  // The first active KorrinPlayer, null when there is none. During Move it is looked up once for
  // the whole phase: the scene's players do not change while its enemies decide.
  static KorrinPlayer* AttackTarget();

  void OnCreate() override;

 private:
  void SortEnemies();
  void OnAllBulletReturned();
  void OnLevelStart();

  bool moving_ = false;
  korrin::Ref<KorrinPlayer> phasePlayer_;  // found during this Move, if asked for
};
