// The Tweens facade and the descriptor: thin checks over the system and its pool.
#include <limits>

#include "korrin/core/log.hpp"
#include "tween_system.hpp"

namespace korrin {

using detail::ColdTween;
using detail::TweenKind;
using detail::TweenPool;
using detail::TweenSystem;

namespace {
// The live tween a descriptor names, or nothing (no system, stale or sequence id).
struct Live {
  TweenSystem* system = nullptr;
  uint32_t slot = 0;
  explicit operator bool() const { return system != nullptr; }
  TweenPool& pool() const { return system->pool(); }
  ColdTween& cold() const { return pool().Cold(slot); }
};

// Descriptor calls start here. It uses Find(), so touching a stale descriptor never creates a
// system; a miss turns setters into silent no-ops and makes getters return a default. The answer
// is meant for the call at hand, since a later update may end the tween.
Live Lookup(int32_t id) {
  TweenSystem* s = TweenSystem::Find();
  if (!s) return {};
  const int64_t slot = s->SlotOf(id);
  if (slot < 0) return {};
  return {s, static_cast<uint32_t>(slot)};
}

// Kinds that blend rgb by a progress in x and tween alpha on its own in y. A Channel tween counts
// only once its channel is set and is a colour one.
bool IsColorKind(const ColdTween& c) {
  return c.kind == TweenKind::ColorValue || (c.kind == TweenKind::Channel && c.channel && c.channel->isColor);
}

struct Started {
  TweenSystem* system = nullptr;
  uint32_t slot = 0;
  explicit operator bool() const { return system != nullptr; }
  TweenPool& pool() const { return system->pool(); }
  ColdTween& cold() const { return system->pool().Cold(slot); }
  // Called last by each starter, after its direct writes to the cold data, so that the flags are
  // refreshed from the finished set-up before the id goes out.
  TweenDescr Done() const {
    system->pool().RefreshFlags(slot);
    return TweenDescr(system->IdOf(slot));
  }
};

// Creates the system if there is none. From a good return on, the slot is taken, so a starter that
// fails later has to kill it, as StartPath() does. A full pool gives an empty Started, and the
// caller an empty descriptor.
Started Begin(TweenKind kind, SceneObject& owner, ObjectId target, float time) {
  TweenSystem& s = TweenSystem::Get();
  const int64_t slot = s.Start(kind, owner, target, time);
  if (slot < 0) return {};
  return {&s, static_cast<uint32_t>(slot)};
}

// The owner is the transform's own object, so destroying it kills the tween. No start value is
// given and fromReady is not set, unlike in the starters that know theirs. Axis kinds carry their
// number in `to.x` and the direction in `axis`: moveY to 5 passes {5, 0, 0} and 1.
TweenDescr StartTransform(TweenKind kind, Transform& tf, const Vec3& to, float time, uint8_t axis = 0) {
  Started t = Begin(kind, tf.sceneObject(), tf.id(), time);
  if (!t) return {};
  t.pool().SetTo(t.slot, to);
  t.cold().axis = axis;
  return t.Done();
}

// Exactly one of `points` and `data` is given. Ready data is copied and `spline` ignored; points
// are built into a path here, and `spline` picks the builder. `who` names the public call for
// messages.
TweenDescr StartPath(TweenKind kind, Transform& tf, float time, const char* who,
                     const std::span<const Vec3>* points, bool spline, const detail::PathData* data) {
  if (data && data->segments <= 0) {
    log::Error("%s: the path on '%s' has no segments; no tween started", who, tf.sceneObject().name().c_str());
    return {};
  }
  Started t = Begin(kind, tf.sceneObject(), tf.id(), time);
  if (!t) return {};
  ColdTween& c = t.cold();
  detail::PathData* path = t.system->pool().AcquirePath(t.slot);
  // AcquirePath() can return null, and the points may not build; both end in the Kill() below, or
  // the slot would stay taken by a tween with no path.
  bool ok = path != nullptr;
  if (ok) {
    if (data) *path = *data;  // copies into the entry's warm storage
    else ok = spline ? path->BuildSpline(*points, who) : path->BuildBezier(*points, who);
  }
  if (!ok) {
    t.system->pool().Kill(t.slot);
    return {};
  }
  // The value is the progress along the path.
  t.pool().SetFromRaw(t.slot, Vec3::zero());
  t.pool().SetTo(t.slot, Vec3{1, 0, 0});
  // The start is 0 by definition, so nothing has to be read from the transform.
  c.fromReady = true;
  return t.Done();
}

// The owner is the follower's object, while the target is held by id in the extras. It is the
// follower's destruction, not the target's, that kills the tween through its owner.
TweenDescr StartFollow(detail::FollowMode mode, Transform& follower, Transform& target, FollowProperty prop,
                       float smoothTime, float maxSpeed, float moveSpeed, float friction, float accelRate,
                       float hitDamping) {
  // The largest float as duration means the follow does not end by itself in practice; it runs
  // until it is cancelled or the follower's object goes.
  Started t = Begin(TweenKind::Follow, follower.sceneObject(), follower.id(), std::numeric_limits<float>::max());
  if (!t) return {};
  ColdTween& c = t.cold();
  c.followMode = mode;
  c.followProp = prop;
  detail::TweenExtras& x = t.pool().ExtrasFor(t.slot);
  x.followTarget = target.id();
  x.smoothTime = smoothTime;
  x.maxSpeed = maxSpeed;
  x.moveSpeed = moveSpeed;
  x.friction = friction;
  x.accelRate = accelRate;
  x.hitDamping = hitDamping;
  c.fromReady = true;
  return t.Done();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TweenDescr

bool TweenDescr::alive() const { return static_cast<bool>(Lookup(id_)); }

// The setters are const because a descriptor holds an id, not the tween. They return a copy for
// chaining, and on a finished tween the chain runs on with no effect.
TweenDescr TweenDescr::setDelay(float delay) const {
  if (Live t = Lookup(id_)) t.pool().SetDelay(t.slot, delay);
  return *this;
}
float TweenDescr::delay() const {
  Live t = Lookup(id_);
  return t ? t.cold().delayTotal : 0.0f;
}
TweenDescr TweenDescr::setDuration(float duration) const {
  if (Live t = Lookup(id_)) t.pool().SetDuration(t.slot, duration);
  return *this;
}
float TweenDescr::duration() const {
  Live t = Lookup(id_);
  return t ? t.pool().Duration(t.slot) : 0.0f;
}
TweenDescr TweenDescr::setElapsed(float elapsed) const {
  if (Live t = Lookup(id_)) t.pool().SetElapsed(t.slot, elapsed);
  return *this;
}
float TweenDescr::elapsed() const {
  Live t = Lookup(id_);
  return t ? static_cast<float>(t.pool().Elapsed(t.slot)) : 0.0f;
}

TweenDescr TweenDescr::setEase(TweenEase ease) const {
  if (Live t = Lookup(id_)) t.pool().SetEase(t.slot, ease);
  return *this;
}
// The curve is stored before the ease is switched, so SetEase() finds it in place.
TweenDescr TweenDescr::setEase(const EaseCurve& curve) const {
  if (Live t = Lookup(id_)) {
    t.pool().ExtrasFor(t.slot).curve = curve;
    t.pool().SetEase(t.slot, TweenEase::Curve);
  }
  return *this;
}
TweenEase TweenDescr::ease() const {
  Live t = Lookup(id_);
  return t ? t.pool().EaseOf(t.slot) : TweenEase::Unset;
}
TweenDescr TweenDescr::setOvershoot(float overshoot) const {
  if (Live t = Lookup(id_)) t.pool().ExtrasFor(t.slot).shape.overshoot = overshoot;
  return *this;
}
TweenDescr TweenDescr::setPeriod(float period) const {
  if (Live t = Lookup(id_)) t.pool().ExtrasFor(t.slot).shape.period = period;
  return *this;
}
float TweenDescr::overshoot() const {
  Live t = Lookup(id_);
  return t ? t.pool().ExtrasOf(t.slot).shape.overshoot : EaseShape{}.overshoot;
}
float TweenDescr::period() const {
  Live t = Lookup(id_);
  return t ? t.pool().ExtrasOf(t.slot).shape.period : EaseShape{}.period;
}

TweenDescr TweenDescr::setRepeat(int n) const {
  if (Live t = Lookup(id_)) t.pool().SetLoop(t.slot, TweenLoop::Repeat, n);
  return *this;
}
TweenDescr TweenDescr::setLoopPingPong(int n) const {
  if (Live t = Lookup(id_)) t.pool().SetLoop(t.slot, TweenLoop::PingPong, n);
  return *this;
}
TweenDescr TweenDescr::setLoopOnce() const {
  if (Live t = Lookup(id_)) t.pool().SetLoop(t.slot, TweenLoop::Once, 1);
  return *this;
}
TweenLoop TweenDescr::loopType() const {
  Live t = Lookup(id_);
  return t ? t.cold().loop : TweenLoop::Once;
}
// Returns -1 for a tween without a limit and 0 for a dead one. With a limit of 6 and 2 legs done,
// 4 are left.
int64_t TweenDescr::legsLeft() const {
  Live t = Lookup(id_);
  if (!t) return 0;
  const int64_t done = t.pool().LegsDone(t.slot);
  const ColdTween& c = t.cold();
  return c.legLimit < 0 ? -1 : c.legLimit - done;
}
int64_t TweenDescr::legsDone() const {
  Live t = Lookup(id_);
  return t ? t.pool().LegsDone(t.slot) : 0;
}

namespace {
// Switching one clock on makes the tween use it; switching it off goes back to game time.
void SwitchClock(int32_t id, TweenClock clock, bool on) {
  if (Live t = Lookup(id)) {
    // Switching off counts only for the clock in use: setUseFrames(false) on a manual tween leaves
    // it on manual time. A tween has one clock, so the last one switched on wins:
    // setIgnoreTimeScale(true) followed by setUseFrames(true) ends on frames.
    if (on) t.pool().SetClock(t.slot, clock);
    else if (t.pool().Clock(t.slot) == clock) t.pool().SetClock(t.slot, TweenClock::Scaled);
  }
}
}  // namespace

TweenDescr TweenDescr::setIgnoreTimeScale(bool ignore) const {
  SwitchClock(id_, TweenClock::Real, ignore);
  return *this;
}
TweenDescr TweenDescr::setUseFrames(bool frames) const {
  SwitchClock(id_, TweenClock::Frames, frames);
  return *this;
}
TweenDescr TweenDescr::setUseManualTime(bool manual) const {
  SwitchClock(id_, TweenClock::Manual, manual);
  return *this;
}
TweenClock TweenDescr::clock() const {
  Live t = Lookup(id_);
  return t ? t.pool().Clock(t.slot) : TweenClock::Scaled;
}

TweenDescr TweenDescr::setDestroyOnComplete(bool destroy) const {
  if (Live t = Lookup(id_)) t.cold().destroyOnComplete = destroy;
  return *this;
}

// The action is moved into the tween; on a dead tween it is simply dropped and will not run.
TweenDescr TweenDescr::SetOnStartAction(TweenAction a) const {
  if (Live t = Lookup(id_)) t.pool().SetOnStart(t.slot, std::move(a));
  return *this;
}
TweenDescr TweenDescr::SetOnUpdateAction(detail::UpdateCallback callback) const {
  if (Live t = Lookup(id_)) t.pool().SetOnUpdate(t.slot, std::move(callback));
  return *this;
}
TweenDescr TweenDescr::SetOnCompleteAction(TweenAction a) const {
  if (Live t = Lookup(id_)) t.pool().SetOnComplete(t.slot, std::move(a));
  return *this;
}
TweenDescr TweenDescr::SetOnCompleteObjectAction(TweenObjectAction a) const {
  if (Live t = Lookup(id_)) t.pool().SetOnCompleteObject(t.slot, std::move(a));
  return *this;
}
TweenDescr TweenDescr::setOnUpdateParam(std::any param) const {
  if (Live t = Lookup(id_)) t.pool().UpdateParamFor(t.slot) = std::move(param);
  return *this;
}
// Stores a copy of the descriptor, which stands for an id: it does not keep the tween alive, and a
// reader must take a TweenDescr out of the std::any.
TweenDescr TweenDescr::setOnUpdateParamSelf() const {
  if (Live t = Lookup(id_)) t.pool().UpdateParamFor(t.slot) = *this;
  return *this;
}
TweenDescr TweenDescr::setOnCompleteParam(std::any param) const {
  if (Live t = Lookup(id_)) t.pool().CompleteParamFor(t.slot) = std::move(param);
  return *this;
}
TweenDescr TweenDescr::setOnCompleteOnStart(bool enable) const {
  if (Live t = Lookup(id_)) t.cold().completeOnStart = enable;
  return *this;
}
TweenDescr TweenDescr::setOnCompleteOnRepeat(bool enable) const {
  if (Live t = Lookup(id_)) t.pool().SetCompleteOnRepeat(t.slot, enable);
  return *this;
}

Vec3 TweenDescr::from() const {
  Live t = Lookup(id_);
  return t ? t.pool().From(t.slot) : Vec3::zero();
}
Vec3 TweenDescr::to() const {
  Live t = Lookup(id_);
  return t ? t.pool().To(t.slot) : Vec3::zero();
}
TweenDescr TweenDescr::setFrom(const Vec3& from) const {
  if (Live t = Lookup(id_)) t.pool().SetFrom(t.slot, from);
  return *this;
}
TweenDescr TweenDescr::captureFrom() const {
  if (Live t = Lookup(id_)) t.pool().CaptureNow(t.slot);
  return *this;
}
TweenDescr TweenDescr::setTo(const Vec3& to) const {
  if (Live t = Lookup(id_)) t.pool().SetTo(t.slot, to);
  return *this;
}
// Rgb is kept in the extras, but alpha is tweened in y of the start vector, so for colour tweens y
// is the one that counts. Other kinds return the stored colour untouched.
Color TweenDescr::fromColor() const {
  Live t = Lookup(id_);
  if (!t) return Color::clear();
  Color c = t.pool().ExtrasOf(t.slot).fromColor;
  if (IsColorKind(t.cold())) c.a = t.pool().From(t.slot).y;
  return c;
}
Color TweenDescr::toColor() const {
  Live t = Lookup(id_);
  if (!t) return Color::clear();
  Color c = t.pool().ExtrasOf(t.slot).toColor;
  if (IsColorKind(t.cold())) c.a = t.pool().To(t.slot).y;
  return c;
}
// Both writes belong together: rgb is read from the extras, alpha from y. X is the rgb blend, 0 at
// the start and 1 in setToColor(), so a start colour with alpha 0.5 gives {0, 0.5, 0}.
TweenDescr TweenDescr::setFromColor(const Color& c) const {
  if (Live t = Lookup(id_)) {
    t.pool().ExtrasFor(t.slot).fromColor = c;
    t.pool().SetFrom(t.slot, {0.0f, c.a, 0.0f});
  }
  return *this;
}
TweenDescr TweenDescr::setToColor(const Color& c) const {
  if (Live t = Lookup(id_)) {
    t.pool().ExtrasFor(t.slot).toColor = c;
    t.pool().SetTo(t.slot, {1.0f, c.a, 0.0f});
  }
  return *this;
}
Vec3 TweenDescr::value() const {
  Live t = Lookup(id_);
  return t ? t.pool().Value(t.slot) : Vec3::zero();
}
Color TweenDescr::colorValue() const {
  Live t = Lookup(id_);
  if (!t) return Color::clear();
  const Vec3 v = t.pool().Value(t.slot);
  if (!IsColorKind(t.cold())) return {v.x, v.y, v.z, 1.0f};
  const detail::TweenExtras& x = t.pool().ExtrasOf(t.slot);
  // Unclamped, so a progress beyond 1 carries past the end colour: red from 0.2 to 0.8 at x = 1.1
  // gives 0.86. The blended alpha is then replaced, since alpha has its own value in y.
  Color rgb = Color::LerpUnclamped(x.fromColor, x.toColor, v.x);
  rgb.a = v.y;
  return rgb;
}

// Refuses the kinds that drive no transform and keeps their target. For the others only the target
// moves: the owner stays, so the tween still dies with the object it was started on, not with the
// new target's.
TweenDescr TweenDescr::setTarget(Transform& target) const {
  if (Live t = Lookup(id_)) {
    ColdTween& c = t.cold();
    if (c.kind == TweenKind::Value || c.kind == TweenKind::ColorValue || c.kind == TweenKind::DelayedCall ||
        c.kind == TweenKind::Channel) {
      log::Warning("TweenDescr::setTarget: tween %d drives no transform; target '%s' ignored", id_,
                   target.sceneObject().name().c_str());
    } else {
      c.target = target.id();
    }
  }
  return *this;
}
SceneObject* TweenDescr::owner() const {
  Live t = Lookup(id_);
  return t ? static_cast<SceneObject*>(detail::Resolve(t.cold().owner)) : nullptr;
}
bool TweenDescr::isSequencePlaced() const {
  Live t = Lookup(id_);
  return t && t.cold().sequenceNode >= 0;
}

TweenDescr TweenDescr::updateNow() const {
  if (Live t = Lookup(id_)) t.pool().UpdateNow(t.slot);
  return *this;
}
// Reaches tweens only; a sequence id finds no slot and nothing happens, whereas Tweens::cancel(id)
// handles both sorts.
void TweenDescr::cancel() const {
  if (Live t = Lookup(id_)) t.pool().Kill(t.slot);
}

// ---------------------------------------------------------------------------------------------
// Tweens

void Tweens::init(const TweenSettings& settings) {
  // Find() and not Get(): Get() would first build a system at the default sizes, and the wanted
  // ones would then have to go through Reconfigure(). For an existing system the result is
  // dropped, so a refusal while tweens run shows just in the log and in settings().
  if (TweenSystem* s = TweenSystem::Find()) {
    s->Reconfigure(settings);
    return;
  }
  Engine::Current().AddSystem<TweenSystem>(TweenSystem::kOrder, settings);
}
TweenSettings Tweens::settings() { return TweenSystem::Get().settings(); }
SceneObject& Tweens::defaultObject() { return TweenSystem::Get().DefaultObject(); }

TweenDescr Tweens::move(Transform& tf, const Vec3& to, float time) { return StartTransform(TweenKind::Move, tf, to, time); }
TweenDescr Tweens::moveLocal(Transform& tf, const Vec3& to, float time) {
  return StartTransform(TweenKind::MoveLocal, tf, to, time);
}
TweenDescr Tweens::moveX(Transform& tf, float to, float time) { return StartTransform(TweenKind::MoveAxis, tf, {to, 0, 0}, time, 0); }
TweenDescr Tweens::moveY(Transform& tf, float to, float time) { return StartTransform(TweenKind::MoveAxis, tf, {to, 0, 0}, time, 1); }
TweenDescr Tweens::moveZ(Transform& tf, float to, float time) { return StartTransform(TweenKind::MoveAxis, tf, {to, 0, 0}, time, 2); }
TweenDescr Tweens::moveLocalX(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::MoveLocalAxis, tf, {to, 0, 0}, time, 0);
}
TweenDescr Tweens::moveLocalY(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::MoveLocalAxis, tf, {to, 0, 0}, time, 1);
}
TweenDescr Tweens::moveLocalZ(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::MoveLocalAxis, tf, {to, 0, 0}, time, 2);
}

