// Drag: pointer, axis and shoulder sources, the single instance and the first drag of a scene.
#include "input/Drag.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "korrin/core/scene.hpp"
#include "korrin/core/screen.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using GameInput::Drag;
using korrin::SceneObject;
using korrin::Vec2;

// Reads the ratio inside a frame, as the aim input does.
class DragReader : public korrin::Component {
 public:
  // One entry per frame, so its size also tells how many updates the reader has had.
  std::vector<float> xs;
  void OnUpdate() override { xs.push_back(Drag::x()); }
};

class DragTest : public korrin_test::EngineTest {
 protected:
  // The second scene exists so tests can load away from the first and see what happens to the
  // instance.
  DragTest() {
    korrin::Screen::SetSize(1080, 1920);
    engine.SetSceneList({{"level", nullptr}, {"other", nullptr}});
    engine.LoadSceneNow(0);
  }
  ~DragTest() override { korrin::Screen::Reset(); }

  Drag* SceneDrag() { return SceneObject::Create("drag")->AddComponent<Drag>(); }
  // Sets the pointer and then steps, so the new state is what the first of the `frames` frames
  // sees.
  void Pointer(Vec2 p, bool held, int frames = 1) {
    input.SetPointer(p, held);
    Step(frames);
  }
};

// One drag: press at `from`, move through `path` (a frame each), then release.
struct DragCase {
  const char* name;
  float moveFactor;
  Vec2 startRatio;
  Vec2 from;
  std::vector<Vec2> path;
  Vec2 expected;       // slideRatio after the last move
  Vec2 expectedDelta;  // deltaRatio after the last move
};

