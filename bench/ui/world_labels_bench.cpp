// Block numbers on llvmpipe, offscreen at 1080 x 1920: 70 hopping blocks whose numbers lie on their
// top faces as world-space labels, side by side with the peer they replace, screen-space labels
// moved every frame to the projected centre of each top face (drawn over everything, never
// hidden, never turned with the face). Reports frame and submit time, the world run's ratio to
// the peer, draw calls and heap allocations per steady-state frame (the goal: none).
//
// llvmpipe runs on LP_NUM_THREADS threads; unless set, this benchmark uses 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin/ui/world_space.hpp"
#include "korrin_test/alloc_counter.hpp"
#include "korrin_test/timed_frames.hpp"

using namespace korrin;

namespace {

constexpr int kBlocks = 70;

class Hop : public Component {
 public:
  Vec3 home;
  float phase = 0;
  Label* label = nullptr;  // screen-space peer: placed over the face every frame
  Camera* cam = nullptr;
  void OnUpdate() override {
    const float t = static_cast<float>(Time::time()) * 3.0f + phase;
    transform().SetPosition(home + Vec3{0, 0.2f * (1.0f + std::sin(t)), 0});
    if (!label) return;
    const Vec3 s = cam->WorldToScreenPoint(transform().TransformPoint({0, 0.5f, 0}));
    label->transform().SetPosition({s.x, s.y, 0});
  }
};

struct Scene {
  Engine engine;
  RenderSystem* rs = nullptr;

  Scene(bool world) {
    Screen::SetSize(1080, 1920);
    WindowSettings s;
    s.width = 1080;
    s.height = 1920;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    rs = &RenderSystem::Open(engine, s);
    SceneObject* camObj = SceneObject::Create("Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 15.5f, -5.5f});
    camObj->transform().LookAt({0, 0, 5.2f});
    Camera* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 52.0f;
    SceneObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, -25, 0});
    Material* body = engine.CreateAsset<Material>(&Shader::Lit());
    Canvas* screen = world ? nullptr : Canvas::Create("Numbers");
    for (int i = 0; i < kBlocks; ++i) {
      SceneObject* block = SceneObject::Create("Block");
      block->transform().SetLocalScale({0.85f, 0.85f, 0.85f});
      block->AddComponent<MeshRenderer>(PrimitiveType::Cube, body);
      auto* hop = block->AddComponent<Hop>();
      hop->home = {static_cast<float>(i % 7) - 3.0f, 0.45f, 4.0f + static_cast<float>(i / 7) * 1.0f};
      hop->phase = static_cast<float>(i) * 0.7f;
      Label* label = nullptr;
      if (world) {
        Canvas* face = Canvas::CreateWorldSpace("Health", &block->transform(), {100, 100}, 0.01f);
        face->transform().SetLocalPosition({0, 0.5f, 0});
        face->transform().SetLocalEulerAngles({90, 0, 0});
        label = face->sceneObject().AddComponent<RichLabel>();
      } else {
        SceneObject* o = CreateUiObject("Health", &screen->transform());
        RectTransform::Of(*o)->SetSizeDelta({200, 100});
        label = o->AddComponent<RichLabel>();
        hop->label = label;
        hop->cam = cam;
      }
      // The same pixels either way: the peer's text as large as the face's number shows.
      const Mat4 face = Mat4::TRS(hop->home, Quat::identity(), {0.85f, 0.85f, 0.85f}) *
                        Mat4::TRS({0, 0.5f, 0}, Quat::Euler(90, 0, 0), {0.01f, 0.01f, 0.01f});
      label->fontSize = world ? 64.0f
                              : 64.0f * ProjectedPixelsPerUnit(cam->viewProjectionMatrix(), cam->pixelRect(), face, {0, 0}) /
                                    screen->scaleFactor();
      label->bold = true;
      label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
      label->SetInteger(i % 9 + 1);
    }
  }
};

double gScreenMs = 0;

void RunFrames(benchmark::State& state, bool world) {
  std::unique_ptr<Scene> scene = korrin_test::BuildOrSkip<Scene>(state, world);
  if (!scene) return;
  const korrin_test::TimedFrames t = korrin_test::TimeFrames(state, scene->engine, *scene->rs, 60);
  const FrameStats& st = scene->rs->stats();
  const double frameMs = t.frameMs;
  state.counters["frame_ms"] = frameMs;
  state.counters["submit_ms"] = t.submitMs;
  state.counters["scene_calls"] = st.sceneDrawCalls;
  state.counters["overlay_calls"] = st.overlayDrawCalls;
  state.counters["allocs_per_frame"] = t.PerFrame(t.allocs.notDriver());
  if (world && gScreenMs > 0) state.counters["world_vs_screen"] = frameMs / gScreenMs;
  if (!world) gScreenMs = frameMs;
  Screen::Reset();
}

// The peer first, so the world run can report its ratio to it.
void BM_ScreenLabelsOverBlocks(benchmark::State& state) { RunFrames(state, false); }
void BM_WorldLabelsOnBlocks(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_ScreenLabelsOverBlocks)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLabelsOnBlocks)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korrin_test::RunOffscreenBenchmarks(argc, argv); }
