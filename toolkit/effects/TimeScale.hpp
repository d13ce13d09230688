#pragma once
// TimeScale: the switch for the engine's global time scale.
//
// Two independent flags stop the game: mainLoopPause (Pause / Recover) and framePause, a hit-stop
// of a number of physics steps (FramePause) that ends by itself on unscaled time. The scale is 0
// while either is set, else exactly 1; the end of a hit-stop therefore does not resume a paused
// main loop. Tween() slows or speeds the game smoothly; its value lasts until the next recompute,
// which also stops that tween, so a running slow motion cannot overwrite a pause.
#include "events/TweenID.hpp"
#include "korrin/tween/tweens.hpp"

class TimeScale {
 public:
  TimeScale() = delete;

  static inline bool framePause = false;
  static inline bool mainLoopPause = false;

  static void Pause();
  static void Recover();
  // Freezes the game for `frame` physics steps of unscaled time, counted from this call (a second
  // call restarts the wait).
  static void FramePause(int frame);
  static void FramePauseRecover();
  static void ResetTimeScale();
  // From the current scale to `to`.
  static korrin::TweenDescr Tween(float to);
  // A 1 s value tween whose every update sets the engine's time scale; linear, on game time, owned
  // by no scene. The caller chains other settings on it. A new one replaces a running one.
  static korrin::TweenDescr Tween(float from, float to);

 private:
  static void UpdateTimeScale();
  static void DelayRecoverFrame(int frame);
  // The handles and flags belong to one engine's tweens and clock; a newer engine starts afresh
  // (an old id could name one of its tweens).
  static void FollowCurrentEngine();

  static inline TweenID framePauseId;
  static inline TweenID scaleTweenId;
  static inline korrin::ObjectId tweenOwner;
};