TweenDescr Tweens::move(Transform& tf, std::span<const Vec3> pts, float time) {
  return StartPath(TweenKind::Path, tf, time, "Tweens::move", &pts, false, nullptr);
}
TweenDescr Tweens::move(Transform& tf, const BezierPath& path, float time) {
  return StartPath(TweenKind::Path, tf, time, "Tweens::move", nullptr, false, &path.data());
}
TweenDescr Tweens::moveLocal(Transform& tf, std::span<const Vec3> pts, float time) {
  return StartPath(TweenKind::PathLocal, tf, time, "Tweens::moveLocal", &pts, false, nullptr);
}
TweenDescr Tweens::moveLocal(Transform& tf, const BezierPath& path, float time) {
  return StartPath(TweenKind::PathLocal, tf, time, "Tweens::moveLocal", nullptr, false, &path.data());
}
TweenDescr Tweens::moveSpline(Transform& tf, std::span<const Vec3> pts, float time) {
  return StartPath(TweenKind::Path, tf, time, "Tweens::moveSpline", &pts, true, nullptr);
}
// The path's data is copied at the start, so the caller may change or drop the path afterwards.
// The `true` has no effect here, as the flag is read only when points are built.
TweenDescr Tweens::moveSpline(Transform& tf, const SplinePath& path, float time) {
  return StartPath(TweenKind::Path, tf, time, "Tweens::moveSpline", nullptr, true, &path.data());
}
TweenDescr Tweens::moveSplineLocal(Transform& tf, std::span<const Vec3> pts, float time) {
  return StartPath(TweenKind::PathLocal, tf, time, "Tweens::moveSplineLocal", &pts, true, nullptr);
}
TweenDescr Tweens::moveSplineLocal(Transform& tf, const SplinePath& path, float time) {
  return StartPath(TweenKind::PathLocal, tf, time, "Tweens::moveSplineLocal", nullptr, true, &path.data());
}

