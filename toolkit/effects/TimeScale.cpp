/*
 * Sets the engine's global time scale from two pause flags, or from a tween. The public calls
 * first check that the stored handles and flags belong to the current engine, then change a flag
 * and recompute the scale.
 */
#include "effects/TimeScale.hpp"

#include "events/TweenExt.hpp"
#include "korrin/core/time.hpp"

void TimeScale::FollowCurrentEngine() {
  const korrin::ObjectId owner = korrin::Tweens::defaultObject().id();
  if (owner == tweenOwner) return;
  tweenOwner = owner;
  // The old handles are replaced without being cancelled, since their ids mean nothing to the new
  // engine.
  framePauseId = TweenID();
  scaleTweenId = TweenID();
  framePause = false;
  mainLoopPause = false;
}

void TimeScale::Pause() {
  FollowCurrentEngine();
  mainLoopPause = true;
  UpdateTimeScale();
}

void TimeScale::Recover() {
  FollowCurrentEngine();
  mainLoopPause = false;
  UpdateTimeScale();
}

void TimeScale::FramePause(int frame) {
  FollowCurrentEngine();
  framePause = true;
  UpdateTimeScale();
  DelayRecoverFrame(frame);
}

void TimeScale::FramePauseRecover() {
  FollowCurrentEngine();
  framePause = false;
  UpdateTimeScale();
}

// A hit-stop timer still pending is left to run; it finds its flag already clear and just
// recomputes the scale.
void TimeScale::ResetTimeScale() {
  FollowCurrentEngine();
  framePause = false;
  mainLoopPause = false;
  UpdateTimeScale();
}

korrin::TweenDescr TimeScale::Tween(float to) { return Tween(korrin::Time::timeScale(), to); }

korrin::TweenDescr TimeScale::Tween(float from, float to) {
  FollowCurrentEngine();
  return TweenExt::setTweenId(korrin::Tweens::value(korrin::Tweens::defaultObject(), from, to, 1.0f)
                                  .setOnUpdate([](float value) { korrin::Time::SetTimeScale(value); }),
                              scaleTweenId);
}

void TimeScale::UpdateTimeScale() {
  // Cancelled before the scale is set, or the tween's next update would overwrite it.
  scaleTweenId.Cancel();
  korrin::Time::SetTimeScale(framePause || mainLoopPause ? 0.0f : 1.0f);
}

void TimeScale::DelayRecoverFrame(int frame) {
  // At a fixed step of 0.02 s, 3 frames give a wait of 0.06 s.
  const float delay = korrin::Time::fixedUnscaledDeltaTime() * static_cast<float>(frame);
  // Owned by no scene, so a scene load during the hit-stop does not leave the game frozen.
  TweenExt::setTweenId(korrin::Tweens::delayedCall(delay, [] { FramePauseRecover(); }).setIgnoreTimeScale(),
                       framePauseId);
}
