#pragma once
// Flicker: blinks something a set number of times and leaves it as it was.
//
// Blink() captures the rest state, then flips the state every `duration` seconds, starting at
// once: 2 * times flips, `times` on-phases each `duration` long, ending in the rest state. The
// callback follows (2 * times - 1) * duration seconds of game time after the start. A Blink()
// while one runs is ignored, unless resetWhenStart is set: then the running blink is reset (its
// callback runs) and a new one starts. Subclasses say what the on-state is.
//
// A times of 0 or less blinks nothing: the state is left at rest and the callback runs at once,
// so a caller waiting for it is never left hanging (the timer would otherwise repeat for ever).
#include <functional>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"

class Flicker : public korrin::Component {
 public:
  float duration = 0.1f;  // between two flips
  int times = 2;          // on-phases per blink
  bool resetWhenStart = false;
  bool ignoreTimeScale = false;  // the flips run on unscaled time
  // Run when a blink completes or is reset.
  std::function<void()> callback;
  bool stateOn = false;

  int flickerTimes() const { return 2 * times - 1; }

  void Blink();
  // Stops a blink at once: back to the rest state, then the callback.
  void Reset();

  void OnStart() override;
  // The timers call into this component: they go with it, also when its object stays.
  void OnDestroy() override;

 protected:
  // Captures the rest state.
  virtual void StoreState() {}
  // Applies the state stateOn names.
  virtual void UpdateState() {}

 private:
  void Flip();
  void CallOnComplete();

  TweenID flickerTween;
  TweenID delayTween;
};