TweenDescr Tweens::rotate(Transform& tf, const Vec3& to, float time) { return StartTransform(TweenKind::Rotate, tf, to, time); }
TweenDescr Tweens::rotateLocal(Transform& tf, const Vec3& to, float time) {
  return StartTransform(TweenKind::RotateLocal, tf, to, time);
}
TweenDescr Tweens::rotateX(Transform& tf, float to, float time) { return StartTransform(TweenKind::RotateAxis, tf, {to, 0, 0}, time, 0); }
TweenDescr Tweens::rotateY(Transform& tf, float to, float time) { return StartTransform(TweenKind::RotateAxis, tf, {to, 0, 0}, time, 1); }
TweenDescr Tweens::rotateZ(Transform& tf, float to, float time) { return StartTransform(TweenKind::RotateAxis, tf, {to, 0, 0}, time, 2); }
TweenDescr Tweens::rotateLocalX(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::RotateLocalAxis, tf, {to, 0, 0}, time, 0);
}
TweenDescr Tweens::rotateLocalY(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::RotateLocalAxis, tf, {to, 0, 0}, time, 1);
}
TweenDescr Tweens::rotateLocalZ(Transform& tf, float to, float time) {
  return StartTransform(TweenKind::RotateLocalAxis, tf, {to, 0, 0}, time, 2);
}

