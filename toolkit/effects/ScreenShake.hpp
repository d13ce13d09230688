#pragma once
// ScreenShake: shakes the camera in three strengths through the camera rig's impulses. Each source
// carries its own impulse shape and strength; the cameras with an impulse listener feel it.
//
// Single instance: a new ScreenShake destroys the older component at its creation. With no
// instance the shakes do nothing; an instance whose source is unset fails on that shake.
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/core/engine.hpp"

class ScreenShake : public korrin::Component {
 public:
  ScreenShake() : Component(Ticks::No) {}

  korrin::Ref<korrin::ImpulseSource> sourceLight;
  korrin::Ref<korrin::ImpulseSource> sourceMedium;
  korrin::Ref<korrin::ImpulseSource> sourceHeavy;

  static inline korrin::Ref<ScreenShake> instance;

  static void LightShake();
  static void MediumShake();
  static void HeavyShake();

  void OnCreate() override;

 private:
  static void Emit(korrin::Ref<korrin::ImpulseSource> ScreenShake::*source);
};
