// The stretch members that start scale tweens.
#include "events/TweenExt.hpp"
#include "motion/ScaleUtil.hpp"

using korrin::TweenDescr;
using korrin::Vec3;
using Axis = StretchTween::Axis;

// The basis is the live local scale at the moment of the call, so calling this while another scale
// tween runs builds the target from a half-stretched shape. TweenStretchBy differs: its basis is
// handed in by the caller.
TweenDescr ScaleUtil::TweenStretchTo(korrin::Transform& transform, float axisValue, Axis axis) {
  const Vec3 basis = transform.localScale();
  const Vec3 target = Is2D(axis) ? StretchTo2D(basis, axisValue, axis) : StretchTo3D(basis, axisValue, axis);
  // One second is only the initial duration; TweenStretch::Play replaces it with its own time on
  // the returned descriptor.
  return TweenExt::TweenScale(transform, target, 1.0f);
}

TweenDescr ScaleUtil::TweenStretchBy(korrin::Transform& transform, Vec3 orgScale, float factor, Axis axis) {
  // The choice rests on the numbers of Axis: values below 5 go to the 3D helper, 5 and above to
  // the 2D one. Renumbering or inserting enumerators would silently switch helpers.
  const Vec3 target = static_cast<int32_t>(axis) < 5 ? StretchBy3D(orgScale, factor, axis)
                                                     : StretchBy2D(orgScale, factor, axis);
  return TweenExt::TweenScale(transform, target, 1.0f);
}

// Heads for the stored orgScale, whatever the current scale is, over a short 0.1 seconds. If the
// object is gone, the caller gets an empty descriptor and nothing starts.
TweenDescr StretchTween::Recover() {
  korrin::SceneObject* go = sceneObject.get();
  if (!go) return {};
  return TweenExt::TweenScale(go->transform(), orgScale, 0.1f);
}

TweenDescr StretchTween::TweenTo(float axisValue, Axis axis) {
  korrin::SceneObject* go = sceneObject.get();
  if (!go) return {};
  return ScaleUtil::TweenStretchTo(go->transform(), axisValue, axis);
}

// Multiplies orgScale rather than the live scale, so repeated calls with the same factor and axis
// aim at the same target instead of compounding.
TweenDescr StretchTween::TweenBy(float factor, Axis axis) {
  korrin::SceneObject* go = sceneObject.get();
  if (!go) return {};
  return ScaleUtil::TweenStretchBy(go->transform(), orgScale, factor, axis);
}

// The single-axis forms let ModeFor combine the axis with lockAxis as it stands at the call; a
// later lock change affects only later calls.
TweenDescr StretchTween::TweenToX(float v) { return TweenTo(v, ModeFor(Axis::X, lockAxis)); }
TweenDescr StretchTween::TweenToY(float v) { return TweenTo(v, ModeFor(Axis::Y, lockAxis)); }
TweenDescr StretchTween::TweenToZ(float v) { return TweenTo(v, ModeFor(Axis::Z, lockAxis)); }
TweenDescr StretchTween::TweenByX(float f) { return TweenBy(f, ModeFor(Axis::X, lockAxis)); }
TweenDescr StretchTween::TweenByY(float f) { return TweenBy(f, ModeFor(Axis::Y, lockAxis)); }
TweenDescr StretchTween::TweenByZ(float f) { return TweenBy(f, ModeFor(Axis::Z, lockAxis)); }
// The two-letter forms name their mode outright, so lockAxis has no say in them.
TweenDescr StretchTween::TweenToXY(float v) { return TweenTo(v, Axis::XY); }
TweenDescr StretchTween::TweenToYX(float v) { return TweenTo(v, Axis::YX); }
TweenDescr StretchTween::TweenToXZ(float v) { return TweenTo(v, Axis::XZ); }
TweenDescr StretchTween::TweenToZX(float v) { return TweenTo(v, Axis::ZX); }
TweenDescr StretchTween::TweenToYZ(float v) { return TweenTo(v, Axis::YZ); }
TweenDescr StretchTween::TweenToZY(float v) { return TweenTo(v, Axis::ZY); }
TweenDescr StretchTween::TweenByXY(float f) { return TweenBy(f, Axis::XY); }
TweenDescr StretchTween::TweenByYX(float f) { return TweenBy(f, Axis::YX); }
TweenDescr StretchTween::TweenByXZ(float f) { return TweenBy(f, Axis::XZ); }
TweenDescr StretchTween::TweenByZX(float f) { return TweenBy(f, Axis::ZX); }
TweenDescr StretchTween::TweenByYZ(float f) { return TweenBy(f, Axis::YZ); }
TweenDescr StretchTween::TweenByZY(float f) { return TweenBy(f, Axis::ZY); }
