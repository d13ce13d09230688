#pragma once
// SceneEffectBehavior: a one-shot scene effect that plays when it first becomes active and can be
// cloned at a position. A clone plays at once and again when it first becomes active, and then
// destroys itself at the end of its effect (destroyOnComplete is set on it).
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/ease.hpp"

namespace korrin {
class Disc;
}

class SceneEffectBehavior : public korrin::Component {
 public:
  bool destroyOnComplete = false;
  float preview = 0.5f;  // editing-time preview position, 0..1

  // The first instance created while none is registered; cleared when it is destroyed.
  static inline korrin::Ref<SceneEffectBehavior> firstClone;

  virtual void Play() {}
  virtual void Hide() {}

  // A copy of this effect's object at `playPos` with this effect's world rotation; Play() on the
  // copy at once, then its destroyOnComplete is set. Returns the copy's effect.
  SceneEffectBehavior* PlayClone(korrin::Vec3 playPos);

  void OnCreate() override;
  void OnStart() override { Play(); }
  void OnDestroy() override;
};

// Blip: a ring on the vector-shape disc of its object that grows out of nothing, holds, then widens
// outward by its own thickness while thinning to nothing (0.6 s with the defaults).
class Blip : public SceneEffectBehavior {
 public:
  float showDuration = 0.1f;
  float stayDuration = 0.2f;
  float exitDuration = 0.3f;
  float radius = 1;
  float thick = 0.5f;

  // Moves the effect to `playPos`, then plays it.
  void Play(korrin::Vec3 playPos);
  // Only while the game runs: the ring from zero (a running blip starts again), then the exit.
  void Play() override;
  void Disapear();
  // Stops the ring and leaves nothing drawn.
  void Hide() override;

  // Editing-time hooks (nothing while the game runs): the disc at the full ring, or at `preview`.
  void OnRaidusAndThick();
  void OnPreview();

 private:
  korrin::Disc& disc() const;
  TweenID radiusTween;
  TweenID thickTween;
  TweenID exitCall;  // so a replay's ring is not cut short by the earlier run's exit
};

// VisualFocus: a ring on the disc of its object that closes in from radiusRange.x to .y while its
// thickness and alpha run through their ranges (ranges are from x to y).
class VisualFocus : public SceneEffectBehavior {
 public:
  korrin::Vec2 radiusRange{5, 0};
  korrin::Vec2 thickRange{0, 1};
  korrin::Vec2 alphaRange{0, 1};
  korrin::TweenEase easeType = korrin::TweenEase::OutSine;
  float time = 0.5f;

  // Only while the game runs.
  void Play() override;
  // Skips the three tweens to their end.
  void Hide() override;
  // Editing-time: the disc as it stands at `preview` (nothing while the game runs).
  void OnPreview();

 private:
  korrin::Disc& disc() const;
  TweenID colorTween;
  TweenID radiusTween;
  TweenID thickTween;
};
