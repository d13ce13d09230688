#pragma once
// Times rendered frames for a benchmark: each iteration steps the engine one 60 Hz frame and waits
// for the rasteriser, after `warmFrames` untimed frames (uploads, atlases, pools).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <memory>
#include <exception>

#include "korrin/core/engine.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/alloc_counter.hpp"

namespace korrin_test {

struct TimedFrames {
  double frameMs = 0;   // step and finished rasterisation, per frame
  double submitMs = 0;  // the step alone: game code, submission and, on llvmpipe, vertex work and binning
  long frames = 0;
  AllocationCounts allocs;  // over the timed frames

  double PerFrame(long count) const { return static_cast<double>(count) / static_cast<double>(frames); }

  // The counters every frame benchmark reports: times, the ratio to `limitMs`, the last frame's
  // draw calls and the allocations per frame (ours and other libraries', and the GL driver's).
  void Report(benchmark::State& state, const korrin::FrameStats& last, double limitMs) const {
    state.counters["frame_ms"] = frameMs;
    // The step itself, before the rasteriser has finished: game code, draw submission and, on
    // llvmpipe, vertex work and binning, which run on this thread ahead of the rasterisation.
    state.counters["submit_ms"] = submitMs;
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio_to_limit"] = frameMs / limitMs;
    state.counters["draw_calls"] = last.drawCalls;
    state.counters["overlay_calls"] = last.overlayDrawCalls;
    state.counters["allocs_per_frame"] = PerFrame(allocs.notDriver());
    state.counters["driver_allocs_per_frame"] = PerFrame(allocs.driver);
  }
};

// Builds a benchmark's scene; a scene that cannot be built (no GL context, a level missing) skips the
// benchmark with the reason instead of ending the run. Null when skipped.
template <class T, class... Args>
std::unique_ptr<T> BuildOrSkip(benchmark::State& state, Args&&... args) {
  try {
    return std::make_unique<T>(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

inline TimedFrames TimeFrames(benchmark::State& state, korrin::Engine& engine, korrin::RenderSystem& rs,
                              int warmFrames) {
  for (int i = 0; i < warmFrames; ++i) engine.Step(1.0 / 60.0);
  rs.Finish();
  const AllocationCounts before = Allocations();
  double totalMs = 0.0, submitMs = 0.0;
  TimedFrames t;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0 / 60.0);
    const auto t1 = std::chrono::steady_clock::now();
    rs.Finish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    submitMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++t.frames;
  }
  t.allocs = Allocations() - before;
  t.frameMs = totalMs / static_cast<double>(t.frames);
  t.submitMs = submitMs / static_cast<double>(t.frames);
  return t;
}

// Runs the benchmarks of a program that renders offscreen on llvmpipe, with 2 threads (the
// machine the frame limits are for) unless LP_NUM_THREADS says otherwise.
inline int RunOffscreenBenchmarks(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace korrin_test