TEST_F(DragTest, PointerDragMovesTheRatioByTheScreenWidth) {
  // The ratio moves by pixels / 1080 * moveFactor on both axes and is clamped to 0..1, while
  // deltaRatio is the unclamped offset from the press point. In the last case 1000 is 460 pixels
  // out and clamps to 1; going back 54 pixels gives 1 - 0.09 = 0.91, while the delta is still
  // measured from 540: 406 / 1080 * 1.8 = 0.677.
  const std::vector<DragCase> cases = {
      {"press and release without moving", 1.8f, {0.3f, 0.7f}, {200, 300}, {{200, 300}}, {0.3f, 0.7f}, {0, 0}},
      {"10 pixels right", 1.8f, {0.5f, 0.5f}, {500, 900}, {{510, 900}}, {0.5f + 10.0f / 1080 * 1.8f, 0.5f},
       {10.0f / 1080 * 1.8f, 0}},
      {"vertical drag measured against the width", 1.8f, {0.5f, 0.0f}, {540, 100}, {{540, 1180}}, {0.5f, 1.0f},
       {0, 1.8f}},
      {"left drag clamps at 0", 1.8f, {0.5f, 0.5f}, {800, 900}, {{100, 900}}, {0.0f, 0.5f}, {-700.0f / 1080 * 1.8f, 0}},
      {"move factor 1 needs a whole width per unit", 1.0f, {0.2f, 0.5f}, {0, 900}, {{540, 900}}, {0.7f, 0.5f},
       {0.5f, 0}},
      {"beyond the right edge, then back 54 pixels", 1.8f, {0.5f, 0.5f}, {540, 900},
       {{900, 900}, {1000, 900}, {946, 900}}, {1.0f - 54.0f / 1080 * 1.8f, 0.5f}, {406.0f / 1080 * 1.8f, 0}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drag* drag = SceneDrag();
    drag->moveFactor = c.moveFactor;
    drag->slideRatio = c.startRatio;
    // A released frame at the start point first, so the held frame that follows is a press there.
    Pointer(c.from, false);
    Pointer(c.from, true);
    EXPECT_EQ(drag->mouseStartPos, c.from);
    for (Vec2 p : c.path) Pointer(p, true);
    EXPECT_NEAR(drag->slideRatio.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(drag->slideRatio.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(drag->deltaRatio.x, c.expectedDelta.x, 1e-5f);
    EXPECT_NEAR(drag->deltaRatio.y, c.expectedDelta.y, 1e-5f);
    Pointer(c.path.back(), false, 3);  // released: the ratio stays where the drag left it
    EXPECT_NEAR(drag->slideRatio.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(drag->slideRatio.y, c.expected.y, 1e-5f);
    // Removes the instance at once so the next case starts with its own.
    korrin::DestroyNow(&drag->sceneObject());
  }
}

TEST_F(DragTest, DragBackFromBeyondTheEdgeLeavesItAtOnce) {
  Drag* drag = SceneDrag();
  Pointer({540, 900}, true);
  std::vector<float> xs;
  // From 540 with factor 1.8, 160 pixels add 0.267 and 360 would add 0.6, past the edge. The step
  // from 1079 back to 1078 takes 0.00167 off 1, not off the overshoot.
  for (float px : {700.0f, 900.0f, 1000.0f, 1079.0f, 1078.0f}) {
    Pointer({px, 900}, true);
    xs.push_back(drag->slideRatio.x);
  }
  EXPECT_NEAR(xs[0], 0.5f + 160.0f / 1080 * 1.8f, 1e-5f);
  EXPECT_EQ(xs[1], 1.0f);
  EXPECT_EQ(xs[2], 1.0f);
  EXPECT_EQ(xs[3], 1.0f);
  EXPECT_NEAR(xs[4], 1.0f - 1.0f / 1080 * 1.8f, 1e-5f) << "one pixel back already leaves the edge";
}

struct AxisCase {
  const char* name;
  const char* axis;
  float value;
  Vec2 start;
  int frames;  // of 0.02 s
  Vec2 expected;
};

TEST_F(DragTest, HeldAxesMoveTheRatioTowardAnEdgeWithoutOvershoot) {
  // The speed is 2 per second for all the strengths tried, which gives 0.04 per frame: 5 frames
  // move 0.2 for an input of 0.3 as for 1.0. From 0.05, two frames at -1 would reach -0.03 and
  // stop at 0.
  const std::vector<AxisCase> cases = {
      {"Horizontal 0.3 for 0.1 s", "Horizontal", 0.3f, {0.5f, 0.5f}, 5, {0.7f, 0.5f}},
      {"Horizontal 0.3 reaches 1 and stops", "Horizontal", 0.3f, {0.5f, 0.5f}, 30, {1.0f, 0.5f}},
      {"Horizontal -0.3 toward 0", "Horizontal", -0.3f, {0.5f, 0.5f}, 5, {0.3f, 0.5f}},
      {"Horizontal -1 stops at 0", "Horizontal", -1.0f, {0.05f, 0.5f}, 2, {0.0f, 0.5f}},
      {"Vertical drives y", "Vertical", 1.0f, {0.5f, 0.2f}, 5, {0.5f, 0.4f}},
      {"Shoulder drives x", "Shoulder", 0.5f, {0.5f, 0.5f}, 5, {0.7f, 0.5f}},
      {"Shoulder negative", "Shoulder", -0.5f, {0.5f, 0.5f}, 5, {0.3f, 0.5f}},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drag* drag = SceneDrag();
    drag->slideRatio = c.start;
    input.SetAxis(c.axis, c.value);
    Step(c.frames);
    EXPECT_NEAR(drag->slideRatio.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(drag->slideRatio.y, c.expected.y, 1e-5f);
    // The axis would otherwise still be held when the next case creates its instance.
    input.ClearAxis(c.axis);
    korrin::DestroyNow(&drag->sceneObject());
  }
}

TEST_F(DragTest, OneSourcePerFrame) {
  Drag* drag = SceneDrag();
  // The pointer wins over both axes and the shoulder.
  input.SetAxis("Horizontal", 1);
  input.SetAxis("Shoulder", -1);
  // A pointer that is held without moving still counts as in use, so the ratio stays at the middle
  // although both axes are pushed.
  Pointer({540, 900}, true, 5);
  EXPECT_EQ(drag->slideRatio, Vec2(0.5f, 0.5f));
  EXPECT_EQ(drag->axisH, 0.0f) << "the axes are not read while the pointer is in use";
  // Released: the axes win over the shoulder.
  Pointer({540, 900}, false, 5);
  EXPECT_NEAR(drag->slideRatio.x, 0.7f, 1e-5f);
  EXPECT_EQ(drag->axisShoulder, 0.0f);
  input.ClearAxis("Horizontal");
  // Five frames at -0.04 by the shoulder undo the five at +0.04 by the axis.
  Step(5);
  EXPECT_NEAR(drag->slideRatio.x, 0.5f, 1e-5f);
  EXPECT_EQ(drag->axisShoulder, -1.0f);
}

TEST_F(DragTest, RangeMappingIsClampedAndNeverMirrored) {
  struct Case {
    float ratio;
    Vec2 range;
    float expected;
  };
  // A rising range maps by min + ratio * (max - min): 0.25 in (-3, 3) is -3 + 1.5 = -1.5. A
  // reversed range does not run backwards; (3, -3) gives 3 for both ratios tried.
  const Case cases[] = {
      {0.25f, {-3, 3}, -1.5f}, {1.0f, {-3, 3}, 3.0f},  {0.0f, {-3, 3}, -3.0f}, {0.5f, {2, 2}, 2.0f},
      {0.25f, {3, -3}, 3.0f},  {1.0f, {3, -3}, 3.0f},  {0.75f, {0, 10}, 7.5f},
  };
  Drag* drag = SceneDrag();
  for (const Case& c : cases) {
    // y is the complement of x, so one case checks both axes.
    drag->slideRatio = {c.ratio, 1 - c.ratio};
    EXPECT_FLOAT_EQ(Drag::GetX(c.range), c.expected) << c.ratio << " in (" << c.range.x << ", " << c.range.y << ")";
    EXPECT_FLOAT_EQ(Drag::MapToRange(1 - c.ratio, c.range), Drag::GetY(c.range));
  }
  EXPECT_FLOAT_EQ(Drag::MapToRange(1.5f, {0, 4}), 4.0f);
  EXPECT_FLOAT_EQ(Drag::MapToRange(-0.5f, {0, 4}), 0.0f);
}

TEST_F(DragTest, NewestInstanceWinsWithoutDestroyingTheOlder) {
  korrin::Ref<Drag> first = SceneDrag();
  EXPECT_EQ(Drag::instance(), first.get());
  Drag* second = SceneDrag();
  EXPECT_EQ(Drag::instance(), second);
  Step();
  EXPECT_TRUE(first.alive());
  EXPECT_FALSE(first->markedForDestroy());

  // The static calls act on the newest instance; the older one keeps its default factor of 1.8.
  Drag::SetMoveFactor(3);
  EXPECT_EQ(second->moveFactor, 3.0f);
  EXPECT_EQ(first->moveFactor, 1.8f);
  second->slideRatio = {0.1f, 0.9f};
  second->startRatio = {0.2f, 0.2f};
  Drag::ResetRatio();
  EXPECT_EQ(second->slideRatio, Vec2(0.5f, 0.5f));
  EXPECT_EQ(second->startRatio, Vec2(0.5f, 0.5f));
  EXPECT_EQ(Drag::ratio(), Vec2(0.5f, 0.5f));
}

TEST_F(DragTest, OnDemandInstanceBelongsToTheSceneAndStartsAtTheMiddle) {
  korrin::Ref<Drag> made = Drag::instance();
  EXPECT_EQ(made->sceneObject().name(), "~Drag");
  EXPECT_EQ(made->transform().position(), korrin::Vec3::zero());
  EXPECT_FALSE(made->sceneObject().survivesSceneLoads());
  EXPECT_EQ(Drag::instance(), made.get());
  made->slideRatio = {0.9f, 0.9f};

  // The load is carried out during the following Step, which takes the on-demand object and its
  // 0.9 ratio with it.
  korrin::Scenes::Load(1);
  Step();
  EXPECT_FALSE(made.alive()) << "a scene load removes it";
  EXPECT_EQ(Drag::x(), 0.5f);
  EXPECT_EQ(Drag::instance()->sceneObject().name(), "~Drag");

  // A destroyed instance is replaced on the next use, even in the frame it goes.
  Drag* again = Drag::instance();
  korrin::Destroy(&again->sceneObject());
  EXPECT_NE(Drag::instance(), again);
}

// The first drag of a scene: where the ratio is when the aim input first reads it, and after the
// pointer then moves 108 pixels right.
struct FirstDragCase {
  const char* name;
  bool sceneHeld;
  bool pressedInTheReadFrame;  // otherwise held since the frame before
  float firstRead;
  float afterMove;
};

TEST_F(DragTest, FirstDragOfAScene) {
  // Moving 108 pixels adds 108 / 1080 * 1.8 = 0.18. The first case is already at 0.9, so it clamps
  // at 1 instead of reaching 1.08.
  const FirstDragCase cases[] = {
      // Made on demand while held: start point and start ratio are (0, 0), so x jumps to
      // 1.8 * 540 / 1080.
      {"on demand, held since the frame before", false, false, 0.9f, 1.0f},
      {"on demand, pressed in the read frame", false, true, 0.5f, 0.5f + 0.18f},
      {"scene held, held since the frame before", true, false, 0.5f, 0.5f + 0.18f},
      {"scene held, pressed in the read frame", true, true, 0.5f, 0.5f + 0.18f},
  };
  for (const FirstDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloading clears the previous case's Drag and reader, and the released frame below makes the
    // later hold a fresh press.
    engine.LoadSceneNow(0);
    input.SetPointer({540, 960}, false);
    Step();
    // Created before the press, so this instance sees the press itself and measures from where it
    // began.
    if (c.sceneHeld) SceneDrag();
    if (!c.pressedInTheReadFrame) Pointer({540, 960}, true);
    DragReader* reader = SceneObject::Create("aim")->AddComponent<DragReader>();
    Pointer({540, 960}, true);
    Pointer({648, 960}, true);
    ASSERT_EQ(reader->xs.size(), 2u);
    EXPECT_NEAR(reader->xs[0], c.firstRead, 1e-5f);
    EXPECT_NEAR(reader->xs[1], c.afterMove, 1e-5f);
    Pointer({648, 960}, false);
  }
}

TEST_F(DragTest, FirstReadAfterASceneLoadWithThePointerReleasedIsTheMiddle) {
  Drag::instance()->slideRatio = {0.2f, 0.2f};
  korrin::Scenes::Load(1);
  input.SetPointer({540, 960}, false);
  Step();
  DragReader* reader = SceneObject::Create("aim")->AddComponent<DragReader>();
  Step(3);
  EXPECT_EQ(reader->xs, (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST_F(DragTest, OnDemandInstanceStepsOncePerFrame) {
  // Made by a read in a start hook, before the frame's updates: its own update must not move it a
  // second time in that frame.
  class EarlyReader : public korrin::Component {
   public:
    // The returned value is not needed; the read is what creates the instance.
    void OnStart() override { Drag::x(); }
  };
  input.SetAxis("Horizontal", 1);
  SceneObject::Create("early")->AddComponent<EarlyReader>();
  Step();
  // One step is 2 per second * 0.02 s = 0.04; a double update would add 0.08 here.
  EXPECT_NEAR(Drag::instance()->slideRatio.x, 0.5f + 2 * 0.02f, 1e-5f);
  Step();
  EXPECT_NEAR(Drag::instance()->slideRatio.x, 0.5f + 4 * 0.02f, 1e-5f);
  input.ClearAxis("Horizontal");
}

TEST_F(DragTest, AxisStepTakesTheFrameTimeEvenWhenFirstReadInAFixedStep) {
  class FixedReader : public korrin::Component {
   public:
    void OnFixedUpdate() override { Drag::x(); }
  };
  Drag* drag = SceneDrag();
  SceneObject::Create("fixed")->AddComponent<FixedReader>();
  input.SetAxis("Horizontal", -1);
  // The expected move is 2 * 0.04 = 0.08 in total. Stepping once with the fixed time would move
  // 0.04, and moving by the whole frame on both fixed reads would give 0.16.
  Step(1, 0.04);  // two fixed steps of 0.02 in one frame of 0.04
  EXPECT_NEAR(drag->slideRatio.x, 0.5f - 2 * 0.04f, 1e-5f);
  input.ClearAxis("Horizontal");
}

}  // namespace
