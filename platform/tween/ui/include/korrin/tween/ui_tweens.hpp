#pragma once
// Tween starters for interface elements and renderer colours (target korrin_platform_tween_ui).
// They return the same TweenDescr as the core starters; the tween is tied to the element's (or the
// renderer's) scene object, so destroying that object or Tweens::cancel(object) ends it.
//
// Units: interface positions and sizes are canvas units (a rect transform's anchored position and
// size delta), angles degrees, alpha 0..1, durations seconds.
#include "korrin/tween/tweens.hpp"

namespace korrin {

class RectTransform;
class CanvasGroup;
class Graphic;
class Label;
class Renderer;
class SpriteRenderer;

class UiTweens {
 public:
  // The element's anchored position (x, y) and local z, so it stays put under its anchors when the
  // parent's rectangle changes.
  static TweenDescr move(RectTransform& element, const Vec3& to, float time);
  // Local rotation to Euler angles (the short way per axis), and a turn about the element's own axis.
  static TweenDescr rotate(RectTransform& element, const Vec3& eulerTo, float time);
  static TweenDescr rotateAround(RectTransform& element, const Vec3& axis, float degrees, float time);
  static TweenDescr scale(RectTransform& element, const Vec3& to, float time);
  // The size delta (the size itself for pinned anchors).
  static TweenDescr size(RectTransform& element, const Vec2& to, float time);
  // Alpha of the graphic (image or label) on the element; refused with an error when it has none.
  static TweenDescr alpha(RectTransform& element, float to, float time);
  static TweenDescr alpha(Graphic& graphic, float to, float time);
  static TweenDescr alpha(CanvasGroup& group, float to, float time);
  // Alpha of the text label on the element / object; refused with an error when it has none.
  static TweenDescr alphaText(RectTransform& element, float to, float time);
  static TweenDescr textAlpha(SceneObject& object, float to, float time);
  // Colour of the sprite renderer on the object, else of its renderer's own material instance
  // (main colour), else of its graphic; refused with an error when it has none of them. Colour
  // tweens use the colour layout of Tweens::value: progress in x, alpha in y.
  static TweenDescr color(SceneObject& object, const Color& to, float time);
  static TweenDescr color(SpriteRenderer& sprite, const Color& to, float time);
  static TweenDescr color(Renderer& renderer, const Color& to, float time);

  // Lets colour follows (FollowProperty::Color) read and write objects' colours as color() does.
  // Called by every starter here; call it at start-up when colour follows are used alone.
  static void installColorChannel();
};

}  // namespace korrin
