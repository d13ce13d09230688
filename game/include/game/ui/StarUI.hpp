#pragma once
// StarUI: one star of the result card. Hidden it has scale 0; DelayShow hides it and, `showDelay`
// seconds later, makes it grow to scale 1 while it spins one turn about its z axis, both in 0.4 s.
//
// Hide stops whatever the star was doing: a show still waiting for its delay is dropped and a
// spin or growth under way ends, the star back at scale 0 and its first rotation. So a card shown
// again, or with fewer stars earned, never shows a star left over from the last showing.
#include <optional>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace VelkorGUI {

class StarUI : public korrin::Component {
 public:
  StarUI() : Component(Ticks::No) {}

  static constexpr float kShowTime = 0.4f;

  korrin::Ref<korrin::Transform> starCore;  // set per scene: the image that grows and spins
  float showDelay = 0.7f;

  // Scale 0 at once; a pending show and the show's tweens stop.
  void Hide();
  // Hide, then Show after showDelay seconds of game time.
  void DelayShow();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Show();

  TweenID delayTween;
  TweenID spinTween;
  TweenID scaleTween;
  std::optional<korrin::Quat> restRotation;  // starCore's, at the first hide
};

}  // namespace VelkorGUI
