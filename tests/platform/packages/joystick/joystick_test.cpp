// On-screen joystick driven by scripted drags.
#include "korrin/joystick/joystick.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "korrin/core/screen.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// 1080 x 1920 screen, canvas scale 1: canvas units are pixels. The joystick's area is 600 x 600
// centred at (540, 360); its ring has a radius of 150.
class JoystickTest : public korrin_test::EngineTest {
 protected:
  JoystickTest() { Screen::SetSize(1080, 1920); }
  ~JoystickTest() override { Screen::Reset(); }
  void SetUp() override {
    canvas = Canvas::Create("Canvas");
    stick = Joystick::Create(canvas->transform(), {0, -600}, {600, 600}, 150);
    Step();
  }
  // Drives the pointer for one frame.
  void Pointer(Vec2 offsetFromCentre, bool held) {
    input.SetPointer(kCentre + offsetFromCentre, held);
    Step();
  }
  Vec2 RingCentre() const { return ToVec2(stick->background->position()); }
  Vec2 HandleCentre() const { return ToVec2(stick->handle->position()); }

  static constexpr Vec2 kCentre{540, 360};
  Canvas* canvas = nullptr;
  Joystick* stick = nullptr;
};

float Rescaled(float m, float dz) { return (m - dz) / (1 - dz); }

}  // namespace

TEST_F(JoystickTest, FixedStickReadsTheDragAgainstItsRadius) {
  Pointer({75, 0}, true);  // half way to the rim
  EXPECT_TRUE(stick->pressed());
  EXPECT_NEAR(stick->rawInput().x, 0.5f, 1e-4f);
  EXPECT_NEAR(stick->horizontal(), Rescaled(0.5f, 0.1f), 1e-4f);
  EXPECT_NEAR(stick->vertical(), 0, 1e-6f);
  EXPECT_NEAR(HandleCentre().x, kCentre.x + 75, 1e-2f);

  Pointer({0, -300}, true);  // beyond the rim: full deflection down
  EXPECT_NEAR(stick->vertical(), -1, 1e-5f);
  EXPECT_NEAR(stick->horizontal(), 0, 1e-5f);
  EXPECT_NEAR(HandleCentre().y, kCentre.y - 150, 1e-2f);

  Pointer({300, 300}, true);  // diagonal: stays on the unit circle
  EXPECT_NEAR(stick->horizontal(), std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(stick->vertical(), std::sqrt(0.5f), 1e-4f);
  EXPECT_TRUE(RingCentre() == kCentre);  // a fixed ring never moves

  Pointer({300, 300}, false);
  EXPECT_FALSE(stick->pressed());
  EXPECT_EQ(stick->direction(), Vec2::zero());
  EXPECT_NEAR(HandleCentre().x, kCentre.x, 1e-2f);
}

TEST_F(JoystickTest, DeadZoneReadsZero) {
  stick->deadZone = 0.2f;
  Pointer({20, 10}, true);  // about 0.15 of the radius
  EXPECT_EQ(stick->direction(), Vec2::zero());
  EXPECT_GT(stick->rawInput().Magnitude(), 0.1f);
  Pointer({150, 0}, true);
  EXPECT_NEAR(stick->horizontal(), 1, 1e-5f);
}

TEST_F(JoystickTest, AxisLockKeepsOneDirection) {
  stick->axis = JoystickAxis::Horizontal;
  stick->deadZone = 0;
  Pointer({75, 75}, true);
  EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-4f);
  EXPECT_EQ(stick->vertical(), 0.0f);
}

TEST_F(JoystickTest, PressOutsideTheAreaIsIgnored) {
  Pointer({400, 0}, true);  // the area reaches 300 to each side
  EXPECT_FALSE(stick->pressed());
  Pointer({100, 0}, true);  // sliding in while held is not a press
  EXPECT_FALSE(stick->pressed());
  EXPECT_EQ(stick->direction(), Vec2::zero());
}

TEST_F(JoystickTest, FloatingRingJumpsToThePressInsideTheAreaAndReturns) {
  stick->mode = JoystickMode::Floating;
  Pointer({100, -50}, true);
  EXPECT_TRUE((RingCentre() == kCentre + Vec2{100, -50}));
  EXPECT_EQ(stick->direction(), Vec2::zero());  // the press is the new centre
  Pointer({100 + 150, -50}, true);
  EXPECT_NEAR(stick->horizontal(), 1, 1e-5f);

  Pointer({0, 0}, false);
  EXPECT_TRUE(RingCentre() == kCentre);
  // Near the area's edge the ring stays inside: centre at most 300 - 150 from the middle.
  Pointer({280, 290}, true);
  EXPECT_TRUE((RingCentre() == kCentre + Vec2{150, 150}));
  EXPECT_GT(stick->horizontal(), 0.5f);
  EXPECT_GT(stick->vertical(), 0.5f);
}

TEST_F(JoystickTest, DynamicRingFollowsBeyondTheRim) {
  stick->mode = JoystickMode::Dynamic;
  Pointer({0, 0}, true);
  Pointer({450, 0}, true);
  EXPECT_NEAR(stick->horizontal(), 1, 1e-5f);
  EXPECT_NEAR(RingCentre().x, kCentre.x + 300, 1e-2f);  // the pointer sits on the rim
  Pointer({450, 0}, false);
  EXPECT_TRUE(RingCentre() == kCentre);
}

TEST_F(JoystickTest, DisablingLetsGo) {
  Pointer({75, 0}, true);
  stick->SetEnabled(false);
  EXPECT_EQ(stick->direction(), Vec2::zero());
  EXPECT_FALSE(stick->pressed());
}
