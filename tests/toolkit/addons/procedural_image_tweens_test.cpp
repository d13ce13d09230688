// Procedural image tweens, generated from the same lists as the members.
#include <gtest/gtest.h>

#include <string>

#include "addons/TweenExtProceduralImage.hpp"
#include "events/TweenID.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "member_table.hpp"
#include "motion/GameUtil.hpp"

namespace {

using addon_test::Near;
using addon_test::Row;
using addon_test::Started;
using addon_test::V;
using korrin::Color;
using korrin::DrawShape;
using korrin::ProceduralImage;
using korrin::ProceduralImageFull;
using korrin::TweenDescr;
using korrin::Vec2;
using korrin::Vec3;
using korrin::Vec4;
using Ext = TweenExtProceduralImage;

// Inside every setting's limits (at least 3 star points).
constexpr float before = 4, to = 8;
// The two forms are told apart by their start: the `to` form begins at 4, the range form must
// first overwrite that 4 with 5. Both pass through 6 halfway ((4 + 8) / 2 and (5 + 7) / 2), a
// whole number, so the integer side count can share the same rows as the float settings.
constexpr Vec2 range{5, 7};

// Fixture that gives each test one canvas and builds images under it on demand. NewImage makes a
// bare image with a draw shape; ImageRow wraps it in a Row whose start function can be run
// repeatedly, which CheckRows relies on because it starts each row once for timing and once more
// for cancelling.
class ProceduralImageTweens : public korrin_test::EngineTest {
 protected:
  // The screen size is set before the canvas is created, so the canvas comes into being with 1080
  // x 1920 already in force.
  ProceduralImageTweens() {
    korrin::Screen::SetSize(1080, 1920);
    canvas = korrin::Canvas::Create("Canvas");
  }
  // The screen size is shared state outside the fixture, so it is put back here; otherwise the
  // next test would inherit 1080 x 1920.
  ~ProceduralImageTweens() override { korrin::Screen::Reset(); }

  template <class I>
  I* NewImage(DrawShape shape) {
    // The image is parented to the canvas's transform, so `canvas` must be set before the first
    // call; the constructor does that.
    auto* img = korrin::CreateUiObject("Image", &canvas->transform())->AddComponent<I>();
    img->SetDrawShape(shape);
    return img;
  }

  // A row on a fresh image of kind I drawn as `shape`, prepared by `prepare`.
  template <class I, class Prepare, class Read, class Member>
  Row ImageRow(std::string name, DrawShape shape, Prepare prepare, Read read, Member member, Vec4 from, Vec4 to,
               float duration = 0.5f) {
    // The start function captures `this` to reach NewImage and the canvas, so a row must not be
    // run after its fixture is gone. The name is moved in, while prepare, read and member are
    // copied into the closure, which lets the caller's lambdas go out of scope before CheckRows
    // runs.
    return Row{std::move(name),
               [this, shape, prepare, read, member] {
                 // A new image on each call keeps the second start in CheckRows independent of the
                 // end value the first one left behind.
                 I* img = NewImage<I>(shape);
                 // prepare has to run before member: a `to` form takes its start from the current
                 // value, so the reverse order would make the row start from the image's default.
                 prepare(*img);
                 // Braced initialisers are evaluated left to right, so the tween is started first.
                 // The read closure holds only a pointer to the image and fetches the property
                 // anew on each call, which is how CheckRows sees the value move.
                 return Started{member(*img), [img, read] { return read(*img); }, &img->sceneObject()};
               },
               from, to, duration};
  }

