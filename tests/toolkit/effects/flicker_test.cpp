// Flicker timing (counted in frames of 1/64 s with a period of 8 frames) and the subclasses' states.
#include "effects/Flicker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "effects/CanvasFlicker.hpp"
#include "effects/ColorFlicker.hpp"
#include "effects/ModelFlicker.hpp"
#include "effects/ScaleFlicker.hpp"
#include "korrin/core/log.hpp"
#include "korrin/render/material.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::Color;
using korrin::SceneObject;
using korrin::Vec3;

// Records each state it is told to apply, with the frame.
class ProbeFlicker : public Flicker {
 public:
  // Frame number and stateOn at each UpdateState() call. Frames are absolute here; the timing test
  // subtracts the frame of the first blink.
  std::vector<std::pair<int64_t, bool>> states;

 protected:
  // Flicker calls this hook for a reset as well as for a flip, so a reset shows up as an extra
  // entry with false.
  void UpdateState() override { states.emplace_back(korrin::Time::frameCount(), stateOn); }
};

class FlickerTest : public korrin_test::EngineTest {
 protected:
  // 1/64 and the 0.125 s period are exact in binary, so summed frame times carry no rounding error
  // and a period is exactly 8 frames. With a step such as 0.01 a flip could slip by one frame and
  // the exact comparisons would fail.
  static constexpr double kDt = 1.0 / 64;

  // Builds a probe on an object of its own. The fields are set inside the init callback, and the
  // completion callback appends to the fixture's list, so a test that makes several flickers has
  // to clear that list between them.
  ProbeFlicker* Make(int times, bool resetWhenStart, bool ignoreTimeScale = false) {
    return SceneObject::Create("flicker")->AddComponentWith<ProbeFlicker>([&](ProbeFlicker& f) {
      f.duration = 0.125f;
      f.times = times;
      f.resetWhenStart = resetWhenStart;
      f.ignoreTimeScale = ignoreTimeScale;
      f.callback = [this] { callbacks.push_back(korrin::Time::frameCount()); };
    });
  }
  int64_t Frame() const { return korrin::Time::frameCount(); }
  void Frames(int n) { Step(n, kDt); }

  // Absolute frame numbers of the completion callbacks, shared by the flickers that Make() builds
  // within one test.
  std::vector<int64_t> callbacks;
};

// Frames are counted from the first Blink(), made between frames.
struct TimingCase {
  const char* name;
  int times;
  bool resetWhenStart;
  int secondBlinkAfter;  // frames; -1: none
  float timeScale;
  bool ignoreTimeScale;
  // Expected UpdateState() calls as frame offset and state. Offset 0 is a call made inside Blink()
  // itself, before another frame has run.
  std::vector<std::pair<int64_t, bool>> states;
  std::vector<int64_t> callbacks;
};

