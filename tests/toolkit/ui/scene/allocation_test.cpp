// Once warm, frames of scene labels over moving objects (through a camera shake) and of the touch
// hint being pressed, dragged and released allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "pointer_fixture.hpp"
#include "scene_fixture.hpp"

namespace {

using korrin::Vec2;
using korrin::Vec3;

class SceneAllocations : public korrin_test::EngineTest {
 protected:
  ~SceneAllocations() override { korrin::Screen::Reset(); }
};

TEST_F(SceneAllocations, LabelsAndPointerHintAllocateNothingOnceWarm) {
  scene_test::LabelScene labels;
  labels.Build(engine);
  scene_test::PointerScene pointer;
  pointer.Build();
  std::vector<SceneLabelAgent*> agents;
  for (int i = 0; i < 6; ++i)
    agents.push_back(scene_test::LabelScene::Agent("agent", {static_cast<float>(i) - 2.5f, 0, 6}));

  int frame = 0;
  // One second of motion: agents sweep (one passing behind the camera and back), the shake
  // restarts, the pointer taps, drags and is released.
  auto second = [&] {
    for (int i = 0; i < 60; ++i, ++frame) {
      const float t = static_cast<float>(frame) / 60.0f;
      for (size_t k = 0; k < agents.size(); ++k)
        agents[k]->transform().SetPosition({std::sin(t + static_cast<float>(k)) * 2.0f, 0.3f * static_cast<float>(k),
                                            k == 0 ? 6.0f * std::cos(t * 3.0f) : 6.0f});
      if (i == 0) ScreenShake::HeavyShake();
      const bool held = i < 5 || (i >= 10 && i < 40);
      input.SetPointer({200.0f + 10.0f * static_cast<float>(i), 600.0f + 5.0f * static_cast<float>(i)}, held);
      Step(1, 1.0 / 60);
    }
  };
  for (int warm = 0; warm < 3; ++warm) second();
  const korrin_test::AllocationWindow window;
  second();
  second();
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // The scene really did its work in the counted frames.
  EXPECT_TRUE(agents[1]->label->sceneObject().activeSelf());
  EXPECT_EQ(labels.manager->list.size(), agents.size());
}

}  // namespace