// The tweened value is the angle turned so far, in x from 0 to `degrees`, and not an end
// orientation, so a turn of 720 is run through as 0 to 720.
static TweenDescr StartRotateAround(TweenKind kind, Transform& tf, const Vec3& axis, float degrees, float time) {
  Started t = Begin(kind, tf.sceneObject(), tf.id(), time);
  if (!t) return {};
  // A zero axis stays zero: the turn then changes nothing.
  t.pool().ExtrasFor(t.slot).axisVector = axis.Normalized();
  t.pool().SetFromRaw(t.slot, Vec3::zero());
  t.pool().SetTo(t.slot, {degrees, 0, 0});
  t.cold().fromReady = true;
  return t.Done();
}
TweenDescr Tweens::rotateAround(Transform& tf, const Vec3& axis, float degrees, float time) {
  return StartRotateAround(TweenKind::RotateAround, tf, axis, degrees, time);
}
TweenDescr Tweens::rotateAroundLocal(Transform& tf, const Vec3& axis, float degrees, float time) {
  return StartRotateAround(TweenKind::RotateAroundLocal, tf, axis, degrees, time);
}

TweenDescr Tweens::scale(Transform& tf, const Vec3& to, float time) { return StartTransform(TweenKind::Scale, tf, to, time); }
TweenDescr Tweens::scaleX(Transform& tf, float to, float time) { return StartTransform(TweenKind::ScaleAxis, tf, {to, 0, 0}, time, 0); }
TweenDescr Tweens::scaleY(Transform& tf, float to, float time) { return StartTransform(TweenKind::ScaleAxis, tf, {to, 0, 0}, time, 1); }
TweenDescr Tweens::scaleZ(Transform& tf, float to, float time) { return StartTransform(TweenKind::ScaleAxis, tf, {to, 0, 0}, time, 2); }

