// Tween ids, capacity, cancellation and ownership.
#include "korrin/core/log.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::TweenTest;

// Exercises the tween pool through ids and descriptors: how slots are numbered and reused, what
// happens when they run out, and which events end a tween without its callbacks. The pool is
// shared state, and its size can change only while no tween is running, so tests that need a
// certain capacity call init before creating any. Ownership decides what a cancel, a destroyed
// object or a scene load takes away. Callback counters are read after enough frames for a leftover
// tween to have fired.
class TweenIds : public TweenTest {};

TEST_F(TweenIds, IdIsSlotAndReuseCounter) {
  Tweens::init({.capacity = 8, .sequenceCapacity = 4});
  SceneObject* o = Obj();
  TweenDescr a = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  TweenDescr b = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  ASSERT_GE(a.id(), 0);
  ASSERT_GE(b.id(), 0);
  // The low 16 bits hold the slot and the bits above them the reuse counter: slot 5 on reuse 3
  // would be 3 * 65536 + 5 = 196613.
  EXPECT_NE(a.id() & 0xFFFF, b.id() & 0xFFFF);  // different slots
  EXPECT_LT(a.id() & 0xFFFF, 8);
  EXPECT_TRUE(Tweens::isTweening(a.id()));
  EXPECT_EQ(Tweens::descr(a.id()), a);
  EXPECT_FALSE(Tweens::isTweening(-1));
  // An unknown id gives a descriptor that tests false.
  EXPECT_FALSE(Tweens::descr(-1));
}

// With one slot every tween reuses it: the counter moves on each time, stays in 0..32767 (so ids
// are never negative) and a stale id never reaches the newcomer.
TEST_F(TweenIds, StaleIdsStayDeadAcrossManyReuses) {
  Tweens::init({.capacity = 1, .sequenceCapacity = 1});
  SceneObject* o = Obj();
  int32_t previous = Tweens::value(*o, 0.0f, 1.0f, 1.0f).id();
  Tweens::cancel(previous);
  int wraps = 0;
  for (int i = 0; i < 70000; ++i) {
    TweenDescr t = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
    ASSERT_GE(t.id(), 0) << "reuse " << i;
    ASSERT_EQ(t.id() & 0xFFFF, 0);
    // The mask keeps 15 bits: after 32767 comes 32768 & 0x7FFF = 0. A sixteenth bit would reach
    // the sign of the 32-bit id.
    const int32_t expected = ((previous >> 16) + 1) & 0x7FFF;
    ASSERT_EQ(t.id() >> 16, expected);
    if (expected == 0) ++wraps;
    ASSERT_FALSE(Tweens::isTweening(previous));
    ASSERT_FALSE(Tweens::descr(previous));
    Tweens::cancel(previous);  // stale: must not touch the live one
    ASSERT_TRUE(t.alive());
    t.cancel();
    // The descriptor still reports its id after the cancel, which makes it the stale id for the
    // next round.
    previous = t.id();
  }
  // 70000 steps pass 32768 twice (65536) and fall short of a third time (98304), provided the
  // first counter was below 28304.
  EXPECT_EQ(wraps, 2);
}

TEST_F(TweenIds, RunningOutRefusesAndLogsOnce) {
  Tweens::init({.capacity = 2, .sequenceCapacity = 2});
  LogCapture capture;
  SceneObject* o = Obj();
  TweenDescr a = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  TweenDescr b = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  TweenDescr c = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  // A delayed call takes a slot from the same pool, so it is refused too; the two refusals
  // together log one error.
  TweenDescr d = Tweens::delayedCall(*o, 0.1f, [] {});
  EXPECT_TRUE(a.alive());
  EXPECT_TRUE(b.alive());
  EXPECT_EQ(c.id(), -1);
  EXPECT_EQ(d.id(), -1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "tween slots are in use"), 1);
  // Setters on a refused tween do nothing and do not throw.
  c.setDelay(1).setEase(TweenEase::InBack).setOnComplete([] {});
  EXPECT_EQ(Tweens::tweensRunning(), 2);
}

TEST_F(TweenIds, CancelRunsNoCallbacks) {
  SceneObject* o = Obj();
  int updates = 0, completes = 0;
  TweenDescr t = Tweens::value(*o, 0.0f, 1.0f, 0.25f)
                     .setOnUpdate([&](float) { ++updates; })
                     .setOnComplete([&] { ++completes; });
  Frames(4);
  const int before = updates;
  Tweens::cancel(t.id());
  EXPECT_FALSE(t.alive());
  // The tween needs 16 frames in all, so a surviving one would have updated and completed by now.
  Frames(40);
  EXPECT_EQ(updates, before);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenIds, CancelByOwnerAndAll) {
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  // Created through a transform, the tween belongs to that transform's object and is found by
  // cancel(*a).
  TweenDescr ta = Tweens::move(a->transform(), {1, 0, 0}, 1);
  TweenDescr tb = Tweens::value(*b, 0.0f, 1.0f, 1.0f);
  TweenDescr tc = Tweens::delayedCall(*a, 1.0f, [] {});
  EXPECT_TRUE(Tweens::isTweening(*a));
  Tweens::cancel(*a);
  EXPECT_FALSE(ta.alive());
  EXPECT_FALSE(tc.alive());
  EXPECT_TRUE(tb.alive());
  EXPECT_FALSE(Tweens::isTweening(*a));
  // A call made without an object gets the default owner, so cancelling a or b would not reach it;
  // cancelAll does.
  TweenDescr td = Tweens::delayedCall(0.5f, [] {});  // default owner
  Tweens::cancelAll();
  EXPECT_FALSE(tb.alive());
  EXPECT_FALSE(td.alive());
  EXPECT_EQ(Tweens::tweensRunning(), 0);
}

