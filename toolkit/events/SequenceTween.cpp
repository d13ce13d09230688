/*
 * Lays tweens and callbacks on a time line by giving each a start delay computed from the running
 * total.
 */
#include "events/SequenceTween.hpp"

using korrin::TweenDescr;
using korrin::Tweens;

void SequenceTween::AppendTween(TweenDescr t) {
  tweenIDs.push_back(t.id());
  t.setDelay(totalTime);
  // The duration is read here once, so it must be final before the tween is appended.
  lastTweenTime = t.duration();
  totalTime += lastTweenTime;
}

void SequenceTween::JoinTween(TweenDescr t) {
  if (tweenIDs.empty()) return;
  tweenIDs.push_back(t.id());
  t.setDelay(joinTime());
}

void SequenceTween::AddCallback(std::function<void()> callback) {
  tweenIDs.push_back(Tweens::delayedCall(totalTime, std::move(callback)).id());
}

void SequenceTween::JoinCallback(std::function<void()> callback) {
  tweenIDs.push_back(Tweens::delayedCall(joinTime(), std::move(callback)).id());
}

void SequenceTween::AddTime(float time) { totalTime += time; }

// With sections of 1 s and 0.5 s, a time of 2 moves the end from 1.5 to 3.
void SequenceTween::SetLastSectionTime(float time) { totalTime = totalTime - lastTweenTime + time; }

void SequenceTween::Cancel() {
  for (int32_t id : tweenIDs) Tweens::cancel(id);
}