static TweenDescr StartValue(SceneObject& owner, const Vec3& from, const Vec3& to, float time) {
  Started t = Begin(TweenKind::Value, owner, {}, time);
  if (!t) return {};
  t.pool().SetFromRaw(t.slot, from);
  // The current value is set as well, so value() reads the start even before the first update.
  t.pool().SetValue(t.slot, from);
  t.pool().SetTo(t.slot, to);
  t.cold().fromReady = true;
  return t.Done();
}
TweenDescr Tweens::value(SceneObject& owner, float from, float to, float time) {
  return StartValue(owner, {from, 0, 0}, {to, 0, 0}, time);
}
TweenDescr Tweens::value(SceneObject& owner, const Vec2& from, const Vec2& to, float time) {
  return StartValue(owner, {from.x, from.y, 0}, {to.x, to.y, 0}, time);
}
TweenDescr Tweens::value(SceneObject& owner, const Vec3& from, const Vec3& to, float time) {
  return StartValue(owner, from, to, time);
}
// Packs the colours as setFromColor() and setToColor() do. A fade from alpha 0 to 1 takes the
// vector from {0, 0, 0} to {1, 1, 0}.
TweenDescr Tweens::value(SceneObject& owner, const Color& from, const Color& to, float time) {
  Started t = Begin(TweenKind::ColorValue, owner, {}, time);
  if (!t) return {};
  detail::TweenExtras& x = t.pool().ExtrasFor(t.slot);
  x.fromColor = from;
  x.toColor = to;
  t.pool().SetFromRaw(t.slot, {0.0f, from.a, 0.0f});
  t.pool().SetValue(t.slot, {0.0f, from.a, 0.0f});
  t.pool().SetTo(t.slot, {1.0f, to.a, 0.0f});
  t.cold().fromReady = true;
  return t.Done();
}