// Destroying the owner ends its tweens and drops its delayed calls, all without callbacks; an
// endless tween leaves nothing behind.
TEST_F(TweenIds, DestroyedOwnerLeavesNoTrace) {
  SceneObject* o = Obj();
  int calls = 0;
  // One counter tells the callbacks apart by size: 1 for an update, 1000 for a completion, 1000000
  // for the delayed call. A value below 1000 therefore means updates only.
  TweenDescr endless = Tweens::value(*o, 0.0f, 1.0f, 0.1f).setRepeat(-1).setOnUpdate([&](float) { ++calls; })
                           .setOnComplete([&] { calls += 1000; });
  TweenDescr later = Tweens::delayedCall(*o, 0.5f, [&] { calls += 1000000; });
  TweenDescr other = Tweens::value(*Obj("other"), 0.0f, 1.0f, 10.0f);
  Frames(10);
  EXPECT_EQ(Tweens::tweensRunning(), 3);
  Destroy(o);
  Frames(1);  // destroyed at the end of this frame
  // Read after the frame, because the object lives until the frame's end and its tween may still
  // update in it.
  const int seen = calls;
  EXPECT_LT(seen, 1000);
  EXPECT_FALSE(endless.alive());
  EXPECT_FALSE(later.alive());
  EXPECT_TRUE(other.alive());
  EXPECT_EQ(Tweens::tweensRunning(), 1);
  // About 1.6 s, well past the 0.5 s delay, while the other tween's 10 s are far from over.
  Frames(100);
  EXPECT_EQ(calls, seen);
}

TEST_F(TweenIds, TargetObjectGoneEndsTweenSilently) {
  SceneObject* owner = Obj("owner");
  SceneObject* driven = Obj("driven");
  bool completed = false;
  // setTarget redirects the writes to driven, while the tween was made on owner's transform.
  // Losing the driven object is enough to end it.
  TweenDescr t = Tweens::move(owner->transform(), {5, 0, 0}, 1).setTarget(driven->transform()).setOnComplete([&] {
    completed = true;
  });
  Frames(2);
  EXPECT_GT(driven->transform().position().x, 0.0f);
  EXPECT_EQ(owner->transform().position().x, 0.0f);
  DestroyNow(driven);
  Frames(2);
  EXPECT_FALSE(t.alive());
  EXPECT_FALSE(completed);
}

TEST_F(TweenIds, DefaultOwnerBelongsToNoSceneAndSurvivesLoads) {
  int fired = 0, sceneFired = 0;
  engine.SetSceneList({{"one", [&](Scene&) {
                          SceneObject* o = SceneObject::Create("level");
                          Tweens::delayedCall(*o, 0.5f, [&] { ++sceneFired; });
                        }},
                       {"two", [](Scene&) {}}});
  engine.LoadSceneNow(0);
  SceneObject& def = Tweens::defaultObject();
  EXPECT_TRUE(def.isTemplate());
  Tweens::delayedCall(0.5f, [&] { ++fired; });
  // 4/64 s, so both calls are still waiting when the next scene loads.
  Frames(4);
  Scenes::Load(1);  // the level's pending call must never run
  Frames(64);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sceneFired, 0);
  // The load must not replace the default object, or calls waiting on it would be lost.
  EXPECT_EQ(&Tweens::defaultObject(), &def);
}

TEST_F(TweenIds, SkipToEndAppliesEndWithoutCompletion) {
  Transform& t = Tf();
  bool completed = false;
  TweenDescr d = Tweens::move(t, {4, 0, 0}, 1).setOnComplete([&] { completed = true; });
  Frames(8);
  Tweens::skipToEnd(d.id());
  // Checked without another frame: skipToEnd writes the end value at once, with no tolerance.
  korrin_test::ExpectVec(t.position(), {4, 0, 0}, 0);
  EXPECT_FALSE(d.alive());
  Frames(80);
  EXPECT_FALSE(completed);
}

// A ping-pong tween is put back on its start value, whichever leg it is in.
TEST_F(TweenIds, SkipToEndOfPingPongRestsAtStart) {
  Transform& t = Tf();
  t.SetPosition({1, 0, 0});
  TweenDescr d = Tweens::move(t, {3, 0, 0}, 0.25f).setLoopPingPong(-1);
  // The forward leg takes 16 frames (0.25 s), so frame 20 is a quarter of the way back.
  Frames(16 + 4);  // into the back leg
  Tweens::skipToEnd(d.id());
  korrin_test::ExpectVec(t.position(), {1, 0, 0}, 0);
  EXPECT_FALSE(d.alive());
  Tweens::skipToEnd(d.id());  // stale: nothing happens
}

TEST_F(TweenIds, ReconfigureRefusedWhileRunning) {
  Tweens::init({.capacity = 16, .sequenceCapacity = 8});
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f);
  LogCapture capture;
  Tweens::init({.capacity = 32, .sequenceCapacity = 8});
  EXPECT_EQ(capture.Count(LogLevel::Warning, "capacity stays"), 1);
  EXPECT_EQ(Tweens::settings().capacity, 16);
  EXPECT_TRUE(t.alive());
  Tweens::init({.capacity = 70000, .sequenceCapacity = 8});  // still refused: clamped first, then busy
  // With its only tween gone the pool is idle, and the next init is accepted.
  t.cancel();
  Tweens::init({.capacity = 65000, .sequenceCapacity = 1000});
  EXPECT_EQ(Tweens::settings().capacity, 65000);
  // 65000 + 536 = 65536, so tweens and sequences together fill the 16-bit slot range and the 1000
  // asked for is cut down.
  EXPECT_EQ(Tweens::settings().sequenceCapacity, 536);  // what fits in 16-bit slot fields
}
