#pragma once
// The tweening library: value tweens over time, driven once per frame by the engine.
//
// Every tween lives in a slot of a fixed pool owned by the current engine's tween system (created on
// first use, updated in the frame's Update phase at order 100). Starters (Tweens::move, value,
// delayedCall, ...) return a TweenDescr, a small handle on which the caller chains options:
//
//   Tweens::move(tf, {0, 2, 0}, 0.5f).setEase(TweenEase::OutBack).setDelay(0.2f).setOnComplete([] { ... });
//
// Ids. A tween's id is a signed 32-bit value: the low 16 bits are its slot, the high 16 bits the
// slot's reuse counter when the tween started (0..32767, so a live id is never negative). A negative
// id names nothing. Once a tween completes or is cancelled its slot's counter moves on, so its id is
// dead for good and never reaches a later tween in the same slot. Chained sequences (TweenSequence)
// have ids of the same shape whose slot field lies above the tween capacity.
//
// Ownership. Each tween is tied to a scene object: the transform's object for transform starters,
// the given object for value tweens and delayed calls, or the library's hidden default object (no
// scene, survives scene loads) when none is given. Destroying the owner cancels its tweens without
// callbacks.
//
// Time. Durations and delays are seconds of scaled game time unless the tween counts real time
// (setIgnoreTimeScale), frames (setUseFrames: durations and delays are frame counts) or the manual
// clock (setUseManualTime: advances only by Tweens::manualDeltaTime()). A tween started during a
// frame (in a component's update, a contact, a callback) began at that frame's time and does not
// take that frame's delta; one started between frames takes the next frame's whole delta. Time
// within a leg is kept in double precision and loop phases are computed from it, so endless loops
// do not drift.
//
// Callbacks run inside the library's update, each under the engine's hook guard (an exception is
// logged with the owner's name and the rest of the frame goes on). A callback may cancel any tween,
// itself included, and start new ones; tweens started during the update take part from the next
// frame. Once a tween has completed or been cancelled its handle is stale: setters do nothing and
// getters return defaults.
//
// Cost. The update reads 64 bytes of parallel arrays per running tween (and its 64-byte update
// callback when it has one) and allocates nothing. Callbacks, parameters and the state of follows,
// rotations and colours take records only when set, from chunks kept for reuse: once as many have
// been in use at once as now, starting, completing and cancelling allocate nothing, as long as
// callbacks fit the 48-byte inline buffer (a lambda capturing a few pointers) and parameters fit
// std::any's small buffer (pointers, numbers, descriptors).
#include <any>
#include <concepts>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "korrin/core/engine.hpp"
#include "korrin/tween/ease.hpp"
#include "korrin/tween/inline_function.hpp"
#include "korrin/tween/path.hpp"

