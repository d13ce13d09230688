// Deformer setting tweens, generated from the same list as the members.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "addons/TweenExtDeformer.hpp"
#include "korrin/render/renderer.hpp"
#include "member_table.hpp"

namespace {

using addon_test::Row;
using addon_test::Started;
using addon_test::V;
using korrin::SceneObject;
using korrin::Vec2;
using korrin::Vec3;

using DeformerTweens = korrin_test::EngineTest;

constexpr float kBefore = 0.3f;  // inside every kind's clamps and no kind's default
constexpr float kTo = 0.8f;
// Neither end equals kBefore, so a range tween that wrongly began at the current 0.3 would not
// match the expected start of 0.1.
constexpr Vec2 kRange{0.1f, 0.6f};

// One deformer of kind D on a fresh object, its setting at kBefore.
template <class D, class Set, class Get, class Member>
Row SettingRow(std::string name, Set set, Get get, Member member, float from, float to) {
  // The deformer is created when the row's closure is called, not when the row is added. The
  // closure hands back the running tween, a reader for the driven value and the object; then come
  // the expected start, end and duration of 0.5 s.
  return Row{std::move(name),
             [set, get, member] {
               D* d = SceneObject::Create("deformer")->AddComponent<D>();
               set(*d, kBefore);
               return Started{member(*d), [d, get] { return V(get(*d)); }, &d->sceneObject()};
             },
             V(from), V(to), 0.5f};
}

TEST_F(DeformerTweens, EverySettingOfEveryKindInBothForms) {
  std::vector<Row> rows;
// An entry (Bend, Top, top) would expand to BendDeformer, SetTop, top() and TweenTop, in rows
// named "Bend TweenTop(to)" and "Bend TweenTop(range)". The first expects 0.3 to 0.8, the second
// 0.1 to 0.6.
#define ROWS(Kind, Setting, setting)                                                                       \
  {                                                                                                        \
    using D = korrin::Kind##Deformer;                                                                      \
    auto set = [](D& d, float v) { d.Set##Setting(v); };                                                   \
    auto get = [](const D& d) { return d.setting(); };                                                     \
    rows.push_back(SettingRow<D>(#Kind " Tween" #Setting "(to)", set, get,                                 \
                                 [](D& d) { return TweenExtDeformer::Tween##Setting(d, kTo); }, kBefore, kTo)); \
    rows.push_back(SettingRow<D>(#Kind " Tween" #Setting "(range)", set, get,                              \
                                 [](D& d) { return TweenExtDeformer::Tween##Setting(d, kRange); }, kRange.x,    \
                                 kRange.y));                                                               \
  }
  TAMSOR_DEFORMER_SETTINGS(ROWS)
#undef ROWS
  EXPECT_EQ(rows.size(), 130u) << "65 settings over 22 kinds";
  addon_test::CheckRows(rows);
}

TEST_F(DeformerTweens, FactorThroughTheFactorInterfaceOfEveryKindThatHasOne) {
  std::vector<Row> rows;
  // The list has an entry per setting, so a kind comes up many times; `kinds` lets only its first
  // entry through.
  std::set<std::string> kinds, withoutFactor;
  auto factorRows = [&](const char* kind, auto make) {
    if (!kinds.insert(kind).second) return;
    korrin::Deformer* probe = make();
    // The interface is looked up at run time. A kind without it gets no rows, but both forms must
    // throw for it.
    if (!dynamic_cast<korrin::DeformerFactor*>(probe)) {
      withoutFactor.insert(kind);
      EXPECT_THROW(TweenExtDeformer::TweenFactor(*probe, kTo), korrin::MissingReference) << kind;
      EXPECT_THROW(TweenExtDeformer::TweenFactor(*probe, kRange), korrin::MissingReference) << kind;
      return;
    }
    // These reference casts would throw on a kind without the interface, but the early return
    // above has already dropped those.
    auto set = [](korrin::Deformer& d, float v) { dynamic_cast<korrin::DeformerFactor&>(d).SetFactor(v); };
    auto get = [](const korrin::Deformer& d) { return dynamic_cast<const korrin::DeformerFactor&>(d).factor(); };
    // Returns the base type, so the rows call TweenFactor as code that knows only a Deformer
    // would.
    auto build = [make, set](float before) {
      korrin::Deformer* d = make();
      set(*d, before);
      return d;
    };
    rows.push_back(Row{std::string(kind) + " TweenFactor(to)",
                       [build, get] {
                         korrin::Deformer* d = build(kBefore);
                         return Started{TweenExtDeformer::TweenFactor(*d, kTo), [d, get] { return V(get(*d)); },
                                        &d->sceneObject()};
                       },
                       V(kBefore), V(kTo), 0.5f});
    rows.push_back(Row{std::string(kind) + " TweenFactor(range)",
                       [build, get] {
                         korrin::Deformer* d = build(kBefore);
                         return Started{TweenExtDeformer::TweenFactor(*d, kRange), [d, get] { return V(get(*d)); },
                                        &d->sceneObject()};
                       },
                       V(kRange.x), V(kRange.y), 0.5f});
  };
// Only the kind matters here. Seven of the 22 kinds have no factor, which leaves 15 kinds and 30
// rows.
#define KIND(Kind, Setting, setting) \
  factorRows(#Kind, [] { return SceneObject::Create("deformer")->AddComponent<korrin::Kind##Deformer>(); });
  TAMSOR_DEFORMER_SETTINGS(KIND)
#undef KIND
  EXPECT_EQ(kinds.size(), 22u);
  EXPECT_EQ(withoutFactor, (std::set<std::string>{"Bend", "BoundedBend", "Twist", "Twirl", "Star", "Sine", "Ripple"}));
  addon_test::CheckRows(rows);
}

TEST_F(DeformerTweens, ThePackageClampsHoldAndTheRangeFormIgnoresTheCurrentValue) {
  auto* sphere = SceneObject::Create("s")->AddComponent<korrin::SpherifyDeformer>();
  // The target 2 lies above the factor's limit, so the end value checked below is 1. Likewise the
  // steepness of 3 ends at 1 and the radius of -1 at 0.
  TweenExtDeformer::TweenFactor(*sphere, Vec2{0, 2});
  auto* wave = SceneObject::Create("w")->AddComponent<korrin::WaveDeformer>();
  TweenExtDeformer::TweenSteepness(*wave, 3.0f);
  auto* spherify = SceneObject::Create("r")->AddComponent<korrin::SpherifyDeformer>();
  TweenExtDeformer::TweenRadius(*spherify, -1.0f);
  auto* bend = SceneObject::Create("b")->AddComponent<korrin::BendDeformer>();
  bend->SetTop(5);
  TweenExtDeformer::TweenTop(*bend, Vec2{0, 1});
  Step(1);
  // One step is 0.02 s, 4% of the 0.5 s run, so a tween from 0 is still close to 0 while one from
  // 5 would be close to 5.
  EXPECT_LT(bend->top(), 0.1f) << "from 0, not from 5";
  RunFor(0.6);
  EXPECT_FLOAT_EQ(sphere->factor(), 1);
  EXPECT_FLOAT_EQ(wave->steepness(), 1);
  EXPECT_FLOAT_EQ(spherify->radius(), 0);
  EXPECT_FLOAT_EQ(bend->top(), 1);
}

TEST_F(DeformerTweens, ForceUpdateShowsANewSettingInTheSameFrame) {
  SceneObject* o = SceneObject::Create("column");
  o->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube);
  auto* deformable = o->AddComponent<korrin::Deformable>();
  auto* bend = o->AddComponent<korrin::BendDeformer>();
  deformable->AddDeformer(bend);
  Step(2);
  // Copied, because the update below changes the vertices, and comparing the live range with
  // itself would show no difference.
  const std::vector<Vec3> before(deformable->vertices().begin(), deformable->vertices().end());
  const uint64_t updates = deformable->updateCount();

  bend->SetAngle(90);
  TweenExtDeformer::ForceUpdate(*deformable);
  EXPECT_EQ(deformable->updateCount(), updates + 1);
  const std::vector<Vec3> after(deformable->vertices().begin(), deformable->vertices().end());
  EXPECT_NE(before, after) << "deformed before any frame ran";
  // ForceUpdate leaves the change flag set, so the regular update still runs in the next step and
  // the count goes up by two in all.
  EXPECT_TRUE(deformable->changed()) << "the next regular update is scheduled";
  Step(1);
  EXPECT_EQ(deformable->updateCount(), updates + 2);
}

TEST_F(DeformerTweens, ADeformerDestroyedOnItsOwnEndsItsTween) {
  SceneObject* o = SceneObject::Create("column");
  auto* twist = o->AddComponent<korrin::TwistDeformer>();
  // With a duration of 2 s the tween cannot finish within the five steps (0.1 s), so it can be
  // dead below only because its target went.
  korrin::TweenDescr d = TweenExtDeformer::TweenEndAngle(*twist, 90.0f).setDuration(2);
  Step(3);
  korrin::Destroy(twist);
  Step(2);
  EXPECT_FALSE(d.alive());
  // The check goes through a Ref, so it does not touch the object if that is gone.
  EXPECT_TRUE(korrin::Ref<SceneObject>(o).alive()) << "only the deformer went";
}

}  // namespace
