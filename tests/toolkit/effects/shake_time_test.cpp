// ScreenShake through the camera rig, Vibrator timing, TimeScale pauses and tweens, CoolDown.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/CoolDown.hpp"
#include "effects/ScreenShake.hpp"
#include "effects/TimeScale.hpp"
#include "effects/Vibrator.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/core/log.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;

// Builds a whole camera rig: an ImpulseSource emits, the ImpulseListener on the virtual camera
// receives, and the CameraBrain moves the main camera. No object is moved from the origin, so the
// main camera's position is also its displacement.
class ScreenShakeTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    mainCam = SceneObject::Create("Main Camera");
    mainCam->AddComponent<korrin::CameraBrain>();
    SceneObject* vcam = SceneObject::Create("vcam");
    vcam->AddComponent<korrin::VirtualCamera>();
    vcam->AddComponent<korrin::ImpulseListener>();
  }
  // Makes one ScreenShake with three child sources. Array index, preset and field must keep the
  // same order, light, medium, heavy, or the strength comparison loses its meaning.
  ScreenShake* MakeShake(const char* name) {
    SceneObject* go = SceneObject::Create(name);
    korrin::ImpulseSource* sources[3];
    const korrin::ImpulsePreset presets[] = {korrin::ImpulsePreset::Light, korrin::ImpulsePreset::Medium,
                                             korrin::ImpulsePreset::Heavy};
    for (int i = 0; i < 3; ++i) {
      sources[i] = SceneObject::CreateChild(go->transform(), "source")->AddComponent<korrin::ImpulseSource>();
      sources[i]->ApplyPreset(presets[i]);
    }
    return go->AddComponentWith<ScreenShake>([&](ScreenShake& s) {
      s.sourceLight = sources[0];
      s.sourceMedium = sources[1];
      s.sourceHeavy = sources[2];
    });
  }
  // Largest displacement of the rendered camera over the next half second.
  float Peak() {
    // 25 steps of 0.02 s. Measuring also moves time on, so two calls in a row look at two separate
    // half seconds.
    float peak = 0;
    for (int i = 0; i < 25; ++i) {
      Step();
      peak = std::max(peak, mainCam->transform().position().Magnitude());
    }
    return peak;
  }
  SceneObject* mainCam = nullptr;
};

// The first reading is the control: without a shake the camera must not move at all. Each shake
// then gets a half second of its own, and the peaks have to rise strictly from one strength to the
// next.
TEST_F(ScreenShakeTest, ThreeStrengthsShakeTheRenderedCamera) {
  MakeShake("shake");
  Step();
  EXPECT_EQ(Peak(), 0.0f);
  ScreenShake::LightShake();
  const float light = Peak();
  ScreenShake::MediumShake();
  const float medium = Peak();
  ScreenShake::HeavyShake();
  const float heavy = Peak();
  EXPECT_GT(light, 0.0f);
  EXPECT_GT(medium, light);
  EXPECT_GT(heavy, medium);
  Step(10);
  EXPECT_EQ(mainCam->transform().position(), Vec3::zero()) << "the camera comes to rest";
}

TEST_F(ScreenShakeTest, NewestInstanceWinsAndNoInstanceDoesNothing) {
  ScreenShake::LightShake();  // no instance: nothing happens
  EXPECT_EQ(Peak(), 0.0f);

  // Held as a Ref because this component is destroyed during the test and alive() is asked
  // afterwards, which a raw pointer could not answer.
  korrin::Ref<ScreenShake> first = MakeShake("first");
  ScreenShake* second = MakeShake("second");
  // The static instance already points to the newcomer before a frame has run. The older component
  // is only marked at this point and goes with the next step.
  EXPECT_EQ(ScreenShake::instance.get(), second);
  EXPECT_TRUE(first->markedForDestroy());
  EXPECT_FALSE(first->sceneObject().markedForDestroy()) << "only the component goes";
  Step();
  EXPECT_FALSE(first.alive());

  second->sourceMedium = {};
  korrin::LogCapture logs;
  // The call is made from a component's update, so the error is logged under the caller's object
  // name instead of leaving the test body as an exception.
  class Caller : public korrin::Component {
   public:
    void OnUpdate() override { ScreenShake::MediumShake(); }
  };
  SceneObject::Create("caller")->AddComponent<Caller>();
  Step();
  EXPECT_GE(logs.Count(korrin::LogLevel::Error, "caller"), 1) << "an unset source fails that call only";
}

