/*
 * Starts tweens on interface elements and renderer colours by pairing a scene object, a target
 * component and a channel, a small table of functions that read and write one property. Scalars
 * and sizes travel through a channel as a Vec3, colours as a Color. Starters given only an element
 * or a scene object first look up the component they need and return an empty descriptor when it
 * is absent. The others go straight to the core Tweens calls, after registering the shared object
 * colour channel that colour follows use.
 */
#include "korrin/tween/ui_tweens.hpp"

#include "korrin/core/log.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace korrin {

namespace {
// --- channels: how each property is read and written ---
const TweenChannel kAnchoredPosition{
    "anchored position", false,
    [](Object& o) { return static_cast<RectTransform&>(o).anchoredPosition3D(); }, nullptr,
    [](Object& o, const Vec3& v, const Color&) { static_cast<RectTransform&>(o).SetAnchoredPosition3D(v); }};

// The size travels in x and y with z held at 0, so a target of 200 by 80 becomes (200, 80, 0) and
// the writer drops z again. The cast is unchecked, so this channel must only be paired with a
// RectTransform.
const TweenChannel kSizeDelta{
    "size delta", false,
    [](Object& o) {
      const Vec2 s = static_cast<RectTransform&>(o).sizeDelta();
      return Vec3{s.x, s.y, 0};
    },
    nullptr, [](Object& o, const Vec3& v, const Color&) { static_cast<RectTransform&>(o).SetSizeDelta({v.x, v.y}); }};

// Alpha uses x alone; y and z are padding. The cast is to Graphic, so a Label can be the target as
// well.
const TweenChannel kGraphicAlpha{
    "graphic alpha", false, [](Object& o) { return Vec3{static_cast<Graphic&>(o).alpha(), 0, 0}; }, nullptr,
    [](Object& o, const Vec3& v, const Color&) { static_cast<Graphic&>(o).SetAlpha(v.x); }};

// SetAlpha clamps to 0..1, so values outside that range show as the nearest end: a linear run from
// 0 to 1.5 reaches 1 after two thirds of the time and stays there.
const TweenChannel kGroupAlpha{
    "canvas group alpha", false, [](Object& o) { return Vec3{static_cast<CanvasGroup&>(o).alpha(), 0, 0}; }, nullptr,
    [](Object& o, const Vec3& v, const Color&) { static_cast<CanvasGroup&>(o).SetAlpha(v.x); }};

// For colour channels the flag is true, the Vec3 reader is null and the writer ignores its Vec3,
// taking the finished colour from the last argument.
const TweenChannel kSpriteColor{
    "sprite colour", true, nullptr, [](Object& o) { return static_cast<SpriteRenderer&>(o).color; },
    [](Object& o, const Vec3&, const Color& c) { static_cast<SpriteRenderer&>(o).color = c; }};

// A renderer's own material instance, so tinting one object never changes others sharing the material.
const TweenChannel kRendererColor{
    "renderer colour", true, nullptr, [](Object& o) { return static_cast<Renderer&>(o).color(); },
    [](Object& o, const Vec3&, const Color& c) { static_cast<Renderer&>(o).material().SetColor(c); }};

const TweenChannel kGraphicColor{
    "graphic colour", true, nullptr, [](Object& o) { return static_cast<Graphic&>(o).color(); },
    [](Object& o, const Vec3&, const Color& c) { static_cast<Graphic&>(o).SetColor(c); }};

// The colour of a scene object, for colour follows: its sprite, else its renderer, else its graphic.
Color ReadObjectColor(Object& o) {
  // Unlike the component channels above, the target here is the scene object itself, and the
  // component is looked up again on each call.
  auto& object = static_cast<SceneObject&>(o);
  if (auto* s = object.GetComponent<SpriteRenderer>()) return s->color;
  if (auto* r = object.GetComponent<Renderer>()) return r->color();
  if (auto* g = object.GetComponent<Graphic>()) return g->color();
  return Color::white();
}
// Tests components in the same order as ReadObjectColor, so a follow reads back the property it
// writes; keep the two in step. With none of the three present this does nothing, while the reader
// answers white.
void WriteObjectColor(Object& o, const Vec3&, const Color& c) {
  auto& object = static_cast<SceneObject&>(o);
  // Only the first match is written: an object with both a sprite renderer and a graphic has just
  // its sprite tinted.
  if (auto* s = object.GetComponent<SpriteRenderer>()) s->color = c;
  else if (auto* r = object.GetComponent<Renderer>()) r->material().SetColor(c);
  else if (auto* g = object.GetComponent<Graphic>()) g->SetColor(c);
}
const TweenChannel kObjectColor{"object colour", true, nullptr, ReadObjectColor, WriteObjectColor};

// Logs the object's name and what it lacks, then returns a default-constructed descriptor, so
// callers still get a value to return.
TweenDescr Refuse(const char* who, const SceneObject& o, const char* missing) {
  log::Error("%s: '%s' has no %s; no tween started", who, o.name().c_str(), missing);
  return {};
}
}  // namespace

