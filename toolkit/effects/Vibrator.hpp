#pragma once
// Vibrator: shakes its own transform about its local position along the chosen local axes.
//
// Each selected axis swings repeatTimes cycles of shakeInterval with the tweening library's shake
// easing and comes to rest where it started; the axes start one after another, spread over one
// interval (X, Y, Z: 0, 0.02, 0.04 s with all three and the defaults). A Shake() during a shake
// first lands the running one on its end state. An end timer runs one interval after the last
// axis would be done (0.3 s with the defaults).
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/tween/tweens.hpp"

class Vibrator : public korrin::Component {
 public:
  Vibrator() : Component(Ticks::No) {}

  float shakeAmount = 0.2f;     // local units
  float shakeInterval = 0.06f;  // one cycle
  int repeatTimes = 4;
  bool ignoreTimescale = true;
  bool _x = false;
  bool _y = false;
  bool _z = false;

  void Shake();
  // Lands the axis shakes on their end (X, Y, Z) and drops the end timer.
  void Cancel();

  // The end timer calls into this component: it goes with it, also when its object stays (the
  // axis shakes only move the transform and finish on their own).
  void OnDestroy() override { callbackTween.Cancel(); }

 private:
  korrin::TweenDescr ShakeX();
  korrin::TweenDescr ShakeY();
  korrin::TweenDescr ShakeZ();
  korrin::TweenDescr ShakeAxis(korrin::TweenDescr axisTween);
  void UpdateCallback();
  void CompleteCallback() {}
  void UpdateAxisAndIndex();
  // The start delay of the next axis tween; advances idx.
  float newDelay();

  TweenID shakeTweenX;
  TweenID shakeTweenY;
  TweenID shakeTweenZ;
  TweenID callbackTween;
  int idx = 0;
  int axisCount = 0;
};
