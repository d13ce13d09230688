// Callbacks, parameters and kind-specific state (colours, rotations, follows) live in records of
// their own, taken when first set and given back when the tween ends (a float callback as small as
// a pointer sits in the running entry instead); the running state is kept in parallel arrays, four
// tweens at a time, with one-dimensional tweens blending x alone. These cases pin what that layout
// must never show: a record outliving its tween or reaching the next tween in the slot, a callback
// set late being missed, a shared group blending the wrong lanes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::ExpectVec;

namespace {

class TweenRecords : public korrin_test::TweenTest {};

// A capture that counts how many copies of it are alive.
struct Held {
  std::shared_ptr<int> token = std::make_shared<int>(0);
  long alive() const { return token.use_count() - 1; }
};

// Every way a tween ends gives its records back with their callables destroyed, and the next
// tween in the same slot starts with none of them: no callback, no parameter, default colours.
TEST_F(TweenRecords, AnEndedTweensRecordsNeverReachTheNextTweenInItsSlot) {
  enum class End { Complete, Cancel, CancelInsideUpdate, OwnerDestroyed, SkipToEnd };
  const struct Case {
    const char* name;
    End end;
  } cases[] = {{"completed", End::Complete},
               {"cancelled", End::Cancel},
               {"cancelled inside its update", End::CancelInsideUpdate},
               {"owner destroyed", End::OwnerDestroyed},
               {"skipped to the end", End::SkipToEnd}};
  Tweens::init({.capacity = 1, .sequenceCapacity = 1});  // every tween takes the same slot
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held held;
    int starts = 0, updates = 0, completions = 0;
    SceneObject* owner = Obj(c.name);
    TweenDescr t = Tweens::value(*owner, Color::white(), Color::black(), 0.125f);
    t.setOnStart([&, h = held] { ++starts; })
        .setOnUpdate([&, h = held, t](Color) {
          ++updates;
          if (c.end == End::CancelInsideUpdate) t.cancel();
        })
        .setOnComplete([&, h = held] { ++completions; })
        .setOnUpdateParam(std::any(held))
        .setOnCompleteParam(std::any(held));
    EXPECT_EQ(held.alive(), 5) << "three callbacks and two parameters";
    Frames(2);
    switch (c.end) {
      case End::Complete: Frames(8); break;
      case End::Cancel: t.cancel(); break;
      case End::CancelInsideUpdate: break;
      case End::OwnerDestroyed:
        Destroy(owner);
        Frames(1);
        break;
      case End::SkipToEnd: Tweens::skipToEnd(t.id()); break;
    }
    EXPECT_FALSE(t.alive());
    EXPECT_EQ(held.alive(), 0) << "every copy destroyed with the tween";
    EXPECT_EQ(completions, c.end == End::Complete ? 1 : 0);

    const int startsBefore = starts, updatesBefore = updates;
    TweenDescr next = Tweens::value(*Obj("next"), 0.0f, 1.0f, 0.125f);
    ASSERT_TRUE(next.alive()) << "the slot was freed";
    EXPECT_EQ(next.id() & 0xFFFF, t.id() & 0xFFFF) << "same slot";
    EXPECT_EQ(next.fromColor(), Color::white()) << "default colour, not the last tween's";
    EXPECT_EQ(next.toColor(), Color::white());
    Frames(10);
    EXPECT_FALSE(next.alive());
    EXPECT_EQ(starts, startsBefore);
    EXPECT_EQ(updates, updatesBefore);
  }
}

// Callbacks and parameters set on a tween that has already run frames are taken at once.
TEST_F(TweenRecords, CallbacksSetAfterTheStartRun) {
  std::vector<float> seen;
  int completions = 0;
  std::any got;
  TweenDescr t = Tweens::value(*Obj(), 0.0f, 1.0f, 0.25f);
  Frames(4);
  EXPECT_NEAR(t.value().x, 0.25f, 1e-6f);
  t.setOnUpdate([&](float v, const std::any& p) {
     seen.push_back(v);
     got = p;
   })
      .setOnUpdateParam(7)
      .setOnComplete([&] { ++completions; });
  Frames(12);
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_NEAR(seen.front(), 5.0f / 16, 1e-6f);
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(std::any_cast<int>(got), 7);
  EXPECT_EQ(completions, 1);
}

