#include "tween_pool.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ease_four.hpp"
#include "ease_inline.hpp"
#include "korrin/core/log.hpp"
#include "korrin/tween/smooth.hpp"

namespace korrin::detail {

namespace {
// The owner filter's size: the slots rounded up to a power of two, within these bounds, so a small
// pool's filter is no larger than the pool.
constexpr uint32_t kMinFilter = 256, kMaxFilter = 4096;
constexpr int64_t kMaxLegCallsPerUpdate = 1000;  // completions per tween and frame when legs are tiny
const EaseShape kDefaultShape{};

bool NeedsShape(TweenEase e) {
  return (e >= TweenEase::InBack && e <= TweenEase::InOutElastic) || e == TweenEase::Curve;
}
bool WritesTarget(TweenKind k) {
  return k != TweenKind::Value && k != TweenKind::ColorValue && k != TweenKind::DelayedCall;
}
Transform* AsTransform(ObjectId id) { return static_cast<Transform*>(Resolve(id)); }

// Logs the exception being handled, thrown by a callback of the tween `c`.
[[gnu::cold]] void LogThrown(const ColdTween& c, const char* hook) {
  try {
    throw;
  } catch (const std::exception& e) {
    LogHookFailure(Resolve(c.owner), hook, e.what());
  } catch (...) {
    LogHookFailure(Resolve(c.owner), hook, "unknown exception");
  }
}

// Runs a user callback; the owner is looked up only when it throws, so the common path reads
// nothing of the cold record.
template <class F>
[[gnu::always_inline]] inline void Guarded(const ColdTween& c, const char* hook, F&& f) {
  try {
    f();
  } catch (...) {
    LogThrown(c, hook);
  }
}
}  // namespace

// Keeps slot reclamation waiting while user code runs, so a callback never sees its own record (or
// the dense array it is being walked from) change under it.
struct TweenPool::CallbackScope {
  explicit CallbackScope(TweenPool& p) : pool(p) { ++pool.callbackDepth_; }
  ~CallbackScope() {
    if (--pool.callbackDepth_ == 0 && !pool.updating_) pool.FlushPending();
  }
  TweenPool& pool;
};

namespace {
// Entries rounded up to whole groups of four, so every array starts on 64 bytes.
uint32_t Lanes(uint32_t capacity) { return (capacity + 15) & ~15u; }
const TweenExtras kDefaultExtras{};
const std::any kNoParam;
}  // namespace

TweenPool::TweenPool(uint32_t capacity, uint32_t pathCapacity) : capacity_(std::max<uint32_t>(capacity, 1)) {
  const size_t n = Lanes(capacity_);
  // elapsed, float entries, then the 4-byte arrays: duration, inverse, control, slot, update, 9
  // vector lanes.
  block_ = ::operator new(n * (sizeof(double) + sizeof(FloatEntry) + 14 * 4), std::align_val_t{64});
  elapsed_ = static_cast<double*>(block_);
  float_ = reinterpret_cast<FloatEntry*>(elapsed_ + n);
  float* f = reinterpret_cast<float*>(float_ + n);
  duration_ = f;
  inv_ = f + n;
  ctl_ = reinterpret_cast<TweenCtl*>(f + 2 * n);
  slot_ = reinterpret_cast<uint32_t*>(f + 3 * n);
  update_ = reinterpret_cast<int32_t*>(f + 4 * n);
  for (int k = 0; k < 3; ++k) {
    from_[k] = f + (5 + k) * n;
    to_[k] = f + (8 + k) * n;
    value_[k] = f + (11 + k) * n;
  }
  cold_.resize(capacity_);
  freeRing_.resize(capacity_);
  for (uint32_t i = 0; i < capacity_; ++i) freeRing_[i] = i;
  freeCount_ = capacity_;
  pending_.reserve(capacity_);
  ownerFilter_.assign(std::clamp(std::bit_ceil(capacity_), kMinFilter, kMaxFilter), 0);
  filterMask_ = static_cast<uint32_t>(ownerFilter_.size()) - 1;
  paths_.resize(pathCapacity);
  freePaths_.reserve(pathCapacity);
  for (uint32_t i = pathCapacity; i-- > 0;) freePaths_.push_back(static_cast<int32_t>(i));
  // Room for the chunk lists of a full pool, so taking records later grows only the chunks.
  const uint32_t chunks = capacity_ / RecordSlab<TweenEvents>::kChunk + 1;
  updates_.Reserve(chunks);
  events_.Reserve(chunks);
  extras_.Reserve(chunks);
}

PathData* TweenPool::AcquirePath(uint32_t slot) {
  if (freePaths_.empty()) {
    if (!warnedPaths_) {
      warnedPaths_ = true;
      log::Error("Tweens: all %zu path entries are in use; the path move is refused (raise TweenSettings::pathCapacity)",
                 paths_.size());
    }
    return nullptr;
  }
  const int32_t index = freePaths_.back();
  freePaths_.pop_back();
  cold_[slot].path = index;
  return &paths_[static_cast<size_t>(index)];
}

TweenPool::~TweenPool() {
  ::operator delete(block_, std::align_val_t{64});
}

TweenExtras& TweenPool::ExtrasFor(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.extras < 0) c.extras = extras_.Take();
  return extras_[c.extras];
}

const TweenExtras& TweenPool::ExtrasOf(uint32_t slot) const {
  const ColdTween& c = cold_[slot];
  return c.extras < 0 ? kDefaultExtras : extras_[c.extras];
}

TweenEvents& TweenPool::EventsFor(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.events < 0) c.events = events_.Take();
  return events_[c.events];
}

int64_t TweenPool::Allocate(TweenKind kind, ObjectId owner, float duration, int64_t frame) {
  if (freeCount_ == 0) {
    if (!warnedFull_) {
      warnedFull_ = true;
      log::Error("Tweens: all %u tween slots are in use; the new tween is refused (raise TweenSettings::capacity)",
                 capacity_);
    }
    return -1;
  }
  const uint32_t slot = freeRing_[freeHead_];
  freeHead_ = freeHead_ + 1 == capacity_ ? 0 : freeHead_ + 1;
  --freeCount_;

  ColdTween& c = cold_[slot];
  c.kind = kind;
  c.loop = TweenLoop::Once;
  c.axis = 0;
  c.followMode = FollowMode::Damp;
  c.followProp = FollowProperty::Position;
  c.fromReady = false;
  c.captured = false;
  c.executing = 0;
  c.completeOnStart = false;
  c.completeOnRepeat = kind == TweenKind::DelayedCall;  // a delayed call's repeats are its calls
  c.destroyOnComplete = false;
  c.sequenceNode = -1;
  c.legsDone = 0;
  c.legLimit = 1;
  c.createdFrame = frame;
  c.delayTotal = 0;
  c.owner = owner;
  c.target = {};
  c.channel = nullptr;
  c.path = -1;

  const uint32_t d = denseCount_++;
  c.dense = static_cast<int32_t>(d);
  elapsed_[d] = 0;
  c.delayLeft = 0;
  ctl_[d] = {0, TweenEase::Unset, static_cast<uint8_t>(static_cast<uint8_t>(TweenClock::Scaled) | kModeNarrow), 0};
  for (int k = 0; k < 3; ++k) from_[k][d] = to_[k][d] = value_[k][d] = 0.0f;
  slot_[d] = slot;
  update_[d] = kNoUpdate;
  float_[d] = {};
  SetDuration(slot, duration);
  ++ownerFilter_[owner.index & filterMask_];
  RefreshFlags(slot);
  return slot;
}