// A blink of n times takes 2n - 1 periods: two times means 3 * 8 = 24 frames, with flips at 8, 16
// and 24 after the first on-state in frame 1. A restart counts from the second blink, so a blink
// at 4 gives 4 + 8 = 12, then 20 and 28. At half time scale a period of game time lasts 16 frames
// instead of 8.
TEST_F(FlickerTest, FlipsAndCallbackTiming) {
  const std::vector<TimingCase> cases = {
      {"two times", 2, false, -1, 1, false, {{1, true}, {8, false}, {16, true}, {24, false}}, {24}},
      {"one time", 1, false, -1, 1, false, {{1, true}, {8, false}}, {8}},
      {"three times", 3, false, -1, 1, false,
       {{1, true}, {8, false}, {16, true}, {24, false}, {32, true}, {40, false}}, {40}},
      {"second blink ignored", 2, false, 4, 1, false, {{1, true}, {8, false}, {16, true}, {24, false}}, {24}},
      {"second blink after the end starts anew", 1, false, 10, 1, false,
       {{1, true}, {8, false}, {11, true}, {18, false}}, {8, 18}},
      // Every blink resets first, the first one included.
      {"second blink resets and restarts", 2, true, 4, 1, false,
       {{0, false}, {1, true}, {4, false}, {5, true}, {12, false}, {20, true}, {28, false}}, {0, 4, 28}},
      {"half time scale", 1, false, -1, 0.5f, false, {{1, true}, {16, false}}, {16}},
      // The flips run on real time, the completion on game time.
      {"half time scale, flips unscaled", 1, false, -1, 0.5f, true, {{1, true}, {8, false}}, {16}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    korrin::Time::SetTimeScale(c.timeScale);
    callbacks.clear();
    ProbeFlicker* f = Make(c.times, c.resetWhenStart, c.ignoreTimeScale);
    // One frame lets the component start, so its start-up call to UpdateState() is over before
    // recording begins.
    Frames(1);
    f->states.clear();  // the rest state is only captured when it starts
    const int64_t start = Frame();
    f->Blink();
    // 60 frames outlast the longest row, which ends at 40, so a surplus flip or callback would be
    // recorded too.
    for (int i = 1; i <= 60; ++i) {
      Frames(1);
      // The second blink comes after frame i has run. Whatever it does at once is therefore
      // recorded with offset i, as in the row that resets at 4.
      if (i == c.secondBlinkAfter) f->Blink();
    }
    std::vector<std::pair<int64_t, bool>> states;
    // Turns absolute frames into offsets, since the frame counter runs on from one case to the
    // next.
    for (auto [frame, on] : f->states) states.emplace_back(frame - start, on);
    std::vector<int64_t> calls;
    for (int64_t frame : callbacks) calls.push_back(frame - start);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(calls, c.callbacks);
    EXPECT_FALSE(f->stateOn);
    EXPECT_FALSE(korrin::Tweens::isTweening(f->sceneObject())) << "every timer is over";
    korrin::DestroyNow(&f->sceneObject());
  }
  // The time scale is global to the engine, so the last row's half speed is taken back.
  korrin::Time::SetTimeScale(1);
}

// The defaults give 2 * 2 - 1 = 3 waits of 0.1 s. The first on-state needs no wait, so there are
// four state changes at about 0, 0.1, 0.2 and 0.3 s, and the callback comes with the last one.
TEST_F(FlickerTest, DefaultsBlinkTwiceInThreeTenthsOfASecond) {
  ProbeFlicker* f = SceneObject::Create("flicker")->AddComponent<ProbeFlicker>();
  EXPECT_EQ(f->duration, 0.1f);
  EXPECT_EQ(f->times, 2);
  EXPECT_EQ(f->flickerTimes(), 3);
  double calledAt = -1;
  f->callback = [&] { calledAt = korrin::Time::timeAsDouble(); };
  Step(1, 0.01);
  const double start = korrin::Time::timeAsDouble();
  f->Blink();
  std::vector<double> flips;
  for (int i = 0; i < 50; ++i) {
    // Comparing the size before and after a step dates a flip to the frame it happened in. Two
    // flips in one frame would count as one and fail the size check below.
    const size_t before = f->states.size();
    Step(1, 0.01);
    if (f->states.size() != before) flips.push_back(korrin::Time::timeAsDouble() - start);
  }
  // Asserted rather than expected, because the loop below indexes four elements.
  ASSERT_EQ(flips.size(), 4u);
  const double expected[] = {0.0, 0.1, 0.2, 0.3};
  // A flip can only happen on a frame, so it may be late by one step of 0.01 s; the extra 0.0001
  // absorbs rounding.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(flips[i], expected[i], 0.0101) << "flip " << i;
  EXPECT_NEAR(calledAt - start, 0.3, 0.0101);
}

// With zero or negative times 2n - 1 is negative too, which must not turn into a repeat count that
// never runs out. Blink() then calls back before it returns and leaves no timer.
TEST_F(FlickerTest, NoPositiveTimesBlinksNothingAndCallsBackAtOnce) {
  for (int times : {0, -1, -5}) {
    SCOPED_TRACE(times);
    callbacks.clear();
    ProbeFlicker* f = Make(times, false);
    Frames(1);
    f->states.clear();
    const int64_t at = Frame();
    f->Blink();
    // No frame has run since the frame number was taken, so an equal number means the callback
    // came from inside Blink().
    EXPECT_EQ(callbacks, std::vector<int64_t>{at});
    Frames(200);
    EXPECT_TRUE(f->states.empty()) << "no flip, no endless timer";
    EXPECT_FALSE(f->stateOn);
    EXPECT_EQ(callbacks.size(), 1u);
    EXPECT_FALSE(korrin::Tweens::isTweening(f->sceneObject()));
    korrin::DestroyNow(&f->sceneObject());
  }
}

// Three times would complete at frame 40. The reset at frame 3 brings the callback forward, and
// the 60 frames that follow run past the old end, where a leftover timer would add a second call.
TEST_F(FlickerTest, ResetRestoresAndCallsBack) {
  ProbeFlicker* f = Make(3, false);
  Frames(1);
  f->Blink();
  Frames(3);
  ASSERT_TRUE(f->stateOn);
  // Drops the on-state recorded so far, so the single remaining entry must come from Reset().
  f->states.clear();
  f->Reset();
  EXPECT_FALSE(f->stateOn);
  ASSERT_EQ(f->states.size(), 1u);
  EXPECT_FALSE(f->states[0].second);
  EXPECT_EQ(callbacks.size(), 1u);
  Frames(60);
  EXPECT_EQ(f->states.size(), 1u) << "no flip after a reset";
  EXPECT_EQ(callbacks.size(), 1u) << "the completion timer is cancelled too";
}

class FlickerSubclassTest : public FlickerTest {
 protected:
  // The period is set before the caller's init runs, so init could still override it. The number
  // of times stays at its default of 2, which Sample() relies on.
  template <class F, class Init>
  F* MakeOn(SceneObject& go, Init&& init) {
    return go.AddComponentWith<F>([&](F& f) {
      f.duration = 0.125f;
      init(f);
    });
  }
  // Runs one default blink (two times) and samples `read` mid on-phase and after the end.
  template <class Read>
  auto Sample(Flicker& f, Read&& read) {
    f.Blink();
    // Frame 4 lies in the middle of the first on-phase, which lasts from frame 1 until the flip at
    // frame 8.
    Frames(4);
    auto on = read();
    // Ends at frame 44, well past the last flip at 24, so the second reading shows the restored
    // state.
    Frames(40);
    return std::make_pair(on, read());
  }
};

TEST_F(FlickerSubclassTest, CanvasFlickerShowsItsColour) {
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  korrin::Image* image = korrin::CreateUiObject("img", &canvas->transform())->AddComponent<korrin::Image>();
  image->SetColor(Color{0.2f, 0.3f, 0.4f, 1});
  auto* f = MakeOn<CanvasFlicker>(image->sceneObject(), [&](CanvasFlicker& c) {
    c.mainRenderer = image;
    c.toColor = Color{1, 0, 0, 1};
  });
  // The flicker captures its rest state when it starts, so it needs a frame before the first
  // blink.
  Frames(1);
  auto [on, after] = Sample(*f, [&] { return image->color(); });
  EXPECT_EQ(on, (Color{1, 0, 0, 1}));
  EXPECT_EQ(after, (Color{0.2f, 0.3f, 0.4f, 1}));

  image->SetColor(Color{0, 1, 0, 1});  // a new rest state between blinks is the one restored
  auto [on2, after2] = Sample(*f, [&] { return image->color(); });
  EXPECT_EQ(on2, (Color{1, 0, 0, 1}));
  EXPECT_EQ(after2, (Color{0, 1, 0, 1}));
}

// Each row names the property to read, its rest value and its value in the on-phase. The alpha row
// keeps red, green and blue and only drops alpha to 0. The emission row goes to 2, so the value
// must not be clamped to 1.
TEST_F(FlickerSubclassTest, ColorFlickerWritesOnlyItsOwnMaterial) {
  struct Case {
    ColorFlickerType type;
    std::string_view property;
    Color rest;
    Color on;
  };
  const Color base{0.5f, 0.25f, 0.75f, 1};
  const Color emission{0.1f, 0.1f, 0.1f, 1};
  const Case cases[] = {
      {ColorFlickerType::Color, ColorFlicker::BaseColor, base, Color{1, 1, 1, 1}},
      {ColorFlickerType::Alpha, ColorFlicker::BaseColor, base, base.WithAlpha(0)},
      {ColorFlickerType::Emission, ColorFlicker::EmissionColor, emission, Color{2, 2, 2, 2}},
  };
  // One material serves all three blocks. If a flicker wrote to it instead of to its renderer's
  // own instance, the next case would start from altered colours as well.
  auto* shared = engine.CreateAsset<korrin::Material>();
  // The two base values differ, so a flicker that wrote to the wrong property would not pass by
  // chance.
  shared->SetColor(ColorFlicker::BaseColor, base);
  shared->SetColor(ColorFlicker::EmissionColor, emission);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SceneObject* go = SceneObject::Create("block");
    auto* renderer = go->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, shared);
    auto* f = MakeOn<ColorFlicker>(*go, [&](ColorFlicker& cf) {
      cf.mainRenderer = renderer;
      cf.type = c.type;
    });
    EXPECT_EQ(f->isColorType(), c.type == ColorFlickerType::Color);
    EXPECT_EQ(f->isAlphaType(), c.type == ColorFlickerType::Alpha);
    EXPECT_EQ(f->isEmissionType(), c.type == ColorFlickerType::Emission);
    Frames(1);
    // Reads through material(), the renderer's own instance; the checks on the shared material
    // follow separately.
    auto [on, after] = Sample(*f, [&] { return renderer->material().GetColor(c.property); });
    EXPECT_EQ(on, c.on);
    EXPECT_EQ(after, c.rest);
    EXPECT_EQ(shared->GetColor(ColorFlicker::BaseColor), base) << "the shared material is untouched";
    EXPECT_EQ(shared->GetColor(ColorFlicker::EmissionColor), emission);
    korrin::DestroyNow(go);
  }
}

