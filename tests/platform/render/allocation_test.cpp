// Steady-state frames of a rendered scene allocate nothing: blocks with their own materials,
// a line, particles, a post volume and text through the overlay batch.
// Its own executable: it replaces the allocation functions to count. The GL driver's own
// allocations (Mesa allocates while it draws) are told apart and left out of the verdict.
#include <gtest/gtest.h>

#include <string>

#include "gl_fixture.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/alloc_expect.hpp"

using namespace korrin;

namespace {

using RenderAllocationTest = korrin_render_test::GlTest;

TEST_F(RenderAllocationTest, SteadyFramesAllocateNothing) {
  SceneObject* cam = SceneObject::Create("Camera");
  cam->transform().SetPosition({0, 10, -8});
  cam->transform().LookAt({0, 0, 3});
  cam->AddComponent<Camera>();
  SceneObject::Create("Sun")->AddComponent<Light>();
  Material* block = engine.CreateAsset<Material>();
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = SceneObject::Create("Block");
    o->transform().SetPosition({static_cast<float>(i % 8) - 4, 0.5f, static_cast<float>(i / 8)});
    o->AddComponent<MeshRenderer>(PrimitiveType::Cube, block)->material().SetColor(Color::HSVToRGB(i / 40.0f, 0.5f, 1));
  }
  auto* line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
  const Vec3 pts[] = {{0, 0.1f, -2}, {2, 0.1f, 3}, {-1, 0.1f, 6}};
  line->SetPositions(pts);
  line->dashLength = 0.2f;
  line->gapLength = 0.1f;
  auto* sparks = SceneObject::Create("Sparks")->AddComponent<ParticleEmitter>();
  sparks->looping = true;
  sparks->rateOverTime = 60.0f;
  sparks->bursts = {{0.0f, 20, 0, 0.25f}};
  auto* volume = SceneObject::Create("Volume")->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.5f;
  volume->settings.saturation = -20.0f;
  rs->AddOverlayPass(0, [](OverlayBatch& b) {
    Font& f = Font::Default();
    GlyphQuad g;
    float pen = 10;
    for (char c : std::string_view("Score 1234")) {
      f.Glyph(static_cast<uint8_t>(c), 24, g);
      OverlayQuad q = OverlayQuad::FromRect({pen + g.min.x, 100 + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y},
                                            Color::white(), &f.Atlas(24));
      q.mode = OverlayMode::Glyph;
      b.Add(q);
      pen += g.advance;
    }
  });
  Step(60);  // warm: uploads, pools, atlases
  korrin_test::AllocationWindow window;
  Step(60);
  EXPECT_TRUE(korrin_test::NothingAllocatedButByDriver(window));
  // The driver's share, for the record (it depends on the GL implementation, not on this code).
  const korrin_test::AllocationCounts counted = window.counted();
  RecordProperty("driver_allocations_per_frame", std::to_string(counted.driver / 60));
  EXPECT_GT(sparks->particleCount(), 0);
}

}  // namespace