void TweenPool::RefreshFlags(uint32_t slot) {
  ColdTween& c = cold_[slot];
  TweenCtl& k = ctl_[D(slot)];
  uint8_t f = k.flags & (kHotRunning | kHotReverse | kHotDead);
  const bool colour = c.kind == TweenKind::ColorValue || (c.kind == TweenKind::Channel && c.channel && c.channel->isColor);
  k.mode = static_cast<uint8_t>((k.mode & (kModeClock | kModeInUpdate | kModeParam | kModeNarrow)) | (colour ? kModeColor : 0) |
                                (WritesTarget(c.kind) ? kModeWrites : 0));
  if (WritesTarget(c.kind) || update_[D(slot)] != kNoUpdate || deferred_.updateSlot == slot) f |= kHotApply;
  if (NeedsShape(k.ease)) f |= kHotShaped;
  if (c.kind == TweenKind::Follow) f |= kHotFollow;
  if (c.loop == TweenLoop::PingPong) f |= kHotPingPong;
  if (c.loop != TweenLoop::Once && c.legLimit < 0 && !c.completeOnRepeat) f |= kHotFreeLoop;
  k.flags = f;
}

void TweenPool::SetCompleteOnRepeat(uint32_t slot, bool enable) {
  Cold(slot).completeOnRepeat = enable;
  RefreshFlags(slot);
}

namespace {
// Easings that read a shape or curve, out of line: the hot loop inlines only the plain ones.
[[gnu::noinline]] float EaseShaped(TweenEase ease, float p, const TweenExtras& x) {
  return Ease(ease, p, x.shape, &x.curve);
}
}  // namespace

// value = from * (1 - k) + to * k: exactly `from` at 0 and exactly `to` at 1.
[[gnu::always_inline]] inline void TweenPool::Blend(uint32_t d, float k) const {
  for (int a = 0; a < 3; ++a) value_[a][d] = from_[a][d] * (1.0f - k) + to_[a][d] * k;
}

[[gnu::always_inline]] inline void TweenPool::Evaluate(uint32_t d, float p) const {
  const TweenCtl k = ctl_[d];
  if (k.flags & kHotReverse) p = 1.0f - p;
  Blend(d, (k.flags & kHotShaped) ? EaseShaped(k.ease, p, ExtrasOf(slot_[d])) : Ease(k.ease, p, kDefaultShape, nullptr));
}

// --- the frame ---

// Clears the running mark and installs a callback replaced from inside the one that ran. Called
// while removals still wait, so the entry and the slot are the tween's own.
void TweenPool::EndUpdate(uint32_t d, uint32_t slot) {
  ctl_[d].mode &= static_cast<uint8_t>(~kModeInUpdate);
  if (deferred_.updateSlot == static_cast<int64_t>(slot)) {
    Install(d, std::move(deferred_.update));
    deferred_.updateSlot = -1;
  }
}

// Puts an update callback into the entry: a small float callable into its float entry, any other
// into its record (taking one when it has none). The record of a replaced callable goes back, and
// the callable is destroyed once the entry no longer names it.
void TweenPool::Install(uint32_t d, UpdateCallback&& callback) {
  UpdateRecord old;
  const bool record = callback && !callback.small;
  if (update_[d] >= 0) {
    old.action = std::move(updates_[update_[d]].action);
    if (!record) {
      updates_.Give(update_[d]);
      update_[d] = kNoUpdate;
    }
  }
  float_[d] = {};
  if (!callback) {
    update_[d] = kNoUpdate;
  } else if (callback.small) {
    update_[d] = kSmallUpdate;
    float_[d].ops = callback.onFloat;
    std::memcpy(float_[d].state, callback.state, sizeof(callback.state));
  } else {
    if (update_[d] < 0) update_[d] = updates_.Take();
    UpdateRecord& r = updates_[update_[d]];
    r.action = std::move(callback.action);
    if (callback.onFloat) {
      float_[d].ops = callback.onFloat;
      void* const target = r.action.target();
      std::memcpy(float_[d].state, &target, sizeof(target));
    }
  }
}

// A float callback is called with x alone, through its entry; any other with the whole update.
[[gnu::always_inline]] inline void TweenPool::CallUpdate(uint32_t d, const TweenUpdate& u) {
  FloatEntry& e = float_[d];
  if (e.ops) e.ops->call(e.state, u.value.x);
  else updates_[update_[d]].action(u);
}

// Never re-entered: an immediate update asked for from inside the callback (skip to the end, go to
// a ratio, start from) writes the property and the value only, or a callback that acts past some
// value would call itself without end. The callback the frame's update runs is named in pool state
// by plain stores (nothing in the loop reads them back, so callbacks of different tweens do not
// chain through memory); one running inside another callback, or outside the frame, is marked on
// its own entry.
[[gnu::always_inline]] inline void TweenPool::RunUpdate(uint32_t d, const Vec3& value, const Color& colour) {
  const uint32_t slot = slot_[d];
  const uint8_t mode = ctl_[d].mode;
  if (updateTop_ == static_cast<int64_t>(d) || (mode & kModeInUpdate)) [[unlikely]] return;
  const TweenUpdate u{value, colour, (mode & kModeParam) ? events_[cold_[slot].events].updateParam : kNoParam};
  if (updating_ && updateTop_ < 0) [[likely]] {
    // Inside the frame's update every removal waits for its end already, so `d` stays put.
    updateTop_ = d;
    Guarded(cold_[slot], "TweenUpdate", [&] { CallUpdate(d, u); });
    updateTop_ = -1;
    if (deferred_.updateSlot == static_cast<int64_t>(slot)) [[unlikely]] EndUpdate(d, slot);
  } else {
    RunUpdateNested(slot, u);
  }
}

[[gnu::always_inline]] inline void TweenPool::Apply(uint32_t d) {
  const uint8_t mode = ctl_[d].mode;
  if (mode & kModeWrites) {
    if (!WriteTarget(d, cold_[slot_[d]])) [[unlikely]] {
      Kill(slot_[d]);  // the driven object is gone: nothing left to tween
      return;
    }
  }
  if (update_[d] != kNoUpdate) {
    const Vec3 v = Get(value_, d);
    RunUpdate(d, v, (mode & kModeColor) ? ColorOf(d, cold_[slot_[d]]) : Color{v.x, v.y, v.z, 1.0f});
  }
}

