#pragma once
// The tween pool: fixed slots, the per-frame update and every per-tween operation. The engine system
// (tween_system.hpp) owns one and adds ids, sequences and events on top; the benchmark drives one
// directly to measure the update at sizes beyond the id range.
//
// Layout. What the update touches every frame for a running tween is one 64-byte hot record in a
// dense array (running tweens only, in no particular order). Everything else (identity, loop counts,
// callbacks, targets, paths, follow state) is a cold record indexed by slot and read only when a
// tween starts, ends a leg, or drives something other than its own value.
#include <any>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/tween/ease.hpp"
#include "korrin/tween/path.hpp"
#include "korrin/tween/tweens.hpp"

namespace korrin::detail {

enum class TweenKind : uint8_t {
  Value,
  ColorValue,
  DelayedCall,
  Move,
  MoveLocal,
  MoveAxis,
  MoveLocalAxis,
  Scale,
  ScaleAxis,
  Rotate,
  RotateLocal,
  RotateAxis,
  RotateLocalAxis,
  RotateAround,
  RotateAroundLocal,
  Path,
  PathLocal,
  Follow,
  Channel,
};

enum class FollowMode : uint8_t { Damp, Linear, Spring, BounceOut };

struct alignas(64) HotTween {
  double elapsed;     // time into the current leg (seconds or frames)
  float duration;     // of one leg
  float invDuration;  // 1 / duration, negated on a leg that runs back; 0 for a zero-length leg
  // from, to and value each start on 16 bytes so the update blends them four lanes at a time; the
  // fourth lane of from and to holds other fields and is masked off, value's is scratch.
  Vec3 from;
  TweenEase ease;
  uint8_t mode;  // TweenClock in bits 0-1, plus kMode* bits: what the update does besides the value
  uint8_t flags;
  uint8_t legsPending;  // legs ended on the fast path, not yet added to the cold legsDone
  Vec3 to;
  uint32_t slot;
  Vec3 value;  // the last evaluated value
  float valuePad;
};
static_assert(sizeof(HotTween) == 64, "the hot record is one cache line");
static_assert(offsetof(HotTween, from) == 16 && offsetof(HotTween, to) == 32 && offsetof(HotTween, value) == 48,
              "from, to and value are blended as aligned four-float vectors");

enum : uint8_t {
  kHotRunning = 1,  // the first leg has begun
  kHotReverse = 2,  // the current leg runs back (ping-pong)
  kHotDead = 4,     // completed or cancelled; freed at the end of the update
  kHotApply = 8,    // drives a property or has an update callback: take the cold path after evaluating
  kHotShaped = 16,  // the easing reads its shape or curve from the cold record
  kHotFollow = 32,  // a follow tween: no easing, a smoothing step per update
  kHotFreeLoop = 64,  // loops without end and runs nothing per leg: leg ends stay on the fast path
  kHotPingPong = 128,
};
enum : uint8_t {
  kModeClock = 3,    // TweenClock
  kModeColor = 4,    // a colour tween: the update callback gets the interpolated colour
  kModeWrites = 8,   // drives a property of a target object
  kModeInUpdate = 16,  // its update callback is running: replacing it waits until it returns
};

struct ColdTween {
  // identity
  uint16_t counter = 0;  // reuse counter, 0..32767; moves on when the tween ends
  int32_t dense = -1;    // index of the hot record, -1 when the slot is free
  TweenKind kind = TweenKind::Value;
  TweenLoop loop = TweenLoop::Once;
  uint8_t axis = 0;
  FollowMode followMode = FollowMode::Damp;
  FollowProperty followProp = FollowProperty::Position;
  bool fromReady = false;  // start value given or captured
  bool captured = false;   // start state (base rotation, angles) taken
  uint8_t executing = 0;   // callbacks running now (kExec*): replacing one waits until it returns
  bool completeOnStart = false;
  bool completeOnRepeat = false;
  bool destroyOnComplete = false;
  int32_t sequenceNode = -1;  // node index when placed in a sequence

  int64_t legsDone = 0;
  int64_t legLimit = 1;  // legs in all; -1 without end
  int64_t createdFrame = 0;
  float delayTotal = 0;
  float delayLeft = 0;  // still to wait before the first leg

  ObjectId owner;
  ObjectId target;  // the driven object (a transform, or a channel's object)
  const TweenChannel* channel = nullptr;

