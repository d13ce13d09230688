#pragma once
// DollyZoom: keeps the visible width at the camera's target constant while either the field of
// view or the camera distance changes, on a virtual camera of the camera rig (its lens's vertical
// field of view and its framing component's camera distance, both on the same object).
//
//   width = distance * 2 * tan(fieldOfView / 2)
//
// A field of view outside (0, 180) degrees or a distance of 0 or less has no width-keeping
// counterpart (the formula divides by zero or goes negative); such calls change nothing.
#include "korrin/core/engine.hpp"

namespace korrin {
class VirtualCamera;
class FramingTransposer;
}  // namespace korrin

class DollyZoom : public korrin::Component {
 public:
  float fieldOfView = 0;  // degrees
  float distance = 0;
  float width = 5;  // kept constant

  // Takes the camera's current field of view and distance and computes `width` from them.
  void StoreWidth();
  // Sets the field of view, then moves the camera to the distance that keeps `width`.
  void SetFieldOfView(float input);
  // Sets the distance, then the field of view that keeps `width`.
  void SetDistance(float input);

 private:
  korrin::VirtualCamera& virtualCam() const;
  korrin::FramingTransposer& framingTransposer() const;
  float _fieldOfView() const;
  void _setFieldOfView(float degrees);
  float _distance() const;
  void _setDistance(float d);
};