void TweenPool::RunUpdateNested(uint32_t slot, const TweenUpdate& u) {
  CallbackScope scope(*this);  // entries stay put while it runs
  ctl_[D(slot)].mode |= kModeInUpdate;
  Guarded(cold_[slot], "TweenUpdate", [&] { CallUpdate(D(slot), u); });
  EndUpdate(D(slot), slot);  // before the scope's end releases slots and moves entries
}

// One tween: the common case (running with a plain easing, inside its leg or crossing into the
// next leg of an endless loop) without touching the cold record; everything else off the path.
[[gnu::always_inline]] inline void TweenPool::UpdateOne(uint32_t i, const double deltas[4], int64_t frame) {
  TweenCtl& k = ctl_[i];
  const uint8_t f = k.flags;
  const double dt = deltas[k.mode & kModeClock];
  if ((f & (kHotDead | kHotRunning | kHotFollow | kHotShaped)) != kHotRunning) {
    if (!(f & kHotDead)) GeneralUpdate(i, dt, frame);
    return;
  }
  double e = elapsed_[i] + dt;
  uint8_t g = f;
  if (e < 0) [[unlikely]] {
    Hold(i, e);
    return;
  }
  const float len = duration_[i];
  if (e >= len) [[unlikely]] {
    if (!(f & kHotFreeLoop) || !(e < 2.0 * len)) {
      EndLegs(i, e);
      return;
    }
    e -= len;  // exact: e lies in [d, 2d)
    if (++k.legsPending == 255) SyncLegs(i);
    if (f & kHotPingPong) {
      k.flags = g = f ^ kHotReverse;
      inv_[i] = -inv_[i];
    }
  }
  elapsed_[i] = e;
  // invDuration is negative on a leg that runs back: p = 1 - e / d there.
  const float inv = inv_[i];
  const float p = static_cast<float>(e) * inv + (inv < 0.0f ? 1.0f : 0.0f);
  Blend(i, EaseInner(k.ease, p, kDefaultShape, nullptr));
  if (g & kHotApply) Apply(i);
}

#if defined(__SSE2__)
namespace {
// The control word fields four tweens must agree on to be updated together: state bits (callbacks
// and properties included, so a group knows at once whether any has some), easing, clock and mode.
constexpr uint32_t kGroupState = kHotDead | kHotRunning | kHotFollow | kHotShaped;
constexpr uint32_t kGroupMask = kGroupState | kHotApply | 0xFFu << 8 | 0xFFu << 16;
// A run of groups also agrees on the loop, so endless loops can wrap inside it.
constexpr uint32_t kRunMask = kGroupMask | kHotFreeLoop | kHotPingPong;
// Modes whose update callback is not called with x alone (as control word bits).
constexpr uint32_t kSlowCall = static_cast<uint32_t>(kModeWrites | kModeColor | kModeParam | kModeInUpdate) << 16;
// Tweens whose values a run writes before their callbacks: small enough to stay in L1.
constexpr uint32_t kCallbackBlock = 1024;
}  // namespace

// Four neighbouring tweens at once when they agree: all running with the same plain easing and
// clock, none at a leg end. Same operations as UpdateOne, so the same values. False leaves the
// group to UpdateOne.
[[gnu::always_inline]] inline bool TweenPool::UpdateFour(uint32_t i, const double deltas[4]) {
  const __m128i ctl = _mm_load_si128(reinterpret_cast<const __m128i*>(ctl_ + i));
  const __m128i key = _mm_and_si128(ctl, _mm_set1_epi32(static_cast<int>(kGroupMask)));
  const uint32_t k0 = static_cast<uint32_t>(_mm_cvtsi128_si32(key));
  if ((k0 & kGroupState) != kHotRunning || _mm_movemask_epi8(_mm_cmpeq_epi32(key, _mm_shuffle_epi32(key, 0))) != 0xFFFF)
    return false;
  const TweenEase ease = static_cast<TweenEase>(k0 >> 8 & 0xFF);
  const uint32_t mode = k0 >> 16 & 0xFF;
  const __m128d dt = _mm_set1_pd(deltas[mode & kModeClock]);
  __m128d e01 = _mm_add_pd(_mm_load_pd(elapsed_ + i), dt);
  __m128d e23 = _mm_add_pd(_mm_load_pd(elapsed_ + i + 2), dt);
  const __m128 len = _mm_load_ps(duration_ + i);
  const __m128d d01 = _mm_cvtps_pd(len), d23 = _mm_cvtps_pd(_mm_movehl_ps(len, len));
  const __m128d zero = _mm_setzero_pd();
  // One test for both ways out of the leg: before its start, or at its end.
  const __m128d before01 = _mm_cmplt_pd(e01, zero), before23 = _mm_cmplt_pd(e23, zero);
  if (const int out = _mm_movemask_pd(_mm_or_pd(before01, _mm_cmpge_pd(e01, d01))) |
                      _mm_movemask_pd(_mm_or_pd(before23, _mm_cmpge_pd(e23, d23))) << 2) [[unlikely]] {
    if (_mm_movemask_pd(before01) | _mm_movemask_pd(before23)) return false;  // held before the start
    const int ends = out;
    // Lanes crossing into the next leg of an endless loop wrap here as UpdateOne would; any other
    // leg end leaves the group to UpdateOne.
    alignas(16) double e[4];
    _mm_store_pd(e, e01);
    _mm_store_pd(e + 2, e23);
    for (int j = 0; j < 4; ++j)
      if ((ends >> j & 1) && (!(ctl_[i + j].flags & kHotFreeLoop) || !(e[j] < 2.0 * duration_[i + j]))) return false;
    if (!EaseFourSupported(ease)) return false;
    for (int j = 0; j < 4; ++j) {
      if (!(ends >> j & 1)) continue;
      const uint32_t t = i + static_cast<uint32_t>(j);
      e[j] -= duration_[t];
      if (++ctl_[t].legsPending == 255) SyncLegs(t);
      if (ctl_[t].flags & kHotPingPong) {
        ctl_[t].flags ^= kHotReverse;
        inv_[t] = -inv_[t];
      }
    }
    e01 = _mm_load_pd(e);
    e23 = _mm_load_pd(e + 2);
  }
  const __m128 inv = _mm_load_ps(inv_ + i);
  const __m128 back = _mm_and_ps(_mm_cmplt_ps(inv, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(e01), _mm_cvtpd_ps(e23)), inv), back);
  __m128 k;
  if (!EaseFour(ease, p, k)) return false;
  _mm_store_pd(elapsed_ + i, e01);
  _mm_store_pd(elapsed_ + i + 2, e23);
  const __m128 k1 = _mm_sub_ps(_mm_set1_ps(1.0f), k);
  // The group shares its mode, so narrow tweens (y and z all zero) blend x alone.
  const int lanes = (mode & kModeNarrow) ? 1 : 3;
  for (int a = 0; a < lanes; ++a)
    _mm_store_ps(value_[a] + i, _mm_add_ps(_mm_mul_ps(_mm_load_ps(from_[a] + i), k1),
                                           _mm_mul_ps(_mm_load_ps(to_[a] + i), k)));
  // Properties and callbacks after all four values: a callback may touch the others.
  if (k0 & kHotApply) CallbacksOf(i, i + 4);
  return true;
}