// Passes the address of a namespace-scope constant, which stays valid until program exit; repeated
// calls pass the same pointer.
void UiTweens::installColorChannel() { Tweens::setColorChannel(&kObjectColor); }

TweenDescr UiTweens::move(RectTransform& element, const Vec3& to, float time) {
  installColorChannel();
  return Tweens::channel(element.sceneObject(), element, kAnchoredPosition, to, time);
}

TweenDescr UiTweens::rotate(RectTransform& element, const Vec3& eulerTo, float time) {
  installColorChannel();
  return Tweens::rotateLocal(element, eulerTo, time);
}

TweenDescr UiTweens::rotateAround(RectTransform& element, const Vec3& axis, float degrees, float time) {
  installColorChannel();
  return Tweens::rotateAroundLocal(element, axis, degrees, time);
}

TweenDescr UiTweens::scale(RectTransform& element, const Vec3& to, float time) {
  installColorChannel();
  return Tweens::scale(element, to, time);
}

TweenDescr UiTweens::size(RectTransform& element, const Vec2& to, float time) {
  installColorChannel();
  // Widened to match the channel's Vec3 layout; the z of 0 is never written to the element.
  return Tweens::channel(element.sceneObject(), element, kSizeDelta, Vec3{to.x, to.y, 0}, time);
}

// The lookup comes first, so a refused call returns before the colour channel is registered.
TweenDescr UiTweens::alpha(RectTransform& element, float to, float time) {
  Graphic* g = element.sceneObject().GetComponent<Graphic>();
  if (!g) return Refuse("UiTweens::alpha", element.sceneObject(), "graphic (image or label)");
  return alpha(*g, to, time);
}

TweenDescr UiTweens::alpha(Graphic& graphic, float to, float time) {
  installColorChannel();
  return Tweens::channel(graphic.sceneObject(), graphic, kGraphicAlpha, Vec3{to, 0, 0}, time);
}

TweenDescr UiTweens::alpha(CanvasGroup& group, float to, float time) {
  installColorChannel();
  return Tweens::channel(group.sceneObject(), group, kGroupAlpha, Vec3{to, 0, 0}, time);
}

TweenDescr UiTweens::alphaText(RectTransform& element, float to, float time) {
  Label* label = element.sceneObject().GetComponent<Label>();
  if (!label) return Refuse("UiTweens::alphaText", element.sceneObject(), "text label");
  // Resolves to the Graphic overload, so label alpha shares kGraphicAlpha with images.
  return alpha(*label, to, time);
}

TweenDescr UiTweens::textAlpha(SceneObject& object, float to, float time) {
  Label* label = object.GetComponent<Label>();
  if (!label) return Refuse("UiTweens::textAlpha", object, "text label");
  return alpha(*label, to, time);
}

// Keeps the sprite, renderer, graphic order of ReadObjectColor, so a tween and a follow on one
// object act on the same property.
TweenDescr UiTweens::color(SceneObject& object, const Color& to, float time) {
  if (auto* s = object.GetComponent<SpriteRenderer>()) return color(*s, to, time);
  if (auto* r = object.GetComponent<Renderer>()) return color(*r, to, time);
  if (auto* g = object.GetComponent<Graphic>()) {
    // The two branches above register the channel inside the overloads they call; this one starts
    // its tween directly and must do it here.
    installColorChannel();
    return Tweens::channel(object, *g, kGraphicColor, to, time);
  }
  return Refuse("UiTweens::color", object, "sprite renderer, renderer or graphic");
}

TweenDescr UiTweens::color(SpriteRenderer& sprite, const Color& to, float time) {
  installColorChannel();
  return Tweens::channel(sprite.sceneObject(), sprite, kSpriteColor, to, time);
}

TweenDescr UiTweens::color(Renderer& renderer, const Color& to, float time) {
  installColorChannel();
  return Tweens::channel(renderer.sceneObject(), renderer, kRendererColor, to, time);
}

}  // namespace korrin
