// Steady frames of the input components allocate nothing.
#include <gtest/gtest.h>

#include "korrin_test/alloc_expect.hpp"
#include "input/CheckFirstInput.hpp"
#include "input/CheckResetScene.hpp"
#include "input/Direction.hpp"
#include "input/Drag.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

// Reads every value the game reads each frame.
class Reader : public korrin::Component {
 public:
  float sink = 0;
  void OnUpdate() override {
    sink += GameInput::Drag::GetX({-3, 3}) + GameInput::Drag::GetY({0, 1});
    sink += GameInput::Direction::x() + GameInput::Direction::y();
  }
};

using InputAllocations = korrin_test::EngineTest;

TEST_F(InputAllocations, SteadyFramesAllocateNothing) {
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  korrin::Joystick* stick = korrin::Joystick::Create(canvas->transform(), {0, -600}, {600, 600}, 150);
  stick->sceneObject().AddComponent<GameInput::Direction>();
  korrin::SceneObject::Create("checks")->AddComponent<CheckResetScene>();
  korrin::SceneObject::Create("checks")->AddComponent<CheckFirstInput>();
  Reader* reader = korrin::SceneObject::Create("reader")->AddComponent<Reader>();
  input.SetAxis("Shoulder", 0.5f);
  input.SetPointer({540, 360}, false);
  Step(10);  // warm up: the on-demand Drag exists, the first input has happened

  korrin_test::AllocationWindow window;
  for (int i = 0; i < 100; ++i) {
    // Alternate drags across the joystick with released frames driven by the shoulder axis.
    input.SetPointer({540.0f + static_cast<float>(i % 7) * 20.0f, 360}, (i / 10) % 2 == 0);
    Step();
  }
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_NE(reader->sink, 0.0f);
}

}  // namespace
