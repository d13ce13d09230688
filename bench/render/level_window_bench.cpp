// The game's frame as a player gets it: the built-in pack's 60-block level scene (playfield,
// numbers on the blocks, post-processing volume and the level's interface) in a 1080 x 1920
// window, which SDL's offscreen video driver keeps off screen, on two threads of llvmpipe,
// against the 60 Hz frame (16.6 ms). The pointer presses to start the level and then holds,
// swaying across the aim range, so the dashed preview line is redrawn every frame; the level's
// in-game panel is on screen. Reported: frame and submit times, the ratio to the limit, draw
// calls, the depth cleared and allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "game/KorrinGame.hpp"
#include "game/levels/LevelFile.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/timed_frames.hpp"

using namespace korrin;

namespace {

constexpr double kLimitMs = 1000.0 / 60.0;

const LevelDesc& SixtyBlockLevel() {
  for (const LevelDesc& l : BuiltInLevelPack().levels)
    if (l.field.blocks.size() == 60) return l;
  throw std::runtime_error("the built-in pack has no 60-block level");
}

// Holds the pointer down and sways it across the middle of the screen, one sweep in 40 frames.
class Sway : public Component {
 public:
  ScriptedInput* input = nullptr;
  void OnUpdate() override {
    const float t = static_cast<float>(frame_ % 40 < 20 ? frame_ % 20 : 20 - frame_ % 20) / 20.0f;
    input->SetPointer({static_cast<float>(Screen::width()) * (0.3f + 0.4f * t), static_cast<float>(Screen::height()) * 0.3f},
                      true);
    ++frame_;
  }

 private:
  int frame_ = 0;
};

struct Level {
  ScriptedInput input;
  Engine engine;
  RenderSystem* rs = nullptr;

  Level(int width, int height) {
    Random::Seed(4242);
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.headless = false;  // a window, kept off screen by SDL_VIDEODRIVER=offscreen
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    engine.SetInputBackend(&input);
    LevelPack pack;
    pack.source = "built-in";
    pack.levels.push_back(SixtyBlockLevel());
    InstallGameScenes(engine, pack);
    engine.LoadSceneNow(1);
    engine.RunFrames(2, 1.0 / 60.0);
    SceneObject::Create("Sway")->AddComponentWith<Sway>([this](Sway& s) { s.input = &input; });
    engine.RunFrames(60, 1.0 / 60.0);  // the press starts the level: the start panel gives way
  }
};

void BM_LevelWindowFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<Level> level = korrin_test::BuildOrSkip<Level>(state, width, height);
  if (!level) return;
  if (!SceneObject::Find(game_scene::kInGamePanelName)) {
    state.SkipWithError("the level did not start: no in-game panel on screen");
    return;
  }
  // Warm: pools, atlases and buffers reach their size.
  const korrin_test::TimedFrames t = korrin_test::TimeFrames(state, level->engine, *level->rs, 240);
  const FrameStats& st = level->rs->stats();
  t.Report(state, st, kLimitMs);
  state.counters["depth_cleared_share"] = static_cast<double>(st.depthClearedPixels) / (static_cast<double>(width) * height);
  Screen::Reset();
}

// Arguments: width and height.
BENCHMARK(BM_LevelWindowFrame)->ArgNames({"w", "h"})->Args({1080, 1920})->Args({540, 960})->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korrin_test::RunOffscreenBenchmarks(argc, argv); }
