#include "input/Direction.hpp"

#include "korrin/core/input.hpp"

namespace GameInput {

korrin::Joystick* Direction::LiveJoystick() {
  if (!hasVirtualJoystick) return nullptr;
  Direction* live = instance.get();
  return live ? live->joystick.get() : nullptr;
}

float Direction::Read(float (korrin::Joystick::*stickValue)() const, float& last, const std::string& axis) {
  if (korrin::Joystick* j = LiveJoystick()) {
    last = (j->*stickValue)();
    if (last != 0) return last;
  }
  last = korrin::Input::Current().GetAxis(axis);
  return last;
}

float Direction::x() { return Read(&korrin::Joystick::horizontal, _horizontal, HorizontalStr); }
float Direction::y() { return Read(&korrin::Joystick::vertical, _vertical, VerticalStr); }

void Direction::OnCreate() {
  Direction* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

void Direction::OnEnable() {
  if (!joystick) joystick = GetComponent<korrin::Joystick>();
  if (instance.get() == this && joystick) hasVirtualJoystick = true;
}

void Direction::OnDisable() {
  // The older instance is disabled at the end of the frame it was replaced in, after the newer
  // one was enabled: only the live instance speaks for the flag.
  Direction* live = instance.get();
  if (live == this || live == nullptr || live->markedForDestroy()) hasVirtualJoystick = false;
}

}  // namespace GameInput
