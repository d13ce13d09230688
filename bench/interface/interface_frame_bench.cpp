// The interface demo's frames on llvmpipe, offscreen, against the frame budget of 8 ms: the scene
// the `--demo interface` executable shows (progress bar, ranking, scene labels over moving blocks,
// the pointer hint following a scripted finger), stepped at 60 frames a second after one whole
// loop of its script, so every animation has run once. Reports the ratio to the limit, the draw
// calls and the heap allocations per steady-state frame (the goal: none but the driver's).
//
// llvmpipe runs on LP_NUM_THREADS threads; unless set, this benchmark uses 2, the machine the
// budget is for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "interface_scene.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/alloc_counter.hpp"

using namespace korrin;

namespace {

constexpr double kLimitMs = 8.0;

// The peer: the same camera and clear colour with nothing to draw, the floor of any frame.
void BuildEmpty() {
  RenderSettings::Current().clearColor = Color{0.06f, 0.07f, 0.13f, 1};
  SceneObject* cam = SceneObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->backgroundColor = Color{0.06f, 0.07f, 0.13f, 1};
}

struct Demo {
  Engine engine;
  RenderSystem* rs = nullptr;

  Demo(int width, int height, bool empty) {
    Random::Seed(4242);
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    if (empty)
      engine.SetSceneList({{"Empty", [](Scene&) { BuildEmpty(); }}});
    else
      engine.SetSceneList({{"Interface Demo", [](Scene&) { app::BuildInterfaceScene(); }}});
    engine.LoadSceneNow(0);
  }
};

void BM_InterfaceFrame(benchmark::State& state) {
  std::unique_ptr<Demo> demo;
  try {
    demo = std::make_unique<Demo>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                  state.range(2) != 0);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Engine& engine = demo->engine;
  for (int i = 0; i < 260; ++i) engine.Step(1.0 / 60.0);  // one loop of the script, and a little
  demo->rs->Finish();
  const korrin_test::AllocationCounts allocBefore = korrin_test::Allocations();
  double totalMs = 0.0, submitMs = 0.0;
  long frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0 / 60.0);
    const auto t1 = std::chrono::steady_clock::now();
    demo->rs->Finish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    submitMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++frames;
  }
  const korrin_test::AllocationCounts allocs = korrin_test::Allocations() - allocBefore;
  const FrameStats& st = demo->rs->stats();
  const double frameMs = totalMs / static_cast<double>(frames);
  state.counters["frame_ms"] = frameMs;
  state.counters["submit_ms"] = submitMs / static_cast<double>(frames);
  state.counters["limit_ms"] = kLimitMs;
  state.counters["ratio_to_limit"] = frameMs / kLimitMs;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["overlay_calls"] = st.overlayDrawCalls;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.notDriver()) / static_cast<double>(frames);
  state.counters["driver_allocs_per_frame"] = static_cast<double>(allocs.driver) / static_cast<double>(frames);
}

// Arguments: width, height and whether to draw the empty peer instead. 252 frames are one loop of
// the scripted finger.
BENCHMARK(BM_InterfaceFrame)
    ->ArgNames({"w", "h", "empty"})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({540, 960, 0})
    ->Iterations(252)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
