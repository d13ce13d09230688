#pragma once
// The tween pool: fixed slots, the per-frame update and every per-tween operation. The engine system
// (tween_system.hpp) owns one and adds ids, sequences and events on top; the benchmark drives one
// directly to measure the update at sizes beyond the id range.
//
// Layout. What the update touches every frame for a running tween sits in parallel arrays over the
// running tweens (dense, in no particular order): elapsed time, duration, inverse duration, a
// control word, the slot, the update callback's record and float entry, and x, y, z of start, end
// and value, so four neighbours load and store as whole vectors. Everything else (identity, loop
// counts, targets, paths) is a cold record per slot, read only when a tween starts, ends a leg, or
// drives something other than its own value; callbacks and kind-specific state (follows,
// rotations, colours) live in records of their own, taken only by tweens that set them. A float
// update callback no larger than a pointer lives in its float entry and takes no record.
#include <any>
#include <bit>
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

// The control word of a running tween: four bytes read together, so a group of four tweens is
// checked for a shared easing, clock and state with one compare.
struct TweenCtl {
  uint8_t flags;        // kHot*
  TweenEase ease;
  uint8_t mode;         // TweenClock in bits 0-1, plus kMode* bits: what the update does besides the value
  uint8_t legsPending;  // legs ended on the fast path, not yet added to the cold legsDone
};
static_assert(sizeof(TweenCtl) == 4, "the control word is read as one 32-bit lane");

enum : uint8_t {
  kHotRunning = 1,  // the first leg has begun
  kHotReverse = 2,  // the current leg runs back (ping-pong)
  kHotDead = 4,     // completed or cancelled; freed at the end of the update
  kHotApply = 8,    // drives a property or has an update callback: take the cold path after evaluating
  kHotShaped = 16,  // the easing reads its shape or curve from the extras record
  kHotFollow = 32,  // a follow tween: no easing, a smoothing step per update
  kHotFreeLoop = 64,  // loops without end and runs nothing per leg: leg ends stay on the fast path
  kHotPingPong = 128,
};
enum : uint8_t {
  kModeClock = 3,    // TweenClock
  kModeColor = 4,    // a colour tween: the update callback gets the interpolated colour
  kModeWrites = 8,   // drives a property of a target object
  kModeInUpdate = 16,  // its update callback runs inside another callback or outside the frame
  kModeParam = 32,     // its events record holds a parameter for the update callback
  kModeNarrow = 64,    // y and z of start, end and value are all +0: the update blends x alone
};

static_assert(sizeof(FloatEntry) == 2 * sizeof(void*), "two pointers: four entries to a cache line on 64-bit targets");

// An update callback's record, taken for callables that are not small: one cache line.
struct alignas(64) UpdateRecord {
  TweenUpdateAction action;
};

// update_ entries: a record index, or one of these.
enum : int32_t { kNoUpdate = -1, kSmallUpdate = -2 };

// Callbacks other than the update, and the parameters: a record of their own, taken when the
// first of them is set.
struct TweenEvents {
  TweenAction onStart;
  TweenAction onComplete;
  TweenObjectAction onCompleteObject;
  std::any updateParam;
  std::any completeParam;
};

// State only some tweens read (shaped easings, follows, rotations, colours): a record of its own,
// taken when first written. A tween without one reads the defaults.
struct TweenExtras {
  EaseShape shape;
  EaseCurve curve;
  Color fromColor = Color::white();
  Color toColor = Color::white();
  Quat startRotation = Quat::identity();
  Vec3 axisVector;
  Vec3 eulerBase;  // single-axis rotations: the other two angles
  // follow
  ObjectId followTarget;
  Vec3 velocity;
  float velocityW = 0;
  float smoothTime = 0, maxSpeed = -1, friction = 2, accelRate = 0.5f, hitDamping = 0.9f, moveSpeed = 0;
};

