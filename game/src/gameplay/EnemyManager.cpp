/*
 * Keeps the list of living enemies and runs their side of the turn. When all bullets are back, an
 * empty list completes the level; otherwise the enemies act in order of z and TurnEnd follows
 * after a fixed delay. Enemies register themselves on start, and the static calls reach the list
 * through the instance.
 */
#include "game/gameplay/EnemyManager.hpp"

#include <algorithm>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/ui/UIManager.hpp"

using korrin::Ref;

void EnemyManager::OnCreate() {
  EnemyManager* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
  // Room for a large level, so registering and the phase allocate nothing.
  enemies.reserve(256);
  TweenExt::Add(*this, GameEvent::AllBulletReturned, [self = Ref<EnemyManager>(this)] { self->OnAllBulletReturned(); });
  TweenExt::Add(*this, GameEvent::LevelStart, [self = Ref<EnemyManager>(this)] { self->OnLevelStart(); });
}

void EnemyManager::Register(Enemy& enemy) { instance->enemies.push_back(Ref<Enemy>(&enemy)); }

void EnemyManager::UnRegister(Enemy& enemy) {
  // Matches by id, so a reference whose enemy is gone can be compared too, and an enemy not in the
  // list changes nothing.
  auto& list = instance->enemies;
  const korrin::ObjectId id = enemy.id();
  list.erase(std::remove_if(list.begin(), list.end(), [id](const Ref<Enemy>& e) { return e.id() == id; }), list.end());
}

float EnemyManager::NewDelay() {
  const float current = delay;
  delay += kDelayStep;
  return current;
}

void EnemyManager::OnLevelStart() {
  VelkorGUI::UIManager::totalStar = 3;
  // Counts the enemies registered so far, so they must have started before LevelStart is sent.
  VelkorGUI::UIManager::totalScore = static_cast<float>(enemies.size()) * kScorePerEnemy;
}

void EnemyManager::OnAllBulletReturned() {
  if (enemies.empty()) {
    if (korrin::SceneObject* confetti = confettiNode.get()) confetti->SetActive(true);
    TweenExt::Dispatch(*this, GameEvent::LevelComplete);
    return;
  }
  Move();
  TweenExt::After(*this, kTurnEndDelay, [self = Ref<EnemyManager>(this)] {
    if (EnemyManager* m = self.get()) TweenExt::Dispatch(*m, GameEvent::TurnEnd);
  });
}

void EnemyManager::SortEnemies() {
  // Dead references go first, because the comparison below dereferences both sides unchecked.
  enemies.erase(std::remove_if(enemies.begin(), enemies.end(), [](const Ref<Enemy>& e) { return !e.get(); }),
                enemies.end());
  std::sort(enemies.begin(), enemies.end(), [](const Ref<Enemy>& a, const Ref<Enemy>& b) {
    return a->posZ() < b->posZ();
  });
}

void EnemyManager::Move() {
  SortEnemies();
  // Each phase counts from zero: three attackers wait 0, 1 and 2 steps of kDelayStep, and an enemy
  // that moves after them waits 3.
  delay = 0;
  moving_ = true;
  phasePlayer_ = nullptr;
  // The list keeps its entries through the loop: enemies leave it only when their attacks land.
  const size_t count = enemies.size();
  for (size_t i = 0; i < count && i < enemies.size(); ++i) {
    Enemy* enemy = enemies[i].get();
    if (!enemy) continue;
    korrin::Engine::Guard(enemy, "CheckMoveDown", [enemy] { enemy->CheckMoveDown(); });
  }
  moving_ = false;
  phasePlayer_ = nullptr;
}

KorrinPlayer* EnemyManager::AttackTarget() {
  // Each attack would otherwise walk the whole scene.
  EnemyManager* m = instance.get();
  if (!m || !m->moving_) return korrin::FindFirstOfType<KorrinPlayer>();
  // Searched at the first attack of a phase and reused by the others; Move clears it before and
  // after.
  if (!m->phasePlayer_.get()) m->phasePlayer_ = korrin::FindFirstOfType<KorrinPlayer>();
  return m->phasePlayer_.get();
}
