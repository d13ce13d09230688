#pragma once
// CountDownLabel: puts a list of strings on a label one per second ("3", "2", "1") and dispatches
// a game event with the last one.
//
// With N strings, string k shows k seconds after StartCountDown, `endEvent` is dispatched (payload:
// `UID`, a std::string) together with the last string at N - 1 seconds, and the label is cleared
// at N seconds. A new StartCountDown starts over. An empty list starts nothing (a running
// count-down is stopped): nothing shows and `endEvent` never comes.
//
// With a non-empty `UID` the label starts on every `startEvent` (registered at creation, so set
// `UID` with AddComponentWith or in the scene); with an empty one only StartCountDown starts it.
#include <cstdint>
#include <string>
#include <vector>

#include "events/GameEvent.hpp"
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/ui/label.hpp"

class CountDownLabel : public korrin::Component {
 public:
  CountDownLabel() : Component(Ticks::No) {}

  static constexpr float kStep = 1.0f;

  korrin::Ref<korrin::Label> label;  // set per scene
  std::vector<std::string> stringList;  // set per scene
  std::string UID;
  GameEvent startEvent = GameEvent::CountDownStart;
  GameEvent endEvent = GameEvent::CountDownEnd;
  int32_t index = 0;
  TweenID countDownTween;

  void StartCountDown();

  void OnCreate() override;
  void OnDestroy() override { countDownTween.Cancel(); }

 private:
  void ShowStep();
  void EndStep();
};