class VibratorTest : public korrin_test::EngineTest {
 protected:
  // A fine step of 5 ms, small enough to tell start delays of 0.02 and 0.03 s apart.
  static constexpr double kDt = 0.005;
  Vibrator* Make(bool x, bool y, bool z) {
    SceneObject* go = SceneObject::Create("block");
    // The block is placed before the Vibrator is added, so the component finds it at its rest
    // position from the start.
    go->transform().SetLocalPosition(kRest);
    return go->AddComponentWith<Vibrator>([&](Vibrator& v) {
      v._x = x;
      v._y = y;
      v._z = z;
    });
  }
  // Not the origin, and different on each axis, so a shake that returned to zero or mixed up its
  // axes would be noticed.
  static constexpr Vec3 kRest{1, 2, 3};
};

// When each axis leaves its rest value and settles again, from Shake() made between frames.
TEST_F(VibratorTest, AxesStartOneAfterAnotherAndComeToRest) {
  // The delays in the rows are the 0.06 s cycle divided by the number of active axes, given out in
  // the order x, y, z. Two axes start 0.03 s apart and three 0.02 s apart; a single axis starts at
  // once, whichever it is. At half speed 0.03 s becomes 0.06 s of real time.
  struct Case {
    const char* name;
    bool x, y, z;
    float timeScale;
    bool ignoreTimescale;
    double starts[3];  // seconds; -1: the axis never moves
  };
  const Case cases[] = {
      {"x and z", true, false, true, 1, true, {0, -1, 0.03}},
      {"all three", true, true, true, 1, true, {0, 0.02, 0.04}},
      {"y alone", false, true, false, 1, true, {-1, 0, -1}},
      {"unscaled while the game is frozen", true, false, true, 0, true, {0, -1, 0.03}},
      {"scaled at half speed", true, false, true, 0.5f, false, {0, -1, 0.06}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korrin::Time::SetTimeScale(c.timeScale);
    Vibrator* v = Make(c.x, c.y, c.z);
    v->ignoreTimescale = c.ignoreTimescale;
    Step(1, kDt);
    v->Shake();
    // -1 stands for "has not happened", which also matches the table's mark for an axis that stays
    // still.
    double firstMove[3] = {-1, -1, -1};
    double lastMove[3] = {-1, -1, -1};
    double timerEnd = -1;
    // 160 steps make 0.8 s. The slowest row, at half speed, needs 0.6 s until its end timer is
    // over.
    for (int i = 1; i <= 160; ++i) {
      Step(1, kDt);
      const double t = i * kDt;
      const Vec3 p = v->transform().localPosition();
      const float off[3] = {p.x - kRest.x, p.y - kRest.y, p.z - kRest.z};
      for (int a = 0; a < 3; ++a) {
        // An exact comparison is enough: an axis that waits or has landed sits precisely on its
        // rest value.
        if (off[a] == 0) continue;
        if (firstMove[a] < 0) firstMove[a] = t;
        lastMove[a] = t;
      }
      if (timerEnd < 0 && !korrin::Tweens::isTweening(v->sceneObject())) timerEnd = t;
    }
    // Game seconds to real seconds: 2 at half speed. The unscaled rows take 1, which also keeps
    // the frozen row from dividing by zero.
    const double scale = c.ignoreTimescale ? 1.0 : 1.0 / c.timeScale;
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(a);
      if (c.starts[a] < 0) {
        EXPECT_EQ(firstMove[a], -1);
        continue;
      }
      // The first frame whose time lies past the delay moves; the last movement ends a frame
      // before 4 cycles of 0.06 s are over.
      EXPECT_NEAR(firstMove[a], c.starts[a] + kDt, kDt * 1.01);
      // With x and z at full speed, z starts at 0.03 and ends near 0.27 s; at half speed it starts
      // at 0.06 and ends near 0.54 s.
      EXPECT_NEAR(lastMove[a], c.starts[a] + 0.24 * scale, kDt * 1.01);
    }
    // The end timer outlasts the axes: with all three active, z is done at 0.04 + 0.24 = 0.28 s,
    // before the 0.3 s are up.
    EXPECT_NEAR(timerEnd, 0.3 * scale, kDt * 1.01) << "the end timer";
    EXPECT_EQ(v->transform().localPosition(), kRest) << "rests exactly where it started";
    korrin::DestroyNow(&v->sceneObject());
  }
  korrin::Time::SetTimeScale(1);
}

