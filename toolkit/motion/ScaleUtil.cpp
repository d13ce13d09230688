/*
 * Works out scales that keep their volume when one axis is set, and holds the binding and lock
 * rules of StretchTween. The factor versions turn their factor into a target value and hand over
 * to the matching target version, which does the checks and the arithmetic. Small helpers
 * translate axis modes into component indices and reject modes of the other kind.
 */
#include "motion/ScaleUtil.hpp"

#include <cmath>

using korrin::Vec3;
using Axis = StretchTween::Axis;

namespace {

// Primary, compensating and unchanged axis of a two-axis mode.
struct Axes2D {
  int primary, compensating, kept;
};

bool Axes2DOf(Axis axis, Axes2D& out) {
  switch (axis) {
    case Axis::XY: out = {0, 1, 2}; return true;
    case Axis::YX: out = {1, 0, 2}; return true;
    case Axis::XZ: out = {0, 2, 1}; return true;
    case Axis::ZX: out = {2, 0, 1}; return true;
    case Axis::YZ: out = {1, 2, 0}; return true;
    case Axis::ZY: out = {2, 1, 0}; return true;
    default: return false;
  }
}

int Axis3DOf(Axis axis) {
  switch (axis) {
    case Axis::X: return 0;
    case Axis::Y: return 1;
    case Axis::Z: return 2;
    default: return -1;
  }
}

float Volume(Vec3 s) { return s.z * (s.x * s.y); }

}  // namespace

void StretchTween::BindTo(korrin::SceneObject& _go) {
  sceneObject = &_go;
  orgScale = _go.transform().localScale();
}

void StretchTween::Reset() {
  if (korrin::SceneObject* go = sceneObject.get()) go->transform().SetLocalScale(orgScale);
}

// The axis that is neither primary nor locked compensates: X with Y locked gives XZ. Locking the
// primary itself has no effect.
Axis StretchTween::ModeFor(Axis primary, Axis lock) {
  switch (primary) {
    case Axis::X:
      return lock == Axis::Y ? Axis::XZ : lock == Axis::Z ? Axis::XY : Axis::X;
    case Axis::Y:
      return lock == Axis::X ? Axis::YZ : lock == Axis::Z ? Axis::YX : Axis::Y;
    case Axis::Z:
      return lock == Axis::X ? Axis::ZY : lock == Axis::Y ? Axis::ZX : Axis::Z;
    default:
      return primary;
  }
}

float ScaleUtil::StretchTo(Vec3 scale, float value, Axis lockAxis) {
  // For (2, 3, 4) and value 6 this is 4: locking z gives 1, no lock gives 2.
  const float t = Volume(scale) / value;
  switch (lockAxis) {
    case Axis::Z: return t / scale.z;
    case Axis::Y: return t / scale.y;
    case Axis::X: return t / scale.x;
    default: return std::sqrt(t);
  }
}

Vec3 ScaleUtil::StretchTo3D(Vec3 scale, float axisInput, Axis byAxis) {
  const int primary = Axis3DOf(byAxis);
  // Written as a negated comparison so that NaN is turned away too.
  if (!(axisInput > 0.0f) || primary < 0) return scale;
  const float r = std::sqrt(Volume(scale) / axisInput);
  // Both other axes get the same value, so their former ratio is lost.
  Vec3 out{r, r, r};
  out[primary] = axisInput;
  return out;
}

Vec3 ScaleUtil::StretchTo2D(Vec3 scale, float axisInput, Axis axis) {
  Axes2D a{};
  if (!(axisInput > 0.0f) || !Axes2DOf(axis, a)) return scale;
  Vec3 out = scale;
  out[a.primary] = axisInput;
  // For (2, 3, 4) in XZ with target 4: 24 / 4 / 3 = 2 for z.
  out[a.compensating] = Volume(scale) / axisInput / scale[a.kept];
  return out;
}

Vec3 ScaleUtil::StretchBy3D(Vec3 scale, float factor, Axis byAxis) {
  const int primary = Axis3DOf(byAxis);
  if (primary < 0) return scale;
  return StretchTo3D(scale, scale[primary] * factor, byAxis);
}

Vec3 ScaleUtil::StretchBy2D(Vec3 scale, float factor, Axis axis) {
  Axes2D a{};
  if (!Axes2DOf(axis, a)) return scale;
  return StretchTo2D(scale, scale[a.primary] * factor, axis);
}
