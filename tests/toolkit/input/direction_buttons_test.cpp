// Direction (joystick or named axes), Button edges, the first input and the back button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/TweenExt.hpp"
#include "input/Button.hpp"
#include "input/CheckFirstInput.hpp"
#include "input/CheckResetScene.hpp"
#include "input/Direction.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using GameInput::Button;
using GameInput::Direction;
using korrin::SceneObject;
using korrin::Vec2;

// 1080 x 1920 screen, canvas scale 1. The joystick's area is 600 x 600 centred at (540, 360), its
// ring has a radius of 150 and no dead zone.
class DirectionTest : public korrin_test::EngineTest {
 protected:
  // Screen size is global state, so the destructor puts it back for the tests that follow.
  DirectionTest() { korrin::Screen::SetSize(1080, 1920); }
  ~DirectionTest() override { korrin::Screen::Reset(); }

  korrin::Joystick* MakeStick() {
    korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
    // The offset is from the canvas centre: (540, 960) + (0, -600) = (540, 360), the point Deflect
    // measures from.
    korrin::Joystick* stick = korrin::Joystick::Create(canvas->transform(), {0, -600}, {600, 600}, 150);
    // Without a dead zone the reading is plain offset over radius, so 75 pixels of 150 gives 0.5.
    stick->deadZone = 0;
    return stick;
  }
  // Holds the pointer `offset` pixels from the joystick's centre for one frame. The pointer stays
  // held afterwards, so a later call drags the stick instead of pressing it again.
  void Deflect(Vec2 offset) {
    input.SetPointer(Vec2{540, 360} + offset, true);
    Step();
  }
};

TEST_F(DirectionTest, NamedAxesWithoutAJoystick) {
  SceneObject::Create("dir")->AddComponent<Direction>();
  Step();
  EXPECT_FALSE(Direction::hasVirtualJoystick);
  input.SetAxis("Horizontal", -0.5f);
  input.SetAxis("Vertical", 0.25f);
  Step();
  EXPECT_EQ(Direction::x(), -0.5f);
  EXPECT_EQ(Direction::y(), 0.25f);
  EXPECT_EQ(Direction::_horizontal, -0.5f);
  EXPECT_EQ(Direction::_vertical, 0.25f);
}

TEST_F(DirectionTest, JoystickWinsWhileDeflectedAxesOtherwise) {
  korrin::Joystick* stick = MakeStick();
  Direction* dir = stick->sceneObject().AddComponent<Direction>();  // found on its own object
  Step();
  EXPECT_TRUE(Direction::hasVirtualJoystick);
  EXPECT_EQ(dir->joystick.get(), stick);

  input.SetAxis("Horizontal", 1);
  input.SetAxis("Vertical", -1);
  Step();
  EXPECT_EQ(Direction::x(), 1.0f) << "a joystick at rest falls back to the axis";
  EXPECT_EQ(Direction::y(), -1.0f);

  // The fallback is decided per axis: x comes from the stick as 75 / 150 = 0.5, while y still
  // comes from Vertical.
  Deflect({75, 0});
  EXPECT_NEAR(Direction::x(), 0.5f, 1e-4f);
  EXPECT_EQ(Direction::y(), -1.0f) << "the stick's vertical is at rest";
  Deflect({0, 150});
  EXPECT_NEAR(Direction::y(), 1.0f, 1e-4f);
  EXPECT_EQ(Direction::x(), 1.0f);

  // Takes effect without a Step. The stick is still pushed fully up, yet y returns to the axis
  // value of -1.
  dir->SetEnabled(false);
  EXPECT_FALSE(Direction::hasVirtualJoystick);
  EXPECT_EQ(Direction::y(), -1.0f);
}