  EaseShape shape;
  EaseCurve curve;
  Color fromColor;
  Color toColor;
  Quat startRotation;
  Vec3 axisVector;
  Vec3 eulerBase;  // single-axis rotations: the other two angles

  // follow
  ObjectId followTarget;
  Vec3 velocity;
  float velocityW = 0;
  float smoothTime = 0, maxSpeed = -1, friction = 2, accelRate = 0.5f, hitDamping = 0.9f, moveSpeed = 0;

  int32_t path = -1;  // entry of the pool's path store (path moves)

  TweenAction onStart;  // the update callback lives apart, next to the hot records (updates_)
  TweenAction onComplete;
  TweenObjectAction onCompleteObject;
  std::any updateParam;
  std::any completeParam;
};

class TweenPool {
 public:
  // `pathCapacity`: path moves that can run at once (their points live in a shared store).
  explicit TweenPool(uint32_t capacity, uint32_t pathCapacity = 64);
  TweenPool(const TweenPool&) = delete;
  TweenPool& operator=(const TweenPool&) = delete;
  ~TweenPool();

  uint32_t capacity() const { return capacity_; }
  uint32_t running() const { return denseCount_ - pendingFree_; }
  bool empty() const { return denseCount_ == 0; }

  // A fresh slot for a tween of `kind`, or -1 when full (logged once). The tween waits to start in
  // its first update; `frame` is the current frame number (a tween does not advance in it).
  int64_t Allocate(TweenKind kind, ObjectId owner, float duration, int64_t frame);

  // Slot of a live tween named by (slot, counter), or -1.
  int64_t Find(uint32_t slot, uint32_t counter) const {
    if (slot >= capacity_) return -1;
    const ColdTween& c = cold_[slot];
    if (c.dense < 0 || c.counter != counter) return -1;
    if (hot_[static_cast<uint32_t>(c.dense)].flags & kHotDead) return -1;
    return slot;
  }
  HotTween& Hot(uint32_t slot) { return hot_[static_cast<uint32_t>(cold_[slot].dense)]; }
  const HotTween& Hot(uint32_t slot) const { return hot_[static_cast<uint32_t>(cold_[slot].dense)]; }
  ColdTween& Cold(uint32_t slot) { return cold_[slot]; }
  const ColdTween& Cold(uint32_t slot) const { return cold_[slot]; }

  // One frame: deltas indexed by TweenClock.
  void Update(const double deltas[4], int64_t frame);

  // Ends a tween without callbacks. Inside callbacks the slot is reclaimed once they return.
  void Kill(uint32_t slot);
  void KillOwner(ObjectId owner);
  void KillAll();
  bool AnyOwnedBy(ObjectId owner) const;
  // Applies the state for the current elapsed time (property and update callback).
  void UpdateNow(uint32_t slot);
  void SkipToEnd(uint32_t slot);
  // Takes the start state from the target now unless it was given or taken (kills the tween when
  // the target is gone, as its start would).
  void CaptureNow(uint32_t slot);

  // Option setters shared by the descriptor and the benchmark.
  void SetDuration(uint32_t slot, float duration);
  void SetDelay(uint32_t slot, float delay);
  void SetEase(uint32_t slot, TweenEase ease);
  void SetLoop(uint32_t slot, TweenLoop loop, int count);
  void SetElapsed(uint32_t slot, double elapsed);
  void SetFrom(uint32_t slot, const Vec3& from);
  void SetClock(uint32_t slot, TweenClock clock) {
    HotTween& h = Hot(slot);
    h.mode = static_cast<uint8_t>((h.mode & ~kModeClock) | static_cast<uint8_t>(clock));
  }
  TweenClock Clock(uint32_t slot) const { return static_cast<TweenClock>(Hot(slot).mode & kModeClock); }
  void SetOnStart(uint32_t slot, TweenAction action);
  void SetOnUpdate(uint32_t slot, TweenUpdateAction action);
  void SetOnComplete(uint32_t slot, TweenAction action);
  void SetOnCompleteObject(uint32_t slot, TweenObjectAction action);
  void RefreshFlags(uint32_t slot);
  // A path entry for the tween in `slot` (kept until the tween ends), or null when all are in use
  // (logged once). Entries are reused last-in first-out, so their storage is warm.
  PathData* AcquirePath(uint32_t slot);
  void SetCompleteOnRepeat(uint32_t slot, bool enable);
  // The legs done so far, with those the fast path has not written back yet.
  int64_t LegsDone(uint32_t slot) {
    SyncLegs(Hot(slot), Cold(slot));
    return Cold(slot).legsDone;
  }

