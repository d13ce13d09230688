#pragma once
// TweenExt: the toolkit's layer over the tweening library (korrin/tween).
//
// - Game events: Add registers a listener owned by a component's scene object (it lives as long as
//   that object, also while it is inactive or the component disabled); Dispatch delivers an event
//   synchronously to every live listener, inner dispatches first.
// - Delayed calls: After runs a callback once after some seconds, Every repeats it without end.
//   A call whose owner object is destroyed before it is due is dropped.
// - Handles and descriptors: setTweenId binds a tween to a TweenID (cancelling what it held),
//   GoToRatio / AddRatio jump within a tween, UseStopMotion puts it on the stop-motion clock,
//   startFrom / setRange / flip change its values.
// - Starters for transforms, interface elements and free values. Each starts one library tween
//   tied to the thing's scene object and returns its descriptor for the caller to chain options on
//   (delay, duration, easing, loops, callbacks). Every `time` defaults to 1 s, TextAlpha's to 0.3 s;
//   the free value tweens (Tween) always start with 0.5 s. A target computed from the thing's state
//   (the "By" forms, the 2-vector TweenPos) is fixed when the member is called, whatever delay is
//   set afterwards. Without an easing set, a tween runs linearly.
//
// Members that take the thing acted on first return a descriptor (or their first argument), so
// calls chain: TweenExt::setTweenId(TweenExt::TweenScale(tf, {2, 2, 2}).setEase(...), scaleTween).
#include <any>
#include <span>
#include <type_traits>
#include <utility>

#include "events/GameEvent.hpp"
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/tweens.hpp"

class SequenceTween;

namespace korrin {
class RectTransform;
class CanvasGroup;
}  // namespace korrin

class TweenExt {
 public:
  TweenExt() = delete;

  // ------------------------------------------------------------------------------------------
  // Game events and delayed calls

  // Registers `callback` for `eventEnum`, owned by `go`'s scene object. The callback takes an
  // EventRecord (read its payload with Read<T>()) or nothing. More than 30 live listeners of one id
  // are refused and logged.
  template <class F>
  static void Add(korrin::Component& go, GameEvent eventEnum, F&& callback) {
    using D = std::decay_t<F>;
    if constexpr (std::is_invocable_v<D&, const EventRecord&>) {
      korrin::Tweens::addListener(go.sceneObject(), static_cast<int>(eventEnum),
                                  [f = D(std::forward<F>(callback))](const korrin::TweenEvent& e) mutable {
                                    f(EventRecord{e.id, e.data});
                                  });
    } else {
      static_assert(std::is_invocable_v<D&>, "a listener takes (const EventRecord&) or nothing");
      korrin::Tweens::addListener(go.sceneObject(), static_cast<int>(eventEnum), std::forward<F>(callback));
    }
  }
  // Delivers `eventEnum` (with `data`, or none) to every live listener before returning. `go`
  // takes no part in the delivery.
  static void Dispatch(const korrin::Component& go, GameEvent eventEnum);
  static void Dispatch(const korrin::Component& go, GameEvent eventEnum, std::any data);

  // Runs `callback` once, `delayTime` seconds of game time from now (chain setUseFrames,
  // setIgnoreTimeScale, setRepeat, setOnCompleteOnStart as needed). The callback takes nothing
  // or one object (const std::any&), which is empty.
  template <class F>
  static korrin::TweenDescr After(korrin::Component& go, float delayTime, F&& callback) {
    return korrin::Tweens::delayedCall(go.sceneObject(), delayTime, std::forward<F>(callback));
  }
  template <class F>
  static korrin::TweenDescr After(korrin::SceneObject& go, float delayTime, F&& callback) {
    return korrin::Tweens::delayedCall(go, delayTime, std::forward<F>(callback));
  }
  // Runs `callback` every `delayTime` seconds until cancelled or its owner is destroyed.
  template <class F>
  static korrin::TweenDescr Every(korrin::Component& go, float delayTime, F&& callback) {
    return After(go, delayTime, std::forward<F>(callback)).setRepeat(-1);
  }
  // Makes a dispatch of `_event` (without payload) the tween's completion. A completion set
  // without arguments on the same tween takes precedence over it.
  static korrin::TweenDescr setOnComplete(korrin::TweenDescr descr, GameEvent _event);