// Records handed out by index from chunks that never move, so a record stays put while its
// callback runs and more records are taken. Freed records are reused last-in first-out; a chunk
// is allocated only when every record is in use, so a warm pool takes and frees without the heap.
template <class T>
class RecordSlab {
 public:
  static constexpr uint32_t kChunk = 64;
  RecordSlab() = default;
  RecordSlab(const RecordSlab&) = delete;
  RecordSlab& operator=(const RecordSlab&) = delete;
  ~RecordSlab() {
    for (T* c : chunks_) delete[] c;
  }
  // The free list grows with the chunks, so giving records back never allocates.
  void Reserve(uint32_t chunkCount) { chunks_.reserve(chunkCount); }
  int32_t Take() {
    if (free_.empty()) {
      const uint32_t base = static_cast<uint32_t>(chunks_.size()) * kChunk;
      chunks_.push_back(new T[kChunk]);
      for (uint32_t i = kChunk; i-- > 0;) free_.push_back(static_cast<int32_t>(base + i));
    }
    const int32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  // The record must be back at its defaults (Reset) before it is returned.
  void Give(int32_t i) { free_.push_back(i); }
  T& operator[](int32_t i) { return chunks_[static_cast<uint32_t>(i) / kChunk][static_cast<uint32_t>(i) % kChunk]; }
  const T& operator[](int32_t i) const {
    return chunks_[static_cast<uint32_t>(i) / kChunk][static_cast<uint32_t>(i) % kChunk];
  }

 private:
  std::vector<T*> chunks_;
  std::vector<int32_t> free_;
};

struct ColdTween {
  // identity
  uint16_t counter = 0;  // reuse counter, 0..32767; moves on when the tween ends
  TweenKind kind = TweenKind::Value;
  TweenLoop loop = TweenLoop::Once;
  int32_t dense = -1;    // index of the hot entry, -1 when the slot is free
  uint8_t axis = 0;
  FollowMode followMode = FollowMode::Damp;
  FollowProperty followProp = FollowProperty::Position;
  bool fromReady = false;  // start value given or captured
  bool captured = false;   // start state (base rotation, angles) taken
  uint8_t executing = 0;   // callbacks running now (kExec*): replacing one waits until it returns
  bool completeOnStart : 1 = false;
  bool completeOnRepeat : 1 = false;
  bool destroyOnComplete : 1 = false;
  int32_t sequenceNode = -1;  // node index when placed in a sequence
  int32_t events = -1;        // TweenEvents record, -1 when none was needed
  int32_t extras = -1;        // TweenExtras record, -1 when none was needed
  int32_t path = -1;          // entry of the pool's path store (path moves)
  float delayTotal = 0;
  float delayLeft = 0;  // still to wait before the first leg

  int64_t legsDone = 0;
  int64_t legLimit = 1;  // legs in all; -1 without end
  int64_t createdFrame = 0;

