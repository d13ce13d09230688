#pragma once
// GameInput::Direction: a horizontal and a vertical direction in [-1, 1], from an on-screen
// joystick when the live Direction has one and it is deflected, from the named axes otherwise.
//
// Single instance: a new Direction destroys the older one at its creation. When enabled it takes
// `joystick`, or a joystick on its own object when the field is empty.
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/joystick/joystick.hpp"

namespace GameInput {

class Direction : public korrin::Component {
 public:
  korrin::Ref<korrin::Joystick> joystick;

  static inline korrin::Ref<Direction> instance;
  static inline bool hasVirtualJoystick = false;
  static inline float _horizontal = 0;
  static inline float _vertical = 0;
  static inline std::string HorizontalStr = "Horizontal";
  static inline std::string VerticalStr = "Vertical";

  static float x();
  static float y();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static korrin::Joystick* LiveJoystick();
  // The stick's value when it is deflected, the named axis otherwise; kept in `last`.
  static float Read(float (korrin::Joystick::*stickValue)() const, float& last, const std::string& axis);
};

}  // namespace GameInput
