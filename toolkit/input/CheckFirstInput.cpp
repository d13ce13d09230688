/*
 * Polls the input on each update until the first hit disables the component.
 */
#include "input/CheckFirstInput.hpp"

#include "events/TweenExt.hpp"
#include "input/Button.hpp"
#include "korrin/core/input.hpp"

void CheckFirstInput::OnUpdate() {
  const korrin::Input& in = korrin::Input::Current();
  if (GameInput::Button::Fire() || in.GetAxis(ShoulderStr) != 0 || in.GetAxis(HorizontalStr) != 0 ||
      in.GetAxis(VerticalStr) != 0) {
    Trigger();
  }
}

void CheckFirstInput::Trigger() {
  // Switched off before the dispatch, so a listener run inside it already finds this component
  // disabled.
  SetEnabled(false);
  TweenExt::Dispatch(*this, GameEvent::LevelStart);
}
