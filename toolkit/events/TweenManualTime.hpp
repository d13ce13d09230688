#pragma once
// TweenManualTime: the one hidden component that steps the tweening library's manual clock, so
// that tweens marked for stop motion (TweenExt::UseStopMotion) advance in coarse steps: by
// `deltaTime` of tween time once every `deltaTime` of real time, whatever the time scale, and not
// at all in between. Each step is taken by exactly one library update.
//
// LazyInit() makes it on first need: an object "~TweenManualTime", marked static, surviving scene
// loads. A second instance (one placed in a scene, say) removes itself at creation.
#include "korrin/core/engine.hpp"

class TweenManualTime : public korrin::Component {
 public:
  // The stop-motion step and the real-time interval between steps, in seconds.
  static inline float deltaTime = 0.1f;
  // The live instance; not cleared when it goes (it then refers to nothing).
  static inline korrin::Ref<TweenManualTime> instance;

  static void LazyInit();

  void OnCreate() override;
  void OnStart() override;

 private:
  static bool alreadyHaveInstance() { return instance.get() != nullptr; }
  korrin::Routine UpdateTime();
};
