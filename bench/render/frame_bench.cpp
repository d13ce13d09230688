// One game-like frame on llvmpipe, offscreen: 100 lit blocks with their own colours, a ground, a
// ball, an aim line, 2 particle effects and 30 text labels laid out through the font and the
// overlay batch, against the frame budget of 8 ms. Reports the ratio to the limit, the draw
// calls and the heap allocations per steady-state frame (the goal: none). A frame is timed alone
// (its latency: step, submission, rasterisation) and back to back with the next, as the game runs
// them.
//
// llvmpipe runs on LP_NUM_THREADS threads; unless set, this benchmark uses 2, the machine the
// budget is for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/alloc_counter.hpp"
#include "korrin_test/timed_frames.hpp"

using namespace korrin;

namespace {

constexpr double kLimitMs = 8.0;

struct Scene {
  Engine engine;
  RenderSystem* rs = nullptr;
  char labels[30][32] = {};

  Scene(int width, int height, bool post) {
    Random::Seed(4242);
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    if (post) {
      auto* volume = SceneObject::Create("Volume")->AddComponent<PostProcessVolume>();
      volume->settings.vignetteIntensity = 0.4f;
      volume->settings.saturation = 10.0f;
      volume->weight = 0.8f;
    }

    SceneObject* cam = SceneObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 16, -9});
    cam->transform().LookAt({0, 0, 4});
    cam->AddComponent<Camera>()->fieldOfView = 55.0f;
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform().SetEulerAngles({55, -30, 0});
    sun->AddComponent<Light>();

    Material* ground = engine.CreateAsset<Material>(nullptr, "Ground");
    ground->SetColor(Color{0.85f, 0.82f, 0.76f, 1});
    SceneObject* g = SceneObject::Create("Ground");
    g->transform().SetLocalScale({1.2f, 1, 2});
    g->AddComponent<MeshRenderer>(PrimitiveType::Plane, ground)->castShadows = false;

    Material* block = engine.CreateAsset<Material>(nullptr, "Block");
    for (int i = 0; i < 100; ++i) {
      SceneObject* o = SceneObject::Create("Block");
      o->transform().SetPosition({static_cast<float>(i % 10) - 4.5f, 0.45f, static_cast<float>(i / 10)});
      o->transform().SetLocalScale({0.9f, 0.9f, 0.9f});
      auto* r = o->AddComponent<MeshRenderer>(PrimitiveType::Cube, block);
      r->material().SetColor(Color::HSVToRGB(static_cast<float>(i) / 100.0f, 0.6f, 0.95f));
    }
    Material* ballMat = engine.CreateAsset<Material>(nullptr, "Ball");
    ballMat->SetColor(Color::white());
    ballMat->SetColor("_EmissionColor", Color{0.2f, 0.2f, 0.1f, 1});
    SceneObject* ball = SceneObject::Create("Ball");
    ball->transform().SetPosition({0, 0.4f, -3});
    ball->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
    ball->AddComponent<MeshRenderer>(PrimitiveType::Sphere, ballMat);

    auto* line = SceneObject::Create("Aim")->AddComponent<LineRenderer>();
    const Vec3 pts[] = {{0, 0.05f, -3}, {2, 0.05f, 2}, {-1, 0.05f, 8}, {1, 0.05f, 10}};
    line->SetPositions(pts);
    line->SetWidth(0.15f);
    line->alignment = LineAlignment::Normal;
    line->dashLength = 0.3f;
    line->gapLength = 0.2f;

    auto* trail = SceneObject::Create("Trail")->AddComponent<ParticleEmitter>();
    trail->transform().SetPosition({0, 0.4f, -3});
    trail->looping = true;
    trail->rateOverTime = 80.0f;
    trail->startLifetime = 0.8f;
    trail->startSpeed = {0.2f, 0.8f};
    trail->startSize = {0.15f, 0.3f};
    trail->additive = true;
    trail->sizeOverLifetime = FloatCurve(1.0f, 0.0f);
    auto* confetti = SceneObject::Create("Confetti")->AddComponent<ParticleEmitter>();
    confetti->transform().SetPosition({1, 1, 5});
    confetti->transform().SetEulerAngles({-90, 0, 0});
    confetti->looping = true;
    confetti->duration = 0.5f;
    confetti->rateOverTime = 0.0f;
    confetti->bursts = {{0.0f, 60}};
    confetti->startLifetime = 1.2f;
    confetti->startSpeed = {3.0f, 6.0f};
    confetti->gravityModifier = 1.0f;
    confetti->startColor = Color::red();
    confetti->startColorMax = Color::yellow();

