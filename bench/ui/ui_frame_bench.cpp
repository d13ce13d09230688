// Interface cost per frame, headless (layout, hit testing, events, quads; no GL): a HUD of 30
// labels, 60 images and a button at 1080 x 1920. Side by side with the same HUD whose labels all
// change text every frame, which is the limit the layout cache saves us from; the ratio is printed
// as a counter. Also counts heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "korrin/core/input.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/alloc_counter.hpp"

using namespace korrin;

namespace {

// Monospace metrics: the bench measures our code, not the font rasteriser.
class BenchFont final : public FontFace {
 public:
  bool Glyph(uint32_t, int px, GlyphBox& out) override {
    float s = static_cast<float>(px);
    out = GlyphBox{{0, -0.2f * s}, {0.5f * s, 0.8f * s}, {0, 0}, {1, 1}, 0.55f * s};
    return true;
  }
  float Kerning(uint32_t, uint32_t, int) override { return 0; }
  float LineHeight(int px) override { return 1.2f * static_cast<float>(px); }
  float Ascent(int px) override { return 0.8f * static_cast<float>(px); }
  float Descent(int px) override { return -0.2f * static_cast<float>(px); }
  const Texture* Atlas(int) override { return nullptr; }
};

class Counter : public Component {
 public:
  std::vector<Label*> labels;
  bool everyFrame = false;
  int frame = 0;
  void OnUpdate() override {
    ++frame;
    const int value = everyFrame ? frame : frame / 30;  // a score that changes now and then
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetTextFormat("Score %d / %zu", value, i);
  }
};

void RunHud(benchmark::State& state, bool everyFrame) {
  Screen::SetSize(1080, 1920);
  BenchFont font;
  ScriptedInput input;
  Engine engine;
  engine.SetInputBackend(&input);
  Canvas* canvas = Canvas::Create("HUD");
  auto* counter = canvas->sceneObject().AddComponent<Counter>();
  counter->everyFrame = everyFrame;
  for (int i = 0; i < 60; ++i) {
    SceneObject* o = CreateUiObject("Img", &canvas->transform());
    auto* rt = RectTransform::Of(*o);
    rt->SetSizeDelta({120, 40});
    rt->SetAnchoredPosition({static_cast<float>(i % 6) * 150 - 400, static_cast<float>(i / 6) * 60 - 300});
    auto* img = o->AddComponent<Image>();
    img->cornerRadius = (i % 2) ? 10.0f : 0.0f;
    if (i % 3 == 0) {
      img->type = ImageType::Filled;
      img->SetFillAmount(0.6f);
    }
  }
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = CreateUiObject("Label", &canvas->transform());
    auto* rt = RectTransform::Of(*o);
    rt->SetSizeDelta({500, 60});
    rt->SetAnchoredPosition({static_cast<float>(i % 2) * 520 - 260, static_cast<float>(i / 2) * 70 + 300});
    auto* l = o->AddComponent<Label>();
    l->font = &font;
    l->fontSize = 40;
    counter->labels.push_back(l);
  }
  SceneObject* b = CreateUiObject("Button", &canvas->transform());
  RectTransform::Of(*b)->SetSizeDelta({300, 120});
  b->AddComponent<Image>();
  b->AddComponent<Button>();
  input.SetPointer({540, 960}, false);

  std::vector<UiQuad> quads;
  quads.reserve(4096);
  for (int i = 0; i < 60; ++i) {
    engine.Step(1.0 / 60);
    quads.clear();
    UiSystem::Get().BuildQuads(quads);
  }
  long allocs = korrin_test::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    quads.clear();
    UiSystem::Get().BuildQuads(quads);
    benchmark::DoNotOptimize(quads.data());
    ++frames;
  }
  allocs = korrin_test::AllocationCount() - allocs;  // before the counters below allocate their entries
  state.counters["quads"] = static_cast<double>(quads.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
  Screen::Reset();
}

double gCachedNs = 0;

void BM_HudFrame(benchmark::State& state) {
  auto t0 = std::chrono::steady_clock::now();
  RunHud(state, false);
  gCachedNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
              static_cast<double>(state.iterations());
}

// The limit: every label lays out again every frame.
void BM_HudFrameAllTextChanging(benchmark::State& state) {
  auto t0 = std::chrono::steady_clock::now();
  RunHud(state, true);
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
              static_cast<double>(state.iterations());
  if (gCachedNs > 0) state.counters["cached_vs_changing"] = gCachedNs / ns;
}

BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrameAllTextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