// The properties and callbacks of entries [i, end), in order, once their values are all written:
// a callback may touch the others. Float callbacks of tweens that want nothing else (no property,
// colour or parameter) go to their type's batch, which calls them and the like ones after them
// directly; whatever a callback does moves none of the arrays. Control words and entries are read
// afresh for each tween, since an earlier callback may have cancelled it or changed them. One
// handler serves the whole loop (a throw ends that call, and the loop goes on after it); the
// running entry is named only by a store.
[[gnu::noinline]] void TweenPool::CallbacksOf(uint32_t i, uint32_t end) {
  if (updateTop_ >= 0) [[unlikely]] {  // an update run from inside a callback: every call nested
    for (uint32_t d = i; d < end; ++d)
      if ((ctl_[d].flags & (kHotApply | kHotDead)) == kHotApply) Apply(d);
    return;
  }
  const FloatBatch batch{reinterpret_cast<const uint32_t*>(ctl_), kHotApply | kHotDead | kSlowCall, kHotApply, float_,
                         value_[0], &updateTop_, &deferred_.updateSlot};
  uint32_t d = i;
  while (d < end) {
    try {
      while (d < end) {
        const FloatCallOps* const ops = float_[d].ops;
        if ((batch.control[d] & batch.mask) != batch.want || !ops) [[unlikely]] {
          if ((ctl_[d].flags & (kHotApply | kHotDead)) == kHotApply) {
            updateTop_ = -1;
            Apply(d);
          }
          ++d;
          continue;
        }
        d = ops->batch(batch, d, end);
        if (deferred_.updateSlot >= 0) [[unlikely]] EndCall(d - 1, false);
      }
    } catch (...) {
      if (updateTop_ >= 0) d = static_cast<uint32_t>(updateTop_);  // thrown inside a batch
      EndCall(d++, true);
    }
  }
  updateTop_ = -1;
}

// After an update callback the loop ran (inside the handler when it threw): installs a callback
// replaced from inside it.
void TweenPool::EndCall(uint32_t d, bool threw) {
  if (threw) LogThrown(cold_[slot_[d]], "TweenUpdate");
  updateTop_ = -1;
  if (deferred_.updateSlot == static_cast<int64_t>(slot_[d])) EndUpdate(d, slot_[d]);
}
#endif

#if defined(__SSE2__)
// Consecutive groups agreeing with `k0` (the fields UpdateFour compares, taken from the first
// group) and staying inside their legs, with the easing fixed at compile time: the dispatch, the
// constants and the arrays' addresses are taken once per run. The same operations as
// UpdateFour, so the same values. Returns where the run ended; the group there (disagreeing, or
// leaving its leg) is left to UpdateFour. It calls no callback (RunFrom does, after it), and
// callbacks may cancel or change later tweens: each group is checked as it comes.
template <TweenEase E>
uint32_t TweenPool::RunOfFours(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]) {
  // The arrays in locals: vector stores may alias anything, so members would be read again after
  // every store. Nothing moves them during the update.
  const TweenCtl* const ctl = ctl_;
  double* const elapsed = elapsed_;
  const float* const duration = duration_;
  const float* const inverse = inv_;
  const float* const from[3] = {from_[0], from_[1], from_[2]};
  const float* const to[3] = {to_[0], to_[1], to_[2]};
  float* const value[3] = {value_[0], value_[1], value_[2]};
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRunMask));
  const __m128i want = _mm_set1_epi32(static_cast<int>(k0));
  const uint32_t mode = k0 >> 16 & 0xFF;
  const __m128d dt = _mm_set1_pd(deltas[mode & kModeClock]);
  const __m128d zero = _mm_setzero_pd();
  const bool narrow = mode & kModeNarrow;
  // Endless loops that run nothing per leg cross into their next leg inside the run, as UpdateOne
  // does (ping-pong legs turn round, so they are left to UpdateFour).
  const bool wrap = (k0 & (kHotFreeLoop | kHotPingPong)) == kHotFreeLoop;
  for (; i + 4 <= n; i += 4) {
    const __m128i key = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(ctl + i)), mask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(key, want)) != 0xFFFF) break;
    __m128d e01 = _mm_add_pd(_mm_load_pd(elapsed + i), dt);
    __m128d e23 = _mm_add_pd(_mm_load_pd(elapsed + i + 2), dt);
    const __m128 len = _mm_load_ps(duration + i);
    const __m128d d01 = _mm_cvtps_pd(len), d23 = _mm_cvtps_pd(_mm_movehl_ps(len, len));
    const __m128d end01 = _mm_cmpge_pd(e01, d01), end23 = _mm_cmpge_pd(e23, d23);
    if (!wrap) {
      if (_mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(e01, zero), end01)) |
          _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(e23, zero), end23)))
        break;
    } else {
      // Past the next leg too (a long frame), or before the start: left to UpdateFour.
      if (_mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(e01, zero), _mm_cmpge_pd(e01, _mm_add_pd(d01, d01)))) |
          _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(e23, zero), _mm_cmpge_pd(e23, _mm_add_pd(d23, d23)))))
        break;
      if (const int ends = _mm_movemask_pd(end01) | _mm_movemask_pd(end23) << 2) [[unlikely]] {
        e01 = _mm_sub_pd(e01, _mm_and_pd(end01, d01));  // exact: e lies in [d, 2d)
        e23 = _mm_sub_pd(e23, _mm_and_pd(end23, d23));
        for (uint32_t j = 0; j < 4; ++j)
          if ((ends >> j & 1) && ++ctl_[i + j].legsPending == 255) SyncLegs(i + j);
      }
    }
    const __m128 inv = _mm_load_ps(inverse + i);
    const __m128 back = _mm_and_ps(_mm_cmplt_ps(inv, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(e01), _mm_cvtpd_ps(e23)), inv), back);
    __m128 k;
    EaseFour(E, p, k);
    _mm_store_pd(elapsed + i, e01);
    _mm_store_pd(elapsed + i + 2, e23);
    const __m128 k1 = _mm_sub_ps(_mm_set1_ps(1.0f), k);
    _mm_store_ps(value[0] + i, _mm_add_ps(_mm_mul_ps(_mm_load_ps(from[0] + i), k1), _mm_mul_ps(_mm_load_ps(to[0] + i), k)));
    if (!narrow) {
      for (int a = 1; a < 3; ++a)
        _mm_store_ps(value[a] + i, _mm_add_ps(_mm_mul_ps(_mm_load_ps(from[a] + i), k1),
                                              _mm_mul_ps(_mm_load_ps(to[a] + i), k)));
    }
  }
  return i;
}

