/*
 * Checks how a push on the joystick becomes movement over the ground. The two ground axes are
 * first worked out from a camera's forward vector alone; then a scene with a pitched camera, a
 * stick and a target is built, the pointer is pressed at an offset from the ring's centre, and the
 * target's position is read after some steps.
 */
#include <gtest/gtest.h>

#include "game/JoystickInput.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {
void ExpectVec(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
}  // namespace

TEST(JoystickGroundAxes, FollowTheCameraPitch) {
  struct Case {
    Vec3 forward, g, s;
  };
  const float h = 0.70710678f;
  for (Case c : {Case{{0, -h, h}, {0, 0, 1}, {1, 0, 0}},    // looking down: s is the right on the ground
                 Case{{0, h, h}, {0, 0, 1}, {-1, 0, 0}},    // looking up: the left
                 Case{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}},     // level: no sideways axis
                 Case{{0, -1, 0}, {0, 0, 0}, {0, 0, 0}}}) {  // straight down: nothing
    Vec3 g, s;
    JoystickInput::GroundAxes(c.forward, g, s);
    ExpectVec(g, c.g, 1e-5f);
    ExpectVec(s, c.s, 1e-5f);
  }
}

// 1080 x 1920 screen, canvas scale 1; the joystick's ring (radius 150) is centred at (540, 360).
class JoystickInputTest : public korrin_test::EngineTest {
 protected:
  JoystickInputTest() { Screen::SetSize(1080, 1920); }
  ~JoystickInputTest() override { Screen::Reset(); }

  void Build(Vec3 cameraEuler) {
    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<Camera>();
    camObj->transform().SetRotation(Quat::Euler(cameraEuler));
    Canvas* canvas = Canvas::Create("Canvas");
    // The canvas middle (540, 960) moved by -600 gives the ring's centre (540, 360), the point
    // Hold measures from.
    stick = Joystick::Create(canvas->transform(), {0, -600}, {600, 600}, 150);
    stick->deadZone = 0;
    target = &SceneObject::Create("target")->transform();
    // The stick is not handed over here: the mover has to find it by itself, which the first scene
    // test checks.
    mover = stick->sceneObject().AddComponentWith<JoystickInput>([&](JoystickInput& j) {
      j.target = target;
      j.moveSpeed = 2;
    });
    Step();
  }
  void Hold(Vec2 offset) { input.SetPointer(Vec2{540, 360} + offset, true); }

  Joystick* stick = nullptr;
  Transform* target = nullptr;
  JoystickInput* mover = nullptr;
};

TEST_F(JoystickInputTest, FullRightOnAPitchedCameraMovesAlongItsGroundRight) {
  Build({45, 0, 0});  // pitched 45 degrees down, looking along +z
  EXPECT_EQ(mover->joystick.get(), stick);
  Hold({300, 0});
  Step();  // the stick reads the press
  const Vec3 before = target->position();
  // The press is 300 out on a ring of 150, so the push counts as full and no more: 1 x 2 units a
  // second for one second is 2 along x.
  Step(50);  // one second
  ExpectVec(target->position() - before, {2, 0, 0}, 1e-3f);
}

TEST_F(JoystickInputTest, CameraStraightDownMovesNothing) {
  Build({90, 0, 0});
  Hold({0, 300});
  Step(20);
  ExpectVec(target->position(), {0, 0, 0}, 1e-6f);
}
