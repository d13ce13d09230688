#include "tween_pool.hpp"

#include <algorithm>
#include <cmath>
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
constexpr uint32_t kFilterSize = 4096;
constexpr int64_t kMaxLegCallsPerUpdate = 1000;  // completions per tween and frame when legs are tiny
const EaseShape kDefaultShape{};

bool NeedsShape(TweenEase e) {
  return (e >= TweenEase::InBack && e <= TweenEase::InOutElastic) || e == TweenEase::Curve;
}
bool WritesTarget(TweenKind k) {
  return k != TweenKind::Value && k != TweenKind::ColorValue && k != TweenKind::DelayedCall;
}
Transform* AsTransform(ObjectId id) { return static_cast<Transform*>(Resolve(id)); }

// Runs a user callback; the owner is looked up only when it throws, so the common path reads
// nothing of the cold record.
template <class F>
[[gnu::always_inline]] inline void Guarded(const ColdTween& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogHookFailure(Resolve(c.owner), hook, e.what());
  } catch (...) {
    LogHookFailure(Resolve(c.owner), hook, "unknown exception");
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

TweenPool::TweenPool(uint32_t capacity, uint32_t pathCapacity) : capacity_(std::max<uint32_t>(capacity, 1)) {
  hot_ = static_cast<HotTween*>(::operator new(sizeof(HotTween) * capacity_, std::align_val_t{alignof(HotTween)}));
  cold_.resize(capacity_);
  updates_.resize(capacity_);
  freeRing_.resize(capacity_);
  for (uint32_t i = 0; i < capacity_; ++i) freeRing_[i] = i;
  freeCount_ = capacity_;
  pending_.reserve(capacity_);
  ownerFilter_.assign(kFilterSize, 0);
  paths_.resize(pathCapacity);
  freePaths_.reserve(pathCapacity);
  for (uint32_t i = pathCapacity; i-- > 0;) freePaths_.push_back(static_cast<int32_t>(i));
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
  ::operator delete(hot_, std::align_val_t{alignof(HotTween)});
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
  c.shape = {};
  c.fromColor = c.toColor = Color::white();
  c.startRotation = Quat::identity();
  c.axisVector = c.eulerBase = Vec3::zero();
  c.followTarget = {};
  c.velocity = Vec3::zero();
  c.velocityW = 0;
  c.path = -1;

  const uint32_t d = denseCount_++;
  c.dense = static_cast<int32_t>(d);
  HotTween& h = hot_[d];
  h.elapsed = 0;
  c.delayLeft = 0;
  h.ease = TweenEase::Unset;
  h.mode = static_cast<uint8_t>(TweenClock::Scaled);
  h.flags = 0;
  h.legsPending = 0;
  h.from = h.to = h.value = Vec3::zero();
  h.valuePad = 0;
  h.slot = slot;
  SetDuration(slot, duration);
  ++ownerFilter_[owner.index & (kFilterSize - 1)];
  RefreshFlags(slot);
  return slot;
}

void TweenPool::RefreshFlags(uint32_t slot) {
  ColdTween& c = cold_[slot];
  HotTween& h = hot_[static_cast<uint32_t>(c.dense)];
  uint8_t f = h.flags & (kHotRunning | kHotReverse | kHotDead);
  const bool colour = c.kind == TweenKind::ColorValue || (c.kind == TweenKind::Channel && c.channel && c.channel->isColor);
  h.mode = static_cast<uint8_t>((h.mode & (kModeClock | kModeInUpdate)) | (colour ? kModeColor : 0) |
                                (WritesTarget(c.kind) ? kModeWrites : 0));
  if (WritesTarget(c.kind) || updates_[slot] || deferred_.updateSlot == slot) f |= kHotApply;
  if (NeedsShape(h.ease)) f |= kHotShaped;
  if (c.kind == TweenKind::Follow) f |= kHotFollow;
  if (c.loop == TweenLoop::PingPong) f |= kHotPingPong;
  if (c.loop != TweenLoop::Once && c.legLimit < 0 && !c.completeOnRepeat) f |= kHotFreeLoop;
  h.flags = f;
}

void TweenPool::SetCompleteOnRepeat(uint32_t slot, bool enable) {
  Cold(slot).completeOnRepeat = enable;
  RefreshFlags(slot);
}

namespace {
// Easings that read a shape or curve, out of line: the hot loop inlines only the plain ones.
[[gnu::noinline]] float EaseShaped(TweenEase ease, float p, const ColdTween& c) {
  return Ease(ease, p, c.shape, &c.curve);
}
}  // namespace

// value = from * (1 - k) + to * k: exactly `from` at 0 and exactly `to` at 1.
[[gnu::always_inline]] inline void Blend(HotTween& h, float k) {
#if defined(__SSE2__)
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));  // drop the fourth lanes
  const __m128 from = _mm_and_ps(_mm_load_ps(&h.from.x), xyz);
  const __m128 to = _mm_and_ps(_mm_load_ps(&h.to.x), xyz);
  const __m128 vk = _mm_set1_ps(k);
  _mm_store_ps(&h.value.x, _mm_add_ps(_mm_mul_ps(from, _mm_sub_ps(_mm_set1_ps(1.0f), vk)), _mm_mul_ps(to, vk)));
