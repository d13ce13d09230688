// Chained sequences: placing rules, worked examples, binding to a handle, cancelling a chain and
// the node pool.
#include <functional>
#include <vector>

#include "korrin/core/log.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::TweenTest;

class TweenSequences : public TweenTest {
 protected:
  // A value tween of `seconds` whose start time (seconds from now) is recorded.
  TweenDescr Timed(float seconds, double* startedAt) {
    const double t0 = Time::timeAsDouble();
    return Tweens::value(*owner, 0.0f, 1.0f, seconds).setOnStart([=] { *startedAt = Time::timeAsDouble() - t0; });
  }
  // Runs `build` inside the next frame's update, so the tweens it starts begin at that frame's time.
  void BuildInFrame(std::function<void()> build) {
    auto* r = owner->AddComponent<korrin_test::Recorder>(&log, "builder");
    r->onUpdate = [build, done = false](korrin_test::Recorder&) mutable {
      if (done) return;  // once
      done = true;
      build();
    };
    Frames(1);
  }
  SceneObject* owner = Obj("owner");
};

TEST_F(TweenSequences, WorkedExampleJoinsStartTogether) {
  double x = -1, z = -1, y = -1, w = -1;
  TweenDescr tx, tz, ty, tw;
  BuildInFrame([&] {
    tx = Timed(1.0f, &x), tz = Timed(1.0f, &z), ty = Timed(0.5f, &y), tw = Timed(1.0f, &w);
    Tweens::sequence().append(tx).join(tz).join(ty).append(tw);
  });
  EXPECT_EQ(tx.delay(), 0.0f);
  EXPECT_EQ(tz.delay(), 0.0f);
  EXPECT_EQ(ty.delay(), 0.0f);
  EXPECT_EQ(tw.delay(), 1.0f);
  Frames(64 * 3);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(z, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 1);
}

TEST_F(TweenSequences, AppendAfterLongJoinStartsAtTheAppendedEnd) {
  double a = -1, b = -1, c = -1;
  BuildInFrame([&] { Tweens::sequence().append(Timed(1, &a)).join(Timed(3, &b)).append(Timed(1, &c)); });
  Frames(64 * 5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);  // not 3
}

TEST_F(TweenSequences, JoinFirstStartsAtZeroAndSoDoesTheNextAppend) {
  double a = -1, b = -1;
  TweenDescr ta = Timed(1, &a), tb = Timed(1, &b);
  TweenSequence s = Tweens::sequence().join(ta).append(tb);
  EXPECT_EQ(ta.delay(), 0.0f);
  EXPECT_EQ(tb.delay(), 0.0f);
  EXPECT_TRUE(s.isJoin());  // the head holds the joined tween
}

TEST_F(TweenSequences, SectionAlignsJoinsAndMovesTheEnd) {
  TweenDescr t = Tweens::value(*owner, 0.0f, 1.0f, 0.5f);
  TweenDescr next = Tweens::value(*owner, 0.0f, 1.0f, 0.5f);
  Tweens::sequence().append(Tweens::value(*owner, 0.0f, 1.0f, 1.0f)).appendSection(2).join(t).append(next);
  EXPECT_EQ(t.delay(), 1.0f);     // the section's start
  EXPECT_EQ(next.delay(), 3.0f);  // 2 s after it
}

TEST_F(TweenSequences, SetScaleScalesDurationsAndDelays) {
  TweenDescr a = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenDescr b = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenSequence s = Tweens::sequence().append(a).append(b).setScale(2);
  EXPECT_EQ(a.duration(), 2.0f);
  EXPECT_EQ(a.delay(), 0.0f);
  EXPECT_EQ(b.duration(), 2.0f);
  EXPECT_EQ(b.delay(), 2.0f);
  EXPECT_EQ(s.timeScale(), 2.0f);
  // The chain still ends where the scaled tweens end.
  TweenDescr c = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  s.append(c);
  EXPECT_EQ(c.delay(), 4.0f);
}

TEST_F(TweenSequences, AppendDelayPushesTheEndAndReturnsTheOpenNode) {
  TweenDescr a = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenDescr b = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenDescr c = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenSequence s = Tweens::sequence();
  TweenSequence open = s.append(a).append(0.5f);
  EXPECT_EQ(open, s.current());
  EXPECT_EQ(open.debugIter(), 1);
  EXPECT_EQ(open.previous(), s);
  // Calls through the open node still act on the whole chain.
  open.append(b);
  s.append(c);
  EXPECT_EQ(b.delay(), 1.5f);
  EXPECT_EQ(c.delay(), 2.5f);
}

TEST_F(TweenSequences, InsertDoesNotMoveTheEnd) {
  TweenDescr a = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenDescr i = Tweens::value(*owner, 0.0f, 1.0f, 3.0f);
  TweenDescr j = Tweens::value(*owner, 0.0f, 1.0f, 0.5f);
  TweenDescr c = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  Tweens::sequence().append(a).insert(i).join(j).append(c);
  EXPECT_EQ(i.delay(), 1.0f);  // where append would have put it
  EXPECT_EQ(j.delay(), 0.0f);  // joins still align with the last appended tween
  EXPECT_EQ(c.delay(), 1.0f);  // the end did not move
}

