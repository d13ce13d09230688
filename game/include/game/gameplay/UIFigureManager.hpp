#pragma once
// UIFigureManager: floating figures ("-1") over world points, on the interface canvas it sits on.
//
// PlayDelta copies the label template under the manager, writes "-" and the value, and lets the
// copy rise 50 canvas units in 1 s (easing out) while its text fades out from 0.3 s to 0.9 s; the
// copy goes when it has risen. It pops in, shrinking from a little larger to its own size. Copies
// come from an object pool on the manager's object and go back to it, so a figure shown once the
// pool is warm (a hit, a hurt player) allocates nothing. A figure stays over its world point: it
// is placed again every frame after the camera rig has moved the cameras (a shake included), so it
// never shows where the point was a frame earlier, and the rise is added on top.
//
// Single instance: a new UIFigureManager destroys the older component (not its object) at
// creation; figures already shown play out. The main camera is taken when the manager starts,
// or at the first figure if there was none then.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/label.hpp"

class UIFigureManager : public korrin::Component {
 public:
  UIFigureManager() : Component(Ticks::No) {}

  korrin::Ref<korrin::Label> labelTemplate;  // set per scene: a label on a template
  korrin::Ref<korrin::Camera> mainCam;

  static inline korrin::Ref<UIFigureManager> instance;

  static constexpr float kRise = 50.0f;  // canvas units
  static constexpr float kRiseTime = 1.0f;
  static constexpr float kFadeDelay = 0.3f;
  static constexpr float kFadeTime = 0.6f;
  static constexpr float kPopScale = 1.35f;  // the figure appears this much larger
  static constexpr float kPopTime = 0.18f;   // and shrinks to its own size in this time

  // Shows "-value" over the world point `playPos`.
  static void PlayDelta(korrin::Vec3 playPos, float value);

  // The state of one shown figure, on the copy's object.
  class Figure : public korrin::Component {
   public:
    Figure() : Component(Ticks::No) {}
    korrin::Vec3 worldPoint;
    float rise = 0;
    korrin::Ref<korrin::Camera> camera;
    // Puts the figure at the camera's screen point of worldPoint, raised by `rise`.
    void Place();
  };

  void OnCreate() override;
  void OnStart() override;

 private:
  korrin::ObjectPool& Pool();
  korrin::Ref<korrin::ObjectPool> pool_;
};
