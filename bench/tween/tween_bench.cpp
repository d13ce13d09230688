// Per-frame cost of running float value tweens (1 s, cubic in-out, looping, random start phase,
// 16 ms frames), measured in the same run for:
//   korrin   the library's tween pool update (the very loop the engine system runs each frame)
//   tweeny   the same tweens in Debian's libtweeny (the peer)
//   limit    the same update (easing, loop wrap, blend) as one vector loop over struct-of-arrays
//            data: no per-tween flags, no cold records, no callbacks beyond the value's. The floor
//            of what any tween library can do here; its answers are checked to equal the pool's.
//            Four lanes (SSE2, what the build targets), and eight (AVX2) where the processor has it.
// 100,000 tweens exceed what 16-bit tween ids can name (65,536 slots), so the sizes run on the pool
// directly; the engine path (Tweens::value + Engine::Step) is measured separately up to 60,000.
// With a callback, each tween's update callback writes its value into a float of its own, as a
// callback driving a property does (one per tween, all three the same). A callback adding every
// value into one shared total would put a chain through memory (about 3.5 ns a tween) under all
// three alike and hide the cost of reaching the callback. The pool calls neighbouring callbacks of
// one type in one loop with the callable inlined (one indirect call per run of them), so the
// limit keeps its callbacks the same way: per tween the callback's kind (its type's batch) and a
// context, runs of one kind in one loop. Calling each through a function pointer would put the
// limit above the pool.
// The four run frame by frame in turn, each frame timed on its own, so load from elsewhere on the
// machine falls on all of them alike.
// What the ratios leave out: the pool's update also checks each group's state (running, held
// before its start, leg ends, easing and clock), keeps three lanes for tweens that need them,
// counts legs, and around each callback guards exceptions, blocks re-entry and installs a callback
// replaced from inside itself; the limit does none of that. Tweeny has no loops (its wrap is a
// seek by hand, as a caller would do) and steps in whole milliseconds.
// Reports ns per tween per frame, heap bytes held per tween (counted by the counting allocator),
// ratios and heap allocations. The heap of the limit is its arrays alone: it has no ids, no
// free list, no owners, no callbacks other than the value's.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/alloc_counter.hpp"
#include "tween_pool.hpp"

using namespace korrin;
using SteadyClock = std::chrono::steady_clock;

namespace {
constexpr float kDuration = 1.0f;
constexpr double kFrame = 0.016;
constexpr int kFrameMs = 16;

// Heap bytes held now by the whole program.
long HeapHeld() { return korrin_test::Allocations().heapBytes; }
double Seconds(SteadyClock::time_point a, SteadyClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<float> Phases(int64_t n) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> u(0.0f, kDuration);
  std::vector<float> out(static_cast<size_t>(n));
  for (float& p : out) p = u(rng);
  return out;
}

// --- korrin: the pool the engine system owns ---
struct KorrinSet {
  std::unique_ptr<detail::TweenPool> pool;
  int64_t frame = 1;
  long bytes = 0;  // heap held by the pool once filled
  std::vector<float> out;  // what the callbacks write

  KorrinSet(int64_t n, bool callback) : out(static_cast<size_t>(n)) {
    const std::vector<float> phase = Phases(n);
    const long before = HeapHeld();
    pool = std::make_unique<detail::TweenPool>(static_cast<uint32_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t slot = static_cast<uint32_t>(pool->Allocate(detail::TweenKind::Value, {}, kDuration, 0));
      pool->SetFrom(slot, {0, 0, 0});
      pool->SetTo(slot, {1, 0, 0});
      pool->SetEase(slot, TweenEase::InOutCubic);
      pool->SetLoop(slot, TweenLoop::Repeat, -1);
      pool->SetElapsed(slot, phase[static_cast<size_t>(i)]);
      if (callback) {
        float* dst = &out[static_cast<size_t>(i)];
        // A float callback, as the library's callers write them (setOnUpdate([..](float v) { .. })).
        pool->SetOnUpdate(slot, detail::MakeUpdateCallback([dst](float v) { *dst = v; }));
      }
    }
    bytes = HeapHeld() - before;
    Frame();  // begins every tween
  }
  void Frame() {
    const double deltas[4] = {kFrame, kFrame, 1, 0};
    pool->Update(deltas, ++frame);
  }
};

// --- tweeny ---
struct TweenySet {
  std::vector<tweeny::tween<float>> tweens;
  std::vector<float> out;
  long bytes = 0;  // heap held by the tweens (their vector included, the output arrays not)
  std::vector<float> written;  // what the callbacks write