  // ------------------------------------------------------------------------------------------
  // Handles and descriptors

  // Cancels the tween `handle` held (without its completion), then stores `descr`'s id in it.
  // Binding the same tween twice therefore cancels it.
  static korrin::TweenDescr setTweenId(korrin::TweenDescr descr, TweenID& handle);
  // Stores the sequence's id in `handle` and cancels nothing (the handle may already name a part
  // of it); cancelling through the handle then stops every tween of the chain.
  static korrin::TweenSequence setTweenId(korrin::TweenSequence sequence, TweenID& handle);
  static korrin::TweenDescr AppendTo(korrin::TweenDescr descr, SequenceTween& sequence);
  static korrin::TweenDescr JoinTo(korrin::TweenDescr descr, SequenceTween& sequence);
  // Elapsed time = duration * ratioPassed (not clamped), applied at once. Past 1 the end value
  // shows and the tween finishes on its next update; below 0 it waits at its start value for that
  // share of its duration, then runs on (nothing is extrapolated before the start).
  static korrin::TweenDescr GoToRatio(korrin::TweenDescr descr, float ratioPassed);
  // Moves the elapsed time by duration * ratioPassed, when the result stays strictly inside the
  // tween; otherwise the tween is left as it is (it neither finishes nor rewinds).
  static korrin::TweenDescr AddRatio(korrin::TweenDescr descr, float ratioPassed);
  // Runs the tween on the stop-motion clock of TweenManualTime (made if needed).
  static korrin::TweenDescr UseStopMotion(korrin::TweenDescr descr);
  // The tween drives `go`'s transform from now on.
  static korrin::TweenDescr bind(korrin::TweenDescr descr, korrin::SceneObject& go);
  // Swaps the start and end values. A transform tween not begun yet (or waiting out its delay)
  // first takes its start from the transform now, so it runs back to where the transform is.
  static korrin::TweenDescr flip(korrin::TweenDescr descr);
  // Sets the start value ((value, 0, 0) for a float), then applies the tween's state at once.
  static korrin::TweenDescr startFrom(korrin::TweenDescr descr, float value);
  static korrin::TweenDescr startFrom(korrin::TweenDescr descr, korrin::Vec3 value);
  static korrin::TweenDescr startFrom(korrin::TweenDescr descr, korrin::Color value);
  // Start (range.x, 0, 0), end (range.y, 0, 0).
  static korrin::TweenDescr setRange(korrin::TweenDescr descr, korrin::Vec2 range);
  // Writes the stored start value as (0, value, 0) and nothing else: on a colour value tween,
  // which keeps its progress in x and its alpha in y, the alpha starts at `value`.
  static korrin::TweenDescr setFromAlpha(korrin::TweenDescr descr, float value);
  // The update callback's parameter becomes the descriptor itself.
  static korrin::TweenDescr setOnUpdateParmaSelf(korrin::TweenDescr descr);

  // ------------------------------------------------------------------------------------------
  // Transforms

