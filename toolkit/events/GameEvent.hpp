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
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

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

// A payload of another type than the listener reads: stops the listener, and the dispatcher's
// guard logs the message (the event and both types).
class EventPayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a listener with payload receives: the event id and a copy of the payload, empty when the
// event was dispatched without one. A plain value: it may be kept after the dispatch.
struct EventRecord {
  int id = 0;
  std::any data;

  // The payload as T, the one way listeners read it. An int serves where a float is expected; any
  // other type, or no payload, throws EventPayloadError.
  template <class T>
  T Read() const {
    if (const T* v = std::any_cast<T>(&data)) return *v;
    if constexpr (std::is_same_v<T, float>) {
      if (const int* i = std::any_cast<int>(&data)) return static_cast<float>(*i);
    }
    ThrowMismatch(id, data, typeid(T));
  }

  // "PlayerHurt" for the game's ids, "event 12" for the others.
  static std::string EventName(int id);

 private:
  [[noreturn]] static void ThrowMismatch(int id, const std::any& held, const std::type_info& wanted);
};
