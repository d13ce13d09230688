// Callbacks and what users of tween libraries most often find broken: cancelling from inside
// callbacks, restarting from a completion, starting tweens during the update, the exact end value.
#include <array>
#include <stdexcept>
#include <vector>

#include "korrin/core/log.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::TweenTest;

class TweenCallbacks : public TweenTest {};

TEST_F(TweenCallbacks, UpdateGetsExactEndValueBeforeCompletion) {
  std::vector<std::string> order;
  float last = 0;
  Tweens::value(*Obj(), 0.1f, 0.7f, 0.3f)
      .setEase(TweenEase::InOutSine)
      .setOnUpdate([&](float v) {
        last = v;
        order.push_back("update");
      })
      .setOnComplete([&] {
        EXPECT_EQ(last, 0.7f);  // bit-exact
        order.push_back("complete");
      });
  Frames(40);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.back(), "complete");
  EXPECT_EQ(order[order.size() - 2], "update");
  EXPECT_EQ(last, 0.7f);
}

TEST_F(TweenCallbacks, StartAndCompleteOnStartOrder) {
  std::vector<std::string> order;
  Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f)
      .setDelay(0.125f)
      .setOnStart([&] { order.push_back("start"); })
      .setOnCompleteOnStart()
      .setOnComplete([&] { order.push_back("complete"); })
      .setOnUpdate([&](float) {
        if (order.empty() || order.back() != "update") order.push_back("update");
      });
  Frames(7);
  EXPECT_TRUE(order.empty());
  Frames(40);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "complete", "update", "complete"}));
}

// Cancelling inside callbacks: the tween itself or another, before or after it in the update.
TEST_F(TweenCallbacks, CancelInsideCallbacks) {
  struct Case {
    const char* name;
    bool inCompletion;  // else in the update callback
    bool self;
  };
  const Case cases[] = {{"self in update", false, true},
                        {"other in update", false, false},
                        {"self in repeat completion", true, true},
                        {"other in completion", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Obj(c.name);
    int victimUpdates = 0, selfUpdates = 0, selfCompletes = 0, victimCompletes = 0;
    TweenDescr before = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdate([&](float) { ++victimUpdates; })
                            .setOnComplete([&] { ++victimCompletes; });
    TweenDescr self = Tweens::value(*o, 0.0f, 1.0f, 0.125f).setRepeat(3).setOnCompleteOnRepeat();
    TweenDescr after = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdate([&](float) { ++victimUpdates; })
                           .setOnComplete([&] { ++victimCompletes; });
    auto act = [&] {
      if (c.self) self.cancel();
      else {
        before.cancel();
        after.cancel();
      }
    };
    if (c.inCompletion) {
      self.setOnComplete([&] {
        ++selfCompletes;
        act();
      });
      self.setOnUpdate([&](float) { ++selfUpdates; });
    } else {
      self.setOnUpdate([&](float) {
        if (++selfUpdates == 3) act();
      });
      self.setOnComplete([&] { ++selfCompletes; });
    }
    Frames(40);
    if (c.self) {
      EXPECT_FALSE(self.alive());
      EXPECT_EQ(selfCompletes, c.inCompletion ? 1 : 0);  // the one that cancelled, then none
      EXPECT_EQ(selfUpdates, c.inCompletion ? 7 : 3);  // a leg's completion runs before its update
      EXPECT_EQ(victimCompletes, 2);
    } else {
      EXPECT_FALSE(before.alive());
      EXPECT_FALSE(after.alive());
      EXPECT_EQ(victimCompletes, 0);
      EXPECT_EQ(selfCompletes, 3);
      // Cancelled on the third frame (update) or the eighth (first leg end): `before` ran that
      // frame already, `after` did not.
      EXPECT_EQ(victimUpdates, c.inCompletion ? 8 + 7 : 3 + 2);
    }
    Tweens::cancel(*o);
  }
}

TEST_F(TweenCallbacks, RestartFromOwnCompletion) {
  Transform& t = Tf();
  int runs = 0;
  std::function<void()> start = [&] {
    t.SetPosition({0, 0, 0});
    Tweens::move(t, {1, 0, 0}, 0.25f).setOnComplete([&] {
      if (++runs < 3) start();
    });
  };
  start();
  Frames(16);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Tweens::tweensRunning(), 1);  // the restarted one
  Frames(16 * 4);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(Tweens::tweensRunning(), 0);
  EXPECT_EQ(t.position().x, 1.0f);
}

