/*
 * Forms a thin layer over the tweening library: game events, handles for running tweens, and short
 * forms for transform and value tweens. Creating functions hand back the library's descriptor and
 * the modifiers take and return one, so calls can be nested or chained. Events travel under the
 * integer value of GameEvent, and a listener that reads a payload as the wrong type gets an error
 * message composed here. The functions keep no state of their own; it lives in the library, in the
 * caller's TweenID or in a SequenceTween.
 */
#include "events/TweenExt.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "events/SequenceTween.hpp"
#include "events/TweenManualTime.hpp"

using korrin::BezierPath;
using korrin::Color;
using korrin::SplinePath;
using korrin::Transform;
using korrin::TweenDescr;
using korrin::Tweens;
using korrin::Vec2;
using korrin::Vec3;

// --- events ---

namespace {
// Readable names for the payload types events carry; others by their demangled name.
std::string PayloadTypeName(const std::type_info& t) {
  // An empty std::any reports void as its type, so this is the case of an event dispatched without
  // a payload.
  if (t == typeid(void)) return "nothing";
  if (t == typeid(float)) return "float";
  if (t == typeid(int)) return "int";
  if (t == typeid(double)) return "double";
  if (t == typeid(bool)) return "bool";
  if (t == typeid(std::string)) return "std::string";
  if (t == typeid(const char*)) return "const char*";
  int status = 0;
  // The demangler allocates its result with malloc and returns null on failure, in which case the
  // raw type name is used.
  char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : t.name();
  // The name has been copied into the string by now, so the buffer can go; free accepts null as
  // well.
  std::free(name);
  return out;
}
}  // namespace

std::string EventRecord::EventName(int id) {
  // Indexed by the event id, so the order must match the values of GameEvent. A new event needs
  // its name added at the same position, or it is reported by number.
  static constexpr const char* kNames[] = {"CountDownStart", "CountDownEnd", "LevelStart",        "LevelFail",
                                           "LevelComplete",  "LevelReset",   "AllBulletReturned", "TurnStart",
                                           "TurnEnd",        "PlayerHurt"};
  // The size is cast to int so that the comparison stays signed; negative ids fall through to the
  // numbered form.
  if (id >= 0 && id < static_cast<int>(std::size(kNames))) return kNames[id];
  return "event " + std::to_string(id);
}

void EventRecord::ThrowMismatch(int id, const std::any& held, const std::type_info& wanted) {
  // A string payload read as a float gives "PlayerHurt carries std::string where the listener
  // reads float".
  throw EventPayloadError(EventName(id) + " carries " + PayloadTypeName(held.type()) + " where the listener reads " +
                          PayloadTypeName(wanted));
}

// The component is not used: the dispatch is global, and listeners are not told who sent the
// event.
void TweenExt::Dispatch(const korrin::Component&, GameEvent eventEnum) {
  Tweens::dispatchEvent(static_cast<int>(eventEnum));
}

void TweenExt::Dispatch(const korrin::Component&, GameEvent eventEnum, std::any data) {
  Tweens::dispatchEvent(static_cast<int>(eventEnum), std::move(data));
}

// The event is captured by value, so the callback stays valid after this call has returned.
TweenDescr TweenExt::setOnComplete(TweenDescr descr, GameEvent _event) {
  // The completion with an argument: one set without arguments wins over it.
  return descr.setOnComplete([_event](const std::any&) { Tweens::dispatchEvent(static_cast<int>(_event)); });
}

// --- handles and descriptors ---

TweenDescr TweenExt::setTweenId(TweenDescr descr, TweenID& handle) {
  // The earlier tween is stopped before its id is overwritten, since afterwards the handle could
  // no longer reach it. The handle must not already hold the id of descr, or the tween being
  // stored would be cancelled itself.
  handle.Cancel();
  handle = descr.id();
  return descr;
}

korrin::TweenSequence TweenExt::setTweenId(korrin::TweenSequence sequence, TweenID& handle) {
  // A sequence is represented in the handle by the id of its head tween.
  handle = sequence.head().id();
  return sequence;
}

// The sequence sets the delay of descr and reads its duration at this point, so set the duration
// before this call and leave the delay alone after it.
TweenDescr TweenExt::AppendTo(TweenDescr descr, SequenceTween& sequence) {
  sequence.AppendTween(descr);
  return descr;
}

TweenDescr TweenExt::JoinTo(TweenDescr descr, SequenceTween& sequence) {
  sequence.JoinTween(descr);
  return descr;
}

// The ratio is a share of the full duration, not of what remains: 0.25 on a 2 s tween sets it to
// 0.5 s. updateNow() applies the new position at once.
TweenDescr TweenExt::GoToRatio(TweenDescr descr, float ratioPassed) {
  return descr.setElapsed(descr.duration() * ratioPassed).updateNow();
}

