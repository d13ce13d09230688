#pragma once
// SceneEffectBehavior: a one-shot scene effect that plays when it first becomes active and can be
// cloned at a position. A clone plays at once and again when it first becomes active, and then
// destroys itself at the end of its effect (destroyOnComplete is set on it).
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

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