  // The hidden default object is never destroyed by destroy-on-complete.
  ObjectId defaultOwner;
  const TweenChannel* colorChannel = nullptr;

  enum : uint8_t { kExecStart = 1, kExecComplete = 4 };

 private:
  struct CallbackScope;

  void Begin(HotTween& h, ColdTween& c);
  void Advance(uint32_t dense, double dt);
  void EndLegs(uint32_t dense, double elapsed);
  void Hold(uint32_t dense, double elapsed);
  void Evaluate(HotTween& h, float p) const;
  void SlowUpdate(uint32_t dense, double dt, int64_t frame);
  void GeneralUpdate(uint32_t dense, double dt, int64_t frame);
  void UpdateOne(uint32_t dense, const double deltas[4], int64_t frame);
  bool UpdateFour(uint32_t dense, const double deltas[4]);
  void Apply(HotTween& h, ColdTween& c);
  bool WriteTarget(HotTween& h, ColdTween& c);  // false when the target is gone
  bool CaptureFrom(HotTween& h, ColdTween& c);  // false when the target is gone
  void RunUpdate(HotTween& h, ColdTween& c, const Color& color);
  void RunUpdateOutside(uint32_t slot, const TweenUpdate& u);
  void EndUpdate(HotTween& h, uint32_t slot);
  bool UpdateRunning(uint32_t slot) const { return Hot(slot).mode & kModeInUpdate; }
  void Restore(ColdTween& c, uint8_t bit);
  static void ParkWarning(int64_t parkedSlot, uint32_t slot);
  void FollowStep(uint32_t dense, double dt);
  void RunComplete(ColdTween& c);
  void RunStart(ColdTween& c);
  void Finish(HotTween& h, ColdTween& c);
  void Release(uint32_t slot);
  void FlushPending();
  Color ColorOf(const HotTween& h, const ColdTween& c) const;
  bool Dead(uint32_t dense) const { return hot_[dense].flags & kHotDead; }
  // Direction of the current leg: the reverse flag and the sign of invDuration go together.
  static void SetBack(HotTween& h, bool back) {
    h.flags = back ? (h.flags | kHotReverse) : (h.flags & static_cast<uint8_t>(~kHotReverse));
    h.invDuration = back ? -std::fabs(h.invDuration) : std::fabs(h.invDuration);
  }
  // Progress through the current leg as if it ran forward.
  static float ForwardProgress(const HotTween& h, double elapsed) {
    return static_cast<float>(elapsed) * std::fabs(h.invDuration);
  }
  static void SyncLegs(HotTween& h, ColdTween& c) {
    c.legsDone += h.legsPending;
    h.legsPending = 0;
  }

  uint32_t capacity_;
  HotTween* hot_ = nullptr;  // capacity_ records, 64-byte aligned
  std::vector<ColdTween> cold_;
  std::vector<PathData> paths_;
  std::vector<int32_t> freePaths_;
  bool warnedPaths_ = false;
  // Update callbacks by slot: read every frame by tweens that have one, so kept out of the cold
  // records (64 bytes each instead of a cold record's several hundred).
  std::vector<TweenUpdateAction> updates_;
  std::vector<uint32_t> freeRing_;  // FIFO of free slots: reuse spreads over the whole pool
  uint32_t freeHead_ = 0, freeCount_ = 0;
  uint32_t denseCount_ = 0;
  std::vector<uint32_t> pending_;  // slots killed while callbacks ran
  uint32_t pendingFree_ = 0;
  int callbackDepth_ = 0;
  bool updating_ = false;
  bool warnedFull_ = false;
  // Counting filter over owner slot indices: most destroyed objects own no tween, so their
  // ObjectDestroyed costs one lookup instead of a scan.
  std::vector<uint32_t> ownerFilter_;
  // A callback replaced from inside itself: parked here until it returns.
  struct Deferred {
    int64_t startSlot = -1, updateSlot = -1, completeSlot = -1, completeObjectSlot = -1;
    TweenAction start;
    TweenUpdateAction update;
    TweenAction complete;
    TweenObjectAction completeObject;
  } deferred_;
};

}  // namespace korrin::detail