// A second Shake() first puts the block back on its rest position and only then starts anew. If it
// began from the displaced position, the block would come to rest in the wrong place. Cancel()
// lands it the same way.
TEST_F(VibratorTest, ShakeDuringAShakeLandsTheFirstAndStartsAfresh) {
  Vibrator* v = Make(true, false, true);
  Step(1, kDt);
  v->Shake();
  Step(2, kDt);  // x moving, z still waiting out its delay
  // Without real displacement the check after the second Shake() would prove nothing, so the test
  // stops here if x has not moved.
  ASSERT_NE(v->transform().localPosition().x, kRest.x);
  v->Shake();
  EXPECT_EQ(v->transform().localPosition(), kRest) << "the shake easing lands on the start";
  Step(4, kDt);
  EXPECT_NE(v->transform().localPosition().x, kRest.x);
  // 0.5 s, longer than the 0.3 s of a whole shake.
  Step(100, kDt);
  EXPECT_EQ(v->transform().localPosition(), kRest);
  v->Shake();
  v->Cancel();
  // No frame runs between Shake() and Cancel(), so the timers must be gone as soon as Cancel()
  // returns.
  EXPECT_FALSE(korrin::Tweens::isTweening(v->sceneObject()));
  EXPECT_EQ(v->transform().localPosition(), kRest);
}

// With no active axis there is nothing to divide the cycle by, yet the end timer still has to get
// a finite length. 1 + 59 steps of 0.005 s are exactly 0.3 s.
TEST_F(VibratorTest, NoAxisMovesNothingAndItsTimerIsFinite) {
  Vibrator* v = Make(false, false, false);
  Step(1, kDt);
  v->Shake();
  Step(1, kDt);
  ASSERT_TRUE(korrin::Tweens::isTweening(v->sceneObject()));
  Step(59, kDt);  // 0.3 s: one interval per cycle, no spread to add
  EXPECT_FALSE(korrin::Tweens::isTweening(v->sceneObject()));
  EXPECT_EQ(v->transform().localPosition(), kRest);
}

class TimeScaleTest : public korrin_test::EngineTest {
 protected:
  // TimeScale keeps static state. The EngineTest base is constructed before this body runs, so
  // each test begins unpaused at scale 1.
  TimeScaleTest() { TimeScale::ResetTimeScale(); }
};

// The main loop pause and the hit-stop each have a flag, and the game runs only while both are
// clear. The end of one must therefore recompute the scale from both flags instead of simply
// setting it to 1.
TEST_F(TimeScaleTest, FlagsAreIndependentAndEitherStopsTheGame) {
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
  TimeScale::Pause();
  EXPECT_TRUE(TimeScale::mainLoopPause);
  EXPECT_EQ(korrin::Time::timeScale(), 0.0f);
  TimeScale::FramePause(3);
  EXPECT_TRUE(TimeScale::framePause);
  Step(10);  // 0.2 s of real time: the hit-stop is over
  EXPECT_FALSE(TimeScale::framePause);
  EXPECT_EQ(korrin::Time::timeScale(), 0.0f) << "the end of a hit-stop does not resume a paused main loop";
  // The pause came before the first step, so no game time has passed at all.
  EXPECT_EQ(korrin::Time::time(), 0.0f);
  TimeScale::Recover();
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);

  TimeScale::Pause();
  // 100 steps would take 2 s, so this hit-stop is still waiting when the reset clears both flags.
  TimeScale::FramePause(100);
  TimeScale::ResetTimeScale();
  EXPECT_FALSE(TimeScale::framePause);
  EXPECT_FALSE(TimeScale::mainLoopPause);
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
}