namespace korrin {

class TweenSequence;

// What a follow tween drives on the follower (and reads on the target).
enum class FollowProperty : uint8_t {
  Position,       // world position
  LocalPosition,  // local position (the target's local position is the goal)
  PositionX,
  PositionY,
  PositionZ,
  LocalX,
  LocalY,
  LocalZ,
  Scale,  // local scale
  Color,  // the object's colour, through the colour channel the renderer tweens install
};

enum class TweenLoop : uint8_t {
  Once,      // one leg
  Repeat,    // the leg again from the start value, n times (n <= 0: without end)
  PingPong,  // there and back, n cycles of two legs (n <= 0: without end); rests at the start value
};

enum class TweenClock : uint8_t {
  Scaled,  // game time (Time::deltaTime)
  Real,    // unscaled time, runs while the time scale is 0
  Frames,  // one unit per frame
  Manual,  // Tweens::manualDeltaTime() per frame (stop-motion)
};

struct TweenSettings {
  // Tween slots. Running out logs once and refuses the new tween; a live tween is never replaced.
  int capacity = 2048;
  // Nodes for chained sequences. capacity + sequenceCapacity must not exceed 65536, the range of the
  // 16-bit slot field of an id.
  int sequenceCapacity = 512;
  // Path moves (Bézier and spline) running at once; their points live in a shared store whose
  // entries keep their storage, so restarting path moves does not allocate once warm.
  int pathCapacity = 64;
};

// Handed to update callbacks. `value` is the tweened vector (x alone for float tweens, x and y for
// 2-vectors). On colour tweens `value` holds the progress in x and the alpha in y, and `color` is the
// interpolated colour; elsewhere `color` is (x, y, z, 1). `param` is the object set with
// setOnUpdateParam / setOnUpdateParamSelf (empty when none).
struct TweenUpdate {
  Vec3 value;
  Color color;
  const std::any& param;
};

// A listener's view of a dispatched event: its id and the payload given to dispatchEvent (empty when
// dispatched without one).
struct TweenEvent {
  int id;
  const std::any& data;
};

// How a tween reads and writes a property of some engine object that the core knows nothing of
// (interface elements, renderers). Vector channels tween `read` -> `to`; colour channels tween the
// colour with the colour layout (progress in x, alpha in y) and receive the colour in `write`.
struct TweenChannel {
  const char* name;
  bool isColor;
  Vec3 (*read)(Object& target);        // vector channels
  Color (*readColor)(Object& target);  // colour channels
  void (*write)(Object& target, const Vec3& value, const Color& color);
};

using TweenAction = InlineFunction<void()>;
using TweenObjectAction = InlineFunction<void(const std::any&)>;
using TweenUpdateAction = InlineFunction<void(const TweenUpdate&)>;
using TweenListener = InlineFunction<void(const TweenEvent&)>;

namespace detail {
// An update callback taking the value's x alone (the common case): besides the general form, the
// update calls it with that float directly, without building a TweenUpdate, through its entry in
// the running arrays: the callable itself when it is no larger than a pointer and copies as plain
// bytes (it then needs no record), else the address of the callable kept in `action`.
struct FloatCallOps;
struct FloatEntry {
  const FloatCallOps* ops = nullptr;  // null without a float callback
  alignas(void*) unsigned char state[sizeof(void*)] = {};
};
// What the update hands a batch: the running tweens' control words, entries and values, and where
// it names the running callback and sees a replacement parked.
struct FloatBatch {
  const uint32_t* control;
  uint32_t mask, want;  // a tween's callback is called here while (control & mask) == want
  FloatEntry* entries;
  const float* x;
  int64_t* running;
  const int64_t* parked;  // >= 0 once a callback replaced itself: the update installs it first
};
struct FloatCallOps {
  void (*call)(void* state, float x);
  // Calls the callback of entry `d`, then those after it up to `end` while each is of the same
  // type and wants nothing else, so the calls are direct and inlined; stops after a callback that
  // parked a replacement. Returns the entry after the last one called.
  uint32_t (*batch)(const FloatBatch& b, uint32_t d, uint32_t end);
};
template <class F, bool kInEntry>
struct FloatCall {
  static F& Of(void* state) {
    if constexpr (kInEntry) return *static_cast<F*>(state);
    else return **static_cast<F**>(state);
  }
  static void Call(void* state, float x) { Of(state)(x); }
  static uint32_t Batch(const FloatBatch& b, uint32_t d, uint32_t end) {
    // In locals: a callback's stores may alias anything reached through `b`.
    const uint32_t* const control = b.control;
    const uint32_t mask = b.mask, want = b.want;
    FloatEntry* const entries = b.entries;
    const float* const x = b.x;
    int64_t* const running = b.running;
    const int64_t* const parked = b.parked;
    do {
      *running = d;
      Of(entries[d].state)(x[d]);
      ++d;
    } while (d < end && *parked < 0 && (control[d] & mask) == want && entries[d].ops == &kOps);
    return d;
  }
  static constexpr FloatCallOps kOps{&Call, &Batch};
};
template <class F>
inline constexpr bool kSmallFloatUpdate = sizeof(F) <= sizeof(FloatEntry::state) && alignof(F) <= alignof(void*) &&
                                          std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>;
template <class F>
struct FloatUpdate {
  F fn;
  void operator()(const TweenUpdate& u) { fn(u.value.x); }
  void operator()(float x) { fn(x); }
};
struct UpdateCallback {
  TweenUpdateAction action;                // the callable, unless it is small
  const FloatCallOps* onFloat = nullptr;   // calls the callable with x alone, when it takes that
  bool small = false;                      // the callable sits in `state` and `action` is empty
  alignas(void*) unsigned char state[sizeof(FloatEntry::state)] = {};
  explicit operator bool() const { return small || action; }
};
// The update callback for any callable setOnUpdate accepts.
template <class F>
UpdateCallback MakeUpdateCallback(F&& f);
}  // namespace detail

// Handle on one running tween: its id and nothing else, so it is copied freely and goes stale
// safely. All setters return the handle so that calls chain.
class TweenDescr {
 public:
  TweenDescr() = default;  // names nothing
  explicit TweenDescr(int32_t id) : id_(id) {}