TweenDescr TweenExt::AddRatio(TweenDescr descr, float ratioPassed) {
  const float duration = descr.duration();
  const float elapsed = descr.elapsed() + duration * ratioPassed;
  // A jump that would land on or beyond either end is dropped, not clamped. On a 2 s tween at 1 s,
  // a ratio of 0.25 moves it to 1.5 s, while 0.5 would reach 2 s and changes nothing. A negative
  // ratio rewinds.
  if (elapsed > 0.0f && elapsed < duration) descr.setElapsed(elapsed).updateNow();
  return descr;
}

TweenDescr TweenExt::UseStopMotion(TweenDescr descr) {
  // TweenManualTime is initialised before the tween is switched to manual time.
  TweenManualTime::LazyInit();
  return descr.setUseManualTime(true);
}

TweenDescr TweenExt::bind(TweenDescr descr, korrin::SceneObject& go) { return descr.setTarget(go.transform()); }

TweenDescr TweenExt::flip(TweenDescr descr) {
  // A transform tween takes its start when it begins: swap the real start, not the zero before it.
  const Vec3 from = descr.captureFrom().from();
  // Both ends are copied before either is written; otherwise the second setter would work from a
  // value already replaced.
  const Vec3 to = descr.to();
  return descr.setFrom(to).setTo(from);
}

// A single number travels in the x component. updateNow() makes the target show the start value
// immediately instead of at the tween's next update.
TweenDescr TweenExt::startFrom(TweenDescr descr, float value) { return descr.setFrom(Vec3{value, 0, 0}).updateNow(); }

TweenDescr TweenExt::startFrom(TweenDescr descr, Vec3 value) { return descr.setFrom(value).updateNow(); }

TweenDescr TweenExt::startFrom(TweenDescr descr, Color value) { return descr.setFromColor(value).updateNow(); }

// The range runs from x to y, each stored in the x component of its end. Unlike startFrom(), this
// does not force an update, so the target does not jump at the call.
TweenDescr TweenExt::setRange(TweenDescr descr, Vec2 range) {
  return descr.setFrom(Vec3{range.x, 0, 0}).setTo(Vec3{range.y, 0, 0});
}

// The starting alpha goes into the y component, not into x as for other single values, so
// startFrom() with a float cannot stand in for this.
TweenDescr TweenExt::setFromAlpha(TweenDescr descr, float value) { return descr.setFrom(Vec3{0, value, 0}); }

TweenDescr TweenExt::setOnUpdateParmaSelf(TweenDescr descr) { return descr.setOnUpdateParamSelf(); }

// --- transforms ---

TweenDescr TweenExt::TweenPos(Transform& t, Vec3 to, float time) { return Tweens::move(t, to, time); }

// The target keeps the z that the transform has at this call; a change of z made before the tween
// starts is not taken up.
TweenDescr TweenExt::TweenPos(Transform& t, Vec2 to, float time) {
  return Tweens::move(t, Vec3{to.x, to.y, t.position().z}, time);
}

TweenDescr TweenExt::TweenPos(Transform& t, std::span<const Vec3> to, float time) { return Tweens::move(t, to, time); }

TweenDescr TweenExt::TweenPos(Transform& t, const BezierPath& to, float time) { return Tweens::move(t, to, time); }

// A spline needs its own library call, whereas points and Bezier paths share Tweens::move().
TweenDescr TweenExt::TweenPos(Transform& t, const SplinePath& to, float time) { return Tweens::moveSpline(t, to, time); }

TweenDescr TweenExt::TweenLocalPos(Transform& t, Vec3 to, float time) { return Tweens::moveLocal(t, to, time); }

TweenDescr TweenExt::TweenLocalPos(Transform& t, const BezierPath& to, float time) {
  return Tweens::moveLocal(t, to, time);
}

TweenDescr TweenExt::TweenLocalPos(Transform& t, const SplinePath& to, float time) {
  return Tweens::moveSplineLocal(t, to, time);
}

TweenDescr TweenExt::TweenPosX(Transform& t, float to, float time) { return Tweens::moveX(t, to, time); }
TweenDescr TweenExt::TweenPosY(Transform& t, float to, float time) { return Tweens::moveY(t, to, time); }
TweenDescr TweenExt::TweenPosZ(Transform& t, float to, float time) { return Tweens::moveZ(t, to, time); }
TweenDescr TweenExt::TweenLocalPosX(Transform& t, float to, float time) { return Tweens::moveLocalX(t, to, time); }
TweenDescr TweenExt::TweenLocalPosY(Transform& t, float to, float time) { return Tweens::moveLocalY(t, to, time); }
TweenDescr TweenExt::TweenLocalPosZ(Transform& t, float to, float time) { return Tweens::moveLocalZ(t, to, time); }