TEST_F(TimeScaleTest, HitStopLastsItsPhysicsStepsOfRealTime) {
  struct Case {
    int frames;
    double fixedStep;
    int lastFrozenFrame;  // of 0.005 s
  };
  const Case cases[] = {{2, 0.02, 7}, {3, 0.02, 11}, {1, 0.01, 1}, {5, 0.01, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    korrin::Time::SetFixedDeltaTime(static_cast<float>(c.fixedStep));
    Step(1, 0.005);
    TimeScale::FramePause(c.frames);
    const double gameTime = korrin::Time::timeAsDouble();
    int frozen = 0;
    for (int i = 1; i <= 40; ++i) {
      Step(1, 0.005);
      // Read after the step, so the frame in which the pause ends already counts as running.
      if (korrin::Time::timeScale() == 0) frozen = i;
    }
    // Ends in the frame where its real time has passed (delay = steps * fixed step).
    EXPECT_EQ(frozen, c.lastFrozenFrame);
    // The frame that ends it was clocked while frozen too.
    EXPECT_NEAR(korrin::Time::timeAsDouble() - gameTime, (39 - c.lastFrozenFrame) * 0.005, 1e-9)
        << "no game time passed while frozen";
  }
}

// The second call must replace the pending timer. If the first one lived on, it would end the
// pause 0.1 s after the first call, in the middle of the four steps checked here.
TEST_F(TimeScaleTest, SecondHitStopRestartsTheWait) {
  Step();
  TimeScale::FramePause(5);  // 0.1 s
  Step(3);
  TimeScale::FramePause(5);
  Step(4);
  EXPECT_TRUE(TimeScale::framePause) << "0.14 s after the first, 0.08 s after the second";
  Step(2);
  EXPECT_FALSE(TimeScale::framePause);
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
}

// Slow motion writes the time scale each frame until some call recomputes it from the pause flags.
// Recover(), FramePause() and FramePauseRecover() all do that, so each ends a running tween and
// leaves 1 or 0 behind, not the tween's last value.
TEST_F(TimeScaleTest, TweenSlowsTheGameUntilTheNextRecompute) {
  Step();
  korrin::TweenDescr slow = TimeScale::Tween(0.2f);
  EXPECT_EQ(slow.from().x, 1.0f);
  EXPECT_EQ(slow.duration(), 1.0f);
  EXPECT_EQ(slow.ease(), korrin::TweenEase::Unset) << "no easing set: linear";
  EXPECT_EQ(slow.clock(), korrin::TweenClock::Scaled);
  float previous = 1;
  // 20 steps of 0.02 s give the tween at most 0.4 s of its one second, and less in fact, since it
  // runs on the clock it slows. The scale is thus still falling and has not reached 0.2.
  for (int i = 0; i < 20; ++i) {
    Step();
    EXPECT_LT(korrin::Time::timeScale(), previous);
    previous = korrin::Time::timeScale();
  }
  EXPECT_GT(previous, 0.2f);
  TimeScale::Recover();
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
  Step(5);
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f) << "the recompute stopped the slow motion";

  // A hit-stop during slow motion freezes the game; the slow motion does not overwrite it.
  TimeScale::Tween(1.0f, 0.5f);
  Step(5);
  // 50 steps last 1 s, so the hit-stop is still on five frames later and has to be ended by hand.
  TimeScale::FramePause(50);
  Step(5);
  EXPECT_EQ(korrin::Time::timeScale(), 0.0f);
  TimeScale::FramePauseRecover();
  EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
}

// Both tweens run on real time here, so the first would go on writing beside the second if it were
// not replaced. 60 steps are 1.2 s, after which the scale must stand exactly at the second tween's
// end value.
TEST_F(TimeScaleTest, TweenToTheEndAndANewTweenReplacesTheOld) {
  Step();
  TimeScale::Tween(1.0f, 0.5f).setIgnoreTimeScale();
  Step(10);
  TimeScale::Tween(0.5f, 2.0f).setIgnoreTimeScale();
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_EQ(korrin::Time::timeScale(), 2.0f) << "the first tween no longer writes";
}

class CoolDownTest : public korrin_test::EngineTest {};

