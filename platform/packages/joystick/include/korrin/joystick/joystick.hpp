#pragma once
// On-screen joystick: an interface widget driven by the pointer inside its area.
//
// Hierarchy: the joystick's own object is the touch area (a rect transform with a graphic that
// takes the pointer; Create makes it a transparent image). Its `background` is the ring the
// stick moves in and `handle` the knob, both interface images, the handle a child of the
// background.
//
// A press inside the area takes the pointer until it is released:
//   Fixed     the background stays where it was placed;
//   Floating  the background jumps to the press (kept inside the area) and goes back to its
//             rest place on release;
//   Dynamic   as Floating, and when the pointer goes beyond the ring the background follows it.
// While pressed, the offset of the pointer from the background's centre, divided by the
// background's radius (half its width) and limited to length 1, is the raw input. A raw input
// shorter than `deadZone` reads 0; longer ones are rescaled so that the edge of the dead zone
// reads 0 and the rim 1. `axis` can lock out one direction. The handle shows the raw input,
// `handleRange` times the radius from the centre. On release both values go back to 0.
//
// The values are read with horizontal() and vertical(), each in [-1, 1]; right and up are
// positive. They change when the event system and the widget see the pointer: the frame of the
// press, then every frame while it is held.
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"
#include "korrin/ui/event_system.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace korrin {

enum class JoystickMode : uint8_t { Fixed, Floating, Dynamic };
enum class JoystickAxis : uint8_t { Both, Horizontal, Vertical };

class Joystick : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Joystick() = default;
  Joystick(const Joystick& other);

  // Builds a joystick under `parent` (a canvas or an element in one): an area of `areaSize`
  // canvas units at `position` (anchored, centre anchors), with a round background of
  // `radius` and a handle of a third of that, both white images the caller may recolour.
  static Joystick* Create(Transform& parent, Vec2 position, Vec2 areaSize, float radius,
                          JoystickMode mode = JoystickMode::Fixed);

  JoystickMode mode = JoystickMode::Fixed;
  JoystickAxis axis = JoystickAxis::Both;
  float deadZone = 0.1f;    // 0..1 of the radius; clamped on use
  float handleRange = 1.0f; // how far the handle travels, in radii
  Ref<RectTransform> background;
  Ref<RectTransform> handle;

  float horizontal() const { return value_.x; }
  float vertical() const { return value_.y; }
  Vec2 direction() const { return value_; }
  // Before the dead zone and the axis lock.
  Vec2 rawInput() const { return raw_; }
  bool pressed() const { return pressed_; }

  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  RectTransform* Area() const;
  void Track(Vec2 screenPoint);
  void Release();
  void PlaceBackground(Vec2 screenPoint);

  Vec2 value_, raw_;
  bool pressed_ = false;
  Vec2 restPosition_;  // background's anchored position at rest
  bool hasRest_ = false;
};

}  // namespace korrin
