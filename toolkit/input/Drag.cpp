/*
 * Turns pointer drags and axis input into slideRatio, a pair of ratios that MapToRange can stretch
 * onto a range. Both instance() and OnUpdate call Step, and lastStepFrame_ lets only the first
 * call in a frame count. The pointer takes precedence over the horizontal and vertical axes, and
 * those over the shoulder axis.
 */
#include "input/Drag.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/input.hpp"
#include "korrin/core/screen.hpp"

namespace GameInput {

using korrin::Vec2;

Drag* Drag::instance() {
  if (Drag* live = _instance.get()) {
    if (!live->markedForDestroy() && !live->sceneObject().markedForDestroy()) {
      live->Step();  // a read before the instance's own update already sees this frame's input
      return live;
    }
  }
  korrin::SceneObject* go = korrin::SceneObject::Create("~Drag");
  Drag* made = go->AddComponent<Drag>();
  _instance = made;  // also set by OnCreate, unless the object was made inactive
  made->Step();
  return made;
}

void Drag::ResetRatio() {
  Drag* d = instance();
  // instance() has already taken this frame's step, so no later step in this frame overwrites the
  // reset.
  d->slideRatio = {0.5f, 0.5f};
  d->startRatio = {0.5f, 0.5f};
}

float Drag::MapToRange(float ratio, Vec2 range) {
  // Expects range.x <= range.y; a ratio of 0.25 on (10, 20) gives 12.5.
  const float t = std::clamp(ratio, 0.0f, 1.0f);
  const float v = range.x + (range.y - range.x) * t;
  if (v < range.x) return range.x;
  if (v > range.y) return range.y;
  return v;
}

Vec2 Drag::mousePos() const {
  const Vec2 p = korrin::Input::Current().pointerPosition();
  return {p.x, p.y};
}

void Drag::OnCreate() { _instance = this; }

void Drag::OnUpdate() { Step(); }

void Drag::Step() {
  const int64_t frame = korrin::Time::frameCount();
  if (frame == lastStepFrame_) return;
  lastStepFrame_ = frame;

  const korrin::Input& in = korrin::Input::Current();
  bool pointerInUse = in.GetPointer();
  if (in.GetPointerDown()) {
    mouseStartPos = mousePos();
    startRatio = slideRatio;
    pointerInUse = true;
  }
  if (pointerInUse) {
    const float width = static_cast<float>(korrin::Screen::width());
    const Vec2 pos = mousePos();
    // Both axes divide by the width, so equal travel changes both ratios equally: 200 of 1000
    // pixels at moveFactor 1 gives 0.2.
    deltaRatio = {(pos.x - mouseStartPos.x) / width * moveFactor, (pos.y - mouseStartPos.y) / width * moveFactor};
    slideRatio = {std::clamp(startRatio.x + deltaRatio.x, 0.0f, 1.0f),
                  std::clamp(startRatio.y + deltaRatio.y, 0.0f, 1.0f)};
    // Shifts the anchor by what clamping cut off, so reversing at an edge responds at once: 0.9
    // plus 0.3 stops at 1 and moves the anchor to 0.7, and easing back to 0.2 gives 0.9.
    startRatio = {slideRatio.x - deltaRatio.x, slideRatio.y - deltaRatio.y};
    return;
  }

  // The frame's time, also when the first read comes from a fixed step.
  const float dt = static_cast<float>(korrin::Engine::Current().clock().deltaTime);
  axisH = in.GetAxis(HorizontalStr);
  axisV = in.GetAxis(VerticalStr);
  if (axisH != 0 || axisV != 0) {
    startRatio = slideRatio;
    if (axisH != 0) MoveToward(slideRatio.x, axisH, dt);
    if (axisV != 0) MoveToward(slideRatio.y, axisV, dt);
    return;
  }

  axisShoulder = in.GetAxis(ShoulderStr);
  if (axisShoulder != 0) {
    startRatio = slideRatio;
    MoveToward(slideRatio.x, axisShoulder, dt);
  }
}

void Drag::MoveToward(float& component, float axis, float deltaTime) const {
  // Rounds half to even (the current rounding mode): any non-zero axis in [-1, 1] aims at 0 or 1.
  const float target = std::nearbyint((axis + 1.0f) * 0.5f);
  // The axis picks only the direction, so 0.2 moves as fast as 1.
  const float step = keyboardMoveSpeed * deltaTime;
  if (std::fabs(target - component) <= step) component = target;
  else component += target > component ? step : -step;
}

}  // namespace GameInput