  int32_t id() const { return id_; }
  // True while the tween runs (waiting out its delay counts as running).
  bool alive() const;
  explicit operator bool() const { return alive(); }
  friend bool operator==(TweenDescr a, TweenDescr b) { return a.id_ == b.id_; }

  // --- timing ---
  // Wait before the first leg, measured from when the tween was started (seconds, or frames with
  // setUseFrames). Changing it before the wait is over keeps the time already waited.
  TweenDescr setDelay(float delay) const;
  float delay() const;
  // Length of one leg; may change while the tween runs (an elapsed time already past it finishes
  // the leg on the next update).
  TweenDescr setDuration(float duration) const;
  float duration() const;
  // Time into the current leg. Set it and call updateNow() to jump. Past the leg's end the end value
  // shows and the leg ends on the next update; a negative time holds the leg at its start until it
  // has passed (the tween then runs that much longer).
  TweenDescr setElapsed(float elapsed) const;
  float elapsed() const;

  // --- easing ---
  TweenDescr setEase(TweenEase ease) const;
  TweenDescr setEase(int ease) const { return setEase(TweenEaseFromInt(ease)); }
  TweenDescr setEase(const EaseCurve& curve) const;  // TweenEase::Curve with this curve
  TweenEase ease() const;
  TweenDescr setOvershoot(float overshoot) const;  // back and elastic easings (default 1)
  TweenDescr setPeriod(float period) const;        // elastic easings (default 0.3)
  float overshoot() const;
  float period() const;

  // --- loops ---
  // n > 0: n legs in all; n <= 0: without end. Set on a running tween, n counts from its current leg.
  TweenDescr setRepeat(int n) const;
  // n > 0: n there-and-back cycles (2n legs); n <= 0: without end. Set on a running tween, n counts
  // from its current cycle: setLoopPingPong(1) finishes at the end of the cycle under way.
  TweenDescr setLoopPingPong(int n = -1) const;
  TweenDescr setLoopOnce() const;
  TweenLoop loopType() const;
  // Legs still to run including the current one; -1 without end.
  int64_t legsLeft() const;
  int64_t legsDone() const;

  // --- clocks ---
  TweenDescr setIgnoreTimeScale(bool ignore = true) const;
  TweenDescr setUseFrames(bool frames = true) const;
  TweenDescr setUseManualTime(bool manual = true) const;
  TweenClock clock() const;

  // Destroy the owner object when the tween completes (never the hidden default object).
  TweenDescr setDestroyOnComplete(bool destroy = true) const;

  // --- callbacks ---
  // When the first leg begins (after the delay).
  template <class F>
  TweenDescr setOnStart(F&& f) const {
    return SetOnStartAction(TweenAction(std::forward<F>(f)));
  }
  // Every update with the new value, after the driven property was written. Accepted callables:
  // (float), (Vec2), (Vec3), (Color), each optionally followed by (const std::any& param), (const
  // TweenUpdate&), or (). A float callback gets value.x, a Vec2 one (x, y). On the frame a tween
  // completes the callback receives the exact end value before the completion runs.
  template <class F>
  TweenDescr setOnUpdate(F&& f) const;
  TweenDescr setOnUpdateParam(std::any param) const;
  // The parameter handed to the update callback becomes this descriptor.
  TweenDescr setOnUpdateParamSelf() const;
  // The completion: () or (const std::any& param). A tween carries one completion without argument
  // and one with; when both are set only the one without argument runs.
  template <class F>
  TweenDescr setOnComplete(F&& f) const {
    using D = std::decay_t<F>;
    if constexpr (std::is_invocable_v<D&>) {
      return SetOnCompleteAction(TweenAction(std::forward<F>(f)));
    } else {
      static_assert(std::is_invocable_v<D&, const std::any&>, "completion takes () or (const std::any&)");
      return SetOnCompleteObjectAction(TweenObjectAction(std::forward<F>(f)));
    }
  }
  TweenDescr setOnCompleteParam(std::any param) const;
  // Also run the completion once when the tween starts.
  TweenDescr setOnCompleteOnStart(bool enable = true) const;
  // Run the completion at the end of every leg, not only the last (delayed calls do by default).
  TweenDescr setOnCompleteOnRepeat(bool enable = true) const;