  static korrin::TweenDescr TweenPos(korrin::Transform& t, korrin::Vec3 to, float time = 1.0f);
  // Keeps the world z the transform has now.
  static korrin::TweenDescr TweenPos(korrin::Transform& t, korrin::Vec2 to, float time = 1.0f);
  // Along the Bézier path whose control points `to` holds.
  static korrin::TweenDescr TweenPos(korrin::Transform& t, std::span<const korrin::Vec3> to, float time = 1.0f);
  static korrin::TweenDescr TweenPos(korrin::Transform& t, const korrin::BezierPath& to, float time = 1.0f);
  static korrin::TweenDescr TweenPos(korrin::Transform& t, const korrin::SplinePath& to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPos(korrin::Transform& t, korrin::Vec3 to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPos(korrin::Transform& t, const korrin::BezierPath& to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPos(korrin::Transform& t, const korrin::SplinePath& to, float time = 1.0f);
  static korrin::TweenDescr TweenPosX(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenPosY(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenPosZ(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosX(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosY(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosZ(korrin::Transform& t, float to, float time = 1.0f);
  // Along a spline through the points (world / local).
  static korrin::TweenDescr LeanMoveSpline(korrin::Transform& t, std::span<const korrin::Vec3> to, float time = 1.0f);
  static korrin::TweenDescr LeanMoveSpline(korrin::Transform& t, const korrin::SplinePath& to, float time = 1.0f);
  static korrin::TweenDescr LeanMoveSplineLocal(korrin::Transform& t, std::span<const korrin::Vec3> to,
                                                float time = 1.0f);

  // To the position now plus the offset.
  static korrin::TweenDescr TweenPosBy(korrin::Transform& t, korrin::Vec3 offset, float time = 1.0f);
  static korrin::TweenDescr TweenPosByX(korrin::Transform& t, float offsetX, float time = 1.0f);
  static korrin::TweenDescr TweenPosByY(korrin::Transform& t, float offsetY, float time = 1.0f);
  static korrin::TweenDescr TweenPosByZ(korrin::Transform& t, float offsetZ, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosBy(korrin::Transform& t, korrin::Vec3 offset, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosByX(korrin::Transform& t, float offsetX, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosByY(korrin::Transform& t, float offsetY, float time = 1.0f);
  static korrin::TweenDescr TweenLocalPosByZ(korrin::Transform& t, float offsetZ, float time = 1.0f);

  // To Euler angles in degrees.
  static korrin::TweenDescr TweenAngle(korrin::Transform& t, korrin::Vec3 to, float time = 1.0f);
  static korrin::TweenDescr TweenAngleLocal(korrin::Transform& t, korrin::Vec3 to, float time = 1.0f);
  static korrin::TweenDescr TweenAngleX(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenAngleY(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenAngleZ(korrin::Transform& t, float to, float time = 1.0f);
  // A turn of `add` degrees about `axis` (a world axis / the transform's own axis).
  static korrin::TweenDescr LeanRotateAround(korrin::Transform& t, korrin::Vec3 axis, float add, float time = 1.0f);
  static korrin::TweenDescr LeanRotateAroundLocal(korrin::Transform& t, korrin::Vec3 axis, float add,
                                                  float time = 1.0f);

  // Local scale.
  static korrin::TweenDescr TweenScale(korrin::Transform& t, korrin::Vec3 to, float time = 1.0f);
  static korrin::TweenDescr TweenScaleX(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenScaleY(korrin::Transform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TweenScaleZ(korrin::Transform& t, float to, float time = 1.0f);

  // Replace one component of the world / local position, keeping the other two. No tween is
  // touched: a running position tween overwrites the value on its next update.
  static void SetPosX(korrin::Transform& t, float val);
  static void SetPosY(korrin::Transform& t, float val);
  static void SetPosZ(korrin::Transform& t, float val);
  static void SetLocalPosX(korrin::Transform& t, float val);
  static void SetLocalPosY(korrin::Transform& t, float val);
  static void SetLocalPosZ(korrin::Transform& t, float val);

  // The main colour of the material of the renderer on the transform's object; starts nothing.
  // MissingReference when the object has no renderer.
  static korrin::Color LeanColor(korrin::Transform& t);

  // A jump to `targetPos` over `time`, built on a chained sequence: x and z move linearly to the
  // target while the height rises for the first half of `time` (easing out, so it slows towards
  // the top) and falls back for the second half. The apex is the starting height plus `height`
  // (a negative `height` dips instead); the object lands at (targetPos.x, its starting height,
  // targetPos.z). targetPos.y is not used.
  static korrin::TweenSequence LeanJump(korrin::Transform& tf, korrin::Vec3 targetPos, float height,
                                        float time = 1.0f);

  // Follow `target` until cancelled (the library gives follow tweens the largest float as duration).
  // The arguments go to the library unchanged; a maxSpeed of -1 means no speed limit.
  static korrin::TweenDescr FollowDamp(korrin::Transform& t, korrin::Transform& target, korrin::FollowProperty prop,
                                       float smoothTime = 0.2f, float maxSpeed = -1);
  static korrin::TweenDescr FollowLinear(korrin::Transform& t, korrin::Transform& target, korrin::FollowProperty prop,
                                         float moveSpeed);
  static korrin::TweenDescr FollowSpring(korrin::Transform& t, korrin::Transform& target, korrin::FollowProperty prop,
                                         float smoothTime, float maxSpeed = -1, float friction = 2,
                                         float accelRate = 0.5f);
  static korrin::TweenDescr FollowBounceOut(korrin::Transform& t, korrin::Transform& target,
                                            korrin::FollowProperty prop, float smoothTime, float maxSpeed = -1,
                                            float friction = 2, float accelRate = 0.5f, float hitDamping = 0.9f);

  // ------------------------------------------------------------------------------------------
  // Interface elements (positions and sizes in canvas units)

  // The element's anchored position (and local z).
  static korrin::TweenDescr TweenPos(korrin::RectTransform& t, korrin::Vec3 to, float time = 1.0f);
  static korrin::TweenDescr TweenAngle(korrin::RectTransform& t, korrin::Vec3 to, float time = 1.0f);
  // A turn of `add` degrees about the element's own `axis`.
  static korrin::TweenDescr LeanRotateAroundLocal(korrin::RectTransform& t, korrin::Vec3 axis, float add,
                                                  float time = 1.0f);
  static korrin::TweenDescr TweenScale(korrin::RectTransform& t, korrin::Vec3 to, float time = 1.0f);
  // The size delta (the size itself for pinned anchors).
  static korrin::TweenDescr LeanSize(korrin::RectTransform& t, korrin::Vec2 to, float time = 1.0f);
  // Alpha of the element's graphic (image or label).
  static korrin::TweenDescr LeanAlpha(korrin::RectTransform& t, float to, float time = 1.0f);
  static korrin::TweenDescr LeanAlpha(korrin::CanvasGroup& group, float to, float time = 1.0f);
  // Alpha of the text label on the element / object.
  static korrin::TweenDescr LeanAlphaText(korrin::RectTransform& t, float to, float time = 1.0f);
  static korrin::TweenDescr TextAlpha(korrin::SceneObject& go, float to, float time = 0.3f);

  // ------------------------------------------------------------------------------------------
  // Free value tweens: nothing is written; read the value in an update callback. A component
  // stands for its scene object, which owns the tween. Always 0.5 s; set another duration on the
  // descriptor. Colour tweens keep their progress in x and their alpha in y (see setFromAlpha).
  static korrin::TweenDescr Tween(korrin::Component& go, korrin::Vec2 range);
  static korrin::TweenDescr Tween(korrin::Component& go, float from, float to);
  static korrin::TweenDescr Tween(korrin::Component& go, korrin::Color from, korrin::Color to);
  static korrin::TweenDescr Tween(korrin::Component& go, korrin::Vec3 from, korrin::Vec3 to);
  static korrin::TweenDescr Tween(korrin::Component& go, korrin::Vec2 from, korrin::Vec2 to);
  static korrin::TweenDescr Tween(korrin::SceneObject& go, korrin::Vec2 range);
  static korrin::TweenDescr Tween(korrin::SceneObject& go, float from, float to);
  static korrin::TweenDescr Tween(korrin::SceneObject& go, korrin::Color from, korrin::Color to);
  static korrin::TweenDescr Tween(korrin::SceneObject& go, korrin::Vec3 from, korrin::Vec3 to);
  static korrin::TweenDescr Tween(korrin::SceneObject& go, korrin::Vec2 from, korrin::Vec2 to);

  static constexpr float kValueTweenTime = 0.5f;
};