// Owner and target differ in role: the owner decides how long the tween lives, the target is the
// object driven. fromReady is not set, as the caller gives no start value.
TweenDescr Tweens::channel(SceneObject& owner, Object& target, const TweenChannel& ch, const Vec3& to, float time) {
  // A mismatch is refused before Begin(), as a colour channel needs the end colour in the extras
  // and the x and y packing, which this overload does not write.
  if (ch.isColor) {
    log::Error("Tweens::channel: channel '%s' tweens a colour; pass a Color target", ch.name);
    return {};
  }
  Started t = Begin(TweenKind::Channel, owner, target.id(), time);
  if (!t) return {};
  // Only the address is kept, so the channel must outlive the tween.
  t.cold().channel = &ch;
  t.pool().SetTo(t.slot, to);
  return t.Done();
}
TweenDescr Tweens::channel(SceneObject& owner, Object& target, const TweenChannel& ch, const Color& to, float time) {
  if (!ch.isColor) {
    log::Error("Tweens::channel: channel '%s' tweens a vector; pass a Vec3 target", ch.name);
    return {};
  }
  Started t = Begin(TweenKind::Channel, owner, target.id(), time);
  if (!t) return {};
  t.cold().channel = &ch;
  t.pool().ExtrasFor(t.slot).toColor = to;
  t.pool().SetTo(t.slot, {1.0f, to.a, 0.0f});
  return t.Done();
}