// The points are treated as a spline here, while TweenPos() passes the same kind of span to
// Tweens::move(); the two are not interchangeable.
TweenDescr TweenExt::LeanMoveSpline(Transform& t, std::span<const Vec3> to, float time) {
  return Tweens::moveSpline(t, to, time);
}

TweenDescr TweenExt::LeanMoveSpline(Transform& t, const SplinePath& to, float time) {
  return Tweens::moveSpline(t, to, time);
}

TweenDescr TweenExt::LeanMoveSplineLocal(Transform& t, std::span<const Vec3> to, float time) {
  return Tweens::moveSplineLocal(t, to, time);
}

// The offset is added to the position at the time of the call, and the result is a fixed target.
// From x = 2 with an offset of 3 the tween heads for 5, even if a delay lets the object move
// elsewhere before it starts.
TweenDescr TweenExt::TweenPosBy(Transform& t, Vec3 offset, float time) { return TweenPos(t, t.position() + offset, time); }

TweenDescr TweenExt::TweenPosByX(Transform& t, float offsetX, float time) {
  return Tweens::moveX(t, t.position().x + offsetX, time);
}

TweenDescr TweenExt::TweenPosByY(Transform& t, float offsetY, float time) {
  return Tweens::moveY(t, t.position().y + offsetY, time);
}

TweenDescr TweenExt::TweenPosByZ(Transform& t, float offsetZ, float time) {
  return Tweens::moveZ(t, t.position().z + offsetZ, time);
}

// The offset applies to the local position, so it is measured in the parent's space and follows
// the parent's rotation and scale.
TweenDescr TweenExt::TweenLocalPosBy(Transform& t, Vec3 offset, float time) {
  return TweenLocalPos(t, t.localPosition() + offset, time);
}

TweenDescr TweenExt::TweenLocalPosByX(Transform& t, float offsetX, float time) {
  return Tweens::moveLocalX(t, t.localPosition().x + offsetX, time);
}

TweenDescr TweenExt::TweenLocalPosByY(Transform& t, float offsetY, float time) {
  return Tweens::moveLocalY(t, t.localPosition().y + offsetY, time);
}

TweenDescr TweenExt::TweenLocalPosByZ(Transform& t, float offsetZ, float time) {
  return Tweens::moveLocalZ(t, t.localPosition().z + offsetZ, time);
}

TweenDescr TweenExt::TweenAngle(Transform& t, Vec3 to, float time) { return Tweens::rotate(t, to, time); }
TweenDescr TweenExt::TweenAngleLocal(Transform& t, Vec3 to, float time) { return Tweens::rotateLocal(t, to, time); }
TweenDescr TweenExt::TweenAngleX(Transform& t, float to, float time) { return Tweens::rotateX(t, to, time); }
TweenDescr TweenExt::TweenAngleY(Transform& t, float to, float time) { return Tweens::rotateY(t, to, time); }
TweenDescr TweenExt::TweenAngleZ(Transform& t, float to, float time) { return Tweens::rotateZ(t, to, time); }

// Takes the amount to turn about the axis, whereas the TweenAngle functions take the angle to end
// at.
TweenDescr TweenExt::LeanRotateAround(Transform& t, Vec3 axis, float add, float time) {
  return Tweens::rotateAround(t, axis, add, time);
}

TweenDescr TweenExt::LeanRotateAroundLocal(Transform& t, Vec3 axis, float add, float time) {
  return Tweens::rotateAroundLocal(t, axis, add, time);
}

TweenDescr TweenExt::TweenScale(Transform& t, Vec3 to, float time) { return Tweens::scale(t, to, time); }
TweenDescr TweenExt::TweenScaleX(Transform& t, float to, float time) { return Tweens::scaleX(t, to, time); }
TweenDescr TweenExt::TweenScaleY(Transform& t, float to, float time) { return Tweens::scaleY(t, to, time); }
TweenDescr TweenExt::TweenScaleZ(Transform& t, float to, float time) { return Tweens::scaleZ(t, to, time); }

// The position is written as a whole, so the other two coordinates are read first and put back
// unchanged. The setters below work the same way.
void TweenExt::SetPosX(Transform& t, float val) {
  Vec3 p = t.position();
  t.SetPosition({val, p.y, p.z});
}

void TweenExt::SetPosY(Transform& t, float val) {
  Vec3 p = t.position();
  t.SetPosition({p.x, val, p.z});
}

void TweenExt::SetPosZ(Transform& t, float val) {
  Vec3 p = t.position();
  t.SetPosition({p.x, p.y, val});
}