#else
  h.value = h.from * (1.0f - k) + h.to * k;
#endif
}

[[gnu::always_inline]] inline void TweenPool::Evaluate(HotTween& h, float p) const {
  if (h.flags & kHotReverse) p = 1.0f - p;
  Blend(h, (h.flags & kHotShaped) ? EaseShaped(h.ease, p, cold_[h.slot]) : Ease(h.ease, p, kDefaultShape, nullptr));
}

// --- the frame ---

// Clears the running mark and installs a callback replaced from inside the one that ran. Called
// while removals still wait, so the record and the slot are the tween's own.
[[gnu::always_inline]] inline void TweenPool::EndUpdate(HotTween& h, uint32_t slot) {
  h.mode &= static_cast<uint8_t>(~kModeInUpdate);
  if (deferred_.updateSlot == static_cast<int64_t>(slot)) [[unlikely]] {
    updates_[slot] = std::move(deferred_.update);
    deferred_.updateSlot = -1;
  }
}

[[gnu::always_inline]] inline void TweenPool::RunUpdate(HotTween& h, ColdTween& c, const Color& colour) {
  // Never re-entered: an immediate update asked for from inside the callback (skip to the end, go
  // to a ratio, start from) writes the property and the value only, or a callback that acts past
  // some value would call itself without end. Marked on its own record, not in pool state, so
  // callbacks of different tweens do not chain through memory.
  if (h.mode & kModeInUpdate) [[unlikely]] return;
  const uint32_t slot = h.slot;
  const TweenUpdate u{h.value, colour, c.updateParam};
  h.mode |= kModeInUpdate;
  if (updating_) {
    // Inside the frame's update every removal waits for its end already, so `h` stays put.
    Guarded(c, "TweenUpdate", [&] { updates_[slot](u); });
    EndUpdate(h, slot);
  } else {
    RunUpdateOutside(slot, u);
  }
}

[[gnu::always_inline]] inline void TweenPool::Apply(HotTween& h, ColdTween& c) {
  if ((h.mode & kModeWrites) && !WriteTarget(h, c)) [[unlikely]] {
    Kill(h.slot);  // the driven object is gone: nothing left to tween
    return;
  }
  if (updates_[h.slot]) {
    const Color colour = (h.mode & kModeColor) ? ColorOf(h, c) : Color{h.value.x, h.value.y, h.value.z, 1.0f};
    RunUpdate(h, c, colour);
  }
}

void TweenPool::RunUpdateOutside(uint32_t slot, const TweenUpdate& u) {
  CallbackScope scope(*this);
  Guarded(cold_[slot], "TweenUpdate", [&] { updates_[slot](u); });
  EndUpdate(Hot(slot), slot);  // before the scope's end releases slots and moves records
}

