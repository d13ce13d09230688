// The packages' per-frame work allocates nothing in steady state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/deformers/deformable.hpp"
#include "korrin/deformers/kinds.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/ui_system.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

class PackageAllocations : public korrin_test::EngineTest {
 protected:
  // Runs `perFrame` before each of `frames` frames after `warmup` frames, and returns the verdict
  // on the allocations made during the measured frames.
  template <class F>
  ::testing::AssertionResult Measure(F&& perFrame, int warmup = 30, int frames = 200) {
    for (int i = 0; i < warmup; ++i) {
      perFrame(i);
      Step();
    }
    korrin_test::AllocationWindow window;
    for (int i = 0; i < frames; ++i) {
      perFrame(warmup + i);
      Step();
    }
    return korrin_test::NothingAllocated(window);
  }
};

// Spawns a few copies a frame and returns each half a second later.
struct Spawner : Component {
  ObjectPool* pool = nullptr;
  void OnUpdate() override {
    for (int i = 0; i < 2; ++i)
      if (SceneObject* o = pool->Spawn({float(i), 0, 0}, Quat::identity())) pool->Despawn(o, 0.5);
  }
};

}  // namespace

TEST_F(PackageAllocations, PoolSpawnAndDelayedDespawn) {
  SceneObject* tmpl = engine.CreateTemplate("spark");
  SceneObject::CreateChild(tmpl->transform(), "glow");
  ObjectPool* pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
  pool->SetTemplate(tmpl);
  SceneObject::Create("spawner")->AddComponent<Spawner>()->pool = pool;
  // Warm-up covers a full delay, so every copy the pool will need exists when measuring starts.
  const auto allocations = Measure([](int) {}, 60);
  EXPECT_TRUE(allocations);
  EXPECT_LE(pool->totalCount(), 2 * 27);  // two spawns per frame for the 25 frames of the delay
}

// Copies made during a rush are all out at once, so the pool never held them stored together; when
// every copy comes back in one frame, at once or after a delay, taking them in allocates nothing.
TEST_F(PackageAllocations, PoolTakingBackEveryCopyOfARushAtOnce) {
  for (const double delay : {0.0, 0.25}) {
    SCOPED_TRACE(delay);
    SceneObject* tmpl = engine.CreateTemplate("spark");
    ObjectPool* pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
    pool->SetTemplate(tmpl);
    Step();
    std::vector<SceneObject*> out;
    for (int i = 0; i < 40; ++i) out.push_back(pool->Spawn({float(i), 0, 0}, Quat::identity()));
    Step();
    korrin_test::AllocationWindow window;
    for (SceneObject* o : out) pool->Despawn(o, delay);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(korrin_test::NothingAllocated(window));
    EXPECT_EQ(pool->storedCount(), 40);
    EXPECT_EQ(pool->totalCount(), 40);
  }
}

TEST_F(PackageAllocations, CameraRigWithImpulses) {
  SceneObject* target = SceneObject::Create("target");
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->AddComponent<CameraBrain>()->blendTime = 0.3f;
  VirtualCamera* a = SceneObject::Create("a")->AddComponent<VirtualCamera>();
  a->follow = &target->transform();
  a->lookAt = &target->transform();
  a->sceneObject().AddComponent<FramingTransposer>()->damping = 0.2f;
  a->sceneObject().AddComponent<ImpulseListener>();
  VirtualCamera* b = SceneObject::Create("b")->AddComponent<VirtualCamera>();
  b->follow = &target->transform();
  b->followOffset = {0, 4, -6};
  ImpulseSource* src = SceneObject::Create("shake")->AddComponent<ImpulseSource>();
  src->ApplyPreset(ImpulsePreset::Heavy);
  const auto allocations = Measure([&](int i) {
    target->transform().SetPosition({std::sin(i * 0.1f) * 3, 0, float(i % 50)});
    if (i % 10 == 0) src->GenerateImpulse();
    if (i % 60 == 0) b->SetPriority(b->priority() == 5 ? 20 : 5);  // switches and blends
  });
  EXPECT_TRUE(allocations);
}

TEST_F(PackageAllocations, DeformerOnAMeshRenderer) {
  Mesh* sphere = engine.CreateAsset<Mesh>(Mesh::Builtin(PrimitiveType::Sphere));
  SceneObject* o = SceneObject::Create("blob");
  o->AddComponent<MeshRenderer>(*sphere);
  Deformable* d = o->AddComponent<Deformable>();
  auto* sine = o->AddComponent<SineDeformer>();
  sine->SetAmplitude(0.1f);
  sine->SetSpeed(4);
  auto* twist = SceneObject::Create("axis")->AddComponent<TwistDeformer>();
  d->AddDeformer(sine);
  d->AddDeformer(twist);
  const auto allocations = Measure([&](int i) { twist->SetEndAngle(float(i % 90)); });
  EXPECT_TRUE(allocations);
  EXPECT_GT(d->updateCount(), 200u);
}

TEST_F(PackageAllocations, ShapesRebuiltEveryFrame) {
  Disc* ring = SceneObject::Create("ring")->AddComponent<Disc>();
  ring->SetType(DiscType::Ring);
  ring->SetDash({true, 0.2f, 0.1f});
  Rectangle* rect = SceneObject::Create("rect")->AddComponent<Rectangle>();
  rect->SetCornerRadius(0.2f);
  rect->SetGradient(true);
  Line* line = SceneObject::Create("line")->AddComponent<Line>();
  const auto allocations = Measure([&](int i) {
    ring->SetThickness(0.1f + 0.01f * float(i % 5));
    ring->SetDashOffset(float(i) * 0.02f);  // crawling dashes: the piece count varies a little
    rect->SetWidth(1.0f + 0.1f * float(i % 7));
    line->SetEnd({2.0f + float(i % 3), 0, 0});
    ring->mesh();
    rect->mesh();
    line->mesh();
  });
  EXPECT_TRUE(allocations);
}

TEST_F(PackageAllocations, JoystickDragAndProceduralImages) {
  Screen::SetSize(1080, 1920);
  Canvas* canvas = Canvas::Create("Canvas");
  Joystick* stick = Joystick::Create(canvas->transform(), {0, -600}, {600, 600}, 150, JoystickMode::Dynamic);
  ProceduralImageFull* star = CreateUiObject("star", &canvas->transform())->AddComponent<ProceduralImageFull>();
  star->SetDrawShape(DrawShape::NStarPolygon);
  GradientEffect g;
  g.enabled = true;
  star->SetGradientEffect(g);
  ProceduralImage* ring = CreateUiObject("ring", &canvas->transform())->AddComponent<ProceduralImage>();
  ring->SetDrawShape(DrawShape::Circle);
  std::vector<UiQuad> quads;
  quads.reserve(64);
  int pressedFrames = 0;
  const auto allocations = Measure([&](int i) {
    pressedFrames += stick->pressed();
    const float a = float(i) * 0.2f;
    input.SetPointer({540 + std::cos(a) * 200, 360 + std::sin(a) * 200}, (i / 40) % 2 == 0);
    ring->SetStrokeWidth(float(i % 10));
    star->SetShapeRotation(float(i));
    quads.clear();
    UiSystem::Get().BuildQuads(quads);
  });
  EXPECT_TRUE(allocations);
  EXPECT_GT(pressedFrames, 100);  // it really was dragged round
  Screen::Reset();
}
