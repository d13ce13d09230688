/*
 * Shakes the transform with one repeating tween per selected axis, plus an end timer. Shake()
 * relies on a fixed order: land the old shake, reset the counters, start the axes, then the timer,
 * because each newDelay() call advances the shared index.
 */
#include "effects/Vibrator.hpp"

#include "events/TweenExt.hpp"

void Vibrator::Shake() {
  // The axis tweens take their target from the current local position, so the running shake must
  // be at rest first or the new one would drift.
  Cancel();
  UpdateAxisAndIndex();
  if (_x) TweenExt::setTweenId(ShakeX(), shakeTweenX);
  if (_y) TweenExt::setTweenId(ShakeY(), shakeTweenY);
  if (_z) TweenExt::setTweenId(ShakeZ(), shakeTweenZ);
  UpdateCallback();
}

void Vibrator::Cancel() {
  shakeTweenX.SkipToEnd();
  shakeTweenY.SkipToEnd();
  shakeTweenZ.SkipToEnd();
  callbackTween.Cancel();
}

korrin::TweenDescr Vibrator::ShakeX() {
  korrin::Transform& t = transform();
  return ShakeAxis(TweenExt::TweenLocalPosX(t, t.localPosition().x + shakeAmount, shakeInterval));
}

korrin::TweenDescr Vibrator::ShakeY() {
  korrin::Transform& t = transform();
  return ShakeAxis(TweenExt::TweenLocalPosY(t, t.localPosition().y + shakeAmount, shakeInterval));
}

korrin::TweenDescr Vibrator::ShakeZ() {
  korrin::Transform& t = transform();
  return ShakeAxis(TweenExt::TweenLocalPosZ(t, t.localPosition().z + shakeAmount, shakeInterval));
}

korrin::TweenDescr Vibrator::ShakeAxis(korrin::TweenDescr axisTween) {
  return axisTween.setIgnoreTimeScale(ignoreTimescale)
      .setEase(korrin::TweenEase::Shake)
      .setRepeat(repeatTimes)
      .setDelay(newDelay());
}

void Vibrator::UpdateCallback() {
  // This newDelay() call follows those of the axes, so idx equals axisCount and it yields one
  // whole interval: 0.06 * 4 + 0.06 = 0.3 s.
  const float delay = shakeInterval * static_cast<float>(repeatTimes) + newDelay();
  TweenExt::setTweenId(TweenExt::After(*this, delay, [this] { CompleteCallback(); }).setIgnoreTimeScale(ignoreTimescale),
                       callbackTween);
}

void Vibrator::UpdateAxisAndIndex() {
  axisCount = static_cast<int>(_x) + static_cast<int>(_y) + static_cast<int>(_z);
  idx = 0;
}

float Vibrator::newDelay() {
  // No axis selected: nothing to spread (and no 0 / 0 for the end timer's delay).
  const float delay =
      axisCount > 0 ? shakeInterval * static_cast<float>(idx) / static_cast<float>(axisCount) : 0.0f;
  ++idx;
  return delay;
}