// The run of groups starting at `i` for the easing in `k0`, or `i` for easings without one. With
// callbacks the run goes a block at a time, the block's callbacks after its values: the vector
// loop keeps its registers, and the calls follow one another as a loop of their own.
uint32_t TweenPool::RunFrom(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]) {
  if (!(k0 & kHotApply)) return RunOfEase(i, n, k0, deltas);
  for (;;) {
    const uint32_t stop = std::min(n, i + kCallbackBlock);
    const uint32_t end = RunOfEase(i, stop, k0, deltas);
    if (end != i) CallbacksOf(i, end);
    if (end != stop || stop == n) return end;
    i = end;
  }
}

uint32_t TweenPool::RunOfEase(uint32_t i, uint32_t n, uint32_t k0, const double deltas[4]) {
  switch (static_cast<TweenEase>(k0 >> 8 & 0xFF)) {
#define KORRIN_RUN(e) \
  case TweenEase::e: return RunOfFours<TweenEase::e>(i, n, k0, deltas);
    KORRIN_RUN(Unset)
    KORRIN_RUN(Linear)
    KORRIN_RUN(InQuad)
    KORRIN_RUN(OutQuad)
    KORRIN_RUN(InOutQuad)
    KORRIN_RUN(InCubic)
    KORRIN_RUN(OutCubic)
    KORRIN_RUN(InOutCubic)
    KORRIN_RUN(InQuart)
    KORRIN_RUN(OutQuart)
    KORRIN_RUN(InOutQuart)
    KORRIN_RUN(InQuint)
    KORRIN_RUN(OutQuint)
    KORRIN_RUN(InOutQuint)
#undef KORRIN_RUN
    default: return i;
  }
}
#endif

void TweenPool::Update(const double deltas[4], int64_t frame) {
  updating_ = true;
  const uint32_t n = denseCount_;  // tweens started by callbacks wait for the next frame
  uint32_t i = 0;
#if defined(__SSE2__)
  while (i + 4 <= n) {
    const uint32_t k0 = std::bit_cast<uint32_t>(ctl_[i]) & kRunMask;
    if ((k0 & kGroupState) == kHotRunning) {
      const uint32_t end = RunFrom(i, n, k0, deltas);
      if (end != i) {
        i = end;
        continue;
      }
    }
    if (!UpdateFour(i, deltas))
      for (uint32_t j = i; j < i + 4; ++j) UpdateOne(j, deltas, frame);
    i += 4;
  }
#endif
  for (; i < n; ++i) UpdateOne(i, deltas, frame);
  updating_ = false;
  FlushPending();
}

// Everything off the common path: waiting tweens, starts, follows, shaped easings and leg ends.
void TweenPool::GeneralUpdate(uint32_t i, double dt, int64_t frame) {
  if ((ctl_[i].flags & (kHotRunning | kHotFollow)) != kHotRunning) {
    SlowUpdate(i, dt, frame);
    return;
  }
  Advance(i, dt);
}

void TweenPool::SlowUpdate(uint32_t i, double dt, int64_t frame) {
  ColdTween& c = ColdAt(i);
  if (!(ctl_[i].flags & kHotRunning)) {
    // Started during this frame: it began at this frame's time, so this frame's delta is not its.
    if (c.createdFrame == frame) dt = 0;
    if (c.delayLeft > 0) {
      c.delayLeft = static_cast<float>(c.delayLeft - dt);
      if (c.delayLeft > 0) return;
      dt = -static_cast<double>(c.delayLeft);  // what is left of the frame after the wait
      c.delayLeft = 0;
    }
    Begin(i);
    if (Dead(i)) return;
  }
  if (ctl_[i].flags & kHotFollow) {
    FollowStep(i, dt);
    return;
  }
  Advance(i, dt);
}

void TweenPool::Advance(uint32_t i, double dt) {
  const double e = elapsed_[i] + dt;
  if (e < 0) {
    Hold(i, e);
    return;
  }
  if (e >= duration_[i]) {
    EndLegs(i, e);
    return;
  }
  elapsed_[i] = e;
  Evaluate(i, ForwardProgress(i, e));
  if (ctl_[i].flags & kHotApply) Apply(i);
}

// A negative time into the leg (set through SetElapsed) holds the leg at its start until it has
// passed: nothing is extrapolated before the start, as nothing is past the end.
void TweenPool::Hold(uint32_t i, double e) {
  elapsed_[i] = e;
  Evaluate(i, 0.0f);
  if (ctl_[i].flags & kHotApply) Apply(i);
}

void TweenPool::EndLegs(uint32_t i, double e) {
  ColdTween& c = ColdAt(i);
  SyncLegs(i);
  const double d = duration_[i];
  // Whole legs crossed and the phase within the new one, computed from the time rather than
  // accumulated, so long loops keep their phase.
  int64_t legs = 1;
  double rem = 0;
  if (d > 0) {
    double q = std::floor(e / d);
    if (q < 1) q = 1;
    rem = e - q * d;
    if (rem < 0) rem = 0;
    if (rem >= d) {
      q += 1;
      rem -= d;
    }
    legs = q >= 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(q);
  }
  const bool pingPong = c.loop == TweenLoop::PingPong;
  const int64_t left = c.legLimit < 0 ? std::numeric_limits<int64_t>::max() : std::max<int64_t>(c.legLimit - c.legsDone, 1);

  if (legs >= left) {
    if (c.completeOnRepeat) {
      for (int64_t k = 0, n = std::min(left - 1, kMaxLegCallsPerUpdate); k < n; ++k) {
        RunComplete(c);
        if (Dead(i)) return;
      }
    }
    c.legsDone += left - 1;  // now at the end of the last leg
    SetBack(i, pingPong && (c.legsDone & 1));
    elapsed_[i] = d;
    Evaluate(i, 1.0f);
    if (ctl_[i].flags & kHotApply) {
      Apply(i);
      if (Dead(i)) return;
    }
    c.legsDone += 1;
    Finish(i);
    return;
  }

  if (c.completeOnRepeat) {
    for (int64_t k = 0, n = std::min(legs, kMaxLegCallsPerUpdate); k < n; ++k) {
      RunComplete(c);
      if (Dead(i)) return;
    }
  }
  c.legsDone += legs;
  SetBack(i, pingPong && (c.legsDone & 1));
  elapsed_[i] = rem;
  Evaluate(i, d > 0 ? static_cast<float>(rem / d) : 0.0f);
  if (ctl_[i].flags & kHotApply) Apply(i);
}

void TweenPool::Finish(uint32_t i) {
  const uint32_t slot = slot_[i];
  ColdTween& c = cold_[slot];
  const ObjectId owner = c.owner;
  const bool destroy = c.destroyOnComplete;
  // Dead before the completion runs: inside it the tween no longer counts as running.
  Kill(slot);
  RunComplete(c);
  if (destroy && !(owner == defaultOwner)) {
    if (Object* o = Resolve(owner)) korrin::Destroy(o);
  }
}

// --- start ---

