// Vector shape tweens, generated from the same lists as the members.
#include <gtest/gtest.h>

#include <string>

#include "addons/TweenExtShape.hpp"
#include "member_table.hpp"

namespace {

using addon_test::Near;
using addon_test::Row;
using addon_test::Started;
using addon_test::V;
using korrin::Color;
using korrin::SceneObject;
using korrin::TweenDescr;
using korrin::Vec2;

using ShapeTweens = korrin_test::EngineTest;

// The prepared value lies apart from both range bounds, so a range form that failed to write its
// own start would be caught at 0.3 instead of 0.1.
constexpr float kBefore = 0.3f;
constexpr float kTo = 0.8f;
constexpr Vec2 kRange{0.1f, 0.6f};
// Four unequal channels make a swapped or lost one visible in the comparison.
constexpr Color kStart{0.2f, 0.4f, 0.6f, 0.9f};

// Builds a row whose start function creates a scene object with a fresh component S, prepares it
// and then starts the member. Prepare and read may accept a base class of S, since they are simply
// called with an S reference. All rows made here expect the 0.5 second default.
template <class S, class Prepare, class Read, class Member>
Row ShapeRow(std::string name, Prepare prepare, Read read, Member member, addon_test::Vec4 from,
             addon_test::Vec4 to) {
  return Row{std::move(name),
             [prepare, read, member] {
               S* s = SceneObject::Create("shape")->AddComponent<S>();
               // Must come before the member call in the next statement, which takes the current
               // value as its start in the `to` forms.
               prepare(*s);
               return Started{member(*s), [s, read] { return read(*s); }, &s->sceneObject()};
             },
             from, to, 0.5f};
}

// The rows come from the member lists, and their total is checked before they run: 13 members in
// two forms, one with the `to` form only, two disc angles in three forms and two rectangle fills,
// 35 in all.
TEST_F(ShapeTweens, EveryFloatMemberInEachOfItsForms) {
  std::vector<Row> rows;
// Kept separate from ROWS so it can also serve the list of members that have no range form.
#define TO_ROW(Shape, Member, getter, Setter)                                                              \
  rows.push_back(ShapeRow<korrin::Shape>(                                                                  \
      #Shape " Tween" #Member "(to)", [](korrin::Shape& s) { s.Setter(kBefore); },                         \
      [](korrin::Shape& s) { return V(s.getter()); },                                                      \
      [](korrin::Shape& s) { return TweenExtShape::Tween##Member(s, kTo); }, V(kBefore), V(kTo)));
#define ROWS(Shape, Member, getter, Setter)                                                                \
  TO_ROW(Shape, Member, getter, Setter)                                                                    \
  rows.push_back(ShapeRow<korrin::Shape>(                                                                  \
      #Shape " Tween" #Member "(range)", [](korrin::Shape& s) { s.Setter(kBefore); },                      \
      [](korrin::Shape& s) { return V(s.getter()); },                                                      \
      [](korrin::Shape& s) { return TweenExtShape::Tween##Member(s, kRange); }, V(kRange.x), V(kRange.y)));
  TAMSOR_SHAPE_FLOATS(ROWS)
  TAMSOR_SHAPE_FLOATS_TO_ONLY(TO_ROW)
#undef ROWS
#undef TO_ROW

  // Disc angles: degrees in, radians stored.
  constexpr float k = TweenExtShape::kRadiansPerDegree;
// Arguments are given in degrees, but the getter returns radians, so expected values are scaled by
// k. The disc is prepared at pi, so the `to` form runs from 180 to 90 degrees and is at 135
// halfway. The last form runs from -45 to 270 through 112.5, which shows that negative angles and
// spans beyond 180 degrees are stored unwrapped.
#define ANGLE_ROWS(Member, getter, Setter)                                                                 \
  {                                                                                                        \
    auto half = [](korrin::Disc& d) { d.Setter(korrin::mathf::kPi); };                                     \
    auto read = [](korrin::Disc& d) { return V(d.getter()); };                                             \
    rows.push_back(ShapeRow<korrin::Disc>(                                                                 \
        "Disc Tween" #Member "(to)", half, read,                                                           \
        [](korrin::Disc& d) { return TweenExtShape::Tween##Member(d, 90.0f); }, V(180 * k), V(90 * k)));    \
    rows.push_back(ShapeRow<korrin::Disc>(                                                                 \
        "Disc Tween" #Member "(range)", half, read,                                                        \
        [](korrin::Disc& d) { return TweenExtShape::Tween##Member(d, Vec2{30, 60}); }, V(30 * k), V(60 * k))); \
    rows.push_back(ShapeRow<korrin::Disc>(                                                                 \
        "Disc Tween" #Member "(from, to)", half, read,                                                     \
        [](korrin::Disc& d) { return TweenExtShape::Tween##Member(d, -45.0f, 270.0f); }, V(-45 * k),        \
        V(270 * k)));                                                                                      \
  }
  TAMSOR_DISC_ANGLES(ANGLE_ROWS)
#undef ANGLE_ROWS

#define FILL_ROW(Member, getter, Setter)                                                                   \
  rows.push_back(ShapeRow<korrin::Rectangle>(                                                              \
      "Rectangle Tween" #Member, [](korrin::Rectangle& r) { r.Setter(kStart); },                          \
      [](korrin::Rectangle& r) { return V(r.getter()); },                                                  \
      [](korrin::Rectangle& r) { return TweenExtShape::Tween##Member(r, Color::red()); }, V(kStart),        \
      V(Color::red())));
  TAMSOR_RECTANGLE_FILLS(FILL_ROW)
#undef FILL_ROW
  EXPECT_EQ(rows.size(), 2u * 13 + 1 + 3 * 2 + 2);
  addon_test::CheckRows(rows);
}

// Adds four colour rows for one shape kind. The members are called with the concrete type S, so
// each kind's own call is compiled and run.
template <class S>
void ColourRows(std::vector<Row>& rows, const char* kind) {
  // Taking the base ShapeRenderer lets the same two lambdas serve whichever kind S is.
  auto prepare = [](korrin::ShapeRenderer& s) { s.SetColor(kStart); };
  auto read = [](korrin::ShapeRenderer& s) { return V(s.color()); };
  // A std::string is needed because two character pointers cannot be joined with +.
  const std::string k(kind);
  rows.push_back(ShapeRow<S>(k + " TweenColor(to)", prepare, read,
                             [](S& s) { return TweenExtShape::TweenColor(s, Color::green()); }, V(kStart),
                             V(Color::green())));
  // The explicit start wins over the prepared colour: the first update writes red, not kStart.
  rows.push_back(ShapeRow<S>(k + " TweenColor(from, to)", prepare, read,
                             [](S& s) { return TweenExtShape::TweenColor(s, Color::red(), Color::blue()); },
                             V(Color::red()), V(Color::blue())));
  rows.push_back(ShapeRow<S>(k + " TweenAlpha(to)", prepare, read,
                             [](S& s) { return TweenExtShape::TweenAlpha(s, 0.0f); }, V(kStart), V(kStart.WithAlpha(0))));
  // The range runs downwards, and its start of 1 differs from the prepared alpha of 0.9, so the
  // start value must really be written.
  rows.push_back(ShapeRow<S>(k + " TweenAlpha(range)", prepare, read,
                             [](S& s) { return TweenExtShape::TweenAlpha(s, Vec2{1, 0}); }, V(kStart.WithAlpha(1)),
                             V(kStart.WithAlpha(0))));
}

TEST_F(ShapeTweens, ColourMembersOnEveryShapeKind) {
  std::vector<Row> rows;
  ColourRows<korrin::Disc>(rows, "Disc");
  ColourRows<korrin::Line>(rows, "Line");
  ColourRows<korrin::Rectangle>(rows, "Rectangle");
  ColourRows<korrin::Sphere>(rows, "Sphere");
  ColourRows<korrin::Torus>(rows, "Torus");
  ColourRows<korrin::Cone>(rows, "Cone");
  addon_test::CheckRows(rows);
}

// Shows where the conversion happens: the descriptor's own bounds are in degrees, and radians
// appear only in the value stored on the disc.
TEST_F(ShapeTweens, DiscEndAngleRunsInDegreesOverRadians) {
  auto* disc = SceneObject::Create("disc")->AddComponent<korrin::Disc>();
  disc->SetAngleRadEnd(korrin::mathf::kPi);
  TweenDescr d = TweenExtShape::TweenAngleEnd(*disc, 90.0f);
  // The stored pi has been turned into 180 degrees by the time the member returns, before any
  // frame has run.
  EXPECT_NEAR(d.from().x, 180.0f, 1e-4f);
  EXPECT_FLOAT_EQ(d.to().x, 90.0f);
  RunFor(0.52);
  EXPECT_FLOAT_EQ(disc->angleRadEnd(), 90.0f * 0.017453292f);
  EXPECT_NEAR(disc->angleRadEnd(), korrin::mathf::kPi / 2, 1e-6f);
}

// The two alpha forms treat the other channels differently: the range form changes alpha on the
// colour as it is now, while the `to` form writes a whole colour fixed at the start.
TEST_F(ShapeTweens, AlphaRangeKeepsAConcurrentColourChangeAndAlphaToDoesNot) {
  // Red runs 0 -> 1 over a second through another tween while alpha runs 1 -> 0.
  auto* ranged = SceneObject::Create("ranged")->AddComponent<korrin::Disc>();
  ranged->SetColor(Color{0, 0, 1, 1});
  TweenExtShape::TweenAlpha(*ranged, Vec2{1, 0});
  // This update reads the current colour and replaces only red, so it does not disturb the alpha
  // tween running beside it.
  TweenExt::Tween(*ranged, 0.0f, 1.0f).setDuration(1).setOnUpdate([ranged](float r) {
    Color c = ranged->color();
    c.r = r;
    ranged->SetColor(c);
  });
  // After 0.26 seconds red is about 0.26 of its one-second run, and alpha is 1 - 0.26 / 0.5 =
  // 0.48.
  RunFor(0.26);
  EXPECT_NEAR(ranged->color().r, 0.26f, 0.03f) << "red keeps changing";
  EXPECT_NEAR(ranged->color().a, 0.48f, 0.05f);
  RunFor(0.26);
  EXPECT_FLOAT_EQ(ranged->color().a, 0);
  EXPECT_GT(ranged->color().r, 0.45f);

  auto* whole = SceneObject::Create("whole")->AddComponent<korrin::Disc>();
  whole->SetColor(Color{0, 0, 1, 1});
  TweenExtShape::TweenAlpha(*whole, 0.0f);
  // The ten frames must fit inside the 0.5 second tween, as the red set here is undone only while
  // updates are still being made.
  for (int i = 0; i < 10; ++i) {
    Color c = whole->color();
    c.r = 1;  // changed between updates, undone by the next one
    whole->SetColor(c);
    Step(1);
    EXPECT_FLOAT_EQ(whole->color().r, 0);
    EXPECT_FLOAT_EQ(whole->color().b, 1);
  }
}

}  // namespace
