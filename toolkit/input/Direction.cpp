#include "input/Direction.hpp"

#include "korrin/core/input.hpp"

namespace GameInput {

korrin::Joystick* Direction::LiveJoystick() {
  if (!hasVirtualJoystick) return nullptr;
  Direction* live = instance.get();
  return live ? live->joystick.get() : nullptr;
}

float Direction::x() {
  if (korrin::Joystick* j = LiveJoystick()) {
    _horizontal = j->horizontal();
    if (_horizontal != 0) return _horizontal;
  }
  _horizontal = korrin::Input::Current().GetAxis(HorizontalStr);
  return _horizontal;
}

float Direction::y() {
  if (korrin::Joystick* j = LiveJoystick()) {
    _vertical = j->vertical();
    if (_vertical != 0) return _vertical;
  }
  _vertical = korrin::Input::Current().GetAxis(VerticalStr);
  return _vertical;
}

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