// Tweens started during the update take part from the next frame, with that frame's whole delta.
TEST_F(TweenCallbacks, StartingTweensDuringTheUpdate) {
  SceneObject* o = Obj();
  std::vector<TweenDescr> spawned;
  Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdate([&](float) {
    if (spawned.size() < 5) spawned.push_back(Tweens::value(*o, 0.0f, 1.0f, 0.25f));
  });
  Frames(1);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].elapsed(), 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(spawned[0].elapsed(), 1.0f / 64);
  EXPECT_EQ(spawned[1].elapsed(), 0.0f);
}

TEST_F(TweenCallbacks, ReplacingACallbackFromInsideItself) {
  int first = 0, second = 0;
  TweenDescr d = Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f);
  d.setOnUpdate([&, d](float) {
    ++first;
    d.setOnUpdate([&](float) { ++second; });  // the running one stays intact until it returns
  });
  int completions = 0;
  TweenDescr every = Tweens::delayedCall(*Obj(), 0.125f, [] {}).setRepeat(3);
  every.setOnComplete([&, every] {
    ++completions;
    every.setOnComplete([&] { completions += 10; });
  });
  Frames(24);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 15);
  EXPECT_EQ(completions, 21);
}

// Between frames an immediate update runs the callback at once; tweens it cancels are released when
// it returns, which moves records about. The tween whose callback ran keeps working afterwards.
TEST_F(TweenCallbacks, ImmediateUpdateBetweenFramesThatCancelsAnotherTween) {
  SceneObject* o = Obj();
  TweenDescr earlier = Tweens::value(*o, 0.0f, 1.0f, 1.0f);
  int first = 0, second = 0;
  TweenDescr d = Tweens::value(*o, 0.0f, 1.0f, 0.25f);
  d.setOnUpdate([&, earlier](float) {
    ++first;
    earlier.cancel();
  });
  d.updateNow();
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(earlier.alive());
  d.setOnUpdate([&](float) { ++second; });  // no callback runs now: installed at once
  Frames(16);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 16) << "the replacement runs every frame";
  EXPECT_FALSE(d.alive());
}

TEST_F(TweenCallbacks, ExceptionIsLoggedAndTheFrameGoesOn) {
  LogCapture capture;
  int others = 0;
  Tweens::value(*Obj("thrower"), 0.0f, 1.0f, 0.25f).setOnUpdate([](float) { throw std::runtime_error("boom"); });
  Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f).setOnUpdate([&](float) { ++others; });
  Frames(2);
  EXPECT_EQ(others, 2);
  EXPECT_EQ(capture.Count(LogLevel::Error, "TweenUpdate on 'thrower': boom"), 1) << "the repeat is counted";
}

// Alike tweens have their values written a block at a time, then their update callbacks called
// in order, neighbours of one callable type in one loop. Within the block a callback cancels
// tweens before and after it and starts one, and one in the middle of a loop throws: a cancelled
// tween after it is not called that frame, the started one joins the next frame, the thrower is
// logged and every other callback still runs, each frame.
TEST_F(TweenCallbacks, CallbacksOfAlikeTweensCancellingStartingAndThrowing) {
  LogCapture capture;
  constexpr int kCount = 12;
  struct Counter {
    int calls = 0;
    bool throws = false;
  };
  SceneObject* o = Obj();
  std::vector<Counter> counters(kCount);
  counters[6].throws = true;
  std::vector<TweenDescr> t;
  for (int i = 0; i < kCount; ++i) t.push_back(Tweens::value(*o, 0.0f, 1.0f, 1.0f));
  int startedCalls = 0;
  float startedFirst = -1;
  for (int i = 0; i < kCount; ++i) {
    Counter* c = &counters[static_cast<size_t>(i)];
    if (i == 2) {
      t[2].setOnUpdate([&, c](float) {
        if (++c->calls != 3) return;
        t[0].cancel();
        t[9].cancel();
        Tweens::value(*o, 0.0f, 1.0f, 1.0f).setOnUpdate([&](float v) {
          if (startedCalls++ == 0) startedFirst = v;
        });
      });
    } else {
      t[static_cast<size_t>(i)].setOnUpdate([c](float) {  // one type: called in one loop
        ++c->calls;
        if (c->throws) throw std::runtime_error("boom");
      });
    }
  }
  Frames(5);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(counters[static_cast<size_t>(i)].calls, i == 0 ? 3 : i == 9 ? 2 : 5);
  }
  EXPECT_EQ(startedCalls, 2) << "the started one runs from the next frame";
  EXPECT_EQ(startedFirst, 1.0f / 64) << "with that frame's whole delta";
  EXPECT_EQ(capture.Count(LogLevel::Error, "TweenUpdate on 'obj': boom"), 1) << "the repeats are counted";
}