  TweenySet(int64_t n, bool callback) : written(static_cast<size_t>(n)) {
    const std::vector<float> phase = Phases(n);
    const long before = HeapHeld();
    tweens.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      auto t = tweeny::from(0.0f).to(1.0f).during(static_cast<int>(kDuration * 1000)).via(tweeny::easing::cubicInOut);
      if (callback) t.onStep([dst = &written[static_cast<size_t>(i)]](float v) {
        *dst = v;
        return false;
      });
      t.seek(static_cast<int32_t>(phase[static_cast<size_t>(i)] * 1000), true);
      tweens.push_back(std::move(t));
    }
    bytes = HeapHeld() - before;
    out.resize(static_cast<size_t>(n));
  }
  void Frame() {
    const size_t n = tweens.size();
    for (size_t i = 0; i < n; ++i) {
      tweeny::tween<float>& t = tweens[i];
      out[i] = t.step(kFrameMs);
      if (t.progress() >= 1.0f) t.seek(0, true);  // tweeny has no loops: wrap by hand
    }
  }
};

// --- the limit: the pool's update for these tweens as one vector loop ---
// Started from the pool's own state (elapsed time, duration, end points of each tween), it does
// the same operations in the same order: elapsed + dt in double, the wrap into the next leg of an
// endless loop, the progress in float, the branch-free in-out cubic, the blend. So after the same
// frames its values and times must equal the pool's bit for bit, which Agrees() checks.
struct LimitSet;
// A kind of callback: calls the callbacks of tweens [j, ...) while they are of this kind, returns
// where it stopped.
struct LimitKind {
  size_t (*batch)(LimitSet& set, size_t j);
};
struct LimitSet {
  std::vector<double> elapsed;
  std::vector<float> duration, invDuration, from, to, value;
  std::vector<const LimitKind*> kinds;
  std::vector<void*> contexts;
  std::vector<float> out;  // what the callbacks write
  bool callback;
  bool wide = false;  // eight lanes with AVX2, where the processor has it

  LimitSet(const KorrinSet& k, int64_t n, bool cb, bool avx2 = false) : callback(cb), wide(avx2) {
    const size_t count = static_cast<size_t>(n);
    elapsed.resize(count);
    duration.resize(count);
    invDuration.resize(count);
    from.resize(count);
    to.resize(count);
    value.resize(count);
    for (uint32_t s = 0; s < count; ++s) {
      const detail::TweenPool& p = *k.pool;
      elapsed[s] = p.Elapsed(s);
      duration[s] = p.Duration(s);
      invDuration[s] = p.InvDuration(s);
      from[s] = p.From(s).x;
      to[s] = p.To(s).x;
      value[s] = p.Value(s).x;
    }
    if (cb) {
      out.resize(count);
      kinds.assign(count, &kWriteFloat);
      contexts.resize(count);
      for (size_t i = 0; i < count; ++i) contexts[i] = &out[i];
    }
  }
  // Its arrays: time, duration, inverse, end points and value, and with callbacks the function
  // and its context.
  size_t BytesPerTween() const {
    return sizeof(double) + 5 * sizeof(float) + (callback ? sizeof(const LimitKind*) + sizeof(void*) : 0);
  }

  // The callback every tween here has: writes the value into the float its context names.
  static size_t WriteFloats(LimitSet& set, size_t j) {
    // In locals: the callback's stores may alias the vectors' members.
    const LimitKind* const* const kind = set.kinds.data();
    void* const* const context = set.contexts.data();
    const float* const v = set.value.data();
    const size_t n = set.value.size();
    const LimitKind* const self = kind[j];
    do {
      *static_cast<float*>(context[j]) = v[j];
      ++j;
    } while (j < n && kind[j] == self);
    return j;
  }
  static constexpr LimitKind kWriteFloat{&WriteFloats};