void TweenPool::Begin(uint32_t i) {
  const uint32_t slot = slot_[i];
  ColdTween& c = cold_[slot];
  if (!CaptureFrom(i, c)) {
    Kill(slot);
    return;
  }
  ctl_[i].flags |= kHotRunning;
  if (c.events >= 0 && events_[c.events].onStart) {
    RunStart(c);
    if (Dead(i)) return;
  }
  if (c.completeOnStart) RunComplete(c);
}

bool TweenPool::CaptureFrom(uint32_t d, ColdTween& c) {
  if (c.captured) return true;
  if (c.kind == TweenKind::Value || c.kind == TweenKind::ColorValue || c.kind == TweenKind::DelayedCall) {
    c.captured = true;
    return true;
  }
  Object* target = Resolve(c.target);
  if (!target) return false;
  auto adjust = [](float from, float to) { return to - mathf::DeltaAngle(from, to); };
  Vec3 from = Get(from_, d);
  const Vec3 to = Get(to_, d);
  if (c.kind == TweenKind::Channel) {
    if (c.channel->isColor) {
      TweenExtras& x = ExtrasFor(slot_[d]);
      x.fromColor = c.channel->readColor(*target);
      from = {0.0f, x.fromColor.a, 0.0f};
    } else {
      from = c.channel->read(*target);
    }
  } else if (c.kind != TweenKind::Follow) {
    Transform& t = *static_cast<Transform*>(target);
    switch (c.kind) {
      case TweenKind::Move: from = t.position(); break;
      case TweenKind::MoveLocal: from = t.localPosition(); break;
      case TweenKind::MoveAxis: from = {t.position()[c.axis], 0, 0}; break;
      case TweenKind::MoveLocalAxis: from = {t.localPosition()[c.axis], 0, 0}; break;
      case TweenKind::Scale: from = t.localScale(); break;
      case TweenKind::ScaleAxis: from = {t.localScale()[c.axis], 0, 0}; break;
      case TweenKind::Rotate:
      case TweenKind::RotateLocal: {
        Vec3 e = c.kind == TweenKind::Rotate ? t.eulerAngles() : t.localEulerAngles();
        from = {adjust(e.x, to.x), adjust(e.y, to.y), adjust(e.z, to.z)};
        break;
      }
      case TweenKind::RotateAxis:
      case TweenKind::RotateLocalAxis:
      {
        TweenExtras& x = ExtrasFor(slot_[d]);
        x.eulerBase = c.kind == TweenKind::RotateAxis ? t.eulerAngles() : t.localEulerAngles();
        from = {adjust(x.eulerBase[c.axis], to.x), 0, 0};
      }
        break;
      case TweenKind::RotateAround:
        ExtrasFor(slot_[d]).startRotation = t.rotation();
        break;
      case TweenKind::RotateAroundLocal:
        ExtrasFor(slot_[d]).startRotation = t.localRotation();
        break;
      default:
        break;
    }
  }
  c.captured = true;
  if (!c.fromReady) {
    Put(from_, d, from);
    c.fromReady = true;
  }
  return true;
}

// --- applying ---

Color TweenPool::ColorOf(uint32_t d, const ColdTween& c) const {
  const bool colour = c.kind == TweenKind::ColorValue || (c.kind == TweenKind::Channel && c.channel->isColor);
  if (!colour) return {value_[0][d], value_[1][d], value_[2][d], 1.0f};
  const TweenExtras& x = ExtrasOf(slot_[d]);
  Color rgb = Color::LerpUnclamped(x.fromColor, x.toColor, value_[0][d]);
  rgb.a = value_[1][d];
  return rgb;
}

bool TweenPool::WriteTarget(uint32_t d, ColdTween& c) {
  Object* target = Resolve(c.target);
  if (!target) return false;
  const Vec3 v = Get(value_, d);
  if (c.kind == TweenKind::Channel) {
    c.channel->write(*target, v, ColorOf(d, c));
    return true;
  }
  Transform& t = *static_cast<Transform*>(target);
  switch (c.kind) {
    case TweenKind::Move: t.SetPosition(v); break;
    case TweenKind::MoveLocal: t.SetLocalPosition(v); break;
    case TweenKind::MoveAxis: {
      Vec3 p = t.position();
      p[c.axis] = v.x;
      t.SetPosition(p);
      break;
    }
    case TweenKind::MoveLocalAxis: {
      Vec3 p = t.localPosition();
      p[c.axis] = v.x;
      t.SetLocalPosition(p);
      break;
    }
    case TweenKind::Scale: t.SetLocalScale(v); break;
    case TweenKind::ScaleAxis: {
      Vec3 s = t.localScale();
      s[c.axis] = v.x;
      t.SetLocalScale(s);
      break;
    }
    case TweenKind::Rotate: t.SetRotation(Quat::Euler(v)); break;
    case TweenKind::RotateLocal: t.SetLocalRotation(Quat::Euler(v)); break;
    case TweenKind::RotateAxis:
    case TweenKind::RotateLocalAxis: {
      Vec3 e = ExtrasOf(slot_[d]).eulerBase;
      e[c.axis] = v.x;
      if (c.kind == TweenKind::RotateAxis) t.SetRotation(Quat::Euler(e));
      else t.SetLocalRotation(Quat::Euler(e));
      break;
    }
    case TweenKind::RotateAround: {
      const TweenExtras& x = ExtrasOf(slot_[d]);
      t.SetRotation(Quat::AngleAxis(v.x, x.axisVector) * x.startRotation);
      break;
    }
    case TweenKind::RotateAroundLocal: {
      const TweenExtras& x = ExtrasOf(slot_[d]);
      t.SetLocalRotation(x.startRotation * Quat::AngleAxis(v.x, x.axisVector));
      break;
    }
    case TweenKind::Path: t.SetPosition(paths_[static_cast<size_t>(c.path)].PointAt(v.x)); break;
    case TweenKind::PathLocal: t.SetLocalPosition(paths_[static_cast<size_t>(c.path)].PointAt(v.x)); break;
    default: break;
  }
  return true;
}

void TweenPool::RunStart(ColdTween& c) {
  CallbackScope scope(*this);
  c.executing |= kExecStart;
  Guarded(c, "TweenStart", [&] { events_[c.events].onStart(); });
  Restore(c, kExecStart);
}

void TweenPool::RunComplete(ColdTween& c) {
  CallbackScope scope(*this);
  c.executing |= kExecComplete;
  if (c.events >= 0) {
    TweenEvents& ev = events_[c.events];
    if (ev.onComplete) {
      Guarded(c, "TweenComplete", [&] { ev.onComplete(); });
    } else if (ev.onCompleteObject) {
      Guarded(c, "TweenComplete", [&] { ev.onCompleteObject(ev.completeParam); });
    }
  }
  Restore(c, kExecComplete);
}