TEST_F(DirectionTest, JoystickFromTheFieldAndAGoneJoystickFallsBack) {
  korrin::Joystick* stick = MakeStick();
  // This object has no joystick of its own, so the field is filled in the setup callback, before
  // the component's first frame.
  SceneObject::Create("dir")->AddComponentWith<Direction>([&](Direction& d) { d.joystick = stick; });
  Step();
  EXPECT_TRUE(Direction::hasVirtualJoystick);
  Deflect({-150, 0});
  EXPECT_NEAR(Direction::x(), -1.0f, 1e-4f);
  // Destroys the joystick while Direction still refers to it; the next frame must read the named
  // axis and not the dead object.
  korrin::DestroyNow(&stick->sceneObject());
  input.SetAxis("Horizontal", 0.3f);
  Step();
  EXPECT_EQ(Direction::x(), 0.3f);
}

TEST_F(DirectionTest, NewerInstanceDestroysTheOlderAndKeepsItsJoystickFlag) {
  korrin::Joystick* stick = MakeStick();
  // A Ref and not a raw pointer, because the object is freed during the test and alive() must
  // still be callable.
  korrin::Ref<Direction> older = SceneObject::Create("old")->AddComponent<Direction>();
  Step();
  Direction* newer = stick->sceneObject().AddComponent<Direction>();
  EXPECT_EQ(Direction::instance.get(), newer);
  EXPECT_TRUE(older->markedForDestroy());
  Step();  // the older one is disabled and freed at the end of this frame
  EXPECT_FALSE(older.alive());
  EXPECT_TRUE(Direction::hasVirtualJoystick) << "the replaced instance's OnDisable must not clear the live flag";
  Deflect({75, 0});
  EXPECT_NEAR(Direction::x(), 0.5f, 1e-4f);
}

using ButtonTest = korrin_test::EngineTest;

TEST_F(ButtonTest, FireOnTheDownFrameConfirmOnTheUpFrame) {
  struct Frame {
    bool confirmHeld, escHeld;
    bool fire, confirm, esc;
  };
  // Confirm is held in frames 1 to 3 and Esc in 2 and 3. Fire is true in frame 1 alone; Confirm
  // and Esc become true in frame 4, the first with the buttons up, and drop in frame 5.
  const Frame frames[] = {
      {false, false, false, false, false}, {true, false, true, false, false},  {true, true, false, false, false},
      {true, true, false, false, false},   {false, false, false, true, true},  {false, false, false, false, false},
  };
  int i = 0;
  for (const Frame& f : frames) {
    input.SetButton(Button::ConfirmStr, f.confirmHeld);
    input.SetButton(Button::EscStr, f.escHeld);
    Step();
    EXPECT_EQ(Button::Fire(), f.fire) << "frame " << i;
    EXPECT_EQ(Button::Confirm(), f.confirm) << "frame " << i;
    EXPECT_EQ(Button::Esc(), f.esc) << "frame " << i;
    ++i;
  }
}

TEST_F(ButtonTest, ConfirmAnswersToThePointer) {
  input.SetPointer({10, 10}, true);
  Step();
  EXPECT_TRUE(Button::Fire());
  input.SetPointer({10, 10}, false);
  Step();
  EXPECT_TRUE(Button::Confirm());
}

class FirstInputTest : public korrin_test::EngineTest {
 protected:
  // Counts LevelStart dispatches.
  class Listener : public korrin::Component {
   public:
    int starts = 0;
    void OnCreate() override { TweenExt::Add(*this, GameEvent::LevelStart, [this] { ++starts; }); }
  };
  // The listener is created first so that it is subscribed before the check can dispatch
  // LevelStart.
  void SetUp() override {
    listener = SceneObject::Create("listener")->AddComponent<Listener>();
    check = SceneObject::Create("check")->AddComponent<CheckFirstInput>();
  }
  Listener* listener = nullptr;
  CheckFirstInput* check = nullptr;
};

