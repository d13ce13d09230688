// Clocks: scaled game time, real time, frames and the manual clock; when a new tween starts
// counting; the per-frame update's frame stamp.
#include "korrin/core/routine.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::Recorder;
using korrin_test::TweenTest;

class TweenClocks : public TweenTest {};

// Under time scale 0 only game-time tweens stand still.
TEST_F(TweenClocks, TimeScaleZero) {
  struct Case {
    const char* name;
    TweenClock clock;
    float duration;     // seconds, or frames
    bool completes;     // within 16 frames of 1/64 s
  };
  const Case cases[] = {
      {"scaled", TweenClock::Scaled, 0.25f, false},
      {"real", TweenClock::Real, 0.25f, true},
      {"frames", TweenClock::Frames, 16.0f, true},
      {"manual at 0", TweenClock::Manual, 0.25f, false},
  };
  Time::SetTimeScale(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, c.duration).setOnComplete([&] { done = true; });
    if (c.clock == TweenClock::Real) t.setIgnoreTimeScale();
    if (c.clock == TweenClock::Frames) t.setUseFrames();
    if (c.clock == TweenClock::Manual) t.setUseManualTime();
    EXPECT_EQ(t.clock(), c.clock);
    Frames(15);
    EXPECT_FALSE(done);
    EXPECT_EQ(t.value().x, c.completes ? 15.0f / 16 : 0.0f);
    Frames(1);
    EXPECT_EQ(done, c.completes);
  }
}

TEST_F(TweenClocks, ManualClockAdvancesOnlyByItsStep) {
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f).setUseManualTime();
  Frames(10);
  EXPECT_EQ(t.elapsed(), 0.0f);
  Tweens::setManualDeltaTime(0.125f);
  Frames(1);
  EXPECT_FLOAT_EQ(t.elapsed(), 0.125f);
  EXPECT_FLOAT_EQ(t.value().x, 0.125f);
  Tweens::setManualDeltaTime(0);
  Frames(10);
  EXPECT_FLOAT_EQ(t.elapsed(), 0.125f);
  EXPECT_FLOAT_EQ(Tweens::manualDeltaTime(), 0.0f);
}

TEST_F(TweenClocks, RealTimeDelayRunsWhilePaused) {
  Time::SetTimeScale(0);
  int calls = 0;
  Tweens::delayedCall(*Obj(), 0.25f, [&] { ++calls; }).setIgnoreTimeScale();
  Tweens::delayedCall(*Obj(), 0.25f, [&] { calls += 100; });
  Frames(16);
  EXPECT_EQ(calls, 1);
}

// A tween started during a frame began at that frame's time: it does not take that frame's delta.
// One started between frames takes the whole next delta.
TEST_F(TweenClocks, StartFrameDoesNotCount) {
  SceneObject* o = Obj();
  TweenDescr inFrame;
  auto* r = o->AddComponent<Recorder>(&log, "r");
  r->onUpdate = [&, done = false](Recorder&) mutable {
    if (done) return;  // once (clearing the std::function from inside it would free this lambda)
    done = true;
    inFrame = Tweens::value(*o, 0.0f, 1.0f, 0.25f);
  };
  TweenDescr between = Tweens::value(*o, 0.0f, 1.0f, 0.25f);
  Frames(1);
  EXPECT_EQ(inFrame.elapsed(), 0.0f);
  EXPECT_FLOAT_EQ(between.elapsed(), 1.0f / 64);
  Frames(1);
  EXPECT_FLOAT_EQ(inFrame.elapsed(), 1.0f / 64);
}

// A one-frame delayed call made in a frame runs in the next one.
TEST_F(TweenClocks, OneFrameDelayedCallRunsNextFrame) {
  SceneObject* o = Obj();
  int64_t madeAt = -1, ranAt = -1;
  auto* r = o->AddComponent<Recorder>(&log, "r");
  Frames(2);
  r->onUpdate = [&, done = false](Recorder&) mutable {
    if (done) return;
    done = true;
    madeAt = Time::frameCount();
    Tweens::delayedCall(*o, 1, [&] { ranAt = Time::frameCount(); }).setUseFrames();
  };
  Frames(4);
  EXPECT_EQ(ranAt, madeAt + 1);
}

TEST_F(TweenClocks, DelayMeasuredFromTheCall) {
  bool started = false;
  double startedAt = -1;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f).setDelay(0.5f).setOnStart([&] {
    started = true;
    startedAt = Time::timeAsDouble();
  });
  EXPECT_FLOAT_EQ(t.delay(), 0.5f);
  Frames(31);
  EXPECT_FALSE(started);
  Frames(1);
  EXPECT_TRUE(started);
  EXPECT_DOUBLE_EQ(startedAt, 0.5);
  EXPECT_EQ(t.elapsed(), 0.0f);  // the wait used the whole frame
}

TEST_F(TweenClocks, DelayChangedWhileWaitingKeepsTimeWaited) {
  bool started = false;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f).setDelay(1.0f).setOnStart([&] { started = true; });
  Frames(16);  // 0.25 s waited
  t.setDelay(0.5f);
  Frames(15);
  EXPECT_FALSE(started);
  Frames(1);
  EXPECT_TRUE(started);
}

TEST_F(TweenClocks, UpdateStampsItsFrame) {
  SceneObject* o = Obj();
  bool inUpdate = true, inRoutine = false;
  auto* r = o->AddComponent<Recorder>(&log, "r");
  Tweens::value(*o, 0.0f, 1.0f, 1.0f);  // the system exists
  r->onUpdate = [&](Recorder&) { inUpdate = Tweens::hasFinishedThisFrame(); };
  struct Probe {
    static Routine Run(bool* out) {
      for (;;) {
        co_await WaitFrames{1};
        *out = Tweens::hasFinishedThisFrame();
      }
    }
  };
  r->StartRoutine(Probe::Run(&inRoutine));
  Frames(3);
  EXPECT_FALSE(inUpdate);  // components update before the library
  EXPECT_TRUE(inRoutine);  // routines resume after it
  EXPECT_EQ(Tweens::lastUpdateFrame(), Time::frameCount());
}