// ResetEmission() replaces the on-phase colour with the emission colour of the shared material. No
// frame runs here, so it has to work before the component has started.
TEST_F(FlickerSubclassTest, ColorFlickerResetEmissionReadsTheSharedMaterial) {
  auto* shared = engine.CreateAsset<korrin::Material>();
  shared->SetColor(ColorFlicker::EmissionColor, Color{0.3f, 0.2f, 0.1f, 1});
  SceneObject* go = SceneObject::Create("block");
  auto* renderer = go->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, shared);
  auto* f = MakeOn<ColorFlicker>(*go, [&](ColorFlicker& cf) { cf.mainRenderer = renderer; });
  EXPECT_EQ(f->toEmissionColor, (Color{2, 2, 2, 2}));
  f->ResetEmission();
  EXPECT_EQ(f->toEmissionColor, (Color{0.3f, 0.2f, 0.1f, 1}));
}

// The on-phase shows the opposite of the rest state: a hidden model appears and a shown one
// disappears. The rest state is taken again for the second blink, after the model has been
// switched on.
TEST_F(FlickerSubclassTest, ModelFlickerShowsAHiddenObjectAndHidesItAgain) {
  SceneObject* holder = SceneObject::Create("holder");
  // The flicker sits on a holder of its own, so switching the model does not switch off the object
  // that carries the flicker.
  SceneObject* model = SceneObject::Create("model");
  model->SetActive(false);
  auto* f = MakeOn<ModelFlicker>(*holder, [&](ModelFlicker& m) { m.go = model; });
  Frames(1);
  auto [on, after] = Sample(*f, [&] { return model->activeSelf(); });
  EXPECT_TRUE(on);
  EXPECT_FALSE(after);

  model->SetActive(true);
  auto [on2, after2] = Sample(*f, [&] { return model->activeSelf(); });
  EXPECT_FALSE(on2) << "a shown object hides in the on-phases";
  EXPECT_TRUE(after2);
}

