#pragma once
// Game-wide event ids, delivered by the tweening library's global dispatcher (see TweenExt::Add
// and TweenExt::Dispatch).
//
// Who dispatches and who listens:
//   CountDownStart     no dispatcher in the game; a count-down label starts on it
//   CountDownEnd       a count-down label at its end; payload: the label's UID (std::string)
//   LevelStart         the first "Confirm" press or axis movement
//   LevelFail          the player's health bar at 0 or below
//   LevelComplete      the enemy manager, every projectile back and no enemy left
//   LevelReset         the back button, when set to do so
//   AllBulletReturned  the projectile at the end of its path
//   TurnStart          the aim input on release, right after the launch
//   TurnEnd            the enemy manager, one second after the enemies advanced
//   PlayerHurt         an attacking enemy reaching the player; payload: its fire power (float)
#include <any>
#include <cstdint>

enum class GameEvent : int32_t {
  CountDownStart = 0,
  CountDownEnd = 1,
  LevelStart = 2,
  LevelFail = 3,
  LevelComplete = 4,
  LevelReset = 5,
  AllBulletReturned = 6,
  TurnStart = 7,
  TurnEnd = 8,
  PlayerHurt = 9,
};

// What a listener with payload receives: the event id and the payload, empty when the event was
// dispatched without one. Valid for the duration of the call only.
struct EventRecord {
  int id;
  const std::any& data;
};
