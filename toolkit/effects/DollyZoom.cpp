/*
 * Ties field of view, distance and width together by one triangle: StoreWidth derives the width
 * from the live camera, and each setter writes one quantity and solves for the other.
 */
#include "effects/DollyZoom.hpp"

#include <cmath>

#include "korrin/camera_rig/virtual_camera.hpp"

namespace {
constexpr float kHalfDegree = 0.008726646f;  // pi / 360: half an angle, in radians
}

korrin::VirtualCamera& DollyZoom::virtualCam() const { return sceneObject().RequireComponent<korrin::VirtualCamera>(); }
korrin::FramingTransposer& DollyZoom::framingTransposer() const {
  return sceneObject().RequireComponent<korrin::FramingTransposer>();
}
float DollyZoom::_fieldOfView() const { return virtualCam().lens.fieldOfView; }
void DollyZoom::_setFieldOfView(float degrees) { virtualCam().lens.fieldOfView = degrees; }
float DollyZoom::_distance() const { return framingTransposer().cameraDistance; }
void DollyZoom::_setDistance(float d) { framingTransposer().cameraDistance = d; }

void DollyZoom::StoreWidth() {
  fieldOfView = _fieldOfView();
  distance = _distance();
  // A distance of 10 at 60 degrees gives 10 * 2 * tan(30 degrees), about 11.55.
  width = distance * 2 * std::tan(fieldOfView * kHalfDegree);
}

void DollyZoom::SetFieldOfView(float input) {
  // The negated test also rejects NaN, for which both comparisons are false.
  if (!(input > 0 && input < 180)) return;
  fieldOfView = input;
  _setFieldOfView(fieldOfView);
  distance = width / (2 * std::tan(fieldOfView * kHalfDegree));
  _setDistance(distance);
}

void DollyZoom::SetDistance(float input) {
  if (!(input > 0)) return;
  distance = input;
  _setDistance(distance);
  // The width formula solved for the angle, then turned into degrees: width 5 at distance 2.5
  // gives 2 * atan(1), which is 90.
  fieldOfView = 2 * std::atan(width / distance * 0.5f) / (2 * kHalfDegree);
  _setFieldOfView(fieldOfView);
}
