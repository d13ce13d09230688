// A level as the player sees it, rendered offscreen on llvmpipe: 60 numbered blocks, walls,
// player, the dashed aim line swaying with a held pointer, against the 60 Hz frame (16.6 ms).
// The "effects" rows add more than a flight ever shows at once: hit sparks and a "-1" figure
// every 4th frame, a death burst every 12th and the win's confetti falling throughout.
// Reported: frame and submit times, the ratio to the limit, draw calls and allocations per frame.
//
// llvmpipe runs on LP_NUM_THREADS threads; unless set, this benchmark uses 2, the machine the
// limit is for.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/Playfield.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/timed_frames.hpp"

using namespace korrin;

namespace {

constexpr double kLimitMs = 1000.0 / 60.0;

// 60 blocks of 1 to 9 points on a 10 x 9 grid, three stones among them.
PlayfieldDesc Level() {
  PlayfieldDesc d;
  d.columns = 10;
  d.rows = 9;
  d.aimRange = 4;
  for (int r = 1; r < d.rows && d.blocks.size() < 60; ++r)
    for (int c = 0; c < d.columns && d.blocks.size() < 60; ++c) {
      if ((c + 2 * r) % 11 == 0 && d.obstacles.size() < 3) d.obstacles.push_back({c, r});
      else if ((c * 7 + r * 3) % 5 != 0) d.blocks.push_back({c, r, static_cast<float>(1 + (c * 5 + r) % 9)});
    }
  return d;
}

// Sways the pointer across the aim range and, with effects, sets them off as they fall due.
class Driver : public Component {
 public:
  ScriptedInput* input = nullptr;
  Playfield* field = nullptr;
  bool effects = false;

  void OnUpdate() override {
    const float w = static_cast<float>(Screen::width());
    const float sway = static_cast<float>((frame_ % 40) < 20 ? frame_ % 20 : 20 - frame_ % 20) / 20.0f;
    input->SetPointer({w * (0.35f + 0.3f * sway), Screen::height() * 0.45f}, true);
    if (effects) {
      const Vec3 at = field->CellPosition(frame_ % 10, 1 + frame_ % 7) + Vec3{0, 0.45f, -0.45f};
      if (frame_ % 4 == 0) {
        VFXManager::PlayEnemyHit(at, at + Vec3::back());
        UIFigureManager::PlayDelta(at, 1);
      }
      if (frame_ % 12 == 0) VFXManager::PlayEnemyDead(at);
      // The confetti falls again as the last of it lands.
      if (frame_ % 150 == 0)
        for (Transform* t : EnemyManager::instance->confettiNode->transform().children())
          t->sceneObject().GetComponent<ParticleEmitter>()->Play();
    }
    ++frame_;
  }

 private:
  int frame_ = 0;
};

struct Scene {
  ScriptedInput input;
  Engine engine;
  RenderSystem* rs = nullptr;
  Playfield field;

  Scene(int width, int height, bool effects) {
    engine.SetInputBackend(&input);
    Random::Seed(4242);
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    engine.SetSceneList({{"level", nullptr}});
    engine.LoadSceneNow(0);
    field = BuildPlayfield(Level());
    input.SetPointer({width * 0.5f, height * 0.45f}, true);
    engine.RunFrames(2, 1.0 / 60);
    if (effects) EnemyManager::instance->confettiNode->SetActive(true);
    SceneObject::Create("Driver")->AddComponentWith<Driver>([&](Driver& d) {
      d.input = &input;
      d.field = &field;
      d.effects = effects;
    });
  }
};

void BM_LevelFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Screen::SetSize(width, height);
  std::unique_ptr<Scene> scene = korrin_test::BuildOrSkip<Scene>(state, width, height, state.range(2) != 0);
  if (!scene) return;
  // Warm: pools, atlases and buffers reach their size.
  const korrin_test::TimedFrames t = korrin_test::TimeFrames(state, scene->engine, *scene->rs, 300);
  const FrameStats& st = scene->rs->stats();
  t.Report(state, st, kLimitMs);
  state.counters["instances"] = st.instances;
  Screen::Reset();
}

// Arguments: width, height and whether the effects run.
BENCHMARK(BM_LevelFrame)
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({540, 960, 1})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korrin_test::RunOffscreenBenchmarks(argc, argv); }