// Works on the local position, so the value is relative to the parent, unlike SetPosX().
void TweenExt::SetLocalPosX(Transform& t, float val) {
  Vec3 p = t.localPosition();
  t.SetLocalPosition({val, p.y, p.z});
}

void TweenExt::SetLocalPosY(Transform& t, float val) {
  Vec3 p = t.localPosition();
  t.SetLocalPosition({p.x, val, p.z});
}

void TweenExt::SetLocalPosZ(Transform& t, float val) {
  Vec3 p = t.localPosition();
  t.SetLocalPosition({p.x, p.y, val});
}

// Builds an arc from three parallel tweens: x and z travel to the target over the full time while
// y rises and returns. Only x and z of targetPos count. From y = 1 with height 2 and time 1, the
// object is at y = 3 after 0.5 s and back at 1 on landing.
korrin::TweenSequence TweenExt::LeanJump(Transform& tf, Vec3 targetPos, float height, float time) {
  korrin::TweenSequence seq = Tweens::sequence();
  // The x tween opens the section, and the z and y tweens join it so that they start at the same
  // moment.
  seq.append(TweenPosX(tf, targetPos.x, time));
  seq.join(TweenPosZ(tf, targetPos.z, time));
  // One there-and-back cycle of half the time each way: up to the apex, back to where it began.
  seq.join(TweenPosY(tf, tf.position().y + height, time * 0.5f)
               .setLoopPingPong(1)
               .setEase(korrin::TweenEase::OutSine));
  return seq;
}

// The follow functions take no duration; their motion is described by speed or smoothing values
// and a target transform instead of a fixed end point.
TweenDescr TweenExt::FollowDamp(Transform& t, Transform& target, korrin::FollowProperty prop, float smoothTime,
                                float maxSpeed) {
  return Tweens::followDamp(t, target, prop, smoothTime, maxSpeed);
}

TweenDescr TweenExt::FollowLinear(Transform& t, Transform& target, korrin::FollowProperty prop, float moveSpeed) {
  return Tweens::followLinear(t, target, prop, moveSpeed);
}

TweenDescr TweenExt::FollowSpring(Transform& t, Transform& target, korrin::FollowProperty prop, float smoothTime,
                                  float maxSpeed, float friction, float accelRate) {
  return Tweens::followSpring(t, target, prop, smoothTime, maxSpeed, friction, accelRate);
}

TweenDescr TweenExt::FollowBounceOut(Transform& t, Transform& target, korrin::FollowProperty prop, float smoothTime,
                                     float maxSpeed, float friction, float accelRate, float hitDamping) {
  return Tweens::followBounceOut(t, target, prop, smoothTime, maxSpeed, friction, accelRate, hitDamping);
}

// --- free values ---

TweenDescr TweenExt::Tween(korrin::Component& go, Vec2 range) { return Tween(go.sceneObject(), range); }
// The component overloads attach the tween to the scene object, not to the component. A callback
// that uses the component should therefore hold a reference and test it, as it may be gone while
// its object remains.
TweenDescr TweenExt::Tween(korrin::Component& go, float from, float to) { return Tween(go.sceneObject(), from, to); }
TweenDescr TweenExt::Tween(korrin::Component& go, Color from, Color to) { return Tween(go.sceneObject(), from, to); }
TweenDescr TweenExt::Tween(korrin::Component& go, Vec3 from, Vec3 to) { return Tween(go.sceneObject(), from, to); }
TweenDescr TweenExt::Tween(korrin::Component& go, Vec2 from, Vec2 to) { return Tween(go.sceneObject(), from, to); }

// One Vec2 means a single number running from x to y; the overload with two of them tweens a
// two-dimensional value.
TweenDescr TweenExt::Tween(korrin::SceneObject& go, Vec2 range) {
  return Tweens::value(go, range.x, range.y, kValueTweenTime);
}
// The value tweens start with the shared default kValueTweenTime, which callers replace through
// setDuration(). A value tween moves nothing by itself, so an update callback has to apply the
// number.
TweenDescr TweenExt::Tween(korrin::SceneObject& go, float from, float to) {
  return Tweens::value(go, from, to, kValueTweenTime);
}
TweenDescr TweenExt::Tween(korrin::SceneObject& go, Color from, Color to) {
  return Tweens::value(go, from, to, kValueTweenTime);
}
TweenDescr TweenExt::Tween(korrin::SceneObject& go, Vec3 from, Vec3 to) {
  return Tweens::value(go, from, to, kValueTweenTime);
}
TweenDescr TweenExt::Tween(korrin::SceneObject& go, Vec2 from, Vec2 to) {
  return Tweens::value(go, from, to, kValueTweenTime);
}