// One tween: the common case (running with a plain easing, inside its leg or crossing into the
// next leg of an endless loop) without touching the cold record; everything else off the path.
[[gnu::always_inline]] inline void TweenPool::UpdateOne(uint32_t i, const double deltas[4], int64_t frame) {
  HotTween& h = hot_[i];
  const uint8_t f = h.flags;
  const double dt = deltas[h.mode & kModeClock];
  if ((f & (kHotDead | kHotRunning | kHotFollow | kHotShaped)) != kHotRunning) {
    if (!(f & kHotDead)) GeneralUpdate(i, dt, frame);
    return;
  }
  double e = h.elapsed + dt;
  uint8_t g = f;
  if (e < 0) [[unlikely]] {
    Hold(i, e);
    return;
  }
  if (e >= h.duration) [[unlikely]] {
    if (!(f & kHotFreeLoop) || !(e < 2.0 * h.duration)) {
      EndLegs(i, e);
      return;
    }
    e -= h.duration;  // exact: e lies in [d, 2d)
    if (++h.legsPending == 255) SyncLegs(h, cold_[h.slot]);
    if (f & kHotPingPong) {
      h.flags = g = f ^ kHotReverse;
      h.invDuration = -h.invDuration;
    }
  }
  h.elapsed = e;
  // invDuration is negative on a leg that runs back: p = 1 - e / d there.
  const float p = static_cast<float>(e) * h.invDuration + (h.invDuration < 0.0f ? 1.0f : 0.0f);
  Blend(h, EaseInner(h.ease, p, kDefaultShape, nullptr));
  if (g & kHotApply) Apply(h, cold_[h.slot]);
}

#if defined(__SSE2__)
// Four neighbouring tweens at once when they agree: all running with the same plain easing and
// clock, none at a leg end. Same operations as UpdateOne, so the same values. False leaves the
// group to UpdateOne.
[[gnu::always_inline]] inline bool TweenPool::UpdateFour(uint32_t i, const double deltas[4]) {
  HotTween* h = &hot_[i];
  constexpr uint8_t kMask = kHotDead | kHotRunning | kHotFollow | kHotShaped;
  auto key = [](const HotTween& t) {
    return static_cast<uint32_t>(t.flags & kMask) | static_cast<uint32_t>(t.ease) << 8 |
           static_cast<uint32_t>(t.mode) << 16;
  };
  const uint32_t k0 = key(h[0]);
  if ((k0 & 0xFF) != kHotRunning || key(h[1]) != k0 || key(h[2]) != k0 || key(h[3]) != k0) return false;
  const __m128d dt = _mm_set1_pd(deltas[h[0].mode & kModeClock]);
  __m128d e01 = _mm_add_pd(_mm_set_pd(h[1].elapsed, h[0].elapsed), dt);
  __m128d e23 = _mm_add_pd(_mm_set_pd(h[3].elapsed, h[2].elapsed), dt);
  const __m128d d01 = _mm_cvtps_pd(_mm_set_ps(0, 0, h[1].duration, h[0].duration));
  const __m128d d23 = _mm_cvtps_pd(_mm_set_ps(0, 0, h[3].duration, h[2].duration));
  const __m128d zero = _mm_setzero_pd();
  if (_mm_movemask_pd(_mm_cmplt_pd(e01, zero)) | _mm_movemask_pd(_mm_cmplt_pd(e23, zero))) [[unlikely]]
    return false;  // held before the start of its leg
  if (const int ends = _mm_movemask_pd(_mm_cmpge_pd(e01, d01)) | _mm_movemask_pd(_mm_cmpge_pd(e23, d23)) << 2)
      [[unlikely]] {
    // Lanes crossing into the next leg of an endless loop wrap here as UpdateOne would; any other
    // leg end leaves the group to UpdateOne.
    alignas(16) double e[4];
    _mm_store_pd(e, e01);
    _mm_store_pd(e + 2, e23);
    for (int j = 0; j < 4; ++j)
      if ((ends >> j & 1) && (!(h[j].flags & kHotFreeLoop) || !(e[j] < 2.0 * h[j].duration))) return false;
    if (!EaseFourSupported(h[0].ease)) return false;
    for (int j = 0; j < 4; ++j) {
      if (!(ends >> j & 1)) continue;
      e[j] -= h[j].duration;
      if (++h[j].legsPending == 255) SyncLegs(h[j], cold_[h[j].slot]);
      if (h[j].flags & kHotPingPong) {
        h[j].flags ^= kHotReverse;
        h[j].invDuration = -h[j].invDuration;
      }
    }
    e01 = _mm_load_pd(e);
    e23 = _mm_load_pd(e + 2);
  }
  const __m128 inv = _mm_set_ps(h[3].invDuration, h[2].invDuration, h[1].invDuration, h[0].invDuration);
  const __m128 back = _mm_and_ps(_mm_cmplt_ps(inv, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(e01), _mm_cvtpd_ps(e23)), inv), back);
  __m128 k;
  if (!EaseFour(h[0].ease, p, k)) return false;
  _mm_storel_pd(&h[0].elapsed, e01);
  _mm_storeh_pd(&h[1].elapsed, e01);
  _mm_storel_pd(&h[2].elapsed, e23);
  _mm_storeh_pd(&h[3].elapsed, e23);
  alignas(16) float ks[4];
  _mm_store_ps(ks, k);
  for (int j = 0; j < 4; ++j) Blend(h[j], ks[j]);
  // Properties and callbacks after all four values: a callback may touch the others.
  for (int j = 0; j < 4; ++j)
    if ((h[j].flags & (kHotApply | kHotDead)) == kHotApply) Apply(h[j], cold_[h[j].slot]);
  return true;
}
#endif