  static float One(double& e, double dt, float len, float inv, float a, float b) {
    double t = e + dt;
    if (t >= len) t -= len;
    e = t;
    const float p = static_cast<float>(t) * inv;
    const float x = 2.0f * p - 1.0f;
    const float u = 1.0f - std::fabs(x);
    const float k = 0.5f + std::copysign(0.5f * (1.0f - u * u * u), x);
    return a * (1.0f - k) + b * k;
  }

#if defined(__x86_64__)
  // The same operations eight lanes wide: what the floor would be if the build targeted AVX2 (the
  // pool, like the rest of the build, targets the x86-64 baseline). No fused multiply-add, so the
  // values stay the same bit for bit.
  [[gnu::target("avx2")]] size_t EightAtATime(double dt) {
    const size_t n = elapsed.size();
    const __m256d vdt = _mm256_set1_pd(dt);
    const __m256 sign = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u)));
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f), half = _mm256_set1_ps(0.5f);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      __m256d e0 = _mm256_add_pd(_mm256_loadu_pd(&elapsed[i]), vdt);
      __m256d e1 = _mm256_add_pd(_mm256_loadu_pd(&elapsed[i + 4]), vdt);
      const __m256d d0 = _mm256_cvtps_pd(_mm_loadu_ps(&duration[i]));
      const __m256d d1 = _mm256_cvtps_pd(_mm_loadu_ps(&duration[i + 4]));
      e0 = _mm256_sub_pd(e0, _mm256_and_pd(_mm256_cmp_pd(e0, d0, _CMP_GE_OQ), d0));
      e1 = _mm256_sub_pd(e1, _mm256_and_pd(_mm256_cmp_pd(e1, d1, _CMP_GE_OQ), d1));
      _mm256_storeu_pd(&elapsed[i], e0);
      _mm256_storeu_pd(&elapsed[i + 4], e1);
      const __m256 t = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(e0)), _mm256_cvtpd_ps(e1), 1);
      const __m256 p = _mm256_mul_ps(t, _mm256_loadu_ps(&invDuration[i]));
      const __m256 x = _mm256_sub_ps(_mm256_mul_ps(two, p), one);
      const __m256 u = _mm256_sub_ps(one, _mm256_andnot_ps(sign, x));
      const __m256 out = _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(u, u), u));
      const __m256 k = _mm256_add_ps(half, _mm256_or_ps(_mm256_mul_ps(half, out), _mm256_and_ps(x, sign)));
      const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(&from[i]), _mm256_sub_ps(one, k)),
                                     _mm256_mul_ps(_mm256_loadu_ps(&to[i]), k));
      _mm256_storeu_ps(&value[i], v);
    }
    return i;
  }
#endif

  void Frame() {
    const size_t n = elapsed.size();
    const double dt = kFrame;
    size_t i = 0;
#if defined(__x86_64__)
    if (wide) i = EightAtATime(dt);
#endif
#if defined(__SSE2__)
    // Four tweens a step, with no branch: the wrap subtracts the duration where it is reached.
    const __m128d vdt = _mm_set1_pd(dt);
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), half = _mm_set1_ps(0.5f);
    for (; i + 4 <= n; i += 4) {
      __m128d e01 = _mm_add_pd(_mm_loadu_pd(&elapsed[i]), vdt);
      __m128d e23 = _mm_add_pd(_mm_loadu_pd(&elapsed[i + 2]), vdt);
      const __m128 len = _mm_loadu_ps(&duration[i]);
      const __m128d d01 = _mm_cvtps_pd(len), d23 = _mm_cvtps_pd(_mm_movehl_ps(len, len));
      e01 = _mm_sub_pd(e01, _mm_and_pd(_mm_cmpge_pd(e01, d01), d01));
      e23 = _mm_sub_pd(e23, _mm_and_pd(_mm_cmpge_pd(e23, d23), d23));
      _mm_storeu_pd(&elapsed[i], e01);
      _mm_storeu_pd(&elapsed[i + 2], e23);
      const __m128 p = _mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(e01), _mm_cvtpd_ps(e23)), _mm_loadu_ps(&invDuration[i]));
      const __m128 x = _mm_sub_ps(_mm_mul_ps(two, p), one);
      const __m128 u = _mm_sub_ps(one, _mm_andnot_ps(sign, x));
      const __m128 out = _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(u, u), u));
      const __m128 k = _mm_add_ps(half, _mm_or_ps(_mm_mul_ps(half, out), _mm_and_ps(x, sign)));
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&from[i]), _mm_sub_ps(one, k)),
                                  _mm_mul_ps(_mm_loadu_ps(&to[i]), k));
      _mm_storeu_ps(&value[i], v);
    }
