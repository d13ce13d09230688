/*
 * Routes the three static shake calls to the matching impulse source of the one registered
 * instance.
 */
#include "effects/ScreenShake.hpp"

void ScreenShake::OnCreate() {
  ScreenShake* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

void ScreenShake::Emit(korrin::Ref<korrin::ImpulseSource> ScreenShake::*source) {
  ScreenShake* live = instance.get();
  // An instance already marked for destruction can still be registered, so it is ruled out
  // separately.
  if (!live || live->markedForDestroy()) return;
  (live->*source)->GenerateImpulse();
}

void ScreenShake::LightShake() { Emit(&ScreenShake::sourceLight); }
void ScreenShake::MediumShake() { Emit(&ScreenShake::sourceMedium); }
void ScreenShake::HeavyShake() { Emit(&ScreenShake::sourceHeavy); }