void TweenPool::Update(const double deltas[4], int64_t frame) {
  updating_ = true;
  const uint32_t n = denseCount_;  // tweens started by callbacks wait for the next frame
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
    if (!UpdateFour(i, deltas))
      for (uint32_t j = i; j < i + 4; ++j) UpdateOne(j, deltas, frame);
#endif
  for (; i < n; ++i) UpdateOne(i, deltas, frame);
  updating_ = false;
  FlushPending();
}

// Everything off the common path: waiting tweens, starts, follows, shaped easings and leg ends.
void TweenPool::GeneralUpdate(uint32_t i, double dt, int64_t frame) {
  HotTween& h = hot_[i];
  if ((h.flags & (kHotRunning | kHotFollow)) != kHotRunning) {
    SlowUpdate(i, dt, frame);
    return;
  }
  Advance(i, dt);
}

void TweenPool::SlowUpdate(uint32_t i, double dt, int64_t frame) {
  HotTween& h = hot_[i];
  ColdTween& c = cold_[h.slot];
  if (!(h.flags & kHotRunning)) {
    // Started during this frame: it began at this frame's time, so this frame's delta is not its.
    if (c.createdFrame == frame) dt = 0;
    if (c.delayLeft > 0) {
      c.delayLeft = static_cast<float>(c.delayLeft - dt);
      if (c.delayLeft > 0) return;
      dt = -static_cast<double>(c.delayLeft);  // what is left of the frame after the wait
      c.delayLeft = 0;
    }
    Begin(h, c);
    if (Dead(i)) return;
  }
  if (h.flags & kHotFollow) {
    FollowStep(i, dt);
    return;
  }
  Advance(i, dt);
}

void TweenPool::Advance(uint32_t i, double dt) {
  HotTween& h = hot_[i];
  const double e = h.elapsed + dt;
  if (e < 0) {
    Hold(i, e);
    return;
  }
  if (e >= h.duration) {
    EndLegs(i, e);
    return;
  }
  h.elapsed = e;
  Evaluate(h, ForwardProgress(h, e));
  if (h.flags & kHotApply) Apply(h, cold_[h.slot]);
}

// A negative time into the leg (set through SetElapsed) holds the leg at its start until it has
// passed: nothing is extrapolated before the start, as nothing is past the end.
void TweenPool::Hold(uint32_t i, double e) {
  HotTween& h = hot_[i];
  h.elapsed = e;
  Evaluate(h, 0.0f);
  if (h.flags & kHotApply) Apply(h, cold_[h.slot]);
}