#endif
    for (; i < n; ++i) value[i] = One(elapsed[i], dt, duration[i], invDuration[i], from[i], to[i]);
    if (callback)
      for (size_t j = 0; j < n;) j = kinds[j]->batch(*this, j);
  }

  // Tweens whose value, time or written value differs from the pool's.
  size_t Disagreements(const KorrinSet& k) const {
    size_t bad = 0;
    for (uint32_t s = 0; s < elapsed.size(); ++s) {
      bad += k.pool->Value(s).x != value[s] || k.pool->Elapsed(s) != elapsed[s];
      if (callback) bad += k.out[s] != out[s];  // the callbacks ran and were handed the same value
    }
    return bad;
  }
};

template <class Set>
double TimeFrame(Set& set) {
  const auto t0 = SteadyClock::now();
  set.Frame();
  benchmark::ClobberMemory();
  return Seconds(t0, SteadyClock::now());
}

template <class Set>
double TimeFrames(Set& set, benchmark::IterationCount frames) {
  auto t0 = SteadyClock::now();
  for (benchmark::IterationCount i = 0; i < frames; ++i) {
    set.Frame();
    benchmark::ClobberMemory();
  }
  return Seconds(t0, SteadyClock::now());
}

void Report(benchmark::State& state, double korrinS, double tweenyS, double limitS, double wideS, const KorrinSet& k,
            const TweenySet& t, const LimitSet& limit, long korrinAllocs, long tweenyAllocs) {
  const double n = static_cast<double>(state.range(0));
  const double perTweenFrame = static_cast<double>(state.iterations()) * n;
  state.counters["korrin_ns"] = korrinS * 1e9 / perTweenFrame;
  state.counters["tweeny_ns"] = tweenyS * 1e9 / perTweenFrame;
  state.counters["limit_ns"] = limitS * 1e9 / perTweenFrame;
  state.counters["korrin_vs_tweeny"] = korrinS / tweenyS;
  state.counters["korrin_vs_limit"] = korrinS / limitS;
  if (wideS > 0) {
    state.counters["limit_avx2_ns"] = wideS * 1e9 / perTweenFrame;
    state.counters["korrin_vs_limit_avx2"] = korrinS / wideS;
  }
  // What the update touches per tween: elapsed time, duration, inverse, control word, slot,
  // update record and nine vector lanes, and with a callback its float entry.
  state.counters["korrin_hot_bytes"] =
      static_cast<double>(sizeof(double) + 14 * sizeof(float) + (limit.callback ? sizeof(detail::FloatEntry) : 0));
  // Heap held per tween: the pool's whole allocation over its capacity (here every slot is in
  // use), tweeny's tweens over their number, the limit's arrays.
  state.counters["korrin_heap_bytes"] = static_cast<double>(k.bytes) / static_cast<double>(k.pool->capacity());
  state.counters["tweeny_heap_bytes"] = static_cast<double>(t.bytes) / n;
  state.counters["limit_bytes"] = static_cast<double>(limit.BytesPerTween());
  state.counters["korrin_allocs_per_frame"] = static_cast<double>(korrinAllocs) / static_cast<double>(state.iterations());
  state.counters["tweeny_allocs_per_frame"] = static_cast<double>(tweenyAllocs) / static_cast<double>(state.iterations());
}

