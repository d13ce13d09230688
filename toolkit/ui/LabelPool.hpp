#pragma once
// LabelPool: TweenLabel copies handed out from an object pool and returned when their life cycle
// ends.
//
//   LabelPool::Show({0, 2, 0}, "+10");   // a label enters at that world point, then goes back
//
// `pool` is an ObjectPool whose template carries a TweenLabel (on the template's root). Copies are
// spawned as children of the LabelPool's object with despawnOnComplete set. For labels at points
// in the scene make the template a world-space canvas (Canvas::CreateWorldSpace, faceCamera on):
// its text is then drawn at the point through the camera of the frame being drawn. For labels on
// the interface put the LabelPool under a screen-space canvas; positions are then screen pixels.
//
// Single instance: a new LabelPool destroys the older component (not its object) at creation.
// When first active it deactivates the template object (a template placed in the scene hides).
// The static calls do nothing while there is no live pool.
#include <string_view>

#include "korrin/core/engine.hpp"
#include "korrin/pool/object_pool.hpp"

class TweenLabel;

class LabelPool : public korrin::Component {
 public:
  LabelPool() : Component(Ticks::No) {}

  korrin::Ref<korrin::ObjectPool> pool;  // set per scene

  static inline korrin::Ref<LabelPool> instance;

  // A label spawned (active, its life cycle started) under the pool's object with
  // despawnOnComplete set; null without a live pool or when the object pool refuses.
  static TweenLabel* GetLabel();
  // Spawns a label, places it at the world `position` (its new origin) and sets its text.
  static void Show(korrin::Vec3 position, std::string_view showString);
  // Returns the label's object to the pool it came from, at once.
  static void Despawn(korrin::SceneObject& labelGO);

  void OnCreate() override;

 private:
  TweenLabel* Spawn();
  // Shows the template's own text at the pool's position (a check from a button).
  void Show();
};
