// Per-frame cost of running float value tweens (1 s, cubic in-out, looping, random start phase,
// 16 ms frames), measured in the same run for:
//   korrin   the library's tween pool update (the very loop the engine system runs each frame)
//   tweeny   the same tweens in Debian's libtweeny (the peer)
//   soa      a plain struct-of-arrays loop doing only the arithmetic (the limit)
// 100,000 tweens exceed what 16-bit tween ids can name (65,536 slots), so the sizes run on the pool
// directly; the engine path (Tweens::value + Engine::Step) is measured separately up to 60,000.
// Reports ns per tween per frame, bytes per tween, ratios and heap allocations.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tweeny/tweeny.h>

#include <chrono>
#include <memory>
#include <random>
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

// Heap bytes in use, large blocks (served by mmap) included.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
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
  size_t bytes = 0;
  double sink = 0;

  KorrinSet(int64_t n, bool callback) {
    const std::vector<float> phase = Phases(n);
    const size_t before = HeapInUse();
    pool = std::make_unique<detail::TweenPool>(static_cast<uint32_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t slot = static_cast<uint32_t>(pool->Allocate(detail::TweenKind::Value, {}, kDuration, 0));
      detail::HotTween& h = pool->Hot(slot);
      h.from = {0, 0, 0};
      h.to = {1, 0, 0};
      pool->Cold(slot).fromReady = true;
      pool->SetEase(slot, TweenEase::InOutCubic);
      pool->SetLoop(slot, TweenLoop::Repeat, -1);
      pool->SetElapsed(slot, phase[static_cast<size_t>(i)]);
      if (callback) pool->SetOnUpdate(slot, TweenUpdateAction([this](const TweenUpdate& u) { sink += u.value.x; }));
    }
    bytes = HeapInUse() - before;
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
  size_t bytes = 0;
  double sink = 0;

  TweenySet(int64_t n, bool callback) {
    const std::vector<float> phase = Phases(n);
    const size_t before = HeapInUse();
    tweens.reserve(static_cast<size_t>(n));
    out.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      auto t = tweeny::from(0.0f).to(1.0f).during(static_cast<int>(kDuration * 1000)).via(tweeny::easing::cubicInOut);
      if (callback) t.onStep([this](float v) {
        sink += v;
        return false;
      });
      t.seek(static_cast<int32_t>(phase[static_cast<size_t>(i)] * 1000), true);
      tweens.push_back(std::move(t));
    }
    bytes = HeapInUse() - before;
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

// --- the limit: the arithmetic alone, struct of arrays ---
using SoaCallback = void (*)(void*, float);
struct SoaSet {
  std::vector<float> elapsed, from, to, value;
  std::vector<SoaCallback> callbacks;
  std::vector<void*> contexts;
  double sink = 0;
  bool callback;

  SoaSet(int64_t n, bool cb) : callback(cb) {
    elapsed = Phases(n);
    from.assign(static_cast<size_t>(n), 0.0f);
    to.assign(static_cast<size_t>(n), 1.0f);
    value.assign(static_cast<size_t>(n), 0.0f);
    if (cb) {
      callbacks.assign(static_cast<size_t>(n), [](void* c, float v) { static_cast<SoaSet*>(c)->sink += v; });
      contexts.assign(static_cast<size_t>(n), this);
    }
  }
  static float Cubic(float p) {
    if (p < 0.5f) return 4 * p * p * p;
    float u = -2 * p + 2;
    return 1 - u * u * u / 2;
  }
  void Frame() {
    const size_t n = elapsed.size();
    const float dt = static_cast<float>(kFrame), inv = 1.0f / kDuration;
    for (size_t i = 0; i < n; ++i) {
      float e = elapsed[i] + dt;
      if (e >= kDuration) e -= kDuration;
      elapsed[i] = e;
      float k = Cubic(e * inv);
      value[i] = from[i] + (to[i] - from[i]) * k;
    }
    if (callback)
      for (size_t i = 0; i < n; ++i) callbacks[i](contexts[i], value[i]);
  }
};

template <class Set>
double TimeFrames(Set& set, benchmark::IterationCount frames) {
  auto t0 = SteadyClock::now();
  for (benchmark::IterationCount i = 0; i < frames; ++i) {
    set.Frame();
    benchmark::ClobberMemory();
  }
  return Seconds(t0, SteadyClock::now());
}

void Report(benchmark::State& state, double korrinS, double tweenyS, double soaS, const KorrinSet& k,
            const TweenySet& t, long korrinAllocs, long tweenyAllocs) {
  const double perTweenFrame = static_cast<double>(state.iterations()) * static_cast<double>(state.range(0));
  state.counters["korrin_ns"] = korrinS * 1e9 / perTweenFrame;
  state.counters["tweeny_ns"] = tweenyS * 1e9 / perTweenFrame;
  state.counters["soa_ns"] = soaS * 1e9 / perTweenFrame;
  state.counters["korrin_vs_tweeny"] = korrinS / tweenyS;
  state.counters["korrin_vs_soa"] = korrinS / soaS;
  state.counters["korrin_hot_bytes"] = sizeof(detail::HotTween);  // what the update touches per tween
  state.counters["korrin_slot_bytes"] = static_cast<double>(k.bytes) / static_cast<double>(state.range(0));
  state.counters["tweeny_bytes"] = static_cast<double>(t.bytes) / static_cast<double>(state.range(0));
  state.counters["korrin_allocs_per_frame"] = static_cast<double>(korrinAllocs) / static_cast<double>(state.iterations());
  state.counters["tweeny_allocs_per_frame"] = static_cast<double>(tweenyAllocs) / static_cast<double>(state.iterations());
}

void RunSideBySide(benchmark::State& state, bool callback) {
  const int64_t n = state.range(0);
  KorrinSet korrin(n, callback);
  TweenySet tweeny(n, callback);
  SoaSet soa(n, callback);
  for (int i = 0; i < 3; ++i) {  // warm caches alike
    korrin.Frame();
    tweeny.Frame();
    soa.Frame();
  }
  const long a0 = korrin_test::AllocationCount();
  double korrinS = 0;
  for (auto _ : state) {
    auto t0 = SteadyClock::now();
    korrin.Frame();
    benchmark::ClobberMemory();
    korrinS += Seconds(t0, SteadyClock::now());
  }
  const long korrinAllocs = korrin_test::AllocationCount() - a0;
  const long b0 = korrin_test::AllocationCount();
  const double tweenyS = TimeFrames(tweeny, state.iterations());
  const long tweenyAllocs = korrin_test::AllocationCount() - b0;
  const double soaS = TimeFrames(soa, state.iterations());
  benchmark::DoNotOptimize(korrin.sink + tweeny.sink + soa.sink + soa.value[0] + tweeny.out[0]);
  Report(state, korrinS, tweenyS, soaS, korrin, tweeny, korrinAllocs, tweenyAllocs);
}

void BM_FloatTweens(benchmark::State& state) { RunSideBySide(state, false); }
void BM_FloatTweensWithUpdateCallback(benchmark::State& state) { RunSideBySide(state, true); }

// The engine path: Tweens::value started on scene objects, advanced by Engine::Step (frame loop,
// system dispatch and the update), against the bare pool update of the same size.
void BM_EngineFrame(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool callback = state.range(1) != 0;
  Engine engine;
  Tweens::init({.capacity = static_cast<int>(n) + 16, .sequenceCapacity = 16});
  SceneObject* owner = SceneObject::Create("owner");
  const std::vector<float> phase = Phases(n);
  double sink = 0;
  for (int64_t i = 0; i < n; ++i) {
    TweenDescr t = Tweens::value(*owner, 0.0f, 1.0f, kDuration).setEase(TweenEase::InOutCubic).setRepeat(-1)
                       .setElapsed(phase[static_cast<size_t>(i)]);
    if (callback) t.setOnUpdate([&sink](float v) { sink += v; });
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
  benchmark::DoNotOptimize(sink + bare.sink);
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
