// Loop forms: once, repeat and ping-pong counts (including 0 and negative), counts changed while
// running, delayed-call repeat counting, and long-run phase accuracy.
#include <cmath>

#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::TweenTest;

class TweenLoops : public TweenTest {};

namespace {
enum class Form { Once, Repeat, PingPong };
struct LoopCase {
  const char* name;
  Form form;
  int count;
  int completeFrame;  // frame (1-based) on which the completion runs; 0 = never within 400 frames
  float restValue;    // value after completing
  int completions;    // with completion on every repeat
};
}  // namespace

// A 0 -> 1 value tween of 0.25 s: 16 frames per leg.
TEST_F(TweenLoops, CountsTable) {
  const LoopCase cases[] = {
      {"once", Form::Once, 1, 16, 1.0f, 1},
      {"repeat 1", Form::Repeat, 1, 16, 1.0f, 1},
      {"repeat 3", Form::Repeat, 3, 48, 1.0f, 3},
      {"repeat 0 is endless", Form::Repeat, 0, 0, 0, 0},
      {"repeat -1 is endless", Form::Repeat, -1, 0, 0, 0},
      {"ping-pong 1", Form::PingPong, 1, 32, 0.0f, 2},
      {"ping-pong 2", Form::PingPong, 2, 64, 0.0f, 4},
      {"ping-pong 0 is endless", Form::PingPong, 0, 0, 0, 0},
      {"ping-pong -3 is endless", Form::PingPong, -3, 0, 0, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Obj(c.name);
    int completeFrame = 0, completions = 0, frame = 0;
    float last = -1;
    TweenDescr t = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdate([&](float v) { last = v; }).setOnComplete([&] {
      if (!completeFrame) completeFrame = frame;
    });
    if (c.form == Form::Repeat) t.setRepeat(c.count);
    if (c.form == Form::PingPong) t.setLoopPingPong(c.count);
    // Count leg completions with a twin that runs its completion on every repeat.
    TweenDescr twin = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnCompleteOnRepeat().setOnComplete([&] { ++completions; });
    if (c.form == Form::Repeat) twin.setRepeat(c.count);
    if (c.form == Form::PingPong) twin.setLoopPingPong(c.count);
    for (frame = 1; frame <= 400; ++frame) Frames(1);
    EXPECT_EQ(completeFrame, c.completeFrame);
    if (c.completeFrame) {
      EXPECT_FLOAT_EQ(last, c.restValue);
      EXPECT_EQ(completions, c.completions);
      EXPECT_FALSE(t.alive());
    } else {
      EXPECT_TRUE(t.alive());
      EXPECT_EQ(completions, 400 / 16);  // every leg end
      EXPECT_EQ(t.legsLeft(), -1);
    }
    Tweens::cancel(*o);
  }
}

TEST_F(TweenLoops, PingPongLegsAlternate) {
  std::vector<float> values;
  Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f).setLoopPingPong(1).setOnUpdate([&](float v) { values.push_back(v); });
  Frames(40);
  // Started between frames: the first frame already advances it. 16 frames out, 16 back.
  ASSERT_EQ(values.size(), 32u);
  EXPECT_FLOAT_EQ(values[0], 1.0f / 16);
  EXPECT_FLOAT_EQ(values[7], 0.5f);
  EXPECT_FLOAT_EQ(values[15], 1.0f);
  EXPECT_FLOAT_EQ(values[23], 0.5f);
  EXPECT_FLOAT_EQ(values[31], 0.0f);
}

// A count set on a running ping-pong counts from the cycle under way: 1 ends that cycle.
TEST_F(TweenLoops, PingPongCountSetWhileRunning) {
  struct Case {
    int framesBefore;   // when the count is set
    int expectedFrame;  // frame of completion
  };
  const Case cases[] = {
      {8, 32},        // forward leg of cycle 1: out, back, done
      {16 + 8, 32},   // back leg of cycle 1
      {32 + 4, 64},   // forward leg of cycle 2
      {48 + 15, 64},  // last frame of cycle 2's back leg
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesBefore);
    int frame = 0, doneAt = 0;
    float last = -1;
    SceneObject* o = Obj();
    TweenDescr t = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setLoopPingPong(-1).setOnUpdate([&](float v) { last = v; })
                       .setOnComplete([&] { doneAt = frame; });
    for (frame = 1; frame <= c.framesBefore; ++frame) Frames(1);
    t.setLoopPingPong(1);
    for (; frame <= 200 && !doneAt; ++frame) Frames(1);
    EXPECT_EQ(doneAt, c.expectedFrame);
    EXPECT_FLOAT_EQ(last, 0.0f);  // rests at the start
    Tweens::cancel(*o);
  }
}