// Clears an executing mark and installs a callback that was replaced while it ran.
void TweenPool::Restore(ColdTween& c, uint8_t bit) {
  c.executing &= static_cast<uint8_t>(~bit);
  const int64_t slot = &c - cold_.data();
  const uint32_t s = static_cast<uint32_t>(slot);
  if (bit == kExecStart && deferred_.startSlot == slot) {
    EventsFor(s).onStart = std::move(deferred_.start);
    deferred_.startSlot = -1;
  } else if (bit == kExecComplete) {
    if (deferred_.completeSlot == slot) {
      EventsFor(s).onComplete = std::move(deferred_.complete);
      deferred_.completeSlot = -1;
    }
    if (deferred_.completeObjectSlot == slot) {
      EventsFor(s).onCompleteObject = std::move(deferred_.completeObject);
      deferred_.completeObjectSlot = -1;
    }
  }
}

// --- follow ---

void TweenPool::FollowStep(uint32_t i, double dt) {
  const uint32_t slot = slot_[i];
  ColdTween& c = cold_[slot];
  TweenExtras& x = ExtrasFor(slot);
  Transform* f = AsTransform(c.target);
  Transform* t = AsTransform(x.followTarget);
  if (!f || !t) {
    Kill(slot);
    return;
  }
  elapsed_[i] += dt;
  const float sdt = static_cast<float>(dt);
  auto step3 = [&](const Vec3& cur, const Vec3& goal, Vec3& vel) {
    switch (c.followMode) {
      case FollowMode::Damp: return TweenSmooth::damp(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt);
      case FollowMode::Linear: return TweenSmooth::linear(cur, goal, x.moveSpeed, sdt);
      case FollowMode::Spring:
        return TweenSmooth::spring(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt, x.friction, x.accelRate);
      case FollowMode::BounceOut:
        return TweenSmooth::bounceOut(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt, x.friction, x.accelRate,
                                      x.hitDamping);
    }
    return cur;
  };
  auto step1 = [&](float cur, float goal, float& vel) {
    switch (c.followMode) {
      case FollowMode::Damp: return TweenSmooth::damp(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt);
      case FollowMode::Linear: return TweenSmooth::linear(cur, goal, x.moveSpeed, sdt);
      case FollowMode::Spring:
        return TweenSmooth::spring(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt, x.friction, x.accelRate);
      case FollowMode::BounceOut:
        return TweenSmooth::bounceOut(cur, goal, vel, x.smoothTime, x.maxSpeed, sdt, x.friction, x.accelRate,
                                      x.hitDamping);
    }
    return cur;
  };
  Color colour{value_[0][i], value_[1][i], value_[2][i], 1};
  switch (c.followProp) {
    case FollowProperty::Position: {
      Vec3 p = step3(f->position(), t->position(), x.velocity);
      f->SetPosition(p);
      Put(value_, i, p);
      break;
    }
    case FollowProperty::LocalPosition: {
      Vec3 p = step3(f->localPosition(), t->localPosition(), x.velocity);
      f->SetLocalPosition(p);
      Put(value_, i, p);
      break;
    }
    case FollowProperty::PositionX:
    case FollowProperty::PositionY:
    case FollowProperty::PositionZ: {
      const int a = static_cast<int>(c.followProp) - static_cast<int>(FollowProperty::PositionX);
      Vec3 p = f->position();
      p[a] = step1(p[a], t->position()[a], x.velocity[a]);
      f->SetPosition(p);
      Put(value_, i, p);
      break;
    }
    case FollowProperty::LocalX:
    case FollowProperty::LocalY:
    case FollowProperty::LocalZ: {
      const int a = static_cast<int>(c.followProp) - static_cast<int>(FollowProperty::LocalX);
      Vec3 p = f->localPosition();
      p[a] = step1(p[a], t->localPosition()[a], x.velocity[a]);
      f->SetLocalPosition(p);
      Put(value_, i, p);
      break;
    }
    case FollowProperty::Scale: {
      Vec3 s = step3(f->localScale(), t->localScale(), x.velocity);
      f->SetLocalScale(s);
      Put(value_, i, s);
      break;
    }
    case FollowProperty::Color: {
      const TweenChannel* ch = colorChannel;
      if (!ch) {
        log::Error("Tweens: a colour follow on '%s' needs the renderer tweens (korrin_platform_tween_ui); cancelled",
                   std::string(f->sceneObject().name()).c_str());
        Kill(slot);
        return;
      }
      Color cur = ch->readColor(f->sceneObject());
      Color goal = ch->readColor(t->sceneObject());
      Vec3 rgb = step3({cur.r, cur.g, cur.b}, {goal.r, goal.g, goal.b}, x.velocity);
      float a = step1(cur.a, goal.a, x.velocityW);
      colour = {rgb.x, rgb.y, rgb.z, a};
      ch->write(f->sceneObject(), rgb, colour);
      Put(value_, i, rgb);
      break;
    }
  }
  if (update_[i] != kNoUpdate) RunUpdate(i, Get(value_, i), colour);
}

// --- ending ---

void TweenPool::Kill(uint32_t slot) {
  if (slot >= capacity_) return;
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  TweenCtl& k = ctl_[static_cast<uint32_t>(c.dense)];
  if (k.flags & kHotDead) return;
  k.flags |= kHotDead;
  c.counter = static_cast<uint16_t>((c.counter + 1) & 0x7FFF);  // the id is dead from now on
  if (updating_ || callbackDepth_ > 0) {
    pending_.push_back(slot);
    ++pendingFree_;
  } else {
    Release(slot);
  }
}

void TweenPool::Release(uint32_t slot) {
  ColdTween& c = cold_[slot];
  const uint32_t d = static_cast<uint32_t>(c.dense);
  // Callbacks are destroyed last: their captures' destructors may call back into the pool. Their
  // records go back at once, emptied.
  UpdateRecord update;
  if (update_[d] >= 0) {
    update.action = std::move(updates_[update_[d]].action);
    updates_.Give(update_[d]);
  }
  TweenEvents events;
  if (c.events >= 0) {
    events = std::move(events_[c.events]);
    events_[c.events].updateParam.reset();
    events_[c.events].completeParam.reset();
    events_.Give(c.events);
    c.events = -1;
  }
  if (c.extras >= 0) {
    extras_[c.extras] = TweenExtras{};
    extras_.Give(c.extras);
    c.extras = -1;
  }
  if (c.path >= 0) {
    paths_[static_cast<size_t>(c.path)].Clear();  // keeps its storage for the next path move
    freePaths_.push_back(c.path);
    c.path = -1;
  }

  const uint32_t last = --denseCount_;
  if (d != last) {
    elapsed_[d] = elapsed_[last];
    duration_[d] = duration_[last];
    inv_[d] = inv_[last];
    ctl_[d] = ctl_[last];
    slot_[d] = slot_[last];
    update_[d] = update_[last];
    float_[d] = float_[last];
    for (int a = 0; a < 3; ++a) {
      from_[a][d] = from_[a][last];
      to_[a][d] = to_[a][last];
      value_[a][d] = value_[a][last];
    }
    cold_[slot_[d]].dense = static_cast<int32_t>(d);
  }
  c.dense = -1;
  --ownerFilter_[c.owner.index & filterMask_];
  freeRing_[(freeHead_ + freeCount_) % capacity_] = slot;
  ++freeCount_;
}