TEST_F(TweenSequences, CallbacksRunInChainOrder) {
  std::vector<std::string> calls;
  SceneObject* other = Obj("other");
  Tweens::sequence()
      .append([&] { calls.push_back("first"); })
      .append(Tweens::value(*owner, 0.0f, 1.0f, 0.25f))
      .append([&](const std::any& p) { calls.push_back(std::any_cast<std::string>(p)); }, std::string("param"))
      .join(*other, [&] { calls.push_back("joined"); })
      .append(0.25f)
      .append([&] { calls.push_back("last"); });
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  Frames(16);
  EXPECT_EQ(calls.size(), 3u);  // "param" and "joined" at 0.25 s, in some order
  Frames(16);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls.back(), "last");
}

// A handle bound to a sequence: not tweening, no descriptor, and its cancel stops the whole chain
// without completions, also after the first tween has finished.
TEST_F(TweenSequences, BoundHandleCancelsTheChain) {
  int32_t handle = -1;
  int completes = 0;
  TweenDescr first = Tweens::value(*owner, 0.0f, 1.0f, 0.25f);
  TweenDescr second = Tweens::value(*owner, 0.0f, 1.0f, 1.0f).setOnComplete([&] { ++completes; });
  TweenDescr third = Tweens::value(*owner, 0.0f, 1.0f, 1.0f).setOnComplete([&] { ++completes; });
  TweenSequence s = Tweens::sequence(handle).append(first).append(second).join(third);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(handle, s.id());
  EXPECT_GE(handle & 0xFFFF, Tweens::settings().capacity);  // slot field above the tween capacity
  EXPECT_EQ(static_cast<uint32_t>(handle & 0xFFFF), s.slotId());
  EXPECT_EQ(static_cast<uint32_t>(handle >> 16), s.counter() & 0x7FFF);
  EXPECT_FALSE(Tweens::isTweening(handle));
  EXPECT_FALSE(Tweens::descr(handle));
  Frames(20);  // the first has finished
  EXPECT_FALSE(first.alive());
  Tweens::cancel(handle);
  EXPECT_FALSE(second.alive());
  EXPECT_FALSE(third.alive());
  Frames(128);
  EXPECT_EQ(completes, 0);
}

// Allocating into a handle cancels what the handle held first.
TEST_F(TweenSequences, SequenceIntoHandleCancelsWhatItHeld) {
  int32_t handle = Tweens::value(*owner, 0.0f, 1.0f, 1.0f).id();
  const int32_t old = handle;
  TweenSequence s = Tweens::sequence(handle);
  EXPECT_FALSE(Tweens::isTweening(old));
  EXPECT_EQ(handle, s.id());
  TweenDescr t = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  s.append(t);
  Tweens::sequence(handle);  // cancels the first sequence's chain
  EXPECT_FALSE(t.alive());
}

TEST_F(TweenSequences, NodeFields) {
  TweenDescr a = Tweens::value(*owner, 0.0f, 1.0f, 1.0f);
  TweenDescr b = Tweens::value(*owner, 0.0f, 1.0f, 2.0f);
  TweenSequence s = Tweens::sequence();
  EXPECT_EQ(s.current(), s);  // a fresh node is its own open node
  EXPECT_EQ(s.debugIter(), 0);
  EXPECT_FALSE(s.previous().alive());
  s.append(a).join(b);
  TweenSequence n1 = s.current().previous();
  EXPECT_EQ(n1.tween(), b);
  EXPECT_TRUE(n1.isJoin());
  EXPECT_EQ(n1.totalDelay(), 1.0f);  // the end of the last appended tween
  EXPECT_EQ(n1.previous(), s);
  EXPECT_EQ(s.tween(), a);
  EXPECT_EQ(s.current().debugIter(), 2);
  EXPECT_EQ(s.current().totalDelay(), 1.0f);
  EXPECT_FALSE(s.toggle());
  EXPECT_GT(s.current().counter(), s.counter());
  EXPECT_EQ(n1.head(), s);
}

// Nodes come back a chain at a time once nothing in the chain runs; the old handles go stale.
TEST_F(TweenSequences, NodePoolRecyclesFinishedChains) {
  Tweens::init({.capacity = 64, .sequenceCapacity = 4});
  TweenSequence first = Tweens::sequence();
  first.append(Tweens::value(*owner, 0.0f, 1.0f, 0.25f)).append(Tweens::value(*owner, 0.0f, 1.0f, 0.25f));
  // 3 nodes used; the fourth is free, a fifth needs the first chain to finish.
  LogCapture capture;
  TweenSequence second = Tweens::sequence();
  EXPECT_TRUE(second.alive());
  second.append(Tweens::value(*owner, 0.0f, 1.0f, 0.25f));  // needs a node: none left
  EXPECT_EQ(capture.Count(LogLevel::Error, "sequence nodes are in use"), 1);
  Frames(40);  // the first chain is done
  TweenSequence third = Tweens::sequence();
  EXPECT_TRUE(third.alive());
  EXPECT_FALSE(first.alive());
  TweenDescr t = Tweens::value(*owner, 0.0f, 1.0f, 0.25f);
  first.append(t);  // stale handle: nothing placed
  EXPECT_EQ(t.delay(), 0.0f);
  EXPECT_FALSE(t.isSequencePlaced());
}

TEST_F(TweenSequences, StaleOrMissingArgumentsDoNothing) {
  TweenSequence none;
  EXPECT_FALSE(none.alive());
  EXPECT_EQ(none.id(), -1);
  none.append(Tweens::value(*owner, 0.0f, 1.0f, 1.0f)).setScale(2);
  TweenSequence s = Tweens::sequence();
  s.append(TweenDescr());  // a missing tween stops the call
  EXPECT_EQ(s.current(), s);
  Tweens::cancel(s.id() + (1 << 16));  // wrong counter: ignored
  EXPECT_TRUE(s.alive());
}