// inCD is set by ResetCD() and cleared by a one-second timer, which runs on real or game time
// depending on unscaleTime. A reset during the wait starts the full second again: 0.5 + 1 = 1.5 s.
// At half speed a scaled cooldown takes 2 s of real time.
TEST_F(CoolDownTest, ResetRestartsAndCancelEnds) {
  struct Case {
    const char* name;
    bool unscaleTime;
    float timeScale;
    double secondResetAt;  // -1: none
    double endsAt;
  };
  const Case cases[] = {
      {"one reset", true, 1, -1, 1.0},
      {"second reset after 0.5 s", true, 1, 0.5, 1.5},
      {"unscaled at half speed", true, 0.5f, -1, 1.0},
      {"scaled at half speed", false, 0.5f, -1, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korrin::Time::SetTimeScale(c.timeScale);
    CoolDown* cd = SceneObject::Create("cd")->AddComponentWith<CoolDown>([&](CoolDown& d) { d.unscaleTime = c.unscaleTime; });
    EXPECT_EQ(cd->duration, 1.0f);
    EXPECT_FALSE(cd->inCD);
    Step(1, 0.01);
    cd->ResetCD();
    double endedAt = -1;
    for (int i = 1; i <= 300; ++i) {
      Step(1, 0.01);
      // i * 0.01 is not exact in binary, so the frame for the second reset is found with a
      // tolerance instead of ==.
      if (c.secondResetAt > 0 && std::abs(i * 0.01 - c.secondResetAt) < 1e-9) cd->ResetCD();
      // Keeps only the first frame in which the cooldown is over; the loop runs on to 3 s, past
      // the slowest row's 2 s.
      if (endedAt < 0 && !cd->inCD) endedAt = i * 0.01;
    }
    EXPECT_NEAR(endedAt, c.endsAt, 0.0101);
    korrin::DestroyNow(&cd->sceneObject());
  }
  korrin::Time::SetTimeScale(1);

  CoolDown* cd = SceneObject::Create("cd")->AddComponent<CoolDown>();
  cd->ResetCD();
  // 0.2 s into a one-second cooldown, so only Cancel() can have ended it.
  Step(10);
  cd->Cancel();
  EXPECT_FALSE(cd->inCD);
  EXPECT_FALSE(korrin::Tweens::isTweening(cd->sceneObject()));
}

}  // namespace

namespace {

// A plain TEST, because it creates its engines itself. The first is left paused and with a
// hit-stop pending, so TimeScale still holds a timer handle when the second engine takes over.
// That handle must be dropped and not used, since the second engine numbers its own tweens.
TEST(TimeScaleEngines, ANewEngineStartsAfreshAndKeepsItsOwnTweens) {
  korrin::Engine first;
  TimeScale::Pause();
  TimeScale::FramePause(100);
  {
    // The inner block destroys the second engine before the first.
    korrin::Engine second;
    korrin::SceneObject* go = korrin::SceneObject::Create("mover");
    korrin::TweenDescr move = korrin::Tweens::moveX(go->transform(), 5, 1);
    korrin::TweenDescr wait = korrin::Tweens::delayedCall(*go, 1, [] {});
    // Read before TimeScale is called in this engine, so the earlier pause has not leaked into its
    // clock.
    EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
    TimeScale::FramePause(1);  // must not cancel what an id of the first engine would name here
    EXPECT_TRUE(move.alive());
    EXPECT_TRUE(wait.alive());
    EXPECT_FALSE(TimeScale::mainLoopPause) << "the first engine's pause is not this one's";
    // 0.1 s is enough to end a hit-stop of one fixed step, while the one-second move is still
    // under way.
    second.RunFrames(5, 0.02);
    EXPECT_EQ(korrin::Time::timeScale(), 1.0f);
    EXPECT_TRUE(move.alive());
  }
}

}  // namespace

namespace {

using EffectLifetime = korrin_test::EngineTest;

// Both components are removed 0.04 s after starting, in the middle of their run. The 60 steps that
// follow last 1.2 s, longer than the cooldown's one second and the shake's 0.3 s, so a timer that
// had lost its owner would have fired by then.
TEST_F(EffectLifetime, RemovedCoolDownAndVibratorLeaveNoTimerBehind) {
  korrin::SceneObject* go = korrin::SceneObject::Create("block");
  auto* cd = go->AddComponent<CoolDown>();
  auto* v = go->AddComponentWith<Vibrator>([](Vibrator& x) { x._y = true; });
  Step();
  cd->ResetCD();
  v->Shake();
  Step(2);
  korrin::Destroy(cd);
  korrin::Destroy(v);
  Step(60);
  EXPECT_FALSE(korrin::Tweens::isTweening(*go));
  EXPECT_EQ(go->transform().localPosition(), korrin::Vec3::zero()) << "the axis shake finished at rest";
}

}  // namespace