  // --- values ---
  // Start and end of the tweened vector. Transform and channel tweens take their start from the
  // property when the first leg begins, unless a start was set before.
  Vec3 from() const;
  Vec3 to() const;
  TweenDescr setFrom(const Vec3& from) const;
  TweenDescr setTo(const Vec3& to) const;
  TweenDescr setFrom(float x) const { return setFrom(Vec3{x, 0, 0}); }
  // Takes the start from the property now, when none was set or taken yet (a tween not begun, or
  // still waiting out its delay); afterwards from() is the real start. Nothing else changes.
  TweenDescr captureFrom() const;
  TweenDescr setTo(float x) const { return setTo(Vec3{x, 0, 0}); }
  // Colour tweens: the colours red, green and blue run between, and their alphas as the start and
  // end of y.
  Color fromColor() const;
  Color toColor() const;
  TweenDescr setFromColor(const Color& c) const;
  TweenDescr setToColor(const Color& c) const;
  // The value of the last update.
  Vec3 value() const;
  Color colorValue() const;

  // The transform a transform tween drives (its owner stays the same).
  TweenDescr setTarget(Transform& target) const;
  SceneObject* owner() const;
  bool isSequencePlaced() const;

  // Applies the state for the current elapsed time now: writes the property and runs the update
  // callback, without waiting for the next frame and without advancing time.
  TweenDescr updateNow() const;
  // Stops the tween without running its completion.
  void cancel() const;

 private:
  TweenDescr SetOnStartAction(TweenAction a) const;
  TweenDescr SetOnUpdateAction(detail::UpdateCallback callback) const;
  TweenDescr SetOnCompleteAction(TweenAction a) const;
  TweenDescr SetOnCompleteObjectAction(TweenObjectAction a) const;

  int32_t id_ = -1;
};

class Tweens {
 public:
  static constexpr int32_t kNoId = -1;
  static constexpr int kEventCount = 20;         // event ids 0..19
  static constexpr int kListenersPerEvent = 30;  // live listeners per event id

  // Sizes the pools. Takes effect when the system is created, or at once while no tween and no
  // sequence is live; otherwise it is refused with a warning.
  static void init(const TweenSettings& settings);
  static TweenSettings settings();
  // The owner of tweens started without one: belongs to no scene and survives scene loads.
  static SceneObject& defaultObject();

  // --- transform starters: owner is the transform's object; `time` in seconds ---
  static TweenDescr move(Transform& tf, const Vec3& to, float time);  // world position
  static TweenDescr moveLocal(Transform& tf, const Vec3& to, float time);
  static TweenDescr moveX(Transform& tf, float to, float time);  // one world component
  static TweenDescr moveY(Transform& tf, float to, float time);
  static TweenDescr moveZ(Transform& tf, float to, float time);
  static TweenDescr moveLocalX(Transform& tf, float to, float time);
  static TweenDescr moveLocalY(Transform& tf, float to, float time);
  static TweenDescr moveLocalZ(Transform& tf, float to, float time);
  // Along a Bézier path (points as BezierPath takes them); the first point is where it starts.
  static TweenDescr move(Transform& tf, std::span<const Vec3> bezierPoints, float time);
  static TweenDescr move(Transform& tf, const BezierPath& path, float time);
  static TweenDescr moveLocal(Transform& tf, std::span<const Vec3> bezierPoints, float time);
  static TweenDescr moveLocal(Transform& tf, const BezierPath& path, float time);
  // Along a Catmull-Rom spline through the points, from the first to the last.
  static TweenDescr moveSpline(Transform& tf, std::span<const Vec3> points, float time);
  static TweenDescr moveSpline(Transform& tf, const SplinePath& path, float time);
  static TweenDescr moveSplineLocal(Transform& tf, std::span<const Vec3> points, float time);
  static TweenDescr moveSplineLocal(Transform& tf, const SplinePath& path, float time);
  // To Euler angles in degrees (world / local). Angles are tweened as numbers; each start angle is
  // first brought within 180 degrees of its target, so the turn takes the short way per axis.
  static TweenDescr rotate(Transform& tf, const Vec3& eulerTo, float time);
  static TweenDescr rotateLocal(Transform& tf, const Vec3& eulerTo, float time);
  static TweenDescr rotateX(Transform& tf, float to, float time);  // one world Euler angle
  static TweenDescr rotateY(Transform& tf, float to, float time);
  static TweenDescr rotateZ(Transform& tf, float to, float time);
  static TweenDescr rotateLocalX(Transform& tf, float to, float time);
  static TweenDescr rotateLocalY(Transform& tf, float to, float time);
  static TweenDescr rotateLocalZ(Transform& tf, float to, float time);
  // A turn of `degrees` about `axis` (world axis / the transform's own axis), from the rotation at
  // the start; any amount, several turns included.
  static TweenDescr rotateAround(Transform& tf, const Vec3& axis, float degrees, float time);
  static TweenDescr rotateAroundLocal(Transform& tf, const Vec3& axis, float degrees, float time);
  static TweenDescr scale(Transform& tf, const Vec3& to, float time);  // local scale
  static TweenDescr scaleX(Transform& tf, float to, float time);
  static TweenDescr scaleY(Transform& tf, float to, float time);
  static TweenDescr scaleZ(Transform& tf, float to, float time);

