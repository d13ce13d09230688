// Steady frames of a scene with world-space labels allocate nothing: blocks hopping and
// tumbling with their numbers on their top faces, the numbers set every frame, a billboard.
// Its own executable: it replaces the global allocator to count.
#include <gtest/gtest.h>

#include <cmath>

#include "korrin/render/render.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "ui_gl_support.hpp"
#include "ui_test_support.hpp"

using namespace korrin;

namespace {

class Hopper : public Component {
 public:
  Label* label = nullptr;
  float phase = 0;
  bool tumble = false;
  Vec3 home;
  void OnUpdate() override {
    const float t = static_cast<float>(Time::time()) + phase;
    transform().SetPosition(home + Vec3{0, 0.25f * (1.0f + std::sin(t * 4.0f)), 0});
    if (tumble) transform().SetEulerAngles({-40.0f * t, 10.0f, 0});
    label->SetInteger(static_cast<long long>(phase * 10) % 9 + 1);
  }
};

class WorldLabelAllocations : public korrin_test::UiTest {};

TEST_F(WorldLabelAllocations, SteadyFramesAllocateNothing) {
  Screen::SetSize(540, 960);
  std::string why;
  if (!korrin_test::OpenOffscreen(engine, 540, 960, why)) KORRIN_NO_GL_CONTEXT(why);
  SceneObject* cam = SceneObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 12, -6});
  cam->transform().LookAt(Vec3{0, 0, 5});
  cam->AddComponent<Camera>();
  SceneObject::Create("Sun")->AddComponent<Light>();
  Material* body = engine.CreateAsset<Material>(&Shader::Lit());
  for (int i = 0; i < 40; ++i) {
    SceneObject* block = SceneObject::Create("Block");
    block->AddComponent<MeshRenderer>(PrimitiveType::Cube, body);
    Canvas* face = Canvas::CreateWorldSpace("Health", &block->transform(), {100, 100}, 0.01f);
    face->transform().SetLocalPosition({0, 0.5f, 0});
    face->transform().SetLocalEulerAngles({90, 0, 0});
    face->faceCamera = i == 7;
    auto* label = face->sceneObject().AddComponent<RichLabel>();
    label->fontSize = 60;
    label->bold = true;
    label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    auto* hop = block->AddComponent<Hopper>();
    hop->label = label;
    hop->phase = static_cast<float>(i) * 0.37f;
    hop->tumble = i % 10 == 3;
    hop->home = {static_cast<float>(i % 8) - 3.5f, 0.5f, static_cast<float>(i / 8) * 1.2f + 2};
  }
  Step(120);  // warm: uploads, atlases of every size the hops and tumbles show
  korrin_test::AllocationWindow window;
  Step(60);
  EXPECT_TRUE(korrin_test::NothingAllocatedButByDriver(window));
  EXPECT_GT(RenderSystem::Get()->stats().instances, 40);
}

}  // namespace