// The delay is the tween's duration, with no target and no values to work out, so completion marks
// the moment of the call.
TweenDescr Tweens::StartDelayedCall(SceneObject& owner, float delay) {
  Started t = Begin(TweenKind::DelayedCall, owner, {}, delay);
  if (!t) return {};
  t.cold().fromReady = true;
  return t.Done();
}

// Settings this mode does not take as parameters get fixed values, so StartFollow() writes the
// same fields for each mode.
TweenDescr Tweens::followDamp(Transform& follower, Transform& target, FollowProperty prop, float smoothTime,
                              float maxSpeed) {
  return StartFollow(detail::FollowMode::Damp, follower, target, prop, smoothTime, maxSpeed, 0, 2, 0.5f, 0.9f);
}
TweenDescr Tweens::followLinear(Transform& follower, Transform& target, FollowProperty prop, float moveSpeed) {
  return StartFollow(detail::FollowMode::Linear, follower, target, prop, 0, -1, moveSpeed, 2, 0.5f, 0.9f);
}
TweenDescr Tweens::followSpring(Transform& follower, Transform& target, FollowProperty prop, float smoothTime,
                                float maxSpeed, float friction, float accelRate) {
  return StartFollow(detail::FollowMode::Spring, follower, target, prop, smoothTime, maxSpeed, 0, friction, accelRate,
                     0.9f);
}
TweenDescr Tweens::followBounceOut(Transform& follower, Transform& target, FollowProperty prop, float smoothTime,
                                   float maxSpeed, float friction, float accelRate, float hitDamping) {
  return StartFollow(detail::FollowMode::BounceOut, follower, target, prop, smoothTime, maxSpeed, 0, friction,
                     accelRate, hitDamping);
}
void Tweens::setColorChannel(const TweenChannel* ch) { TweenSystem::Get().pool().colorChannel = ch; }