  // --- free value tweens: nothing is written; read the value in an update callback ---
  static TweenDescr value(SceneObject& owner, float from, float to, float time);
  static TweenDescr value(SceneObject& owner, const Vec2& from, const Vec2& to, float time);
  static TweenDescr value(SceneObject& owner, const Vec3& from, const Vec3& to, float time);
  // Colour layout: the stored start and end vectors are (0, from.a, 0) and (1, to.a, 0): progress in
  // x, alpha in y; red, green and blue run between the stored colours by the progress.
  static TweenDescr value(SceneObject& owner, const Color& from, const Color& to, float time);

  // A tween of any engine object's property through a channel (see TweenChannel).
  static TweenDescr channel(SceneObject& owner, Object& target, const TweenChannel& channel, const Vec3& to,
                            float time);
  static TweenDescr channel(SceneObject& owner, Object& target, const TweenChannel& channel, const Color& to,
                            float time);

  // --- delayed calls: the callback is the completion, () or (const std::any&) ---
  // Runs once `delay` after the call (a leg of that length). setRepeat(n) makes n calls, setRepeat(0)
  // or a negative count calls without end; setOnCompleteOnStart adds one call when it starts.
  template <class F>
  static TweenDescr delayedCall(SceneObject& owner, float delay, F&& callback) {
    return StartDelayedCall(owner, delay).setOnComplete(std::forward<F>(callback));
  }
  template <class F>
  static TweenDescr delayedCall(float delay, F&& callback) {
    return delayedCall(defaultObject(), delay, std::forward<F>(callback));
  }

  // --- follow tweens: `follower` chases `target` until cancelled (duration: the largest float) ---
  static TweenDescr followDamp(Transform& follower, Transform& target, FollowProperty prop, float smoothTime = 0.2f,
                               float maxSpeed = -1);
  static TweenDescr followLinear(Transform& follower, Transform& target, FollowProperty prop, float moveSpeed);
  static TweenDescr followSpring(Transform& follower, Transform& target, FollowProperty prop, float smoothTime,
                                 float maxSpeed = -1, float friction = 2, float accelRate = 0.5f);
  static TweenDescr followBounceOut(Transform& follower, Transform& target, FollowProperty prop, float smoothTime,
                                    float maxSpeed = -1, float friction = 2, float accelRate = 0.5f,
                                    float hitDamping = 0.9f);
  // How colour follows read and write an object's colour; the renderer tweens install theirs.
  static void setColorChannel(const TweenChannel* channel);

  // --- ids ---
  // A tween with that id is running. Sequence ids and dead ids answer false.
  static bool isTweening(int32_t id);
  static bool isTweening(const SceneObject& owner);  // any tween tied to the object
  // The descriptor of a running tween; an empty one for a dead id or a sequence id.
  static TweenDescr descr(int32_t id);
  // Cancels without completion callbacks. A sequence id cancels every tween of its chain; negative,
  // dead and unknown ids are ignored.
  static void cancel(int32_t id);
  static void cancel(const SceneObject& owner);
  static void cancelAll();
  // Finishes a running tween at once without its completion: a ping-pong tween is put back on its
  // start value, any other on its end value; then it is cancelled.
  static void skipToEnd(int32_t id);
  static int tweensRunning();

  // --- frame ---
  // The library's update has already run in the current frame.
  static bool hasFinishedThisFrame();
  static int64_t lastUpdateFrame();
  // The manual clock's step for the next updates (seconds); tweens on the manual clock advance by it.
  static void setManualDeltaTime(float seconds);
  static float manualDeltaTime();