TEST_F(FirstInputTest, EachSourceStartsTheLevelOnce) {
  struct Case {
    const char* name;
    const char* axis;  // null: press "Confirm"
    float value;
  };
  const Case cases[] = {{"Confirm press", nullptr, 0},
                        {"Shoulder", "Shoulder", -0.2f},
                        {"Horizontal", "Horizontal", 0.1f},
                        {"Vertical", "Vertical", -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener->starts = 0;
    // The check disables itself after it fires, so every case switches it on again and can share
    // the one instance.
    check->SetEnabled(true);
    Step(3);
    EXPECT_EQ(listener->starts, 0) << "no input, no start";
    if (c.axis) input.SetAxis(c.axis, c.value);
    else input.SetButton(Button::ConfirmStr, true);
    Step();
    EXPECT_EQ(listener->starts, 1);
    EXPECT_FALSE(check->enabled());
    Step(5);
    EXPECT_EQ(listener->starts, 1) << "held input does not start it again";
    // Returns all input to rest for a frame; an axis still held would start the next case before
    // its own input is set.
    input.ReleaseAll();
    Step();
  }
}

TEST_F(FirstInputTest, HoldingConfirmFromBeforeDoesNotCountAsAPress) {
  check->SetEnabled(false);
  // The press edge passes while the check is disabled, so the frames after enabling see a held
  // button and no new press.
  input.SetButton(Button::ConfirmStr, true);
  Step();
  check->SetEnabled(true);
  Step(3);
  EXPECT_EQ(listener->starts, 0);
}

class ResetSceneTest : public korrin_test::EngineTest {
 protected:
  // Scene 1 counts how often it is built and makes a back-button check. The builder reads `mode`
  // when it runs, so a test has to set `mode` before loading the scene.
  ResetSceneTest() {
    engine.SetSceneList({{"menu", nullptr}, {"level", [this](korrin::Scene&) {
                                                ++builds;
                                                SceneObject::Create("back")->AddComponentWith<CheckResetScene>(
                                                    [this](CheckResetScene& c) { c.OnReset = mode; });
                                              }}});
  }
  // Press and release get a frame each, because the action is taken on the release edge.
  void PressBack() {
    input.SetButton(Button::EscStr, true);
    Step();
    input.SetButton(Button::EscStr, false);
    Step();
  }
  CheckResetScene::Type mode = CheckResetScene::Type::ReloadScene;
  int builds = 0;
};

TEST_F(ResetSceneTest, ReloadSceneReopensTheActiveScene) {
  engine.LoadSceneNow(1);
  ASSERT_EQ(builds, 1);
  input.SetButton(Button::EscStr, true);
  Step(3);
  EXPECT_EQ(builds, 1) << "the release, not the press, counts";
  input.SetButton(Button::EscStr, false);
  Step();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(korrin::Scenes::activeName(), "level");
}

TEST_F(ResetSceneTest, LevelResetEventOnlyDispatches) {
  mode = CheckResetScene::Type::LevelResetEvent;
  engine.LoadSceneNow(1);
  int resets = 0;
  class Listener : public korrin::Component {
   public:
    // A local class cannot use the test's local variables, so the counter is passed in by address
    // through the setup callback.
    int* count = nullptr;
    void OnCreate() override {
      TweenExt::Add(*this, GameEvent::LevelReset, [this](const EventRecord& e) {
        EXPECT_FALSE(e.data.has_value());
        ++*count;
      });
    }
  };
  SceneObject::Create("l")->AddComponentWith<Listener>([&](Listener& l) { l.count = &resets; });
  PressBack();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(builds, 1) << "no reload";
}

TEST_F(ResetSceneTest, UnknownModeDoesNothing) {
  // A value matching neither tested mode; the back button must then neither reload nor dispatch.
  mode = static_cast<CheckResetScene::Type>(7);
  engine.LoadSceneNow(1);
  int resets = 0;
  korrin::Tweens::addListener(*SceneObject::Create("l"), static_cast<int>(GameEvent::LevelReset), [&] { ++resets; });
  PressBack();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(resets, 0);
}

}  // namespace