void RunSideBySide(benchmark::State& state, bool callback) {
  const int64_t n = state.range(0);
  KorrinSet korrin(n, callback);
  TweenySet tweeny(n, callback);
  for (int i = 0; i < 3; ++i) {  // warm caches alike
    korrin.Frame();
    tweeny.Frame();
  }
  // The limits start from the pool's state now and run the same frames from here on.
  LimitSet limit(korrin, n, callback);
#if defined(__x86_64__)
  const bool avx2 = __builtin_cpu_supports("avx2");
#else
  const bool avx2 = false;
#endif
  LimitSet wide(korrin, n, callback, avx2);
  limit.Frame();
  wide.Frame();
  korrin.Frame();
  // The four frame by frame in turn, so load from elsewhere on the machine falls on all alike.
  double korrinS = 0, tweenyS = 0, limitS = 0, wideS = 0;
  long korrinAllocs = 0, tweenyAllocs = 0;
  for (auto _ : state) {
    long a = korrin_test::AllocationCount();
    korrinS += TimeFrame(korrin);
    korrinAllocs += korrin_test::AllocationCount() - a;
    limitS += TimeFrame(limit);
    const double w = TimeFrame(wide);  // run without AVX2 too, to stay in step for the check below
    if (avx2) wideS += w;
    a = korrin_test::AllocationCount();
    tweenyS += TimeFrame(tweeny);
    tweenyAllocs += korrin_test::AllocationCount() - a;
  }
  benchmark::DoNotOptimize(korrin.out.data());
  benchmark::DoNotOptimize(tweeny.written.data());
  benchmark::DoNotOptimize(limit.out.data());
  benchmark::DoNotOptimize(wide.out.data());
  benchmark::DoNotOptimize(limit.value[0] + tweeny.out[0]);
  const size_t bad = limit.Disagreements(korrin) + wide.Disagreements(korrin);
  if (bad) {
    state.SkipWithError(("the limit disagrees with the pool on " + std::to_string(bad) + " tweens").c_str());
    return;
  }
  Report(state, korrinS, tweenyS, limitS, wideS, korrin, tweeny, limit, korrinAllocs, tweenyAllocs);
}

void BM_FloatTweens(benchmark::State& state) { RunSideBySide(state, false); }
void BM_FloatTweensWithUpdateCallback(benchmark::State& state) { RunSideBySide(state, true); }

// The engine path: Tweens::value started on scene objects, advanced by Engine::Step (frame loop,
// system dispatch and the update), against the bare pool update of the same size. With a callback
// both write each value into a float of their own.
void BM_EngineFrame(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool callback = state.range(1) != 0;
  Engine engine;
  Tweens::init({.capacity = static_cast<int>(n) + 16, .sequenceCapacity = 16});
  SceneObject* owner = SceneObject::Create("owner");
  const std::vector<float> phase = Phases(n);
  std::vector<float> out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    TweenDescr t = Tweens::value(*owner, 0.0f, 1.0f, kDuration).setEase(TweenEase::InOutCubic).setRepeat(-1)
                       .setElapsed(phase[static_cast<size_t>(i)]);
    if (callback) t.setOnUpdate([dst = &out[static_cast<size_t>(i)]](float v) { *dst = v; });
  }
  engine.RunFrames(3, kFrame);
  const long a0 = korrin_test::AllocationCount();
  double engineS = 0;
  for (auto _ : state) {
    auto t0 = SteadyClock::now();
    engine.Step(kFrame);
    engineS += Seconds(t0, SteadyClock::now());
  }
  const long allocs = korrin_test::AllocationCount() - a0;
  KorrinSet bare(n, callback);
  const double bareS = TimeFrames(bare, state.iterations());
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(bare.out.data());
  const double perTweenFrame = static_cast<double>(state.iterations()) * static_cast<double>(n);
  state.counters["engine_ns"] = engineS * 1e9 / perTweenFrame;
  state.counters["pool_ns"] = bareS * 1e9 / perTweenFrame;
  state.counters["engine_vs_pool"] = engineS / bareS;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Starting, completing and cancelling through the public API once the pool is warm: no allocation.
void BM_StartCompleteCancel(benchmark::State& state) {
  Engine engine;
  Tweens::init({.capacity = 8192, .sequenceCapacity = 64});
  SceneObject* owner = SceneObject::Create("owner");
  int completions = 0;
  auto round = [&] {
    for (int i = 0; i < 1000; ++i) {
      Tweens::value(*owner, 0.0f, 1.0f, 0.032f).setEase(TweenEase::OutBack).setOnUpdate([&](float) {})
          .setOnComplete([&] { ++completions; });
      Tweens::delayedCall(*owner, 0.016f, [&] { ++completions; });
      Tweens::move(owner->transform(), {1, 0, 0}, 1.0f).cancel();
    }
    engine.RunFrames(3, kFrame);
  };
  round();  // warm
  const long a0 = korrin_test::AllocationCount();
  for (auto _ : state) round();
  state.counters["allocs_per_round"] =
      static_cast<double>(korrin_test::AllocationCount() - a0) / static_cast<double>(state.iterations());
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * 3000,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(completions);
}
}  // namespace

BENCHMARK(BM_FloatTweens)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatTweensWithUpdateCallback)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->Args({10000, 0})->Args({60000, 0})->Args({60000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartCompleteCancel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
