#pragma once
// KorrinRotateInput: reads the pointer and drives the input phase of a turn.
//
// While enabled, each frame (the first case that applies): a press shows the aim; a hold maps the
// horizontal drag ratio onto the local x of `target` within `targetRangeX`, turns the player to it
// and previews; a release launches and dispatches TurnStart, whose listener disables this
// component until TurnEnd. LevelFail and LevelComplete disable it for good: after LevelFail a
// TurnEnd enables nothing (the enemy phase that brought the player to 0 still ends with one; a
// won level has no enemy phase). Level start and level completion (with the level's score) are
// reported to the analytics log.
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

class KorrinPlayer;

class KorrinRotateInput : public korrin::Component {
 public:
  korrin::Ref<KorrinPlayer> korrinPlayer;
  korrin::Ref<korrin::Transform> target;  // only its local x is changed
  korrin::Vec2 targetRangeX;              // smallest (x) and largest (y) local x of target

  // True once LevelFail came; a later TurnEnd enables nothing.
  bool lost() const { return lost_; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Lose();

  bool lost_ = false;
};
