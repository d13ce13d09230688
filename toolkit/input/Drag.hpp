#pragma once
// GameInput::Drag: a two-dimensional ratio in the unit square that the player slides by dragging
// the pointer, by holding the "Horizontal" / "Vertical" axes, or by holding "Shoulder" (x only).
//
// One source per frame, tried in this order: the pointer (pressed this frame, or held), the two
// axes, the shoulder axis. A drag moves the ratio by moveFactor per screen width of pointer travel
// (both components measured against the width); an axis moves it towards 0 or 1 at
// keyboardMoveSpeed per second. A drag pushed beyond an edge moves its start point along, so
// dragging back leaves the edge at once.
//
// Single instance: the newest Drag becomes _instance at its creation (older ones are left alone).
// The static members create one on demand, "~Drag" at the world origin of the current scene, and
// step it at once. Every read steps the live instance when it has not stepped in this frame yet, so
// a reader sees this frame's input whatever the update order. A Drag made on demand
// while the pointer is already held starts that drag from (0, 0): a scene that wants its first
// drag to continue smoothly holds a Drag of its own from the start.
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace GameInput {

class Drag : public korrin::Component {
 public:
  float moveFactor = 1.8f;
  float keyboardMoveSpeed = 2.0f;
  korrin::Vec2 slideRatio{0.5f, 0.5f};
  korrin::Vec2 mouseStartPos{0, 0};
  korrin::Vec2 startRatio{0, 0};
  korrin::Vec2 deltaRatio{0, 0};
  float axisH = 0;
  float axisV = 0;
  float axisShoulder = 0;

  static inline korrin::Ref<Drag> _instance;
  static inline std::string HorizontalStr = "Horizontal";
  static inline std::string VerticalStr = "Vertical";
  static inline std::string ShoulderStr = "Shoulder";

  // The live instance, made when there is none (or it is being destroyed).
  static Drag* instance();
  static korrin::Vec2 ratio() { return instance()->slideRatio; }
  static float x() { return instance()->slideRatio.x; }
  static float y() { return instance()->slideRatio.y; }
  // The ratio mapped onto (low, high), kept inside [range.x, range.y].
  static float GetX(korrin::Vec2 range) { return MapToRange(x(), range); }
  static float GetY(korrin::Vec2 range) { return MapToRange(y(), range); }
  static void SetMoveFactor(float value) { instance()->moveFactor = value; }
  // Back to the middle: slideRatio and startRatio (0.5, 0.5).
  static void ResetRatio();
  static float MapToRange(float ratio, korrin::Vec2 range);

  // The pointer's position in pixels.
  korrin::Vec2 mousePos() const;

  void OnCreate() override;
  void OnUpdate() override;

 private:
  // The per-frame step; runs at most once per frame (from the update or from the first read).
  void Step();
  void MoveToward(float& component, float axis, float deltaTime) const;

  int64_t lastStepFrame_ = -1;
};

}  // namespace GameInput
