#pragma once
// Volume-preserving squash and stretch.
//
// One axis of a scale is set (the primary axis) and the others compensate so that the volume
// x * y * z stays what it was. In a one-axis mode (X, Y, Z) both other axes share the
// compensation; in a two-axis mode (XY ... ZY) the first letter is the primary axis, the second
// the one that compensates alone, and the third axis keeps its value:
//
//   StretchToX((2, 3, 4), 6)      -> (6, 2, 2)     volume 24 kept
//   StretchToXZ((2, 3, 4), 4)     -> (4, 3, 2)
//   StretchByYX((2, 3, 4), 0.5)   -> (4, 1.5, 4)   the target is y * 0.5
//
// A target (or target = value * factor) of 0 or less, or a mode of the other kind, gives the
// basis back unchanged. A basis with a zero component gives a non-finite compensation.
//
// StretchTween remembers an object, the scale it had when bound (orgScale) and a locked axis,
// and turns "stretch x to 0.4" into the matching ScaleUtil tween. TweenBy works from orgScale, so
// repeated calls do not compound; TweenTo works from the scale at the moment of the call.
#include <cstdint>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class TweenDescr;
}

class StretchTween {
 public:
  enum class Axis : int32_t {
    NONE = 0,
    X = 1,   // set x; y and z share the compensation
    Y = 2,
    Z = 3,
    D2 = 4,  // no stretch: the boundary between the one-axis and the two-axis modes
    XY = 5,  // set x; y compensates; z unchanged
    YX = 6,
    XZ = 7,
    ZX = 8,
    YZ = 9,
    ZY = 10,
  };

  explicit StretchTween(Axis lock = Axis::NONE) : lockAxis(lock) {}
  static StretchTween LockX() { return StretchTween(Axis::X); }
  static StretchTween LockY() { return StretchTween(Axis::Y); }
  static StretchTween LockZ() { return StretchTween(Axis::Z); }

  void Lock(Axis axis) { lockAxis = axis; }
  // Binds `_go` and captures its current local scale as orgScale.
  void BindTo(korrin::SceneObject& _go);
  // Forgets the object (the object itself is untouched).
  void Destroy() { sceneObject.reset(); }
  // The bound object's current local scale (MissingReference when unbound).
  korrin::Vec3 localScale() const { return sceneObject->transform().localScale(); }
  // Sets the bound object's local scale back to orgScale at once; nothing when unbound.
  void Reset();
  // Scale tween of the bound object back to orgScale over 0.1 s; no tween when unbound.
  korrin::TweenDescr Recover();

  // ScaleUtil::TweenStretchTo / TweenStretchBy on the bound object (TweenBy from orgScale). An
  // unbound value starts nothing and returns an empty descriptor: check before chaining.
  korrin::TweenDescr TweenTo(float axisValue, Axis axis);
  korrin::TweenDescr TweenBy(float factor, Axis axis);
  // One axis set, in the mode the lock gives (see ModeFor).
  korrin::TweenDescr TweenToX(float axisValue);
  korrin::TweenDescr TweenToY(float axisValue);
  korrin::TweenDescr TweenToZ(float axisValue);
  korrin::TweenDescr TweenByX(float factor);
  korrin::TweenDescr TweenByY(float factor);
  korrin::TweenDescr TweenByZ(float factor);
  // Fixed two-axis modes; the lock is ignored.
  korrin::TweenDescr TweenToXY(float axisValue);
  korrin::TweenDescr TweenToYX(float axisValue);
  korrin::TweenDescr TweenToXZ(float axisValue);
  korrin::TweenDescr TweenToZX(float axisValue);
  korrin::TweenDescr TweenToYZ(float axisValue);
  korrin::TweenDescr TweenToZY(float axisValue);
  korrin::TweenDescr TweenByXY(float factor);
  korrin::TweenDescr TweenByYX(float factor);
  korrin::TweenDescr TweenByXZ(float factor);
  korrin::TweenDescr TweenByZX(float factor);
  korrin::TweenDescr TweenByYZ(float factor);
  korrin::TweenDescr TweenByZY(float factor);

  korrin::Ref<korrin::SceneObject> sceneObject;
  korrin::Vec3 orgScale = korrin::Vec3::one();
  // Kept by TweenToX/Y/Z and TweenByX/Y/Z; only X, Y and Z have an effect.
  Axis lockAxis = Axis::NONE;

  // The mode a single-axis request takes under the lock: the locked axis keeps its value.
  static Axis ModeFor(Axis primary, Axis lock);
};

class ScaleUtil {
 public:
  using Axis = StretchTween::Axis;
  ScaleUtil() = delete;

  static bool Is2D(Axis axis) { return static_cast<int32_t>(axis) > 4; }
  // The compensating factor for setting one axis to `value`: volume / value, divided by the
  // locked axis's value, or its square root without a lock. `value` must be positive.
  static float StretchTo(korrin::Vec3 scale, float value, Axis lockAxis);

