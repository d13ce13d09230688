#pragma once
// CardUI: the result card on the win panel. Every time it is enabled (the win panel shown) it
//   1. prints "SCORE {0}" with UIManager::totalScore in its shortest form (SCORE 300, SCORE 250.5);
//   2. lets star i show (StarUI::DelayShow) when i < UIManager::totalStar, and hides the others;
//   3. flies in from two screen heights below to `endPos` (local) in 0.3 s, easing out sine, while
//      it pops: x squashed to 0.4 in 0.02 s (y stretched to keep the area, z locked), then after
//      0.2 s back over 1 s with an elastic ease.
// The pop starts from the scale the card had at creation, so a card shown again before its last
// pop ended still comes back to that scale. A missing score label or star stops that step alone
// (logged); the rest of the card still plays. "Two screen heights" is a distance on screen: the
// offset is converted into the card's parent's units (canvas units on a scaled canvas).
#include <vector>

#include "events/TweenID.hpp"
#include "game/ui/StarUI.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/ui/label.hpp"
#include "motion/ScaleUtil.hpp"

namespace VelkorGUI {

class CardUI : public korrin::Component {
 public:
  CardUI() : Component(Ticks::No) {}

  static constexpr float kFlyTime = 0.3f;
  static constexpr float kSquashX = 0.4f;
  static constexpr float kSquashTime = 0.02f;
  static constexpr float kPopDelay = 0.2f;
  static constexpr float kPopTime = 1.0f;

  korrin::Ref<korrin::Label> scoreLabel;  // set per scene
  std::vector<korrin::Ref<StarUI>> stars;  // set per scene, in display order
  korrin::Vec3 endPos{0, 0, 0};            // set to (0, 0, 0) at creation
  StretchTween scaleTween = StretchTween::LockZ();

  // Where the fly-in starts, in the card's local space: two screen heights straight down.
  korrin::Vec3 FlyInStart() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void UpdateScore();
  void UpdateStars();
  void MoveToEnd();

  TweenID moveTween;
  TweenID squashTween;
  TweenID popTween;
};

}  // namespace VelkorGUI
