#include "events/TweenManualTime.hpp"

#include "korrin/core/time.hpp"
#include "korrin/tween/tweens.hpp"

void TweenManualTime::LazyInit() {
  if (alreadyHaveInstance()) return;
  korrin::SceneObject* go = korrin::SceneObject::Create("~TweenManualTime");
  go->AddComponent<TweenManualTime>();  // registers itself at creation
  go->isStatic = true;
  korrin::KeepAcrossLoads(go);
}

void TweenManualTime::OnCreate() {
  if (alreadyHaveInstance()) {
    korrin::Destroy(this);
    return;
  }
  instance = this;
}

void TweenManualTime::OnStart() { StartRoutine(UpdateTime()); }

// One step of deltaTime per deltaTime of real time. Steps are scheduled on a fixed real-time
// grid rather than "deltaTime after the last step", so the frame spent waiting for the library to
// take a step does not stretch the period.
korrin::Routine TweenManualTime::UpdateTime() {
  using korrin::Time;
  using korrin::Tweens;
  double next = Time::realtimeSinceStartupAsDouble() + deltaTime;
  for (;;) {
    Tweens::setManualDeltaTime(0.0f);
    // Frame times summed in doubles may land a hair below the grid point.
    co_await korrin::WaitUntil{[&next] { return Time::realtimeSinceStartupAsDouble() >= next - 1e-6; }};
    Tweens::setManualDeltaTime(deltaTime);
    next += deltaTime;
    // The next library update takes the step; then the clock stands still again.
    co_await korrin::WaitUntil{[] { return Tweens::hasFinishedThisFrame(); }};
  }
}