void TweenPool::FlushPending() {
  // Indexing: releasing may run capture destructors that kill more tweens.
  for (size_t i = 0; i < pending_.size(); ++i) Release(pending_[i]);
  pending_.clear();
  pendingFree_ = 0;
}

void TweenPool::KillOwner(ObjectId owner) {
  if (ownerFilter_[owner.index & filterMask_] == 0) return;
  CallbackScope batch(*this);  // removals wait until the scan is over
  for (uint32_t i = 0; i < denseCount_; ++i)
    if (!(ctl_[i].flags & kHotDead) && cold_[slot_[i]].owner == owner) Kill(slot_[i]);
}

void TweenPool::KillAll() {
  CallbackScope batch(*this);
  for (uint32_t i = 0; i < denseCount_; ++i)
    if (!(ctl_[i].flags & kHotDead)) Kill(slot_[i]);
}

bool TweenPool::AnyOwnedBy(ObjectId owner) const {
  if (ownerFilter_[owner.index & filterMask_] == 0) return false;
  for (uint32_t i = 0; i < denseCount_; ++i)
    if (!(ctl_[i].flags & kHotDead) && cold_[slot_[i]].owner == owner) return true;
  return false;
}

void TweenPool::UpdateNow(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  const uint32_t d = static_cast<uint32_t>(c.dense);
  if (Dead(d)) return;
  if (!CaptureFrom(d, c)) {
    Kill(slot);
    return;
  }
  if (c.kind == TweenKind::Follow || c.kind == TweenKind::DelayedCall) return;
  float p = 1.0f;
  const double e = elapsed_[d];
  if (e < 0) p = 0;  // held before the start of the leg
  else if (duration_[d] > 0 && e < duration_[d]) p = ForwardProgress(d, e);
  Evaluate(d, p);
  Apply(d);
}

void TweenPool::CaptureNow(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  const uint32_t d = static_cast<uint32_t>(c.dense);
  if (!Dead(d) && !CaptureFrom(d, c)) Kill(slot);
}

void TweenPool::SkipToEnd(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  const uint32_t d = static_cast<uint32_t>(c.dense);
  if (Dead(d)) return;
  const uint16_t counter = c.counter;
  if (c.loop == TweenLoop::PingPong) {
    // A ping-pong tween rests on its start value at the end of a cycle.
    SetBack(d, false);
    elapsed_[d] = 0;
  } else {
    elapsed_[d] = duration_[d];
  }
  UpdateNow(slot);
  if (Find(slot, counter) >= 0) Kill(slot);
}

// --- options ---

// One callback of each kind can wait to be installed at a time; a second one replaced from inside
// its own run while the first still waits takes the place (the first replacement is lost).
void TweenPool::ParkWarning(int64_t parkedSlot, uint32_t slot) {
  if (parkedSlot >= 0 && parkedSlot != static_cast<int64_t>(slot))
    log::Warning("Tweens: two tweens replaced a callback from inside it at once; the earlier replacement is lost");
}

void TweenPool::SetDuration(uint32_t slot, float duration) {
  const uint32_t d = D(slot);
  if (!(duration >= 0)) duration = 0;  // negative or NaN
  duration_[d] = duration;
  const float inv = duration > 0 ? 1.0f / duration : 0.0f;
  inv_[d] = (ctl_[d].flags & kHotReverse) ? -inv : inv;
}

void TweenPool::SetDelay(uint32_t slot, float delay) {
  ColdTween& c = Cold(slot);
  if (!(delay >= 0)) delay = 0;
  if (!(ctl_[D(slot)].flags & kHotRunning)) {
    const float waited = c.delayTotal - c.delayLeft;
    c.delayLeft = delay - waited;
  }
  c.delayTotal = delay;
}

void TweenPool::SetEase(uint32_t slot, TweenEase ease) {
  ctl_[D(slot)].ease = ease;
  RefreshFlags(slot);
}

void TweenPool::SetLoop(uint32_t slot, TweenLoop loop, int count) {
  ColdTween& c = Cold(slot);
  const uint32_t d = D(slot);
  SyncLegs(d);
  c.loop = loop;
  if (loop == TweenLoop::Once) c.legLimit = c.legsDone + 1;
  else if (count <= 0) c.legLimit = -1;
  else if (loop == TweenLoop::Repeat) c.legLimit = c.legsDone + count;  // the current leg is the first
  else c.legLimit = (c.legsDone - (c.legsDone & 1)) + 2 * static_cast<int64_t>(count);  // from this cycle
  SetBack(d, loop == TweenLoop::PingPong && (c.legsDone & 1));
  RefreshFlags(slot);
}

void TweenPool::SetElapsed(uint32_t slot, double elapsed) {
  // Negative is kept (the leg waits at its start); NaN and minus infinity would never resume.
  if (!(elapsed > -std::numeric_limits<double>::infinity())) elapsed = 0;
  elapsed_[D(slot)] = elapsed;
}

void TweenPool::SetFrom(uint32_t slot, const Vec3& from) {
  Put(from_, D(slot), from);
  Cold(slot).fromReady = true;
}

void TweenPool::SetOnStart(uint32_t slot, TweenAction action) {
  ColdTween& c = Cold(slot);
  if (c.executing & kExecStart) {
    ParkWarning(deferred_.startSlot, slot);
    deferred_.start = std::move(action);
    deferred_.startSlot = slot;
    return;
  }
  if (!action && c.events < 0) return;  // clearing what was never set takes no record
  EventsFor(slot).onStart = std::move(action);
}

void TweenPool::SetOnUpdate(uint32_t slot, UpdateCallback callback) {
  if (UpdateRunning(slot)) {
    ParkWarning(deferred_.updateSlot, slot);
    deferred_.update = std::move(callback);
    deferred_.updateSlot = slot;
  } else {
    Install(D(slot), std::move(callback));
  }
  RefreshFlags(slot);  // a callback set while its old one runs still counts
}

void TweenPool::SetOnComplete(uint32_t slot, TweenAction action) {
  ColdTween& c = Cold(slot);
  if (c.executing & kExecComplete) {
    ParkWarning(deferred_.completeSlot, slot);
    deferred_.complete = std::move(action);
    deferred_.completeSlot = slot;
    return;
  }
  if (!action && c.events < 0) return;
  EventsFor(slot).onComplete = std::move(action);
}

void TweenPool::SetOnCompleteObject(uint32_t slot, TweenObjectAction action) {
  ColdTween& c = Cold(slot);
  if (c.executing & kExecComplete) {
    ParkWarning(deferred_.completeObjectSlot, slot);
    deferred_.completeObject = std::move(action);
    deferred_.completeObjectSlot = slot;
    return;
  }
  if (!action && c.events < 0) return;
  EventsFor(slot).onCompleteObject = std::move(action);
}

}  // namespace korrin::detail