// Many tweens with callbacks cancelled and started again: the records go round without one
// being lost or handed out twice (each tween's callback sees its own index).
TEST_F(TweenRecords, RecordsGoRoundUnderCancelAndRestart) {
  constexpr int kCount = 300;  // several chunks of records
  std::vector<int> calls(kCount, 0);
  std::vector<TweenDescr> tweens;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    tweens.clear();
    std::fill(calls.begin(), calls.end(), 0);
    for (int i = 0; i < kCount; ++i)
      tweens.push_back(Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f).setOnUpdate([&calls, i](float) { ++calls[i]; }));
    Frames(2);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(calls[i], 2) << i;
    // Every other one cancelled; the rest run on with their own callbacks.
    for (int i = 0; i < kCount; i += 2) tweens[static_cast<size_t>(i)].cancel();
    Frames(3);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(calls[i], i % 2 ? 5 : 2) << i;
    Tweens::cancelAll();
  }
}

// Grouped four at a time, a tween whose end gains y or z after the start leaves the
// one-dimensional blend, and one whose end loses them again returns to it, with the right value
// in every lane either way.
TEST_F(TweenRecords, ADimensionAddedOrRemovedLaterIsBlended) {
  std::vector<TweenDescr> t;
  for (int i = 0; i < 8; ++i) t.push_back(Tweens::value(*Obj(), 0.0f, 2.0f, 1.0f));
  Frames(16);  // a quarter of the way
  t[1].setTo(Vec3{2, 4, 0});
  t[6].setFrom(Vec3{0, 0, -8});
  t[7].setTo(Vec3{2, 0, 6}).setFrom(Vec3{0, 0, 0});
  Frames(16);  // half way
  ExpectVec(t[0].value(), {1, 0, 0});
  ExpectVec(t[1].value(), {1, 2, 0});
  ExpectVec(t[6].value(), {1, 0, -4});
  ExpectVec(t[7].value(), {1, 0, 3});
  t[1].setTo(Vec3{2, 0, 0});
  Frames(16);
  ExpectVec(t[1].value(), {1.5f, 0, 0});
  for (int i : {0, 2, 3, 4, 5}) ExpectVec(t[static_cast<size_t>(i)].value(), {1.5f, 0, 0});
}

// Alike tweens update four at a time, calling float callbacks with x alone. Callbacks replaced
// from inside themselves (by another float callback, or by one taking the whole update) are
// installed when they return and called the next frame with the right value, in the group too.
TEST_F(TweenRecords, FloatCallbacksReplacedFromInsideThemselvesInAGroup) {
  constexpr int kCount = 8;
  std::vector<float> first(kCount, -1), second(kCount, -1);
  std::vector<Vec3> whole(kCount, Vec3{-1, -1, -1});
  std::vector<TweenDescr> t;
  for (int i = 0; i < kCount; ++i) t.push_back(Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f).setEase(TweenEase::InOutQuad));
  for (int i = 0; i < kCount; ++i) {
    const TweenDescr d = t[static_cast<size_t>(i)];
    d.setOnUpdate([&, d, i](float v) {
      first[static_cast<size_t>(i)] = v;
      if (i % 2) d.setOnUpdate([&, i](float w) { second[static_cast<size_t>(i)] = w; });
      else d.setOnUpdate([&, i](const TweenUpdate& u) { whole[static_cast<size_t>(i)] = u.value; });
    });
  }
  Frames(16);
  const float expected = EvaluateEase(TweenEase::InOutQuad, 0.25f);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(first[static_cast<size_t>(i)], EvaluateEase(TweenEase::InOutQuad, 1.0f / 64), 1e-6f) << "the first ran once";
    if (i % 2) EXPECT_NEAR(second[static_cast<size_t>(i)], expected, 1e-6f);
    else ExpectVec(whole[static_cast<size_t>(i)], {expected, 0, 0}, 1e-6f);
    EXPECT_NEAR(t[static_cast<size_t>(i)].value().x, expected, 1e-6f);
  }
}

// A float callback no larger than a pointer lives in its tween's running entry, which moves when
// other tweens end: its state (here a mutable write position) goes with it and lasts across
// frames.
TEST_F(TweenRecords, PointerSizedCallbacksKeepTheirStateAsTheirEntriesMove) {
  constexpr int kCount = 8;
  std::vector<std::array<float, 16>> written(kCount);
  std::vector<TweenDescr> t;
  for (int i = 0; i < kCount; ++i) {
    auto append = [p = written[static_cast<size_t>(i)].data()](float v) mutable { *p++ = v; };
    static_assert(detail::kSmallFloatUpdate<decltype(append)>, "held in the entry");
    t.push_back(Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f).setOnUpdate(append));
  }
  Frames(4);
  t[0].cancel();  // the last entries move into the holes
  t[3].cancel();
  Frames(4);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const int frames = (i == 0 || i == 3) ? 4 : 8;
    for (int f = 0; f < 16; ++f)
      EXPECT_EQ(written[static_cast<size_t>(i)][static_cast<size_t>(f)], f < frames ? static_cast<float>(f + 1) / 64 : 0.0f)
          << "frame " << f + 1;
  }
}