void TweenPool::EndLegs(uint32_t i, double e) {
  HotTween& h = hot_[i];
  ColdTween& c = cold_[h.slot];
  SyncLegs(h, c);
  const double d = h.duration;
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
    SetBack(h, pingPong && (c.legsDone & 1));
    h.elapsed = d;
    Evaluate(h, 1.0f);
    if (h.flags & kHotApply) {
      Apply(h, c);
      if (Dead(i)) return;
    }
    c.legsDone += 1;
    Finish(h, c);
    return;
  }

  if (c.completeOnRepeat) {
    for (int64_t k = 0, n = std::min(legs, kMaxLegCallsPerUpdate); k < n; ++k) {
      RunComplete(c);
      if (Dead(i)) return;
    }
  }
  c.legsDone += legs;
  SetBack(h, pingPong && (c.legsDone & 1));
  h.elapsed = rem;
  Evaluate(h, d > 0 ? static_cast<float>(rem / d) : 0.0f);
  if (h.flags & kHotApply) Apply(h, c);
}

void TweenPool::Finish(HotTween& h, ColdTween& c) {
  const ObjectId owner = c.owner;
  const bool destroy = c.destroyOnComplete;
  const uint32_t slot = h.slot;
  // Dead before the completion runs: inside it the tween no longer counts as running.
  Kill(slot);
  RunComplete(c);
  if (destroy && !(owner == defaultOwner)) {
    if (Object* o = Resolve(owner)) korrin::Destroy(o);
  }
}

// --- start ---

void TweenPool::Begin(HotTween& h, ColdTween& c) {
  if (!CaptureFrom(h, c)) {
    Kill(h.slot);
    return;
  }
  h.flags |= kHotRunning;
  const uint32_t dense = static_cast<uint32_t>(c.dense);
  if (c.onStart) {
    RunStart(c);
    if (Dead(dense)) return;
  }
  if (c.completeOnStart) RunComplete(c);
}

bool TweenPool::CaptureFrom(HotTween& h, ColdTween& c) {
  if (c.captured) return true;
  if (c.kind == TweenKind::Value || c.kind == TweenKind::ColorValue || c.kind == TweenKind::DelayedCall) {
    c.captured = true;
    return true;
  }
  Object* target = Resolve(c.target);
  if (!target) return false;
  auto adjust = [](float from, float to) { return to - mathf::DeltaAngle(from, to); };
  Vec3 from = h.from;
  if (c.kind == TweenKind::Channel) {
    if (c.channel->isColor) {
      c.fromColor = c.channel->readColor(*target);
      from = {0.0f, c.fromColor.a, 0.0f};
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
        from = {adjust(e.x, h.to.x), adjust(e.y, h.to.y), adjust(e.z, h.to.z)};
        break;
      }
      case TweenKind::RotateAxis:
      case TweenKind::RotateLocalAxis:
        c.eulerBase = c.kind == TweenKind::RotateAxis ? t.eulerAngles() : t.localEulerAngles();
        from = {adjust(c.eulerBase[c.axis], h.to.x), 0, 0};
        break;
      case TweenKind::RotateAround:
        c.startRotation = t.rotation();
        break;
      case TweenKind::RotateAroundLocal:
        c.startRotation = t.localRotation();
        break;
      default:
        break;
    }
  }
  c.captured = true;
  if (!c.fromReady) {
    h.from = from;
    c.fromReady = true;
  }
  return true;
}

// --- applying ---

Color TweenPool::ColorOf(const HotTween& h, const ColdTween& c) const {
  const bool colour = c.kind == TweenKind::ColorValue || (c.kind == TweenKind::Channel && c.channel->isColor);
  if (!colour) return {h.value.x, h.value.y, h.value.z, 1.0f};
  Color rgb = Color::LerpUnclamped(c.fromColor, c.toColor, h.value.x);
  rgb.a = h.value.y;
  return rgb;
}

bool TweenPool::WriteTarget(HotTween& h, ColdTween& c) {
  Object* target = Resolve(c.target);
  if (!target) return false;
  const Vec3& v = h.value;
  if (c.kind == TweenKind::Channel) {
    c.channel->write(*target, v, ColorOf(h, c));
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
      Vec3 e = c.eulerBase;
      e[c.axis] = v.x;
      if (c.kind == TweenKind::RotateAxis) t.SetRotation(Quat::Euler(e));
      else t.SetLocalRotation(Quat::Euler(e));
      break;
    }
    case TweenKind::RotateAround: t.SetRotation(Quat::AngleAxis(v.x, c.axisVector) * c.startRotation); break;
    case TweenKind::RotateAroundLocal: t.SetLocalRotation(c.startRotation * Quat::AngleAxis(v.x, c.axisVector)); break;
    case TweenKind::Path: t.SetPosition(paths_[static_cast<size_t>(c.path)].PointAt(v.x)); break;
    case TweenKind::PathLocal: t.SetLocalPosition(paths_[static_cast<size_t>(c.path)].PointAt(v.x)); break;
    default: break;
  }
  return true;
}

