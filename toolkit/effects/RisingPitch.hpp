#pragma once
// RisingPitch: each play a step higher, up to a ceiling; after `resetDelay` seconds of real time
// without a play the pitch falls back to its floor. With the defaults, plays less than a second
// apart use 1.0, 1.1, ... 2.0 and then stay at 2.0.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

class RisingPitch : public korrin::Component {
 public:
  korrin::Vec2 pitchRange{1, 2};  // x floor, y ceiling
  float increasement = 0.1f;
  float resetDelay = 1;

  // The pitch to use now; prepares the next one and restarts the fall-back timer.
  float newPitch();
  float currentPitch() const { return pitch; }

  void OnStart() override { ResetPitch(); }

 private:
  void ResetPitch() { pitch = pitchRange.x; }
  void IncreasePitch();

  float pitch = 1;
  TweenID pitchRecoverTween;
};