  // --- sequences ---
  static TweenSequence sequence();
  // Cancels what `handle` named, allocates a sequence and stores its id in the handle. Any handle
  // type that converts to and from int32_t serves.
  template <class Handle>
    requires requires(Handle& h) {
      static_cast<int32_t>(h);
      h = int32_t{};
    }
  static TweenSequence sequence(Handle& handle);

  // --- events: a global dispatcher of integer event ids 0..19 ---
  // Registers `callback` (taking const TweenEvent&, or nothing) for `eventId`, tied to `owner`: it is
  // called on every dispatch while the owner lives, also when the owner is inactive. Refused and
  // logged for an id out of range or beyond 30 live listeners of the id.
  template <class F>
  static bool addListener(SceneObject& owner, int eventId, F&& callback) {
    using D = std::decay_t<F>;
    if constexpr (std::is_invocable_v<D&, const TweenEvent&>) {
      return AddListenerAction(owner, eventId, TweenListener(std::forward<F>(callback)));
    } else {
      static_assert(std::is_invocable_v<D&>, "a listener takes (const TweenEvent&) or ()");
      return AddListenerAction(owner, eventId,
                               TweenListener([f = D(std::forward<F>(callback))](const TweenEvent&) mutable { f(); }));
    }
  }
  // Calls every live listener of `eventId` before returning. A listener may dispatch again; the
  // inner dispatch is delivered completely first.
  static void dispatchEvent(int eventId, std::any data = {});
  static int listenerCount(int eventId);

 private:
  friend class TweenDescr;
  friend class TweenSequence;
  static TweenDescr StartDelayedCall(SceneObject& owner, float delay);
  static bool AddListenerAction(SceneObject& owner, int eventId, TweenListener listener);
  static TweenSequence SequenceReplacing(int32_t& id);
};

// --- template definitions ---

template <class F>
detail::UpdateCallback detail::MakeUpdateCallback(F&& f) {
  using D = std::decay_t<F>;
  D fn(std::forward<F>(f));
  if constexpr (std::is_invocable_v<D&, const TweenUpdate&>) {
    return {TweenUpdateAction(std::move(fn))};
  } else if constexpr (std::is_invocable_v<D&, float, const std::any&>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(u.value.x, u.param); })};
  } else if constexpr (std::is_invocable_v<D&, Vec2, const std::any&>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(Vec2{u.value.x, u.value.y}, u.param); })};
  } else if constexpr (std::is_invocable_v<D&, Vec3, const std::any&>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(u.value, u.param); })};
  } else if constexpr (std::is_invocable_v<D&, Color, const std::any&>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(u.color, u.param); })};
  } else if constexpr (std::is_invocable_v<D&, float>) {
    if constexpr (kSmallFloatUpdate<D>) {
      UpdateCallback c{{}, &FloatCall<D, true>::kOps, true};
      ::new (static_cast<void*>(c.state)) D(std::move(fn));
      return c;
    } else {
      return {TweenUpdateAction(FloatUpdate<D>{std::move(fn)}), &FloatCall<FloatUpdate<D>, false>::kOps};
    }
  } else if constexpr (std::is_invocable_v<D&, Vec2>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(Vec2{u.value.x, u.value.y}); })};
  } else if constexpr (std::is_invocable_v<D&, Vec3>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(u.value); })};
  } else if constexpr (std::is_invocable_v<D&, Color>) {
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate& u) mutable { fn(u.color); })};
  } else {
    static_assert(std::is_invocable_v<D&>, "unsupported update callback signature");
    return {TweenUpdateAction([fn = std::move(fn)](const TweenUpdate&) mutable { fn(); })};
  }
}

template <class F>
TweenDescr TweenDescr::setOnUpdate(F&& f) const {
  return SetOnUpdateAction(detail::MakeUpdateCallback(std::forward<F>(f)));
}

}  // namespace korrin

#include "korrin/tween/sequence.hpp"

namespace korrin {
template <class Handle>
  requires requires(Handle& h) {
    static_cast<int32_t>(h);
    h = int32_t{};
  }
TweenSequence Tweens::sequence(Handle& handle) {
  int32_t id = static_cast<int32_t>(handle);
  TweenSequence s = SequenceReplacing(id);
  handle = id;
  return s;
}
}  // namespace korrin