void TweenPool::RunStart(ColdTween& c) {
  CallbackScope scope(*this);
  c.executing |= kExecStart;
  Guarded(c, "TweenStart", [&] { c.onStart(); });
  Restore(c, kExecStart);
}

void TweenPool::RunComplete(ColdTween& c) {
  CallbackScope scope(*this);
  c.executing |= kExecComplete;
  if (c.onComplete) {
    Guarded(c, "TweenComplete", [&] { c.onComplete(); });
  } else if (c.onCompleteObject) {
    Guarded(c, "TweenComplete", [&] { c.onCompleteObject(c.completeParam); });
  }
  Restore(c, kExecComplete);
}

// Clears an executing mark and installs a callback that was replaced while it ran.
void TweenPool::Restore(ColdTween& c, uint8_t bit) {
  c.executing &= static_cast<uint8_t>(~bit);
  const int64_t slot = &c - cold_.data();
  if (bit == kExecStart && deferred_.startSlot == slot) {
    c.onStart = std::move(deferred_.start);
    deferred_.startSlot = -1;
  } else if (bit == kExecComplete) {
    if (deferred_.completeSlot == slot) {
      c.onComplete = std::move(deferred_.complete);
      deferred_.completeSlot = -1;
    }
    if (deferred_.completeObjectSlot == slot) {
      c.onCompleteObject = std::move(deferred_.completeObject);
      deferred_.completeObjectSlot = -1;
    }
  }
}

// --- follow ---

void TweenPool::FollowStep(uint32_t i, double dt) {
  HotTween& h = hot_[i];
  ColdTween& c = cold_[h.slot];
  Transform* f = AsTransform(c.target);
  Transform* t = AsTransform(c.followTarget);
  if (!f || !t) {
    Kill(h.slot);
    return;
  }
  h.elapsed += dt;
  const float sdt = static_cast<float>(dt);
  auto step3 = [&](const Vec3& cur, const Vec3& goal, Vec3& vel) {
    switch (c.followMode) {
      case FollowMode::Damp: return TweenSmooth::damp(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt);
      case FollowMode::Linear: return TweenSmooth::linear(cur, goal, c.moveSpeed, sdt);
      case FollowMode::Spring:
        return TweenSmooth::spring(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt, c.friction, c.accelRate);
      case FollowMode::BounceOut:
        return TweenSmooth::bounceOut(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt, c.friction, c.accelRate,
                                      c.hitDamping);
    }
    return cur;
  };
  auto step1 = [&](float cur, float goal, float& vel) {
    switch (c.followMode) {
      case FollowMode::Damp: return TweenSmooth::damp(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt);
      case FollowMode::Linear: return TweenSmooth::linear(cur, goal, c.moveSpeed, sdt);
      case FollowMode::Spring:
        return TweenSmooth::spring(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt, c.friction, c.accelRate);
      case FollowMode::BounceOut:
        return TweenSmooth::bounceOut(cur, goal, vel, c.smoothTime, c.maxSpeed, sdt, c.friction, c.accelRate,
                                      c.hitDamping);
    }
    return cur;
  };
  Color colour{h.value.x, h.value.y, h.value.z, 1};
  switch (c.followProp) {
    case FollowProperty::Position: {
      Vec3 p = step3(f->position(), t->position(), c.velocity);
      f->SetPosition(p);
      h.value = p;
      break;
    }
    case FollowProperty::LocalPosition: {
      Vec3 p = step3(f->localPosition(), t->localPosition(), c.velocity);
      f->SetLocalPosition(p);
      h.value = p;
      break;
    }
    case FollowProperty::PositionX:
    case FollowProperty::PositionY:
    case FollowProperty::PositionZ: {
      const int a = static_cast<int>(c.followProp) - static_cast<int>(FollowProperty::PositionX);
      Vec3 p = f->position();
      p[a] = step1(p[a], t->position()[a], c.velocity[a]);
      f->SetPosition(p);
      h.value = p;
      break;
    }
    case FollowProperty::LocalX:
    case FollowProperty::LocalY:
    case FollowProperty::LocalZ: {
      const int a = static_cast<int>(c.followProp) - static_cast<int>(FollowProperty::LocalX);
      Vec3 p = f->localPosition();
      p[a] = step1(p[a], t->localPosition()[a], c.velocity[a]);
      f->SetLocalPosition(p);
      h.value = p;
      break;
    }
    case FollowProperty::Scale: {
      Vec3 s = step3(f->localScale(), t->localScale(), c.velocity);
      f->SetLocalScale(s);
      h.value = s;
      break;
    }
    case FollowProperty::Color: {
      const TweenChannel* ch = colorChannel;
      if (!ch) {
        log::Error("Tweens: a colour follow on '%s' needs the renderer tweens (korrin_platform_tween_ui); cancelled",
                   std::string(f->sceneObject().name()).c_str());
        Kill(h.slot);
        return;
      }
      Color cur = ch->readColor(f->sceneObject());
      Color goal = ch->readColor(t->sceneObject());
      Vec3 rgb = step3({cur.r, cur.g, cur.b}, {goal.r, goal.g, goal.b}, c.velocity);
      float a = step1(cur.a, goal.a, c.velocityW);
      colour = {rgb.x, rgb.y, rgb.z, a};
      ch->write(f->sceneObject(), rgb, colour);
      h.value = rgb;
      break;
    }
  }
  if (updates_[h.slot]) RunUpdate(h, c, colour);
}

