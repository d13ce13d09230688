// Per-frame cost of the engine's update list against the limit: a plain loop of virtual calls over
// the same objects. Also counts heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin_test/alloc_counter.hpp"


using namespace korrin;

namespace {
struct Empty : Component {
  void OnUpdate() override {}
};

// The limit: the same components, called through the same virtual hook from a dense vector.
void BM_PlainVirtualLoop(benchmark::State& state) {
  Engine engine;
  std::vector<Component*> list;
  for (int i = 0; i < state.range(0); ++i) list.push_back(SceneObject::Create("e")->AddComponent<Empty>());
  for (auto _ : state) {
    for (Component* c : list) c->OnUpdate();
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineFrame(benchmark::State& state) {
  Engine engine;
  std::vector<Component*> list;
  for (int i = 0; i < state.range(0); ++i) list.push_back(SceneObject::Create("e")->AddComponent<Empty>());
  engine.RunFrames(5, 1.0 / 60);
  long before = korrin_test::AllocationCount();
  double engineSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0 / 60);
    engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(korrin_test::AllocationCount() - before) / static_cast<double>(state.iterations());
  // The limit, measured in the same run over the same objects.
  auto t0 = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    for (Component* c : list) c->OnUpdate();
    benchmark::ClobberMemory();
  }
  double plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["ratio_vs_plain_loop"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  engine.RunFrames(5, 1.0 / 60);
  long before = korrin_test::AllocationCount();
  for (auto _ : state) engine.Step(1.0 / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(korrin_test::AllocationCount() - before) / static_cast<double>(state.iterations());
}
}  // namespace

BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);
BENCHMARK(BM_EngineFrame)->Arg(10000);
BENCHMARK(BM_EmptyFrame);

BENCHMARK_MAIN();
