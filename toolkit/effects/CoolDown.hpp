#pragma once
// CoolDown: inCD is true from ResetCD() until `duration` seconds later (unscaled time unless
// unscaleTime is cleared) or Cancel(). A ResetCD() while cooling restarts the wait.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"

class CoolDown : public korrin::Component {
 public:
  CoolDown() : Component(Ticks::No) {}

  float duration = 1.0f;
  bool inCD = false;
  bool unscaleTime = true;

  void ResetCD();
  void Cancel();

  // The timer calls into this component: it goes with it, also when its object stays.
  void OnDestroy() override { cdTween.Cancel(); }

 private:
  TweenID cdTween;
};
