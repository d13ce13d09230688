/*
 * Raises a flag and leaves one timer to lower it again through Cancel().
 */
#include "effects/CoolDown.hpp"

#include "events/TweenExt.hpp"

void CoolDown::ResetCD() {
  inCD = true;
  TweenExt::setTweenId(TweenExt::After(*this, duration, [this] { Cancel(); }).setIgnoreTimeScale(unscaleTime), cdTween);
}

void CoolDown::Cancel() {
  cdTween.Cancel();
  inCD = false;
}