    for (int i = 0; i < 30; ++i) std::snprintf(labels[i], sizeof labels[i], i % 3 ? "-%d" : "Score %d", 1000 + i * 37);
    rs->AddOverlayPass(0, [this](OverlayBatch& batch) { DrawLabels(batch); });
  }

  // Thirty labels, laid out on the baseline with kerning and each glyph snapped to whole pixels,
  // as the interface's text label does for unrotated text.
  void DrawLabels(OverlayBatch& batch) {
    Font& font = Font::Default(true);
    const int size = 44;
    const Texture& atlas = font.Atlas(size);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (int i = 0; i < 30; ++i) {
      const std::string_view text = labels[i];
      const float x = 40.0f + static_cast<float>(i % 3) * (w - 80.0f) / 3.0f;
      const float y = h - 120.0f - static_cast<float>(i / 3) * (h - 200.0f) / 10.0f;
      float pen = x;
      uint32_t prev = 0;
      size_t k = 0;
      GlyphQuad g;
      while (k < text.size()) {
        const uint32_t cp = NextCodepoint(text, k);
        if (prev) pen += font.Kerning(prev, cp, size);
        font.Glyph(cp, size, g);
        OverlayQuad q;
        const float x0 = std::round(pen + g.min.x), y0 = std::round(y + g.min.y);
        const float x1 = x0 + (g.max.x - g.min.x), y1 = y0 + (g.max.y - g.min.y);
        q.corners[0] = {x0, y0};
        q.corners[1] = {x0, y1};
        q.corners[2] = {x1, y1};
        q.corners[3] = {x1, y0};
        q.uv[0] = g.uvMin;
        q.uv[1] = {g.uvMin.x, g.uvMax.y};
        q.uv[2] = g.uvMax;
        q.uv[3] = {g.uvMax.x, g.uvMin.y};
        q.texture = &atlas;
        q.mode = OverlayMode::Glyph;
        q.color = i % 3 ? Color{1, 0.35f, 0.3f, 1} : Color::white();
        batch.Add(q);
        pen += g.advance;
        prev = cp;
      }
    }
  }
};

// Frames as the game's loop runs them: one step after the other, with no wait for the rasteriser
// but the renderer's own (it keeps at most two frames queued), so a frame's rasterisation overlaps
// the next frame's update and submission. Milliseconds per frame over `frames` frames, up to the
// last one finished.
double BackToBackMs(Engine& engine, RenderSystem& rs, int frames) {
  rs.Finish();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) engine.Step(1.0 / 60.0);
  rs.Finish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_Frame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<Scene> scene = korrin_test::BuildOrSkip<Scene>(state, width, height, state.range(2) != 0);
  if (!scene) return;
  // frame_ms: one frame from the step's start until the rasteriser has finished it, alone.
  const korrin_test::TimedFrames t = korrin_test::TimeFrames(state, scene->engine, *scene->rs, 30);
  const FrameStats& st = scene->rs->stats();
  t.Report(state, st, kLimitMs);
  // The same frames back to back, as many as were timed one by one.
  const double backToBack = BackToBackMs(scene->engine, *scene->rs, static_cast<int>(t.frames));
  state.counters["back_to_back_ms"] = backToBack;
  state.counters["back_to_back_ratio_to_limit"] = backToBack / kLimitMs;
  state.counters["scene_calls"] = st.sceneDrawCalls;
  state.counters["instances"] = st.instances;
}

// Arguments: width, height and whether a post-processing volume is active.
BENCHMARK(BM_Frame)
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({540, 960, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korrin_test::RunOffscreenBenchmarks(argc, argv); }