// Update callbacks are kept three ways: in the entry (a float callback as small as a pointer),
// in a record called with x alone (a larger float callback), in a record called with the whole
// update. Each replaced by each, between frames or from inside itself, inside a group of alike
// tweens: the first runs until it is replaced, the second from then on, with the right values.
TEST_F(TweenRecords, EveryKindOfUpdateCallbackReplacedByEvery) {
  enum class Kind { Small, Large, Whole };
  struct Sink {
    std::vector<float> seen;
    std::function<void()> afterSecond;  // runs once, from inside the second call
    void Note(float v) {
      seen.push_back(v);
      if (seen.size() == 2 && afterSecond) std::exchange(afterSecond, nullptr)();
    }
  };
  auto attach = [](TweenDescr d, Kind k, Sink* s) {
    auto small = [s](float v) { s->Note(v); };
    auto large = [s, scale = 1.0f](float v) { s->Note(v * scale); };
    static_assert(detail::kSmallFloatUpdate<decltype(small)> && !detail::kSmallFloatUpdate<decltype(large)>);
    switch (k) {
      case Kind::Small: d.setOnUpdate(small); break;
      case Kind::Large: d.setOnUpdate(large); break;
      case Kind::Whole: d.setOnUpdate([s](const TweenUpdate& u) { s->Note(u.value.x); }); break;
    }
  };
  const char* names[] = {"small", "large", "whole"};
  for (Kind from : {Kind::Small, Kind::Large, Kind::Whole}) {
    for (Kind to : {Kind::Small, Kind::Large, Kind::Whole}) {
      for (bool inside : {false, true}) {
        SCOPED_TRACE(std::string(names[static_cast<int>(from)]) + " by " + names[static_cast<int>(to)] +
                     (inside ? " from inside" : " between frames"));
        std::vector<Sink> others(8);
        std::vector<TweenDescr> t;
        for (int i = 0; i < 8; ++i) {
          t.push_back(Tweens::value(*Obj(), 0.0f, 1.0f, 1.0f));
          if (i != 5) attach(t.back(), Kind::Small, &others[static_cast<size_t>(i)]);
        }
        Sink first, second;
        if (inside) first.afterSecond = [&] { attach(t[5], to, &second); };
        attach(t[5], from, &first);
        Frames(2);
        if (!inside) attach(t[5], to, &second);
        Frames(3);
        EXPECT_EQ(first.seen, (std::vector<float>{1.0f / 64, 2.0f / 64}));
        EXPECT_EQ(second.seen, (std::vector<float>{3.0f / 64, 4.0f / 64, 5.0f / 64}));
        for (int i = 0; i < 8; ++i) {
          if (i == 5) continue;
          EXPECT_EQ(others[static_cast<size_t>(i)].seen.size(), 5u) << i;
        }
        Tweens::cancelAll();
      }
    }
  }
}

// Kind-specific state written on one kind is never read as another's: a rotation about an axis
// and a colour tween side by side, each with its own record, and a move that has none.
TEST_F(TweenRecords, KindStateStaysWithItsTween) {
  Transform& spun = Tf("spun");
  Transform& moved = Tf("moved");
  TweenDescr spin = Tweens::rotateAround(spun, {0, 1, 0}, 90, 0.25f);
  TweenDescr colour = Tweens::value(*Obj(), Color::red(), Color::blue(), 0.25f);
  TweenDescr move = Tweens::move(moved, {4, 0, 0}, 0.25f);
  Frames(8);
  const Color c = colour.colorValue();
  EXPECT_NEAR(c.r, 0.5f, 1e-6f);
  EXPECT_NEAR(c.b, 0.5f, 1e-6f);
  EXPECT_EQ(move.fromColor(), Color::white());
  ExpectVec(moved.position(), {2, 0, 0});
  Frames(8);
  ExpectVec(spun.rotation() * Vec3{1, 0, 0}, {0, 0, -1}, 1e-5f);
  EXPECT_FALSE(spin.alive());
}

}  // namespace
