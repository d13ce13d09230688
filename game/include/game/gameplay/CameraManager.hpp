#pragma once
// CameraManager: moves the camera's transform (or the point a camera rig follows): follows a
// transform with an offset every frame, or jumps or glides to a position.
//
// Single instance: a new CameraManager destroys the older component (not its object) at creation;
// the static calls act on the newest one and stop (MissingReference) when there is none. Following
// a transform that has been destroyed stops each frame's follow with a logged error until Freeze.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"

class CameraManager : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> cameraAgent;  // set per scene
  korrin::Ref<korrin::Transform> followTransform;
  korrin::Vec3 followOffset;
  bool followMode = false;
  TweenID smoothTween;

  static inline korrin::Ref<CameraManager> instance;

  static void Follow(korrin::Transform& body) { Follow(body, korrin::Vec3::zero()); }
  static void Follow(korrin::Transform& body, korrin::Vec3 offset);
  // Stops following (offset back to zero); does nothing when not following.
  static void Freeze();
  static void HardLookAt(korrin::Vec3 pos);
  // Glides to `pos` over `time` s (ease in-out quad), replacing a glide still running.
  static void SmoothLookAt(korrin::Vec3 pos, float time);

  void OnCreate() override;
  void OnUpdate() override;
};