// The on-phase multiplies each axis of the rest scale by the factor: (1, 2, 3) becomes (1.2, 2.4,
// 3.6). Unequal axes show that the result is built from the rest scale and not from a uniform one.
TEST_F(FlickerSubclassTest, ScaleFlickerScalesUpAndBack) {
  SceneObject* go = SceneObject::Create("block");
  go->transform().SetLocalScale({1, 2, 3});
  auto* f = MakeOn<ScaleFlicker>(*go, [&](ScaleFlicker& s) { s.mainRenderer = &go->transform(); });
  EXPECT_EQ(f->targetScale, 1.2f);
  Frames(1);
  auto [on, after] = Sample(*f, [&] { return go->transform().localScale(); });
  EXPECT_EQ(on, (Vec3{1, 2, 3} * 1.2f));
  EXPECT_EQ(after, (Vec3{1, 2, 3}));
}

TEST_F(FlickerSubclassTest, MissingTargetIsLoggedAndNothingElseBreaks) {
  korrin::LogCapture logs;
  SceneObject* go = SceneObject::Create("lonely");
  // The target is left unset, so capturing the rest state has nothing to read from.
  go->AddComponent<ScaleFlicker>();
  // A second object made after the broken one: both of its updates must arrive although its
  // neighbour's start fails.
  SceneObject::Create("next")->AddComponent<korrin_test::Recorder>(&log, "next");
  Frames(2);  // the capture at start fails
  EXPECT_GE(logs.Count(korrin::LogLevel::Error, "lonely"), 1);
  EXPECT_EQ(log.Count("next.OnUpdate"), 2) << "the frame goes on";
}

}  // namespace

namespace {

using FlickerLifetime = korrin_test::EngineTest;

// Destroying the component must also end the timers it registered on its object, while the object
// itself lives on. The default blink would finish after 0.3 s; it is cut off after two frames, and
// the 30 that follow last 0.6 s, long enough for a surviving timer to call back.
TEST_F(FlickerLifetime, RemovingTheComponentMidBlinkStopsItsTimers) {
  korrin::SceneObject* go = korrin::SceneObject::Create("block");
  int calls = 0;
  auto* f = go->AddComponentWith<ScaleFlicker>([&](ScaleFlicker& s) {
    s.mainRenderer = &go->transform();
    s.callback = [&] { ++calls; };
  });
  Step();
  f->Blink();
  Step(2);
  korrin::Destroy(f);
  Step(30);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(korrin::Tweens::isTweening(*go));
  EXPECT_FALSE(go->markedForDestroy());
}

}  // namespace
