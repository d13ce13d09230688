/*
 * Hands out the stored pitch and prepares the following one, with a single timer id tracking the
 * pending fall-back.
 */
#include "effects/RisingPitch.hpp"

#include "events/TweenExt.hpp"
#include "motion/GameUtil.hpp"

float RisingPitch::newPitch() {
  // Saved before IncreasePitch() changes it: with the defaults the first call returns 1.0 and
  // leaves 1.1.
  const float result = pitch;
  korrin::Ref<RisingPitch> self(this);
  auto timer = TweenExt::After(*this, resetDelay, [self] {
                 if (RisingPitch* p = self.get()) p->ResetPitch();
               }).setIgnoreTimeScale();
  TweenExt::setTweenId(timer, pitchRecoverTween);
  IncreasePitch();
  return result;
}

void RisingPitch::IncreasePitch() { pitch = GameUtil::Clamp(pitchRange, pitch + increasement); }