// --- ending ---

void TweenPool::Kill(uint32_t slot) {
  if (slot >= capacity_) return;
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  HotTween& h = hot_[static_cast<uint32_t>(c.dense)];
  if (h.flags & kHotDead) return;
  h.flags |= kHotDead;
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
  // Callbacks are destroyed last: their captures' destructors may call back into the pool.
  TweenAction start = std::move(c.onStart);
  TweenUpdateAction update = std::move(updates_[slot]);
  TweenAction complete = std::move(c.onComplete);
  TweenObjectAction completeObject = std::move(c.onCompleteObject);
  c.updateParam.reset();
  c.completeParam.reset();
  if (c.path >= 0) {
    paths_[static_cast<size_t>(c.path)].Clear();  // keeps its storage for the next path move
    freePaths_.push_back(c.path);
    c.path = -1;
  }
  c.curve = EaseCurve();

  const uint32_t d = static_cast<uint32_t>(c.dense);
  const uint32_t last = --denseCount_;
  if (d != last) {
    hot_[d] = hot_[last];
    cold_[hot_[d].slot].dense = static_cast<int32_t>(d);
  }
  c.dense = -1;
  --ownerFilter_[c.owner.index & (kFilterSize - 1)];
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
  if (ownerFilter_[owner.index & (kFilterSize - 1)] == 0) return;
  CallbackScope batch(*this);  // removals wait until the scan is over
  for (uint32_t i = 0; i < denseCount_; ++i) {
    const HotTween& h = hot_[i];
    if (!(h.flags & kHotDead) && cold_[h.slot].owner == owner) Kill(h.slot);
  }
}

void TweenPool::KillAll() {
  CallbackScope batch(*this);
  for (uint32_t i = 0; i < denseCount_; ++i)
    if (!(hot_[i].flags & kHotDead)) Kill(hot_[i].slot);
}

bool TweenPool::AnyOwnedBy(ObjectId owner) const {
  if (ownerFilter_[owner.index & (kFilterSize - 1)] == 0) return false;
  for (uint32_t i = 0; i < denseCount_; ++i) {
    const HotTween& h = hot_[i];
    if (!(h.flags & kHotDead) && cold_[h.slot].owner == owner) return true;
  }
  return false;
}

