/*
 * A blink runs on two timers, one flipping the state and one reporting the end, whose ids are kept
 * so that both can be cancelled together.
 */
#include "effects/Flicker.hpp"

#include "events/TweenExt.hpp"

void Flicker::OnStart() { StoreState(); }

void Flicker::OnDestroy() {
  flickerTween.Cancel();
  delayTween.Cancel();
}

void Flicker::Blink() {
  if (resetWhenStart) Reset();
  else if (flickerTween.isTweening()) return;

  // Must follow Reset(), which restores the rest state; captured during an on-phase, the on-state
  // would be taken for rest.
  StoreState();
  if (times <= 0) {
    CallOnComplete();
    return;
  }
  // The flip at the start comes on top of the repeats: times 2 and duration 0.1 give 3 repeats, so
  // flips at 0, 0.1, 0.2 and 0.3.
  TweenExt::setTweenId(TweenExt::Every(*this, duration, [this] { Flip(); })
                           .setRepeat(flickerTimes())
                           .setOnCompleteOnStart()
                           .setIgnoreTimeScale(ignoreTimeScale),
                       flickerTween);
  TweenExt::setTweenId(TweenExt::After(*this, duration * static_cast<float>(flickerTimes()), [this] { CallOnComplete(); }),
                       delayTween);
}

void Flicker::Reset() {
  flickerTween.Cancel();
  delayTween.Cancel();
  stateOn = false;
  UpdateState();
  CallOnComplete();
}

void Flicker::Flip() {
  stateOn = !stateOn;
  UpdateState();
}

void Flicker::CallOnComplete() {
  if (callback) callback();
}
