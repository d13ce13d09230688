/*
 * Turns held axes into single swipes by latching on the first non-zero reading and re-arming when
 * both axes read zero.
 */
#include "input/SwipeWrapper.hpp"

#include "korrin/core/input.hpp"

namespace GameInput {

void SwipeWrapper::OnDeltaVec(korrin::Vec2 delta) {
  if (!enabled()) return;
  for (auto& receiver : OnDelta) {
    if (receiver) receiver(delta);
  }
}

void SwipeWrapper::OnUpdate() {
  const korrin::Input& input = korrin::Input::Current();
  const float h = input.GetAxis(HorizontalStr);
  const float v = input.GetAxis(VerticalStr);
  if (axisInputing) {
    if (h == 0 && v == 0) axisInputing = false;
    return;
  }
  if (h == 0 && v == 0) return;
  axisInputing = true;
  // Length is dropped: a push of (1, 1) goes out as about (0.71, 0.71).
  swipeVector = korrin::Vec2{h, v}.Normalized();
  OnDeltaVec(swipeVector);
}

}  // namespace GameInput
