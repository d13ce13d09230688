#pragma once
// JoystickInput: moves a target over the ground plane with the on-screen joystick, relative to
// the main camera's view (the joystick's up is the camera's forward on the ground).
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Joystick;
}

class JoystickInput : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> target;  // set per scene
  float moveSpeed = 1;                    // units per second at full deflection
  // Both taken when first active: the joystick on this object, the main camera's transform. The
  // camera is not looked up again.
  korrin::Ref<korrin::Joystick> joystick;
  korrin::Ref<korrin::Transform> mainCameraTF;

  // The ground directions the stick's vertical and horizontal values move along, for a camera
  // looking along `forward`: g is forward on the ground, s = g x forward (right for a camera
  // looking down, left looking up, zero looking level). Zero vectors where they vanish.
  static void GroundAxes(korrin::Vec3 forward, korrin::Vec3& g, korrin::Vec3& s);

  void OnStart() override;
  void OnUpdate() override;
};
