// TweenExt members on interface elements.
#include "events/TweenExt.hpp"
#include "korrin/tween/ui_tweens.hpp"

using korrin::RectTransform;
using korrin::TweenDescr;
using korrin::UiTweens;
using korrin::Vec2;
using korrin::Vec3;

// The caller's time goes through unchanged, here and in the members below, unlike the fixed 1 s of
// TweenExtUI.
TweenDescr TweenExt::TweenPos(RectTransform& t, Vec3 to, float time) { return UiTweens::move(t, to, time); }

TweenDescr TweenExt::TweenAngle(RectTransform& t, Vec3 to, float time) { return UiTweens::rotate(t, to, time); }

TweenDescr TweenExt::LeanRotateAroundLocal(RectTransform& t, Vec3 axis, float add, float time) {
  return UiTweens::rotateAround(t, axis, add, time);
}

TweenDescr TweenExt::TweenScale(RectTransform& t, Vec3 to, float time) { return UiTweens::scale(t, to, time); }

TweenDescr TweenExt::LeanSize(RectTransform& t, Vec2 to, float time) { return UiTweens::size(t, to, time); }

// Shares UiTweens::alpha with the CanvasGroup form below; the type of the first argument alone
// picks the library overload.
TweenDescr TweenExt::LeanAlpha(RectTransform& t, float to, float time) { return UiTweens::alpha(t, to, time); }

TweenDescr TweenExt::LeanAlpha(korrin::CanvasGroup& group, float to, float time) {
  return UiTweens::alpha(group, to, time);
}

// Uses alphaText, which takes the RectTransform; TextAlpha below uses the separate library call
// textAlpha, which takes a scene object, so the two are not interchangeable.
TweenDescr TweenExt::LeanAlphaText(RectTransform& t, float to, float time) { return UiTweens::alphaText(t, to, time); }

TweenDescr TweenExt::TextAlpha(korrin::SceneObject& go, float to, float time) {
  return UiTweens::textAlpha(go, to, time);
}