TEST_F(TweenCallbacks, DestroyOnCompleteDestroysTheOwner) {
  SceneObject* o = Obj("gone");
  Ref<SceneObject> ref(o);
  Tweens::value(*o, 0.0f, 1.0f, 0.25f).setDestroyOnComplete();
  Tweens::value(Tweens::defaultObject(), 0.0f, 1.0f, 0.25f).setDestroyOnComplete();  // never the default
  Frames(15);
  EXPECT_TRUE(ref.alive());
  Frames(1);
  EXPECT_FALSE(ref.alive());
  EXPECT_TRUE(Tweens::defaultObject().isTemplate());
}

TEST_F(TweenCallbacks, ParametersAndCompletionPrecedence) {
  SceneObject* o = Obj();
  TweenDescr seenSelf;
  TweenDescr d = Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdateParamSelf().setOnUpdate(
      [&](float, const std::any& p) { seenSelf = std::any_cast<TweenDescr>(p); });
  std::string got;
  Tweens::value(*o, 0.0f, 1.0f, 0.25f)
      .setOnCompleteParam(std::string("payload"))
      .setOnComplete([&](const std::any& p) { got = std::any_cast<std::string>(p); });
  int plain = 0, withObject = 0;
  Tweens::value(*o, 0.0f, 1.0f, 0.25f)
      .setOnComplete([&](const std::any&) { ++withObject; })
      .setOnComplete([&] { ++plain; });  // the completion without argument takes precedence
  float param = 0;
  Tweens::value(*o, 0.0f, 1.0f, 0.25f).setOnUpdateParam(2.5f).setOnUpdate([&](const TweenUpdate& u) {
    param = std::any_cast<float>(u.param);
  });
  Frames(16);
  EXPECT_EQ(seenSelf, d);
  EXPECT_EQ(got, "payload");
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(withObject, 0);
  EXPECT_EQ(param, 2.5f);
}

// Reading the descriptor from inside its update: the duration a body move divides by.
TEST_F(TweenCallbacks, UpdateReadsItsOwnDuration) {
  float sum = 0;
  TweenDescr d = Tweens::value(*Obj(), Vec3{}, Vec3{1, 1, 1}, 0.25f)
                     .setOnUpdateParamSelf()
                     .setOnUpdate([&](Vec3, const std::any& p) {
                       sum += Time::deltaTime() / std::any_cast<TweenDescr>(p).duration();
                     })
                     .setEase(TweenEase::OutCubic);
  d.setDuration(0.5f);
  Frames(32);
  EXPECT_NEAR(sum, 1.0f, 1e-5);
}

// Callables too large for the inline buffer live on the heap and behave the same.
TEST(TweenInlineFunction, InlineAndHeapCallablesMoveAndDestroy) {
  struct Counted {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    Counted(const Counted& o) noexcept : alive(o.alive) { ++*alive; }
    ~Counted() { --*alive; }
  };
  int alive = 0;
  {
    Counted small(&alive);
    std::array<char, 100> big{};
    big[99] = 7;
    InlineFunction<int(int)> a = [c = small](int x) { return x + *c.alive; };
    InlineFunction<int(int)> b = [c = small, big](int x) { return x + big[99]; };
    EXPECT_TRUE(a.isInline());
    EXPECT_FALSE(b.isInline());
    EXPECT_EQ(b(1), 8);
    InlineFunction<int(int)> moved = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(moved(2), 9);
    a = std::move(moved);
    EXPECT_EQ(a(3), 10);
    EXPECT_EQ(alive, 2);  // `small` and the one copy inside `a`
  }
  EXPECT_EQ(alive, 0);
}
