// The interface demo's frames on llvmpipe, offscreen, against the frame budget of 8 ms: the scene
// the `--demo interface` executable shows (progress bar, ranking, scene labels over moving blocks,
// the pointer hint following a scripted finger), stepped at 60 frames a second after one whole
// loop of its script, so every animation has run once. Reports the ratio to the limit, the draw
// calls and the heap allocations per steady-state frame (the goal: none but the driver's).
//
// A second row draws one big interface image of each kind the demo uses (a rounded star, a stroked
// ring, a plain rounded panel) alone, beside the same frame with nothing in it: what a pixel of
// each costs.
//
// llvmpipe runs on LP_NUM_THREADS threads; unless set, this benchmark uses 2, the machine the
// budget is for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "interface_scene.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/alloc_counter.hpp"
#include "korrin_test/timed_frames.hpp"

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

// One image of 900 x 900 canvas units in the middle of the screen. Kinds: 0 none, 1 a rounded
// five-point star, 2 a stroked ring, 3 a plain image with rounded corners.
void BuildOneImage(int kind) {
  BuildEmpty();
  if (kind == 0) return;
  Canvas* canvas = Canvas::Create("Canvas");
  SceneObject* o = CreateUiObject("Image", &canvas->transform());
  RectTransform::Of(*o)->SetSizeDelta({900, 900});
  if (kind == 1) {
    auto* star = o->AddComponent<ProceduralImage>();
    star->SetDrawShape(DrawShape::NStarPolygon);
    star->SetStarPolygonSideCount(5);
    star->SetStarPolygonInset(220);
    star->SetStarPolygonCornerRadius(40);
  } else if (kind == 2) {
    auto* ring = o->AddComponent<ProceduralImage>();
    ring->SetDrawShape(DrawShape::Circle);
    ring->SetCircleRadius(440);
    ring->SetStrokeWidth(30);
    ring->SetFalloffDistance(4);
  } else {
    o->AddComponent<Image>()->cornerRadius = 40;
  }
}

struct Demo {
  Engine engine;
  RenderSystem* rs = nullptr;

  // `image` >= 0: the one-image scene of that kind instead of the demo.
  Demo(int width, int height, bool empty, int image = -1) {
    Random::Seed(4242);
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    if (image >= 0)
      engine.SetSceneList({{"One Image", [image](Scene&) { BuildOneImage(image); }}});
    else if (empty)
      engine.SetSceneList({{"Empty", [](Scene&) { BuildEmpty(); }}});
    else
      engine.SetSceneList({{"Interface Demo", [](Scene&) { app::BuildInterfaceScene(); }}});
    engine.LoadSceneNow(0);
  }
};

void RunFrames(benchmark::State& state, int image) {
  std::unique_ptr<Demo> demo = korrin_test::BuildOrSkip<Demo>(
      state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), image < 0 && state.range(2) != 0, image);
  if (!demo) return;
  // One loop of the script, and a little, before timing.
  const korrin_test::TimedFrames t = korrin_test::TimeFrames(state, demo->engine, *demo->rs, 260);
  t.Report(state, demo->rs->stats(), kLimitMs);
}

void BM_InterfaceFrame(benchmark::State& state) { RunFrames(state, -1); }
void BM_OneImageFrame(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(2))); }

// Arguments: width, height and whether to draw the empty peer instead. 252 frames are one loop of
// the scripted finger.
BENCHMARK(BM_InterfaceFrame)
    ->ArgNames({"w", "h", "empty"})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({540, 960, 0})
    ->Iterations(252)
    ->Unit(benchmark::kMillisecond);

// Arguments: width, height and the kind of image (BuildOneImage); kind 0 is the empty peer.
BENCHMARK(BM_OneImageFrame)
    ->ArgNames({"w", "h", "image"})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 2})
    ->Args({1080, 1920, 3})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korrin_test::RunOffscreenBenchmarks(argc, argv); }