bool Tweens::isTweening(int32_t id) { return static_cast<bool>(Lookup(id)); }
bool Tweens::isTweening(const SceneObject& owner) {
  TweenSystem* s = TweenSystem::Find();
  return s && s->pool().AnyOwnedBy(owner.id());
}
// Turns a dead or sequence id into an empty descriptor, so a non-empty result was live at the time
// of the call.
TweenDescr Tweens::descr(int32_t id) { return Lookup(id) ? TweenDescr(id) : TweenDescr(); }
void Tweens::cancel(int32_t id) {
  if (TweenSystem* s = TweenSystem::Find()) s->Cancel(id);
}
// Kills the tweens this object owns; its event listeners stay registered.
void Tweens::cancel(const SceneObject& owner) {
  if (TweenSystem* s = TweenSystem::Find()) s->pool().KillOwner(owner.id());
}
// Sequence nodes and listeners are not touched. Nodes whose tweens ended here can be taken back by
// a later AllocateNode().
void Tweens::cancelAll() {
  if (TweenSystem* s = TweenSystem::Find()) s->pool().KillAll();
}
void Tweens::skipToEnd(int32_t id) {
  if (Live t = Lookup(id)) t.pool().SkipToEnd(t.slot);
}
int Tweens::tweensRunning() {
  TweenSystem* s = TweenSystem::Find();
  return s ? static_cast<int>(s->pool().running()) : 0;
}

// Tells about the system's update, not about a tween: true from the end of this frame's update on,
// so it is still false for code run inside that update. Before the first update the stored -1
// matches no frame.
bool Tweens::hasFinishedThisFrame() {
  TweenSystem* s = TweenSystem::Find();
  return s && s->lastUpdateFrame == Time::frameCount();
}
int64_t Tweens::lastUpdateFrame() {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->lastUpdateFrame : -1;
}
// Negative values and NaN both fail the comparison and become 0. The step holds for each later
// update until it is set again; one update does not use it up.
void Tweens::setManualDeltaTime(float seconds) { TweenSystem::Get().manualDelta = seconds > 0 ? seconds : 0.0f; }
float Tweens::manualDeltaTime() {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->manualDelta : 0.0f;
}

// Creates the system, so listeners may be registered before the first tween starts.
bool Tweens::AddListenerAction(SceneObject& owner, int eventId, TweenListener listener) {
  return TweenSystem::Get().AddListener(owner, eventId, std::move(listener));
}
void Tweens::dispatchEvent(int eventId, std::any data) {
  if (TweenSystem* s = TweenSystem::Find()) {
    s->Dispatch(eventId, std::move(data));
  } else if (eventId < 0 || eventId >= kEventCount) {
    // Without a system there can be no listeners, so nothing needs creating; the range test is
    // repeated so that a bad id is reported either way.
    log::Warning("Tweens::dispatchEvent: event id %d is outside 0..%d; nothing delivered", eventId, kEventCount - 1);
  }
}
int Tweens::listenerCount(int eventId) {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->ListenerCount(eventId) : 0;
}

}  // namespace korrin
