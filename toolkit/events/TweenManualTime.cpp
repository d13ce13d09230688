#include "events/TweenManualTime.hpp"

#include <cmath>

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
// take a step does not stretch the period. Grid points missed in a long frame or while the app was
// suspended are dropped, not caught up: one step is taken for the gap and the clock goes on at the
// next grid point, so a stop-motion animation never rushes through a burst of steps.
korrin::Routine TweenManualTime::UpdateTime() {
  using korrin::Time;
  using korrin::Tweens;
  // Frame times summed in doubles may land a hair below the grid point.
  constexpr double kEps = 1e-6;
  double next = Time::realtimeSinceStartupAsDouble() + deltaTime;
  for (;;) {
    Tweens::setManualDeltaTime(0.0f);
    co_await korrin::WaitUntil{[&next] { return Time::realtimeSinceStartupAsDouble() >= next - kEps; }};
    const double step = deltaTime;
    Tweens::setManualDeltaTime(static_cast<float>(step));
    next += step;
    const double behind = Time::realtimeSinceStartupAsDouble() - (next - kEps);
    if (behind >= 0 && step > 0) next += (std::floor(behind / step) + 1) * step;
    // The next library update takes the step; then the clock stands still again.
    co_await korrin::WaitUntil{[] { return Tweens::hasFinishedThisFrame(); }};
  }
}
