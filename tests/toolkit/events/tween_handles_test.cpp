/*
 * Stops, seeks, rebinds and chains tweens through handles and time lines, then checks what moved
 * and which callbacks ran. setTweenId stores the id of a tween or a sequence in a TweenID, which
 * later cancels, skips or seeks it. A SequenceTween turns the order of its calls into start delays
 * on a running total. Counting completions separates a tween that was stopped from one that ran
 * out. The last test repeats the operations from inside a tween's own callbacks, where the tween
 * is still being updated or completed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "events/SequenceTween.hpp"
#include "events/TweenExt.hpp"
#include "events/TweenManualTime.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::TweenDescr;
using korrin::Tweens;
using korrin::Vec3;

class TweenHandles : public korrin_test::EngineTest {
 protected:
  TweenHandles() {
    go = SceneObject::Create("mover");
    tf = &go->transform();
  }
  // A 1 s move of x from 0 to 10 whose completion counts.
  TweenDescr Move(float to = 10, float time = 1) {
    // The callback runs long after this call returns, so it counts in the fixture, not in a local.
    // Tweens made here share the one counter.
    return TweenExt::TweenPosX(*tf, to, time).setOnComplete([this] { ++completions; });
  }
  float x() const { return tf->position().x; }

  SceneObject* go = nullptr;
  korrin::Transform* tf = nullptr;
  int completions = 0;
};

TEST_F(TweenHandles, EmptyHandleAndMinusOneDoNothing) {
  // A bystander: an empty handle or -1 must not be taken for this tween or for all tweens.
  TweenDescr running = Move();
  for (TweenID handle : {TweenID(), TweenID(-1)}) {
    EXPECT_FALSE(handle.isTweening());
    EXPECT_TRUE(handle.isNotTweening());
    EXPECT_FALSE(handle.tween().alive());
    EXPECT_FALSE(handle.UpdateRatio(0.5f).alive());
    handle.Cancel();
    handle.SkipToEnd();
    EXPECT_EQ(static_cast<int32_t>(handle), TweenID::NULL_TWEEN_ID);
  }
  EXPECT_TRUE(running.alive()) << "no other tween was touched";
  // A default handle holds no id at all, although it converts to NULL_TWEEN_ID just as the -1
  // handle does.
  EXPECT_FALSE(TweenID().ID.has_value());
}

TEST_F(TweenHandles, BindingANewTweenStopsTheOldOneWithoutItsCompletion) {
  TweenID handle;
  TweenDescr a = TweenExt::setTweenId(Move(), handle);
  EXPECT_TRUE(handle.isTweening());
  EXPECT_EQ(handle.tween(), a);
  RunFor(0.5);
  // At 0.5 s x is about 5. Binding cancels A before the handle takes B's id, so x must not go on
  // to 10; the 0.3 allowed below is more than one 0.2 frame of movement.
  TweenDescr b = TweenExt::setTweenId(TweenExt::TweenPosY(*tf, 5, 1), handle);
  EXPECT_FALSE(a.alive()) << "stopped at once";
  EXPECT_EQ(handle.tween(), b);
  RunFor(2);
  EXPECT_EQ(completions, 0);
  EXPECT_NEAR(x(), 5, 0.3f) << "x stayed where A left it";
  EXPECT_FLOAT_EQ(tf->position().y, 5);
  // Completion does not have to empty the handle: it may keep B's id, which no longer names a
  // running tween.
  EXPECT_FALSE(handle.isTweening()) << "stale once B completed";
}

TEST_F(TweenHandles, BindingTheSameTweenTwiceCancelsIt) {
  TweenID handle;
  TweenDescr a = Move();
  TweenExt::setTweenId(a, handle);
  // Binding first cancels what the handle holds, which here is the very tween being bound, and
  // then stores its id.
  TweenExt::setTweenId(a, handle);
  EXPECT_FALSE(a.alive());
  EXPECT_FALSE(handle.isTweening());
  EXPECT_EQ(static_cast<int32_t>(handle), a.id()) << "the handle names the dead tween";
}

TEST_F(TweenHandles, SequenceHandleCancelsTheWholeChain) {
  TweenID handle;
  // The handle gets the sequence's id before anything is appended, yet Cancel reaches both tweens
  // added later.
  korrin::TweenSequence seq = Tweens::sequence(handle);
  TweenDescr first = Move(), second = TweenExt::TweenPosY(*tf, 3, 1);
  seq.append(first);
  seq.append(second);
  EXPECT_FALSE(handle.isTweening()) << "a sequence id is not a tween";
  EXPECT_FALSE(handle.tween().alive());
  EXPECT_FALSE(handle.UpdateRatio(0.5f).alive());
  handle.Cancel();
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(second.alive());
}

TEST_F(TweenHandles, BindingASequenceKeepsWhatTheHandleHeldAndCancelsTheChain) {
  TweenID handle;
  TweenDescr other = TweenExt::setTweenId(TweenExt::TweenScaleX(*tf, 3, 1), handle);
  tf->SetPosition({0, 1, 0});
  // Unlike binding a tween, this leaves the scale tween running; the handle merely stops naming
  // it.
  korrin::TweenSequence jump = TweenExt::setTweenId(TweenExt::LeanJump(*tf, {4, 0, 2}, 3, 1), handle);
  EXPECT_EQ(static_cast<int32_t>(handle), jump.id());
  EXPECT_TRUE(other.alive()) << "binding a sequence cancels nothing";
  EXPECT_FALSE(handle.isTweening()) << "a sequence id is not a tween";
  RunFor(0.3);
  const Vec3 mid = tf->position();
  EXPECT_GT(mid.x, 0);
  EXPECT_GT(mid.y, 1);
  handle.Cancel();
  EXPECT_TRUE(other.alive()) << "not part of the chain";
  // Brings the total to 1.3 s, enough for the 1 s scale tween to reach 3 while the cancelled jump
  // holds its place.
  RunFor(1.0);
  EXPECT_EQ(tf->position(), mid) << "the jump stopped where it was";
  EXPECT_FLOAT_EQ(tf->localScale().x, 3);
  EXPECT_FALSE(jump.tween().alive());
}

TEST_F(TweenHandles, SkipToEndFinishesWithoutCompletion) {
  struct Case {
    const char* name;
    bool pingPong;
    float want;
  };
  // The end is where the tween would come to rest: 10 for a single run, but back at 0 for a
  // ping-pong, whose full cycle returns to the start.
  for (Case c : {Case{"once", false, 10}, Case{"ping-pong", true, 0}}) {
    SCOPED_TRACE(c.name);
    // Both cases run in one fixture, so the counter and the position must be reset by hand.
    completions = 0;
    tf->SetPosition({0, 0, 0});
    TweenID handle;
    TweenDescr d = Move();
    // A TweenDescr refers to the running tween, so changing it through d also changes what the
    // handle will act on.
    if (c.pingPong) d.setLoopPingPong(-1);
    TweenExt::setTweenId(d, handle);
    RunFor(0.3);
    handle.SkipToEnd();
    EXPECT_FLOAT_EQ(x(), c.want);
    EXPECT_FALSE(handle.isTweening());
    RunFor(0.5);
    EXPECT_FLOAT_EQ(x(), c.want);
    EXPECT_EQ(completions, 0);
  }
}

TEST_F(TweenHandles, GoToRatioIsNotClampedAndAppliesAtOnce) {
  TweenID handle;
  TweenDescr d = TweenExt::setTweenId(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(2), handle);
  float seen = -1;
  d.setOnUpdate([&](float v) { seen = v; });
  TweenExt::GoToRatio(d, 0.25f);
  EXPECT_FLOAT_EQ(d.elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(seen, 0.25f) << "applied within the call";
  // 1.5 * 2 s = 3 s lies past the end, but the tween is not completed within the call. It is still
  // alive for the next seek, since no frame runs in between.
  TweenExt::GoToRatio(d, 1.5f);
  EXPECT_FLOAT_EQ(d.elapsed(), 3.0f);
  EXPECT_TRUE(handle.UpdateRatio(0.5f).alive());
  EXPECT_FLOAT_EQ(d.elapsed(), 1.0f);
}

// A negative ratio is kept as a negative elapsed time: the tween waits at its start for that share
// of its duration, then runs on. Four alike tweens, so the update takes them four at a time too.
TEST_F(TweenHandles, GoToANegativeRatioWaitsAtTheStart) {
  // Exact binary fractions add up without rounding, so the frame counts below land exactly on the
  // start and the end.
  constexpr double kDt = 1.0 / 64;
  // Two curves, because a negative ratio fed into them would go wrong in different ways: at -0.5
  // Linear would show 2 - 2 = 0, and InCirc about 2.54, above the start value.
  for (korrin::TweenEase ease : {korrin::TweenEase::Linear, korrin::TweenEase::InCirc}) {
    SCOPED_TRACE(static_cast<int>(ease));
    std::vector<TweenDescr> tweens;
    std::vector<float> seen(4, -1);
    // Hides the fixture's counter and starts again from 0 for each ease.
    int completions = 0;
    for (size_t k = 0; k < 4; ++k)
      tweens.push_back(TweenExt::Tween(*go, 2.0f, 6.0f).setDuration(1).setEase(ease)
                           .setOnUpdate([&seen, k](float v) { seen[k] = v; })
                           .setOnComplete([&] { ++completions; }));
    // A quarter of the run, so that the jump goes back from a tween already under way.
    Step(16, kDt);
    for (TweenDescr d : tweens) TweenExt::GoToRatio(d, -0.5f);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(tweens[k].elapsed(), -0.5f) << "not clamped";
      EXPECT_FLOAT_EQ(seen[k], 2) << "shown at the start at once";
    }
    // -0.5 + 31/64 = -1/64: one frame short of the start.
    Step(31, kDt);
    for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(seen[k], 2) << "still waiting";
    // 48 frames after the jump, elapsed is -0.5 + 48/64 = 0.25.
    Step(17, kDt);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_GT(seen[k], 2) << "running again";
      EXPECT_LT(seen[k], 6);
    }
    // 95 frames after the jump, elapsed is 63/64; the next frame makes it exactly 1.
    Step(47, kDt);
    EXPECT_EQ(completions, 0);
    Step(1, kDt);
    EXPECT_EQ(completions, 4) << "one and a half durations after the jump";
    for (float v : seen) EXPECT_FLOAT_EQ(v, 6);
  }
}

TEST_F(TweenHandles, AddRatioMovesOnlyInsideTheTween) {
  TweenDescr d = TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(2);
  float seen = -1;
  d.setOnUpdate([&](float v) { seen = v; });
  TweenExt::AddRatio(d, 0.25f);
  EXPECT_FLOAT_EQ(d.elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(seen, 0.25f);
  struct Case {
    const char* name;
    float ratio;
  };
  // From a ratio of 0.25 these would give 1, 2.25, 0 and -0.75. Both bounds are excluded, so
  // landing exactly on 0 or 1 is refused as well. A refused call changes nothing, which lets every
  // case start from the same 0.25.
  for (Case c : {Case{"reaches the end", 0.75f}, Case{"passes the end", 2.0f}, Case{"back to 0", -0.25f},
                 Case{"below 0", -1.0f}}) {
    SCOPED_TRACE(c.name);
    TweenExt::AddRatio(d, c.ratio);
    EXPECT_FLOAT_EQ(d.elapsed(), 0.5f);
    EXPECT_TRUE(d.alive());
  }
}

TEST_F(TweenHandles, ValueSetters) {
  TweenDescr d = TweenExt::Tween(*go, 1.0f, 2.0f);
  TweenExt::flip(d);
  // Float tweens keep their value in x and leave y and z at 0.
  EXPECT_EQ(d.from(), (Vec3{2, 0, 0}));
  EXPECT_EQ(d.to(), (Vec3{1, 0, 0}));
  TweenExt::setRange(d, {5, 7});
  EXPECT_EQ(d.from(), (Vec3{5, 0, 0}));
  EXPECT_EQ(d.to(), (Vec3{7, 0, 0}));

  float seen = -1;
  d.setOnUpdate([&](float v) { seen = v; });
  TweenExt::startFrom(d, 4.0f);
  EXPECT_FLOAT_EQ(seen, 4) << "applied at once";

  TweenDescr move = TweenExt::TweenPos(*tf, Vec3{1, 1, 1});
  TweenExt::startFrom(move, Vec3{3, 3, 3});
  EXPECT_EQ(tf->position(), (Vec3{3, 3, 3}));

  TweenDescr colour = TweenExt::Tween(*go, korrin::Color::red(), korrin::Color::blue());
  korrin::Color seenColour;
  colour.setOnUpdate([&](korrin::Color c) { seenColour = c; });
  TweenExt::startFrom(colour, korrin::Color::green());
  EXPECT_EQ(seenColour, korrin::Color::green());
  // The alpha goes into the y component of from().
  TweenExt::setFromAlpha(colour, 0.25f);
  EXPECT_EQ(colour.from(), (Vec3{0, 0.25f, 0}));

  TweenDescr selfParam = TweenExt::setOnUpdateParmaSelf(TweenExt::Tween(*go, 0.0f, 1.0f));
  bool gotSelf = false;
  selfParam.setOnUpdate([&](float, const std::any& p) {
    // The pointer form of any_cast gives null for another type instead of throwing, so the test on
    // the left guards the dereference.
    gotSelf = std::any_cast<TweenDescr>(&p) && *std::any_cast<TweenDescr>(&p) == selfParam;
  });
  Step();
  EXPECT_TRUE(gotSelf);
}

TEST_F(TweenHandles, FlipBeforeTheStartRunsBackToWhereTheTransformIs) {
  struct Case {
    const char* name;
    float delay;
    double before;  // time run before the flip
  };
  for (Case c : {Case{"not started", 0, 0}, Case{"waiting out its delay", 0.5f, 0.2}}) {
    SCOPED_TRACE(c.name);
    tf->SetPosition({3, 0, 0});
    TweenDescr d = TweenExt::TweenPosX(*tf, 10, 1).setDelay(c.delay);
    RunFor(c.before);
    // The tween has not started, so its start value must be taken from the transform now: 10 to 3
    // instead of 3 to 10.
    TweenExt::flip(d);
    EXPECT_EQ(d.from(), (Vec3{10, 0, 0}));
    EXPECT_EQ(d.to(), (Vec3{3, 0, 0}));
    // Runs out the rest of the delay plus 0.1 s of movement, so x is 10 - 0.1 * 7 = 9.3. With the
    // delay that is 0.5 - 0.2 + 0.1 = 0.4 s.
    RunFor(c.delay - c.before + 0.1);
    EXPECT_NEAR(x(), 9.3f, 1e-3f) << "starts from the old end";
    RunFor(1);
    EXPECT_FLOAT_EQ(x(), 3) << "and ends where the transform was";
    EXPECT_FALSE(d.alive());
  }
}

TEST_F(TweenHandles, BindMovesTheDrivenTransform) {
  SceneObject* other = SceneObject::Create("other");
  TweenDescr d = TweenExt::TweenPosX(*tf, 4, 0.1f);
  // Rebound before the first frame, so the mover is never written and stays at 0.
  TweenExt::bind(d, *other);
  RunFor(0.2);
  EXPECT_FLOAT_EQ(other->transform().position().x, 4);
  EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(TweenHandles, JoinOnAnEmptyTimeLineDoesNothing) {
  SequenceTween seq;
  TweenDescr lone = Move().setDelay(0.25f);
  // With no section to join, the tween is neither recorded nor delayed; it keeps its own 0.25 s.
  TweenExt::JoinTo(lone, seq);
  EXPECT_TRUE(seq.tweenIDs.empty());
  EXPECT_FLOAT_EQ(lone.delay(), 0.25f);
  seq.Cancel();
  EXPECT_TRUE(lone.alive()) << "not recorded, so not cancelled";
}

TEST_F(TweenHandles, TimeLineWorkedExample) {
  SequenceTween seq;
  // A takes 0 to 1 s. B joins at A's start, and its 3 s do not lengthen the total. C is appended
  // at 1 s and ends at 1.5 s, where the callback is placed.
  TweenDescr a = TweenExt::AppendTo(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(1), seq);
  TweenDescr b = TweenExt::JoinTo(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(3), seq);
  TweenDescr c = TweenExt::AppendTo(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(0.5f), seq);
  float calledAt = -1;
  seq.AddCallback([&] { calledAt = korrin::Time::time(); });
  EXPECT_FLOAT_EQ(a.delay(), 0);
  EXPECT_FLOAT_EQ(b.delay(), 0);
  EXPECT_FLOAT_EQ(c.delay(), 1);
  EXPECT_FLOAT_EQ(seq.totalTime, 1.5f);
  EXPECT_FLOAT_EQ(seq.joinTime(), 1);
  // The callback takes an entry too, which is how Cancel can reach it.
  EXPECT_EQ(seq.tweenIDs.size(), 4u);
  RunFor(2);
  EXPECT_NEAR(calledAt, 1.5f, 0.021f);
}

TEST_F(TweenHandles, LongJoinedTweenDoesNotMoveTheTimeLine) {
  SequenceTween seq;
  seq.AppendTween(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(1));
  seq.JoinTween(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(3));
  TweenDescr c = TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(1);
  seq.AppendTween(c);
  // The delay is set on the tween itself, so the descriptor made before appending shows it.
  EXPECT_FLOAT_EQ(c.delay(), 1) << "C starts at 1 s, not 3 s";
}

TEST_F(TweenHandles, SectionTimesAndCallbacks) {
  SequenceTween seq;
  seq.AppendTween(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(1));
  // The total becomes 2 while the join point stays one second behind it, at 1.
  seq.SetLastSectionTime(2);
  EXPECT_FLOAT_EQ(seq.totalTime, 2);
  EXPECT_FLOAT_EQ(seq.joinTime(), 1);
  // Shifts the total and the join point together.
  seq.AddTime(0.5f);
  EXPECT_FLOAT_EQ(seq.totalTime, 2.5f);
  EXPECT_FLOAT_EQ(seq.joinTime(), 1.5f);

  std::vector<int> order;
  seq.JoinCallback([&] { order.push_back(1); });  // at 1.5
  seq.AddCallback([&] { order.push_back(2); });   // at 2.5
  RunFor(1.0);
  EXPECT_TRUE(order.empty());
  RunFor(1.0);
  EXPECT_EQ(order, (std::vector<int>{1}));
  // At 2.0 s the callback due at 2.5 is still pending.
  seq.Cancel();
  RunFor(1.0);
  EXPECT_EQ(order, (std::vector<int>{1})) << "the cancelled callback never runs";

  // Cancel stops the tweens but keeps the total at 2.5, so this one ends at 3.5.
  seq.AppendTween(TweenExt::Tween(*go, 0.0f, 1.0f).setDuration(1));
  EXPECT_FLOAT_EQ(seq.totalTime, 3.5f) << "appending goes on after a cancel";
}

TEST_F(TweenHandles, CallbacksOfTheTimeLineOutliveSceneLoads) {
  engine.SetSceneList({{"a", nullptr}, {"b", nullptr}});
  engine.LoadSceneNow(0);
  SequenceTween seq;
  bool ran = false;
  // Puts the callback at 0.5 s, so that the scene change comes while it is still waiting.
  seq.AddTime(0.5f);
  seq.AddCallback([&] { ran = true; });
  korrin::Scenes::Load(1);
  RunFor(1.0);
  EXPECT_TRUE(ran) << "tied to no scene object";
}

}  // namespace

// Every handle operation from inside the tween's own update callback and from its completion. The
// update callback acts once the value passes 2.5 (its 16th call) and keeps acting as long as it has
// not returned, as a callback written "past this point, do that" does: an operation that re-entered
// the callback would recurse without end. A callback is never re-entered; an immediate update asked
// for from inside it writes the property only.
TEST_F(TweenHandles, OperationsFromInsideTheTweensOwnCallbacks) {
  constexpr double kDt = 1.0 / 64;  // binary-exact frames: 64 per second
  // What an operation may touch, passed by reference so that the table's functions need no
  // captures and a rebinding shows in the handle used later.
  struct Ctx {
    TweenID handle;      // the tween, or the whole jump
    TweenDescr subject;  // the tween whose callbacks act
    korrin::Transform* tf;
    korrin::Transform* other;
    SequenceTween timeLine;  // with kTimeLine: the subject and a longer scale tween
  };
  enum Setup { kMove, kJump, kTimeLine };
  // 64 frames make the full 1 s. Acting on the 16th puts x at 10 * 16/64 = 2.5, and a tween
  // stopped there counts 16 updates and no completion.
  struct Want {
    float x;        // where the tween's transform ends up
    float z;        // the jump's other axis (0 for a plain move)
    float otherX;   // the transform a retarget moves to
    int running;    // tweens running right after the operation
    int updates;    // update callbacks of the subject in all
    int completes;  // completions of the subject
  };
  struct Row {
    const char* name;
    // kMove: the subject is a 1 s move of x from 0 to 10 bound to the handle; kJump: the x move of
    // LeanJump to (10, _, 4), the handle naming the sequence; kTimeLine: kMove, also on a time line.
    Setup setup;
    std::function<void(Ctx&)> op;
    Want inUpdate;
    // By the completion the subject has had its 64 updates and no longer counts as running, so
    // operations on it change nothing. Rows that start something new, or leave other parts of a
    // jump running, differ.
    Want inComplete;
  };
  // Update counts after acting at frame 16: a restart gives 16 + 64 = 80; a jump to the end needs
  // one more update, 17; adding half moves 0.25 to 0.75, leaving 16 frames, 32 in all; a second
  // leg gives 2 * 64 = 128. Starting from 5, re-aiming, flipping and retargeting change the values
  // but not the time, so they stay at 64.
  const Row rows[] = {
      {"skip to end", kMove, [](Ctx& c) { c.handle.SkipToEnd(); }, {10, 0, 0, 0, 16, 0}, {10, 0, 0, 0, 64, 1}},
      {"cancel", kMove, [](Ctx& c) { c.handle.Cancel(); }, {2.5f, 0, 0, 0, 16, 0}, {10, 0, 0, 0, 64, 1}},
      {"restart in place", kMove, [](Ctx& c) { c.handle.UpdateRatio(0); }, {10, 0, 0, 1, 80, 1},
       {10, 0, 0, 0, 64, 1}},
      {"go to the end", kMove, [](Ctx& c) { TweenExt::GoToRatio(c.handle.tween(), 1); }, {10, 0, 0, 1, 17, 1},
       {10, 0, 0, 0, 64, 1}},
      {"advance by a ratio", kMove, [](Ctx& c) { TweenExt::AddRatio(c.handle.tween(), 0.5f); },
       {10, 0, 0, 1, 32, 1}, {10, 0, 0, 0, 64, 1}},
      {"start from", kMove, [](Ctx& c) { TweenExt::startFrom(c.handle.tween(), 5.0f); }, {10, 0, 0, 1, 64, 1},
       {10, 0, 0, 0, 64, 1}},
      {"re-aim", kMove, [](Ctx& c) { c.handle.tween().setTo(Vec3{20, 0, 0}).updateNow(); }, {20, 0, 0, 1, 64, 1},
       {10, 0, 0, 0, 64, 1}},
      {"flip", kMove, [](Ctx& c) { TweenExt::flip(c.handle.tween()); }, {0, 0, 0, 1, 64, 1}, {10, 0, 0, 0, 64, 1}},
      {"retarget", kMove, [](Ctx& c) { TweenExt::bind(c.handle.tween(), c.other->sceneObject()); },
       {2.5f, 0, 10, 1, 64, 1}, {10, 0, 0, 0, 64, 1}},
      {"rebind to a new tween", kMove,
       [](Ctx& c) { TweenExt::setTweenId(TweenExt::TweenPosX(*c.tf, -5, 0.5f), c.handle); },
       {-5, 0, 0, 1, 16, 0}, {-5, 0, 0, 1, 64, 1}},
      {"rebind the same tween", kMove, [](Ctx& c) { TweenExt::setTweenId(c.handle.tween(), c.handle); },
       {2.5f, 0, 0, 0, 16, 0}, {10, 0, 0, 0, 64, 1}},
      {"one leg more", kMove, [](Ctx& c) { c.handle.tween().setRepeat(2); }, {10, 0, 0, 1, 128, 1},
       {10, 0, 0, 0, 64, 1}},
      {"end on the next update", kMove, [](Ctx& c) { c.handle.tween().setDuration(0); }, {10, 0, 0, 1, 17, 1},
       {10, 0, 0, 0, 64, 1}},
      {"cancel the time line", kTimeLine, [](Ctx& c) { c.timeLine.Cancel(); }, {2.5f, 0, 0, 0, 16, 0},
       {10, 0, 0, 0, 64, 1}},
      {"cancel the jump", kJump, [](Ctx& c) { c.handle.Cancel(); }, {2.5f, 1, 0, 0, 16, 0}, {10, 4, 0, 0, 64, 1}},
      {"skip the jump's move to its end", kJump, [](Ctx& c) { TweenID(c.subject.id()).SkipToEnd(); },
       {10, 4, 0, 2, 16, 0}, {10, 4, 0, 2, 64, 1}},
      {"restart the jump elsewhere", kJump,
       [](Ctx& c) {
         // Binding a sequence does not cancel what the handle held, so the old jump must be
         // stopped first or both would write the same transform.
         c.handle.Cancel();
         TweenExt::setTweenId(TweenExt::LeanJump(*c.tf, {-4, 0, 0}, 1, 0.5f), c.handle);
       },
       {-4, 0, 0, 3, 16, 0}, {-4, 0, 0, 3, 64, 1}},
  };
  for (const Row& row : rows) {
    for (bool fromCompletion : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (fromCompletion ? " from the completion" : " from the update"));
      // Clears what the previous run left and lets a frame pass, so that the running counts begin
      // from zero.
      Tweens::cancelAll();
      Step(1, kDt);
      tf->SetPosition({0, 0, 0});
      SceneObject* otherGo = SceneObject::Create("other");
      Ctx c{{}, {}, tf, &otherGo->transform(), {}};
      if (row.setup == kJump) {
        korrin::TweenSequence jump = TweenExt::setTweenId(TweenExt::LeanJump(*tf, {10, 0, 4}, 2, 1), c.handle);
        c.subject = jump.tween();
      } else {
        c.subject = TweenExt::setTweenId(TweenExt::TweenPosX(*tf, 10, 1), c.handle);
        if (row.setup == kTimeLine) {
          c.timeLine.AppendTween(c.subject);
          // Outlasts the subject by 0.5 s, so when the completion cancels the time line there is
          // still a tween to stop; missing it would give a running count of 1 instead of 0.
          c.timeLine.JoinTween(TweenExt::TweenScaleY(*tf, 2, 1.5f));  // runs on after the subject
        }
      }
      int updates = 0, completes = 0, depth = 0, deepest = 0, running = -1;
      bool acted = false;
      // acted is set after the operation returns, so it does not hide a nested call: that call
      // would enter act again and raise deepest to 2.
      auto act = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (deepest < 3) row.op(c);  // a runaway stops here instead of overflowing the stack
        // Read while still inside the callback, so it shows the effect of the operation itself,
        // before the update goes on.
        running = Tweens::tweensRunning();
        acted = true;
        --depth;
      };
      c.subject.setOnUpdate([&](float) {
        ++updates;
        if (!fromCompletion && updates >= 16 && !acted) act();
      });
      c.subject.setOnComplete([&] {
        ++completes;
        if (fromCompletion && !acted) act();
      });
      // 2.5 s, longer than the slowest row, the second leg, which ends at 2 s.
      Step(160, kDt);
      const Want& w = fromCompletion ? row.inComplete : row.inUpdate;
      EXPECT_EQ(deepest, 1) << "the callback was re-entered";
      EXPECT_FLOAT_EQ(tf->position().x, w.x);
      // The z move is a separate tween, so when the x callback acts it may or may not have been
      // updated in that frame: 4 units a second is 4 * kDt a frame.
      EXPECT_NEAR(tf->position().z, w.z, 4 * kDt) << "within one frame of the jump's depth";
      EXPECT_FLOAT_EQ(otherGo->transform().position().x, w.otherX);
      EXPECT_EQ(running, w.running);
      EXPECT_EQ(updates, w.updates);
      EXPECT_EQ(completes, w.completes);
      EXPECT_FALSE(c.subject.alive());
      korrin::Destroy(otherGo);
    }
  }
}