void TweenPool::UpdateNow(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  HotTween& h = hot_[static_cast<uint32_t>(c.dense)];
  if (h.flags & kHotDead) return;
  if (!CaptureFrom(h, c)) {
    Kill(slot);
    return;
  }
  if (c.kind == TweenKind::Follow || c.kind == TweenKind::DelayedCall) return;
  float p = 1.0f;
  if (h.elapsed < 0) p = 0;  // held before the start of the leg
  else if (h.duration > 0 && h.elapsed < h.duration) p = ForwardProgress(h, h.elapsed);
  Evaluate(h, p);
  Apply(h, c);
}

void TweenPool::CaptureNow(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  HotTween& h = hot_[static_cast<uint32_t>(c.dense)];
  if (!(h.flags & kHotDead) && !CaptureFrom(h, c)) Kill(slot);
}

void TweenPool::SkipToEnd(uint32_t slot) {
  ColdTween& c = cold_[slot];
  if (c.dense < 0) return;
  HotTween& h = hot_[static_cast<uint32_t>(c.dense)];
  if (h.flags & kHotDead) return;
  const uint16_t counter = c.counter;
  if (c.loop == TweenLoop::PingPong) {
    // A ping-pong tween rests on its start value at the end of a cycle.
    SetBack(h, false);
    h.elapsed = 0;
  } else {
    h.elapsed = h.duration;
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
  HotTween& h = Hot(slot);
  if (!(duration >= 0)) duration = 0;  // negative or NaN
  h.duration = duration;
  const float inv = duration > 0 ? 1.0f / duration : 0.0f;
  h.invDuration = (h.flags & kHotReverse) ? -inv : inv;
}

void TweenPool::SetDelay(uint32_t slot, float delay) {
  HotTween& h = Hot(slot);
  ColdTween& c = Cold(slot);
  if (!(delay >= 0)) delay = 0;
  if (!(h.flags & kHotRunning)) {
    const float waited = c.delayTotal - c.delayLeft;
    c.delayLeft = delay - waited;
  }
  c.delayTotal = delay;
}

void TweenPool::SetEase(uint32_t slot, TweenEase ease) {
  Hot(slot).ease = ease;
  RefreshFlags(slot);
}

void TweenPool::SetLoop(uint32_t slot, TweenLoop loop, int count) {
  ColdTween& c = Cold(slot);
  HotTween& h = Hot(slot);
  SyncLegs(h, c);
  c.loop = loop;
  if (loop == TweenLoop::Once) c.legLimit = c.legsDone + 1;
  else if (count <= 0) c.legLimit = -1;
  else if (loop == TweenLoop::Repeat) c.legLimit = c.legsDone + count;  // the current leg is the first
  else c.legLimit = (c.legsDone - (c.legsDone & 1)) + 2 * static_cast<int64_t>(count);  // from this cycle
  SetBack(h, loop == TweenLoop::PingPong && (c.legsDone & 1));
  RefreshFlags(slot);
}

void TweenPool::SetElapsed(uint32_t slot, double elapsed) {
  // Negative is kept (the leg waits at its start); NaN and minus infinity would never resume.
  if (!(elapsed > -std::numeric_limits<double>::infinity())) elapsed = 0;
  Hot(slot).elapsed = elapsed;
}

void TweenPool::SetFrom(uint32_t slot, const Vec3& from) {
  Hot(slot).from = from;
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
  c.onStart = std::move(action);
}

void TweenPool::SetOnUpdate(uint32_t slot, TweenUpdateAction action) {
  if (UpdateRunning(slot)) {
    ParkWarning(deferred_.updateSlot, slot);
    deferred_.update = std::move(action);
    deferred_.updateSlot = slot;
  } else {
    updates_[slot] = std::move(action);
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
  c.onComplete = std::move(action);
}

void TweenPool::SetOnCompleteObject(uint32_t slot, TweenObjectAction action) {
  ColdTween& c = Cold(slot);
  if (c.executing & kExecComplete) {
    ParkWarning(deferred_.completeObjectSlot, slot);
    deferred_.completeObject = std::move(action);
    deferred_.completeObjectSlot = slot;
    return;
  }
  c.onCompleteObject = std::move(action);
}

}  // namespace korrin::detail