  ObjectId owner;
  ObjectId target;  // the driven object (a transform, or a channel's object)
  const TweenChannel* channel = nullptr;
};
static_assert(sizeof(ColdTween) <= 88, "the cold record packs its small fields into 40 bytes");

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
    if (ctl_[static_cast<uint32_t>(c.dense)].flags & kHotDead) return -1;
    return slot;
  }
  ColdTween& Cold(uint32_t slot) { return cold_[slot]; }
  const ColdTween& Cold(uint32_t slot) const { return cold_[slot]; }

  // The hot state of a slot's tween.
  double Elapsed(uint32_t slot) const { return elapsed_[D(slot)]; }
  float Duration(uint32_t slot) const { return duration_[D(slot)]; }
  float InvDuration(uint32_t slot) const { return inv_[D(slot)]; }
  TweenEase EaseOf(uint32_t slot) const { return ctl_[D(slot)].ease; }
  Vec3 From(uint32_t slot) const { return Get(from_, D(slot)); }
  Vec3 To(uint32_t slot) const { return Get(to_, D(slot)); }
  Vec3 Value(uint32_t slot) const { return Get(value_, D(slot)); }
  void SetTo(uint32_t slot, const Vec3& to) { Put(to_, D(slot), to); }
  // The start vector without marking it as given (starters that fill in their own layout).
  void SetFromRaw(uint32_t slot, const Vec3& from) { Put(from_, D(slot), from); }
  void SetValue(uint32_t slot, const Vec3& value) { Put(value_, D(slot), value); }

  // Kind-specific state: written through ExtrasFor (which takes a record), read through ExtrasOf
  // (the defaults when the tween never wrote any).
  TweenExtras& ExtrasFor(uint32_t slot);
  const TweenExtras& ExtrasOf(uint32_t slot) const;
  // The parameters handed to the update callback and the completion.
  std::any& UpdateParamFor(uint32_t slot) {
    ctl_[D(slot)].mode |= kModeParam;  // the update reads the record only for tweens with one
    return EventsFor(slot).updateParam;
  }
  std::any& CompleteParamFor(uint32_t slot) { return EventsFor(slot).completeParam; }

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
    TweenCtl& k = ctl_[D(slot)];
    k.mode = static_cast<uint8_t>((k.mode & ~kModeClock) | static_cast<uint8_t>(clock));
  }
  TweenClock Clock(uint32_t slot) const { return static_cast<TweenClock>(ctl_[D(slot)].mode & kModeClock); }
  void SetOnStart(uint32_t slot, TweenAction action);
  void SetOnUpdate(uint32_t slot, UpdateCallback callback);
  void SetOnComplete(uint32_t slot, TweenAction action);
  void SetOnCompleteObject(uint32_t slot, TweenObjectAction action);
  void RefreshFlags(uint32_t slot);
  // A path entry for the tween in `slot` (kept until the tween ends), or null when all are in use
  // (logged once). Entries are reused last-in first-out, so their storage is warm.
  PathData* AcquirePath(uint32_t slot);
  void SetCompleteOnRepeat(uint32_t slot, bool enable);
  // The legs done so far, with those the fast path has not written back yet.
  int64_t LegsDone(uint32_t slot) {
    SyncLegs(D(slot));
    return Cold(slot).legsDone;
  }

  // The hidden default object is never destroyed by destroy-on-complete.
  ObjectId defaultOwner;
  const TweenChannel* colorChannel = nullptr;

  enum : uint8_t { kExecStart = 1, kExecComplete = 4 };

 private:
  struct CallbackScope;

  uint32_t D(uint32_t slot) const { return static_cast<uint32_t>(cold_[slot].dense); }
  static Vec3 Get(float* const a[3], uint32_t d) { return {a[0][d], a[1][d], a[2][d]}; }
  // Every write of a start, end or value vector outside the blend goes through here, so the
  // narrow mark always says whether y and z are all +0 (bit for bit: -0 or NaN is not narrow).
  void Put(float* const a[3], uint32_t d, const Vec3& v) {
    a[0][d] = v.x;
    a[1][d] = v.y;
    a[2][d] = v.z;
    uint32_t bits = 0;
    for (int k = 1; k < 3; ++k) bits |= std::bit_cast<uint32_t>(from_[k][d]) | std::bit_cast<uint32_t>(to_[k][d]) |
                                        std::bit_cast<uint32_t>(value_[k][d]);
    TweenCtl& c = ctl_[d];
    c.mode = static_cast<uint8_t>(bits ? (c.mode & ~kModeNarrow) : (c.mode | kModeNarrow));
  }
  TweenEvents& EventsFor(uint32_t slot);
  ColdTween& ColdAt(uint32_t d) { return cold_[slot_[d]]; }

  void Begin(uint32_t d);
  void Advance(uint32_t d, double dt);
  void EndLegs(uint32_t d, double elapsed);
  void Hold(uint32_t d, double elapsed);
  void Evaluate(uint32_t d, float p) const;
  void Blend(uint32_t d, float k) const;
  void SlowUpdate(uint32_t d, double dt, int64_t frame);
  void GeneralUpdate(uint32_t d, double dt, int64_t frame);
  void UpdateOne(uint32_t d, const double deltas[4], int64_t frame);
  bool UpdateFour(uint32_t d, const double deltas[4]);
  void CallbacksOf(uint32_t d, uint32_t end);
  template <TweenEase E>
  uint32_t RunOfFours(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]);
  uint32_t RunFrom(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]);
  uint32_t RunOfEase(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]);
  void Apply(uint32_t d);
  bool WriteTarget(uint32_t d, ColdTween& c);  // false when the target is gone
  bool CaptureFrom(uint32_t d, ColdTween& c);  // false when the target is gone
  void RunUpdate(uint32_t d, const Vec3& value, const Color& color);
  void RunUpdateNested(uint32_t slot, const TweenUpdate& u);
  void CallUpdate(uint32_t d, const TweenUpdate& u);
  void EndCall(uint32_t d, bool threw);
  void EndUpdate(uint32_t d, uint32_t slot);
  void Install(uint32_t d, UpdateCallback&& callback);
  bool UpdateRunning(uint32_t slot) const {
    return updateTop_ == static_cast<int64_t>(D(slot)) || (ctl_[D(slot)].mode & kModeInUpdate);
  }
  void Restore(ColdTween& c, uint8_t bit);
  static void ParkWarning(int64_t parkedSlot, uint32_t slot);
  void FollowStep(uint32_t d, double dt);
  void RunComplete(ColdTween& c);
  void RunStart(ColdTween& c);
  void Finish(uint32_t d);
  void Release(uint32_t slot);
  void FlushPending();
  Color ColorOf(uint32_t d, const ColdTween& c) const;
  bool Dead(uint32_t d) const { return ctl_[d].flags & kHotDead; }
  // Direction of the current leg: the reverse flag and the sign of invDuration go together.
  void SetBack(uint32_t d, bool back) {
    TweenCtl& k = ctl_[d];
    k.flags = back ? (k.flags | kHotReverse) : (k.flags & static_cast<uint8_t>(~kHotReverse));
    inv_[d] = back ? -std::fabs(inv_[d]) : std::fabs(inv_[d]);
  }
  // Progress through the current leg as if it ran forward.
  float ForwardProgress(uint32_t d, double elapsed) const {
    return static_cast<float>(elapsed) * std::fabs(inv_[d]);
  }
  void SyncLegs(uint32_t d) {
    cold_[slot_[d]].legsDone += ctl_[d].legsPending;
    ctl_[d].legsPending = 0;
  }

  uint32_t capacity_;
  // Running tweens, dense and in no particular order, as parallel arrays: what the update reads
  // for a running value tween, and nothing else. One block, 64-byte aligned.
  void* block_ = nullptr;
  double* elapsed_ = nullptr;   // time into the current leg (seconds or frames)
  float* duration_ = nullptr;   // of one leg
  float* inv_ = nullptr;        // 1 / duration, negated on a leg that runs back; 0 for a zero-length leg
  TweenCtl* ctl_ = nullptr;
  uint32_t* slot_ = nullptr;    // the slot each entry belongs to
  int32_t* update_ = nullptr;   // update callback record, kSmallUpdate (in float_) or kNoUpdate
  FloatEntry* float_ = nullptr;  // the float update callback
  float* from_[3] = {};         // x, y and z of the start, the end and the last value
  float* to_[3] = {};
  float* value_[3] = {};

  std::vector<ColdTween> cold_;
  RecordSlab<UpdateRecord> updates_;
  RecordSlab<TweenEvents> events_;
  RecordSlab<TweenExtras> extras_;
  std::vector<PathData> paths_;
  std::vector<int32_t> freePaths_;
  bool warnedPaths_ = false;
  std::vector<uint32_t> freeRing_;  // FIFO of free slots: reuse spreads over the whole pool
  uint32_t freeHead_ = 0, freeCount_ = 0;
  uint32_t denseCount_ = 0;
  std::vector<uint32_t> pending_;  // slots killed while callbacks ran
  uint32_t pendingFree_ = 0;
  int callbackDepth_ = 0;
  int64_t updateTop_ = -1;  // entry whose update callback the frame's update runs now
  bool updating_ = false;
  bool warnedFull_ = false;
  // Counting filter over owner slot indices: most destroyed objects own no tween, so their
  // ObjectDestroyed costs one lookup instead of a scan.
  std::vector<uint32_t> ownerFilter_;
  uint32_t filterMask_ = 0;
  // A callback replaced from inside itself: parked here until it returns.
  struct Deferred {
    int64_t startSlot = -1, updateSlot = -1, completeSlot = -1, completeObjectSlot = -1;
    TweenAction start;
    UpdateCallback update;
    TweenAction complete;
    TweenObjectAction completeObject;
  } deferred_;
};

}  // namespace korrin::detail