  static korrin::Vec3 StretchTo3D(korrin::Vec3 scale, float axisInput, Axis byAxis);
  static korrin::Vec3 StretchTo2D(korrin::Vec3 scale, float axisInput, Axis axis);
  static korrin::Vec3 StretchBy3D(korrin::Vec3 scale, float factor, Axis byAxis);
  static korrin::Vec3 StretchBy2D(korrin::Vec3 scale, float factor, Axis axis);

  static korrin::Vec3 StretchToX(korrin::Vec3 scale, float input) { return StretchTo3D(scale, input, Axis::X); }
  static korrin::Vec3 StretchToY(korrin::Vec3 scale, float input) { return StretchTo3D(scale, input, Axis::Y); }
  static korrin::Vec3 StretchToZ(korrin::Vec3 scale, float input) { return StretchTo3D(scale, input, Axis::Z); }
  static korrin::Vec3 StretchToXZ(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::XZ); }
  static korrin::Vec3 StretchToZX(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::ZX); }
  static korrin::Vec3 StretchToXY(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::XY); }
  static korrin::Vec3 StretchToYX(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::YX); }
  static korrin::Vec3 StretchToYZ(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::YZ); }
  static korrin::Vec3 StretchToZY(korrin::Vec3 scale, float value) { return StretchTo2D(scale, value, Axis::ZY); }
  static korrin::Vec3 StretchByX(korrin::Vec3 scale, float factor) { return StretchBy3D(scale, factor, Axis::X); }
  static korrin::Vec3 StretchByY(korrin::Vec3 scale, float factor) { return StretchBy3D(scale, factor, Axis::Y); }
  static korrin::Vec3 StretchByZ(korrin::Vec3 scale, float factor) { return StretchBy3D(scale, factor, Axis::Z); }
  static korrin::Vec3 StretchByXZ(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::XZ); }
  static korrin::Vec3 StretchByZX(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::ZX); }
  static korrin::Vec3 StretchByXY(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::XY); }
  static korrin::Vec3 StretchByYX(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::YX); }
  static korrin::Vec3 StretchByYZ(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::YZ); }
  static korrin::Vec3 StretchByZY(korrin::Vec3 scale, float factor) { return StretchBy2D(scale, factor, Axis::ZY); }

  // The same on a transform's local scale, in place.
  static void StretchToX(korrin::Transform& t, float input) { Apply(t, StretchToX(t.localScale(), input)); }
  static void StretchToY(korrin::Transform& t, float input) { Apply(t, StretchToY(t.localScale(), input)); }
  static void StretchToZ(korrin::Transform& t, float input) { Apply(t, StretchToZ(t.localScale(), input)); }
  static void StretchToXZ(korrin::Transform& t, float value) { Apply(t, StretchToXZ(t.localScale(), value)); }
  static void StretchToZX(korrin::Transform& t, float value) { Apply(t, StretchToZX(t.localScale(), value)); }
  static void StretchToXY(korrin::Transform& t, float value) { Apply(t, StretchToXY(t.localScale(), value)); }
  static void StretchToYX(korrin::Transform& t, float value) { Apply(t, StretchToYX(t.localScale(), value)); }
  static void StretchToYZ(korrin::Transform& t, float value) { Apply(t, StretchToYZ(t.localScale(), value)); }
  static void StretchToZY(korrin::Transform& t, float value) { Apply(t, StretchToZY(t.localScale(), value)); }
  static void StretchByX(korrin::Transform& t, float factor) { Apply(t, StretchByX(t.localScale(), factor)); }
  static void StretchByY(korrin::Transform& t, float factor) { Apply(t, StretchByY(t.localScale(), factor)); }
  static void StretchByZ(korrin::Transform& t, float factor) { Apply(t, StretchByZ(t.localScale(), factor)); }
  static void StretchByXZ(korrin::Transform& t, float factor) { Apply(t, StretchByXZ(t.localScale(), factor)); }
  static void StretchByZX(korrin::Transform& t, float factor) { Apply(t, StretchByZX(t.localScale(), factor)); }
  static void StretchByXY(korrin::Transform& t, float factor) { Apply(t, StretchByXY(t.localScale(), factor)); }
  static void StretchByYX(korrin::Transform& t, float factor) { Apply(t, StretchByYX(t.localScale(), factor)); }
  static void StretchByYZ(korrin::Transform& t, float factor) { Apply(t, StretchByYZ(t.localScale(), factor)); }
  static void StretchByZY(korrin::Transform& t, float factor) { Apply(t, StretchByZY(t.localScale(), factor)); }

  // A 1 s scale tween of `transform` to its current scale stretched to `axisValue` in mode
  // `axis` (NONE, D2 or a value <= 0: to the current scale itself).
  static korrin::TweenDescr TweenStretchTo(korrin::Transform& transform, float axisValue, Axis axis);
  // A 1 s scale tween to `orgScale` stretched by `factor` in mode `axis`; the current scale is not
  // used, so repeated calls do not compound.
  static korrin::TweenDescr TweenStretchBy(korrin::Transform& transform, korrin::Vec3 orgScale, float factor, Axis axis);

 private:
  static void Apply(korrin::Transform& t, korrin::Vec3 scale) { t.SetLocalScale(scale); }
};