  korrin::Canvas* canvas = nullptr;
};

// The macros below are handed to the member lists, which call them once per setting, so a setting
// added to a list gets its rows without a new line here. The count at the end must then be raised
// by hand, which keeps a list from growing or shrinking unnoticed.
TEST_F(ProceduralImageTweens, EveryFloatSettingInBothForms) {
  std::vector<Row> rows;
// Adds two rows for one member, differing only in the argument and the expected bounds.
// prepareBody is pasted in as statements, so it may hold several separated by semicolons but no
// comma outside parentheses, which would split the macro argument. The lambdas need no capture
// because `before`, `to` and `range` live at namespace scope.
#define PAIR(Image, Shape, Member, prepareBody, readBody)                                                       \
  rows.push_back(ImageRow<Image>(                                                                               \
      #Image " Tween" #Member "(to)", DrawShape::Shape, [](Image& i) { prepareBody; },                          \
      [](Image& i) { return V(readBody); }, [](Image& i) { return Ext::Tween##Member(i, to); }, V(before), V(to))); \
  rows.push_back(ImageRow<Image>(                                                                               \
      #Image " Tween" #Member "(range)", DrawShape::Shape, [](Image& i) { prepareBody; },                       \
      [](Image& i) { return V(readBody); }, [](Image& i) { return Ext::Tween##Member(i, range); }, V(range.x),    \
      V(range.y)));
// Settings with the same getter and setter on both image kinds, giving four rows per list entry.
#define SHARED(Member, getter, Setter)                                           \
  PAIR(ProceduralImage, Rectangle, Member, i.Setter(before), i.getter())         \
  PAIR(ProceduralImageFull, Rectangle, Member, i.Setter(before), i.getter())
// Settings reached directly on the basic image, tested with the star shape.
#define BASIC(Member, getter, Setter) PAIR(ProceduralImage, NStarPolygon, Member, i.Setter(before), i.getter())
// On the full image the setting is one field of a record, so preparing it means copying the record
// out, changing the field and setting the whole record back. Writing to the getter's result alone
// is not relied on.
#define RECORD(Member, Record, getter, Setter, field)                                                   \
  PAIR(ProceduralImageFull, NStarPolygon, Member, auto r = i.getter(); r.field = before; i.Setter(r), \
       i.getter().field)
  // Four shared settings on two kinds, two basic ones, three record ones and the side count make
  // 14 pairs, hence the 28 rows expected below. The side count is written out by hand because its
  // getter needs a cast to float before V can take it.
  TAMSOR_PROCEDURAL_SHARED_FLOATS(SHARED)
  TAMSOR_PROCEDURAL_BASIC_FLOATS(BASIC)
  TAMSOR_PROCEDURAL_RECORD_FLOATS(RECORD)
  PAIR(ProceduralImage, NStarPolygon, SideCount, i.SetStarPolygonSideCount(4),
       static_cast<float>(i.starPolygonSideCount()))
#undef RECORD
#undef BASIC
#undef SHARED
#undef PAIR
  EXPECT_EQ(rows.size(), 2u * (4 * 2 + 2 + 3 + 1));
  addon_test::CheckRows(rows);
}

// Which property these members drive depends on the image's draw shape, so each row pairs a shape
// with the property expected to move. The corners are prepared with unequal values to show that
// the first one supplies the start for all of them.
TEST_F(ProceduralImageTweens, CornerRadiusAndTipsByDrawShape) {
  std::vector<Row> rows;
  const Vec4 ones{1, 1, 1, 1}, fives{5, 5, 5, 5};
  using B = ProceduralImage;
  using F = ProceduralImageFull;
  // The generic parameters let each row pass its own lambdas while the image type stays fixed; the
  // duration is left at ImageRow's default of 0.5.
  auto addB = [&](std::string name, DrawShape shape, auto prepare, auto read, auto member, Vec4 from, Vec4 end) {
    rows.push_back(ImageRow<B>(std::move(name), shape, prepare, read, member, from, end));
  };
  auto addF = [&](std::string name, DrawShape shape, auto prepare, auto read, auto member, Vec4 from, Vec4 end) {
    rows.push_back(ImageRow<F>(std::move(name), shape, prepare, read, member, from, end));
  };
  // Basic image: corners start from the first and all take the value.
  addB("basic triangle", DrawShape::Triangle, [](B& i) { i.SetTriangleCornerRadius({1, 2, 3}); },
      [](B& i) { return V(i.triangleCornerRadius()); }, [](B& i) { return Ext::TweenCornerRadius(i, 5.0f); },
      Vec4{1, 1, 1, 0}, Vec4{5, 5, 5, 0});
  // Corners 1, 2, 3, 4 become 1, 1, 1, 1 on the first update, pass 3 halfway and end at 5. Corners
  // 2 to 4 therefore jump to the first corner's value when the tween begins.
  addB("basic rectangle", DrawShape::Rectangle, [](B& i) { i.SetRectangleCornerRadius({1, 2, 3, 4}); },
      [](B& i) { return i.rectangleCornerRadius(); }, [](B& i) { return Ext::TweenCornerRadius(i, 5.0f); }, ones,
      fives);
  // With a range the prepared corners play no part: all four start at 0, not at the first corner's
  // 1, and are 3 halfway.
  addB("basic rectangle range", DrawShape::Rectangle, [](B& i) { i.SetRectangleCornerRadius({1, 2, 3, 4}); },
      [](B& i) { return i.rectangleCornerRadius(); }, [](B& i) { return Ext::TweenCornerRadius(i, Vec2{0, 6}); },
      Vec4{}, Vec4{6, 6, 6, 6});
  // The star has a single radius, so V places it in x and the other components stay 0 on both
  // sides of the comparison.
  addB("basic star", DrawShape::NStarPolygon, [](B& i) { i.SetStarPolygonCornerRadius(1); },
      [](B& i) { return V(i.starPolygonCornerRadius()); }, [](B& i) { return Ext::TweenCornerRadius(i, 5.0f); },
      V(1.0f), V(5.0f));
  // Full image: the record's corners.
  addF("full triangle", DrawShape::Triangle, [](F& i) { i.SetTriangle({Vec3{1, 2, 3}}); },
      [](F& i) { return V(i.triangle().cornerRadius); }, [](F& i) { return Ext::TweenCornerRadius(i, 5.0f); },
      Vec4{1, 1, 1, 0}, Vec4{5, 5, 5, 0});
  addF("full rectangle", DrawShape::Rectangle, [](F& i) { i.SetRectangle({Vec4{1, 2, 3, 4}}); },
      [](F& i) { return i.rectangle().cornerRadius; }, [](F& i) { return Ext::TweenCornerRadius(i, 5.0f); }, ones,
      fives);
  // The record is copied and only its corners replaced, so the tip settings keep the values the
  // image came with.
  addF("full pentagon", DrawShape::Pentagon,
      [](F& i) {
        auto p = i.pentagon();
        p.cornerRadius = {1, 2, 3, 4};
        i.SetPentagon(p);
      },
      [](F& i) { return i.pentagon().cornerRadius; }, [](F& i) { return Ext::TweenCornerRadius(i, 5.0f); }, ones,
      fives);
  addF("full hexagon range", DrawShape::Hexagon,
      [](F& i) {
        auto h = i.hexagon();
        h.cornerRadius = {1, 2, 3, 4};
        i.SetHexagon(h);
      },
      [](F& i) { return i.hexagon().cornerRadius; }, [](F& i) { return Ext::TweenCornerRadius(i, Vec2{2, 5}); },
      Vec4{2, 2, 2, 2}, fives);
  addF("full star", DrawShape::NStarPolygon,
      [](F& i) {
        auto s = i.nStarPolygon();
        s.cornerRadius = 1;
        i.SetNStarPolygon(s);
      },
      [](F& i) { return V(i.nStarPolygon().cornerRadius); }, [](F& i) { return Ext::TweenCornerRadius(i, 5.0f); },
      V(1.0f), V(5.0f));
  // Tips: the pentagon's one, both of the hexagon's.
  addF("pentagon tip size", DrawShape::Pentagon, [](F& i) { i.SetPentagon({Vec4{}, 2, 10}); },
      [](F& i) { return Vec4{i.pentagon().tipSize, i.pentagon().tipRadius, 0, 0}; },
      [](F& i) { return Ext::TweenTipSize(i, 30.0f); }, Vec4{10, 2, 0, 0}, Vec4{30, 2, 0, 0});
  // The tip size is read along with the radius and must stay 10 throughout, which would reveal a
  // member that drives the wrong one of the two.
  addF("pentagon tip radius range", DrawShape::Pentagon, [](F& i) { i.SetPentagon({Vec4{}, 2, 10}); },
      [](F& i) { return Vec4{i.pentagon().tipSize, i.pentagon().tipRadius, 0, 0}; },
      [](F& i) { return Ext::TweenTipRadius(i, Vec2{0, 4}); }, Vec4{10, 0, 0, 0}, Vec4{10, 4, 0, 0});
  // Sizes 10 and 20 both start from the first, 10, and reach 30 together, with 20 halfway. The
  // third component reads a tip radius that has to remain 1.
  addF("hexagon tip size", DrawShape::Hexagon, [](F& i) { i.SetHexagon({Vec4{}, Vec2{1, 2}, Vec2{10, 20}}); },
      [](F& i) { return Vec4{i.hexagon().tipSize.x, i.hexagon().tipSize.y, i.hexagon().tipRadius.x, 0}; },
      [](F& i) { return Ext::TweenTipSize(i, 30.0f); }, Vec4{10, 10, 1, 0}, Vec4{30, 30, 1, 0});
  // This row watches the second tip radius, 2, where the previous one watched the first, so
  // between them both radii are shown to be untouched by a size tween.
  addF("hexagon tip size range", DrawShape::Hexagon, [](F& i) { i.SetHexagon({Vec4{}, Vec2{1, 2}, Vec2{10, 20}}); },
       [](F& i) { return Vec4{i.hexagon().tipSize.x, i.hexagon().tipSize.y, i.hexagon().tipRadius.y, 0}; },
       [](F& i) { return Ext::TweenTipSize(i, Vec2{40, 50}); }, Vec4{40, 40, 2, 0}, Vec4{50, 50, 2, 0});
  // The same rule the other way round: radii 1 and 2 both start from 1 and end at 3 while the
  // first tip size stays 10.
  addF("hexagon tip radius", DrawShape::Hexagon, [](F& i) { i.SetHexagon({Vec4{}, Vec2{1, 2}, Vec2{10, 20}}); },
      [](F& i) { return Vec4{i.hexagon().tipRadius.x, i.hexagon().tipRadius.y, i.hexagon().tipSize.x, 0}; },
      [](F& i) { return Ext::TweenTipRadius(i, 3.0f); }, Vec4{1, 1, 10, 0}, Vec4{3, 3, 10, 0});
  addon_test::CheckRows(rows);
}

// When a draw shape has no matching setting, the member returns a descriptor for no tween, and
// callers may still chain on it and store it in a handle without checking first.
TEST_F(ProceduralImageTweens, UnhandledShapesStartNothingAndChainSafely) {
  TweenID handle;
  auto expectNothing = [&](TweenDescr d, const char* what) {
    EXPECT_FALSE(d.alive()) << what;
    EXPECT_EQ(d.id(), korrin::Tweens::kNoId) << what;
    // Chaining setters on the dead descriptor has to keep yielding a dead one; the handle is
    // shared by all calls, so it must read as not tweening after each assignment.
    TweenExt::setTweenId(d.setDuration(2).setEase(korrin::TweenEase::OutBack).setDelay(1), handle);
    EXPECT_TRUE(handle.isNotTweening()) << what;
  };
  // On the basic image the pentagon and hexagon belong to the unhandled shapes for corner radius;
  // the full image handles both, so they are missing from the next loop.
  for (DrawShape shape : {DrawShape::None, DrawShape::Circle, DrawShape::Pentagon, DrawShape::Hexagon}) {
    ProceduralImage* b = NewImage<ProceduralImage>(shape);
    // Distinct corners are set although the shape is not a rectangle, so that a write falling
    // through to the rectangle's radii would show.
    b->SetRectangleCornerRadius({1, 2, 3, 4});
    expectNothing(Ext::TweenCornerRadius(*b, 5.0f), korrin::ToString(shape));
    expectNothing(Ext::TweenCornerRadius(*b, Vec2{0, 5}), korrin::ToString(shape));
    RunFor(0.6);
    EXPECT_EQ(b->rectangleCornerRadius(), (Vec4{1, 2, 3, 4})) << "nothing changed";
  }
  for (DrawShape shape : {DrawShape::None, DrawShape::Circle}) {
    ProceduralImageFull* f = NewImage<ProceduralImageFull>(shape);
    expectNothing(Ext::TweenCornerRadius(*f, 5.0f), korrin::ToString(shape));
    expectNothing(Ext::TweenCornerRadius(*f, Vec2{0, 5}), korrin::ToString(shape));
  }
  // Tips exist for the pentagon and hexagon alone, so the remaining five shapes must start nothing
  // in either form of either member.
  for (DrawShape shape : {DrawShape::None, DrawShape::Circle, DrawShape::Triangle, DrawShape::Rectangle,
                          DrawShape::NStarPolygon}) {
    ProceduralImageFull* f = NewImage<ProceduralImageFull>(shape);
    expectNothing(Ext::TweenTipSize(*f, 5.0f), korrin::ToString(shape));
    expectNothing(Ext::TweenTipSize(*f, Vec2{0, 5}), korrin::ToString(shape));
    expectNothing(Ext::TweenTipRadius(*f, 5.0f), korrin::ToString(shape));
    expectNothing(Ext::TweenTipRadius(*f, Vec2{0, 5}), korrin::ToString(shape));
  }
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 0);
}

// Outline rows use the default 0.5 seconds, while the colour, alpha and fill rows expect 1.
TEST_F(ProceduralImageTweens, ColourOutlineAlphaAndFill) {
  std::vector<Row> rows;
  // Four different channels, so an alpha tween that disturbed or swapped red, green or blue would
  // fail the comparison.
  const Color tint{0.5f, 0.25f, 1, 0.8f};
// The braces give each expansion its own scope, so the helper lambdas can reuse their names for
// the second image kind. `tint` is a local and is captured by copy, since the rows run after that
// scope has closed. As a worked case, TweenAlpha(to) goes from 0.8 to 0, so the halfway check
// expects the tint at alpha 0.4.
#define COLOUR_ROWS(Image)                                                                                          \
  {                                                                                                                 \
    auto prepare = [tint](Image& i) {                                                                               \
      i.SetColor(tint);                                                                                             \
      i.SetOutlineColor(Color::red());                                                                              \
      i.SetFillAmount(0.9f);                                                                                        \
    };                                                                                                              \
    auto colour = [](Image& i) { return V(i.color()); };                                                            \
    auto fill = [](Image& i) { return V(i.fillAmount()); };                                                         \
    rows.push_back(ImageRow<Image>(#Image " TweenOutline(colour)", DrawShape::Circle, prepare,                      \
                                   [](Image& i) { return V(i.outlineColor()); },                                    \
                                   [](Image& i) { return Ext::TweenOutline(i, Color::blue()); }, V(Color::red()),   \
                                   V(Color::blue())));                                                              \
    rows.push_back(ImageRow<Image>(#Image " TweenColor", DrawShape::Circle, prepare, colour,                        \
                                   [](Image& i) { return Ext::TweenColor(i, Color::green()); }, V(tint),            \
                                   V(Color::green()), 1));                                                          \
    rows.push_back(ImageRow<Image>(#Image " TweenAlpha(to)", DrawShape::Circle, prepare, colour,                    \
                                   [](Image& i) { return Ext::TweenAlpha(i, 0.0f); }, V(tint), V(tint.WithAlpha(0)), \
                                   1));                                                                             \
    rows.push_back(ImageRow<Image>(#Image " TweenAlpha(range)", DrawShape::Circle, prepare, colour,                 \
                                   [](Image& i) { return Ext::TweenAlpha(i, Vec2{0.2f, 0.6f}); },                   \
                                   V(tint.WithAlpha(0.2f)), V(tint.WithAlpha(0.6f)), 1));                           \
    rows.push_back(ImageRow<Image>(#Image " TweenFill(range)", DrawShape::Circle, prepare, fill,                    \
                                   [](Image& i) { return Ext::TweenFill(i, Vec2{0.1f, 0.6f}); }, V(0.1f), V(0.6f),  \
                                   1));                                                                             \
    rows.push_back(ImageRow<Image>(#Image " TweenFill(toValue)", DrawShape::Circle, prepare, fill,                  \
                                   [](Image& i) { return Ext::TweenFill(i, 0.2f); }, V(0.9f), V(0.2f), 1));          \
  }
  COLOUR_ROWS(ProceduralImage)
  COLOUR_ROWS(ProceduralImageFull)
#undef COLOUR_ROWS
  rows.push_back(ImageRow<ProceduralImageFull>(
      "TweenOffset", DrawShape::NStarPolygon,
      [](ProceduralImageFull& i) { i.SetNStarPolygon({5, 20, 0, Vec2{1, 2}}); },
      [](ProceduralImageFull& i) { return V(i.nStarPolygon().offset); },
      [](ProceduralImageFull& i) { return Ext::TweenOffset(i, Vec2{3, 4}); }, V(Vec2{1, 2}), V(Vec2{3, 4})));
  addon_test::CheckRows(rows);
}

// The stored side count is an integer while the tween runs on floats, so the count moves in whole
// steps and is also held within limits.
TEST_F(ProceduralImageTweens, SideCountIsTruncatedOnTheWayAndClampedByThePackage) {
  ProceduralImage* star = NewImage<ProceduralImage>(DrawShape::NStarPolygon);
  star->SetStarPolygonSideCount(3);
  Ext::TweenSideCount(*star, 6.0f);
  std::vector<int> seen;
  for (int i = 0; i < 25; ++i) {
    Step(1);
    // Only changes are recorded, so the list shows the order of values: a skipped count, or one
    // that fell back, would make it differ from 3, 4, 5, 6.
    if (seen.empty() || seen.back() != star->starPolygonSideCount()) seen.push_back(star->starPolygonSideCount());
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6}));

  // updateNow applies the range's start of 1 at once, which reads back as 3; the end value of 100
  // reads back as 64.
  Ext::TweenSideCount(*star, Vec2{1, 100}).updateNow();
  EXPECT_EQ(star->starPolygonSideCount(), 3);
  RunFor(0.5);
  EXPECT_EQ(star->starPolygonSideCount(), 64);
}

// Pins down a side effect callers must know: while a record setting is tweened, changes made to
// the same record's other fields do not last.
TEST_F(ProceduralImageTweens, ARecordCopyOverwritesTheRecordsOtherSettingsOnEveryUpdate) {
  ProceduralImageFull* star = NewImage<ProceduralImageFull>(DrawShape::NStarPolygon);
  star->SetNStarPolygon({5, 20, 0, Vec2{}});
  Ext::TweenInset(*star, 40.0f);
  // A few frames pass first, so the change below lands in the middle of a running tween.
  Step(3);
  auto changed = star->nStarPolygon();
  changed.sideCount = 9;
  star->SetNStarPolygon(changed);
  Step(1);
  // The 9 set above lasts until the next update, which assigns the whole earlier record with its 5
  // sides and the new inset.
  EXPECT_FLOAT_EQ(star->nStarPolygon().sideCount, 5) << "the copy taken at call is assigned back";
  RunFor(0.5);
  EXPECT_FLOAT_EQ(star->nStarPolygon().inset, 40);
}

// Two halves of 0.5 seconds run one after the other, and the checks fall just past the middle and
// the end of each.
TEST_F(ProceduralImageTweens, GradientChangesItsFirstColourThenItsLast) {
  ProceduralImageFull* img = NewImage<ProceduralImageFull>(DrawShape::Rectangle);
  // The effect is edited as a local copy and takes hold when it is set back on the image.
  korrin::GradientEffect effect = img->gradientEffect();
  effect.enabled = true;
  effect.gradient.SetKeys({{Color::red(), 0}, {Color::green(), 0.5f}, {Color::blue(), 1}}, {});
  img->SetGradientEffect(effect);
  korrin::Gradient to;
  to.SetKeys({{Color::white(), 0}, {Color::black(), 1}}, {});
  // A copy of the target, compared at the end to show that the tween leaves the caller's gradient
  // as it was.
  const korrin::Gradient toBefore = to;

  TweenID handle;
  TweenExt::setTweenId(Ext::TweenGradient(*img, to), handle);
  // Both lambdas fetch the gradient again on each call, so they report the image's present state
  // and not a snapshot.
  auto first = [&] { return GameUtil::GetColor(img->gradientEffect().gradient, 0); };
  auto last = [&] { return GameUtil::GetEnd(img->gradientEffect().gradient); };
  // At 0.26 of 0.5 seconds the green of red-to-white is about 0.52, hence the bounds 0.4 and 0.6.
  RunFor(0.26);
  EXPECT_GT(first().g, 0.4f) << "first half: the first colour moves towards white";
  EXPECT_LT(first().g, 0.6f);
  EXPECT_EQ(last(), Color::blue()) << "the last colour waits";
  RunFor(0.26);
  EXPECT_TRUE(Near(V(first()), V(Color::white())));
  // Now about 0.77 seconds in, the second half is just over half done, so the blue of
  // blue-to-black has dropped to roughly 0.46.
  RunFor(0.25);
  EXPECT_TRUE(Near(V(first()), V(Color::white()))) << "kept while the second half runs";
  EXPECT_LT(last().b, 0.6f);
  EXPECT_GT(last().b, 0.4f);
  RunFor(0.26);
  EXPECT_TRUE(Near(V(first()), V(Color::white())));
  EXPECT_TRUE(Near(V(last()), V(Color::black())));
  EXPECT_EQ(GameUtil::GetColor(img->gradientEffect().gradient, 1), Color::green()) << "middle key untouched";
  EXPECT_EQ(to, toBefore);
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 0);

  // The handle cancels the whole chain.
  TweenExt::setTweenId(Ext::TweenGradient(*img, toBefore), handle);
  // Two frames put the chain in its first half, so the cancel must also stop the second half from
  // being left running or waiting.
  Step(2);
  handle.Cancel();
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 0);
}

}  // namespace