TEST_F(TweenLoops, RepeatCountSetWhileRunningCountsFromCurrentLeg) {
  int frame = 0, doneAt = 0;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f).setRepeat(-1).setOnComplete([&] { doneAt = frame; });
  for (frame = 1; frame <= 40; ++frame) Frames(1);  // in leg 3
  t.setRepeat(2);                                   // this leg and one more
  for (; frame <= 200 && !doneAt; ++frame) Frames(1);
  EXPECT_EQ(doneAt, 64);
}

// A delayed call's repeat count counts its calls; run-at-start adds one call when it starts.
TEST_F(TweenLoops, DelayedCallRepeatCounting) {
  struct Case {
    int repeat;  // 0 = not set
    bool atStart;
    int calls;
  };
  const Case cases[] = {{0, false, 1}, {0, true, 2}, {3, false, 3}, {3, true, 4}, {1, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.repeat << (c.atStart ? " at start" : ""));
    int calls = 0;
    SceneObject* o = Obj();
    TweenDescr d = Tweens::delayedCall(*o, 0.25f, [&] { ++calls; });
    if (c.repeat) d.setRepeat(c.repeat);
    if (c.atStart) d.setOnCompleteOnStart();
    Frames(1);
    EXPECT_EQ(calls, c.atStart ? 1 : 0);  // the first call at once
    Frames(300);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(d.alive());
  }
}

TEST_F(TweenLoops, EveryHalfSecondRunsTwicePerSecondUntilCancelled) {
  int calls = 0;
  TweenDescr every = Tweens::delayedCall(*Obj(), 0.5f, [&] { ++calls; }).setRepeat(-1);
  Frames(64 * 3);  // 3 s
  EXPECT_EQ(calls, 6);
  every.cancel();
  Frames(64);
  EXPECT_EQ(calls, 6);
}

// Frames longer than a leg cross several legs; each crossing counts and the phase is exact.
TEST_F(TweenLoops, SeveralLegsInOneFrame) {
  int calls = 0;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 0.0625f).setRepeat(-1).setOnCompleteOnRepeat().setOnComplete(
      [&] { ++calls; });
  Frames(1, 0.25);  // started: the first frame's delta counts (made between frames)
  EXPECT_EQ(calls, 4);
  Frames(1, 0.15625);  // 2.5 legs
  EXPECT_EQ(calls, 6);
  EXPECT_DOUBLE_EQ(t.elapsed(), 0.03125);
  EXPECT_EQ(t.legsDone(), 6);
}

// 10^7 legs of a duration with no exact binary form, crossed 100 at a time: the phase must match
// the exact remainder (a float clock would be off by whole milliseconds long before).
TEST_F(TweenLoops, NoDriftAfterTenMillionLoops) {
  const float duration = 0.003f;
  const double dt = 0.3;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, duration).setRepeat(-1);
  const long frames = 100000;
  for (long i = 0; i < frames; ++i) engine.Step(dt);
  const long double total = static_cast<long double>(dt) * frames;
  const long double d = static_cast<long double>(duration);
  const long double legs = std::floor(total / d);
  const long double phase = total - legs * d;
  EXPECT_GT(t.legsDone(), 9999000);  // 0.003f is a little above 0.003
  EXPECT_NEAR(static_cast<double>(t.legsDone()), static_cast<double>(legs), 1.0);
  // Compare the phase modulo one leg, in case the last leg boundary rounds the other way.
  double diff = std::fabs(static_cast<double>(t.elapsed()) - static_cast<double>(phase));
  diff = std::fmin(diff, static_cast<double>(d) - diff);
  EXPECT_LT(diff, 1e-7);
}
