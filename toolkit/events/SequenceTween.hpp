#pragma once
// SequenceTween: a light time line. Tweens and callbacks are laid out by their start delays,
// measured from the moment each was created, and can all be cancelled at once.
//
//   SequenceTween seq;
//   seq.AppendTween(a);    // 1 s: starts at 0
//   seq.JoinTween(b);      // 3 s: starts with a, at 0; the time line still ends at 1
//   seq.AppendTween(c);    // 0.5 s: starts at 1
//   seq.AddCallback(f);    // runs at 1.5
//
// It has no running state of its own: after Cancel() it can be appended to again, from where its
// time line ended.
#include <cstdint>
#include <functional>
#include <vector>

#include "korrin/tween/tweens.hpp"

class SequenceTween {
 public:
  // Every tween and callback placed, in order; never cleared.
  std::vector<int32_t> tweenIDs;
  // Where the next appended tween starts.
  float totalTime = 0;
  // Duration of the most recently appended tween.
  float lastTweenTime = 0;
  // Start of the most recently appended tween.
  float joinTime() const { return totalTime - lastTweenTime; }

  // Starts `t` at the end of the time line, which then ends after it.
  void AppendTween(korrin::TweenDescr t);
  // Starts `t` together with the last appended tween without moving the end of the time line.
  // On an empty time line nothing happens: `t` keeps its own delay and is not recorded.
  void JoinTween(korrin::TweenDescr t);
  // Runs `callback` at the end of the time line (a delayed call tied to no scene object).
  void AddCallback(std::function<void()> callback);
  // Runs `callback` when the last appended tween starts.
  void JoinCallback(std::function<void()> callback);
  // Moves the end of the time line (and the join point) later by `time`.
  void AddTime(float time);
  // Makes the section the last appended tween opened last `time` seconds.
  void SetLastSectionTime(float time);
  // Cancels every placed tween and callback without completion callbacks.
  void Cancel();
};
