// One aiming frame in a 60-block field (the preview with 10 bounces, the spline rebuild, the aim
// line) against the bare chain of 10 sphere sweeps the preview makes, in the same world and the
// same run. The aiming work is the frame with the aim input on minus the same frame with it off
// (both hold the pointer, so the drag, the interface's pointer events, the physics step and the
// rest of the level are in both). Goal: the aiming work costs at most twice the chain. Reported:
// the three times, the ratio, the preview's bounces and allocations per aiming frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "game/Playfield.hpp"
#include "game/probes/SphereCast.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin_test/alloc_counter.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using korrin::Vec3;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 60 blocks on a 10 x 8 grid, every one with points to spare so that the preview bounces off it.
PlayfieldDesc SixtyBlocks() {
  PlayfieldDesc d;
  d.columns = 10;
  d.rows = 8;
  d.aimRange = 4;
  for (int r = 0; r < d.rows && d.blocks.size() < 60; ++r)
    for (int c = 0; c < d.columns && d.blocks.size() < 60; ++c)
      if ((c * 7 + r * 3) % 4 != 0 || r >= 6) d.blocks.push_back({c, r, static_cast<float>(2 + (c + r) % 7)});
  return d;
}

// Pointer positions held frame after frame; each gives a preview of exactly 10 bounces.
constexpr int kAims = 4;

void BM_AimingFrameVsBareChain(benchmark::State& state) {
  korrin::ScriptedInput input;
  korrin::Engine engine;
  engine.SetInputBackend(&input);
  korrin::Random::Seed(7);
  korrin::Screen::SetSize(1080, 1920);
  engine.SetSceneList({{"level", nullptr}});
  engine.LoadSceneNow(0);
  const PlayfieldDesc desc = SixtyBlocks();
  const Playfield field = BuildPlayfield(desc);
  if (field.blocks.size() != 60) state.SkipWithError("the field must hold 60 blocks");
  KorrinPlayer& player = *field.player;
  SphereCast& cast = *field.sphereCast;
  const float width = static_cast<float>(korrin::Screen::width());
  const float moveFactor = GameInput::Drag::instance()->moveFactor;

  // Aims whose preview has 10 reflections: search the drag range once.
  float aims[kAims];
  int found = 0;
  input.SetPointer({540, 900}, true);
  engine.RunFrames(2, 1.0 / 60);
  for (int i = 0; i <= 4000 && found < kAims; ++i) {
    const float x = -desc.aimRange + 2 * desc.aimRange * static_cast<float>(i) / 4000;
    const float px = 540 + (x / (2 * desc.aimRange)) * width / moveFactor;
    input.SetPointer({px, 900}, true);
    engine.RunFrames(1, 1.0 / 60);
    if (player.lastReflections() == 10 && (found == 0 || px - aims[found - 1] > 8)) aims[found++] = px;
  }
  if (found < kAims) {
    state.SkipWithError("no aims with 10 reflections");
    return;
  }
  // The chain alone, from the probe along the player's facing of each aim.
  Vec3 dirs[kAims];
  // The pointer stays held from the press in the middle, so each aim's position gives its ratio.
  auto holdAt = [&](int i) {
    input.SetPointer({aims[i], 900}, true);
    engine.RunFrames(1, 1.0 / 60);
  };
  for (int i = 0; i < kAims; ++i) {
    holdAt(i);
    dirs[i] = player.transform().forward();
  }
  const Vec3 origin = cast.transform().position();
  auto chain = [&](const Vec3& dir) {
    korrin::CastHit hit;
    Vec3 o = origin, d = dir;
    int bounces = 0;
    for (int b = 0; b <= 10 && korrin::Physics::SphereCast(o, cast.radius, d, hit, cast.maxDistance, cast.layerMask); ++b) {
      d = Vec3::Reflect(d.Normalized(), hit.normal);
      o = hit.point;
      bounces += b > 0;
    }
    return bounces;
  };

  // Three runs per iteration: an aiming frame; the same frame with the aim input switched off
  // (the pointer still held: drag, interface events, physics step and the rest of the level);
  // the bare chain. The aiming work is the difference of the two frames.
  KorrinRotateInput& aimInput = *field.input;
  double frameTime = 0, idleTime = 0, chainTime = 0;
  long frameAllocs = 0;
  long frames = 0;
  int bounces = 0, chainBounces = 0;
  int k = 0;
  for (auto _ : state) {
    input.SetPointer({aims[k % kAims], 900}, true);
    const long a0 = korrin_test::AllocationCount();
    const auto t0 = Clock::now();
    engine.RunFrames(1, 1.0 / 60);
    const auto t1 = Clock::now();
    const long a1 = korrin_test::AllocationCount();
    bounces += player.lastReflections();
    aimInput.SetEnabled(false);
    const auto t2 = Clock::now();
    engine.RunFrames(1, 1.0 / 60);
    const auto t3 = Clock::now();
    aimInput.SetEnabled(true);
    chainBounces += chain(dirs[k % kAims]);
    const auto t4 = Clock::now();
    frameTime += Seconds(t0, t1);
    idleTime += Seconds(t2, t3);
    chainTime += Seconds(t3, t4);
    frameAllocs += a1 - a0;
    ++frames;
    ++k;
  }
  const double aiming = frameTime - idleTime;
  state.counters["frame_us"] = frameTime / double(frames) * 1e6;
  state.counters["frame_without_aim_us"] = idleTime / double(frames) * 1e6;
  state.counters["aiming_us"] = aiming / double(frames) * 1e6;
  state.counters["chain_us"] = chainTime / double(frames) * 1e6;
  state.counters["ratio"] = chainTime > 0 ? aiming / chainTime : 0;
  state.counters["goal_2x_met"] = chainTime > 0 && aiming <= 2 * chainTime;
  state.counters["bounces"] = double(bounces) / double(frames);
  state.counters["chain_bounces"] = double(chainBounces) / double(frames);
  state.counters["allocs_per_frame"] = double(frameAllocs) / double(frames);
  korrin::Screen::Reset();
}
BENCHMARK(BM_AimingFrameVsBareChain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
