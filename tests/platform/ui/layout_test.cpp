// Canvas scaling and rect transform layout.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui_test_support.hpp"

using namespace korrin;
using korrin_test::ExpectVec2;

namespace {

// A screen size and match rule with the factor they must give against the 1080 x 1920 reference.
// The name becomes the test's suffix, so it must be unique and alphanumeric.
struct ScaleCase {
  const char* name;
  int width, height;
  ScreenMatchMode match;
  float expected;
};
// Failures name the case, not the bytes of the parameter.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// Two ratios compete: screen width over 1080 and screen height over 1920. Expand takes the
// smaller, so the whole reference area fits; Shrink takes the larger. For 1200 x 1600 they are
// about 1.111 and 0.833. The function is static and needs no canvas or engine.
TEST_P(CanvasScale, FactorFollowsTheMatchRule) {
  const ScaleCase& c = GetParam();
  EXPECT_NEAR(Canvas::ComputeScaleFactor(CanvasScaleMode::ScaleWithScreenSize, c.match, {1080, 1920}, 1.0f, c.width,
                                         c.height),
              c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CanvasScale,
    ::testing::Values(ScaleCase{"ReferenceExpand", 1080, 1920, ScreenMatchMode::Expand, 1.0f},
                      ScaleCase{"HalfExpand", 540, 960, ScreenMatchMode::Expand, 0.5f},
                      // Narrower than 9:16: the width matches.
                      ScaleCase{"NarrowExpand", 720, 1920, ScreenMatchMode::Expand, 720.0f / 1080.0f},
                      // Wider than 9:16: the height matches.
                      ScaleCase{"WideExpand", 1200, 1600, ScreenMatchMode::Expand, 1600.0f / 1920.0f},
                      ScaleCase{"WideShrink", 1200, 1600, ScreenMatchMode::Shrink, 1200.0f / 1080.0f},
                      ScaleCase{"WideMatchWidth", 1200, 1600, ScreenMatchMode::MatchWidth, 1200.0f / 1080.0f},
                      ScaleCase{"WideMatchHeight", 1200, 1600, ScreenMatchMode::MatchHeight, 1600.0f / 1920.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The given factor of 2 comes back unchanged, though scaling with this screen size would have
// given 0.5.
TEST(CanvasScaleMode, ConstantPixelSizeIgnoresTheScreen) {
  EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(CanvasScaleMode::ConstantPixelSize, ScreenMatchMode::Expand, {1080, 1920},
                                             2.0f, 540, 960),
                  2.0f);
}

class CanvasLayout : public korrin_test::UiTest {};

// The root's size is the screen divided by the factor: 540 / 0.5 = 1080 and 960 / 0.5 = 1920. Its
// world corners stay in pixels and start at the lower left of the screen.
TEST_F(CanvasLayout, RootCanvasCoversTheScreenInCanvasUnits) {
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  RectTransform* root = canvas->rectTransform();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  ExpectVec2(root->size(), {1080, 1920});
  Vec3 corners[4];
  root->GetWorldCorners(corners);
  // Corner 0 is the lower left and corner 2 the upper right; the tests below rely on this order.
  ExpectVec2({corners[0].x, corners[0].y}, {0, 0});
  ExpectVec2({corners[2].x, corners[2].y}, {540, 960});
}

// At 540 x 960 the factor is 0.5: world positions are screen pixels, local ones canvas units.
TEST_F(CanvasLayout, WorldIsPixelsAndLocalIsCanvasUnitsAtHalfScale) {
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect(canvas->transform(), "Figure", {100, 200}, {80, 40});

  ExpectVec2(rt->anchoredPosition(), {100, 200});
  // The parent's centre is at pixel (270, 480), and the 100 x 200 unit offset shrinks to 50 x 100
  // pixels.
  EXPECT_NEAR(rt->position().x, 270 + 50, 1e-3f);
  EXPECT_NEAR(rt->position().y, 480 + 100, 1e-3f);

  // Placed at a screen point, then moved by canvas units: 50 units up is 25 pixels.
  rt->SetPosition({100, 300, 0});
  ExpectVec2({rt->localPosition().x, rt->localPosition().y}, {(100 - 270) / 0.5f, (300 - 480) / 0.5f});
  // With anchors and pivot at the centre, the anchored position equals the local one. Moving by
  // world position must therefore update it too: (100 - 270) / 0.5 = -340.
  ExpectVec2(rt->anchoredPosition(), {-340, -360});
  Vec3 local = rt->localPosition();
  rt->SetLocalPosition({local.x, local.y + 50, local.z});
  EXPECT_NEAR(rt->position().y, 325, 1e-3f);
  EXPECT_NEAR(rt->position().x, 100, 1e-3f);
  // Its pixel size is half its canvas size.
  Rect bounds = rt->worldBounds();
  EXPECT_NEAR(bounds.width, 40, 1e-3f);
  EXPECT_NEAR(bounds.height, 20, 1e-3f);
}

// A corner-pinned badge and a full-width bar at two window sizes.
TEST_F(CanvasLayout, AnchoredLayoutFollowsTheWindowSize) {
  Canvas* canvas = MakeCanvas();
  RectTransform* badge = MakeRect(canvas->transform(), "Badge", {0, 0}, {200, 100});
  // Anchors and pivot all sit at the upper right, so the anchored position is the inset between
  // the badge's corner and the screen's.
  badge->SetAnchors({1, 1}, {1, 1});
  badge->SetPivot({1, 1});
  badge->SetAnchoredPosition({-20, -20});
  RectTransform* bar = MakeRect(canvas->transform(), "Bar", {0, 0}, {0, 0});
  // The anchors span the full width but coincide vertically. The size delta is therefore added to
  // the parent's width on x, giving 40 less, and is the plain height of 120 on y.
  bar->SetAnchors({0, 0}, {1, 0});
  bar->SetPivot({0.5f, 0});
  bar->SetSizeDelta({-40, 120});
  bar->SetAnchoredPosition({0, 30});
  Step();

  struct Expect {
    int w, h;
    float scale;
  };
  // The last size has a different aspect ratio, where the height decides the factor. It shows that
  // the edges follow the real window and not a scaled copy of the reference.
  for (Expect e : {Expect{1080, 1920, 1.0f}, Expect{540, 960, 0.5f}, Expect{1200, 1600, 1600.0f / 1920.0f}}) {
    SCOPED_TRACE(testing::Message() << e.w << "x" << e.h);
    Resize(e.w, e.h);
    const float W = static_cast<float>(e.w), H = static_cast<float>(e.h), s = e.scale;
    ExpectVec2(badge->anchoredPosition(), {-20, -20});
    Vec3 c[4];
    badge->GetWorldCorners(c);
    ExpectVec2({c[2].x, c[2].y}, {W - 20 * s, H - 20 * s}, 1e-2f);
    // The far corner lies the inset plus the badge's size away: 20 + 200 = 220 and 20 + 100 = 120
    // units. At 540 x 960 that is pixel (430, 900).
    ExpectVec2({c[0].x, c[0].y}, {W - 220 * s, H - 120 * s}, 1e-2f);

    // Stretched across the canvas width less 40 units, 30 units off the bottom.
    EXPECT_NEAR(bar->rect().width, W / s - 40, 1e-2f);
    bar->GetWorldCorners(c);
    // The 40 missing units are split evenly, 20 at each end, because the pivot is centred on x.
    // The top edge is at 30 + 120 = 150 units.
    EXPECT_NEAR(c[0].x, 20 * s, 1e-2f);
    EXPECT_NEAR(c[3].x, W - 20 * s, 1e-2f);
    EXPECT_NEAR(c[0].y, 30 * s, 1e-2f);
    EXPECT_NEAR(c[1].y, 150 * s, 1e-2f);
  }
}

// Resizing a parent must reach grandchildren too, and at once: no frame is stepped between the
// size change and the checks.
TEST_F(CanvasLayout, ChildrenKeepTheirAnchorsWhenTheParentIsResized) {
  Canvas* canvas = MakeCanvas();
  RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {400, 300});
  RectTransform* close = MakeRect(*panel, "Close", {0, 0}, {40, 40});
  close->SetAnchors({1, 1}, {1, 1});
  close->SetAnchoredPosition({-10, -10});
  RectTransform* fill = MakeRect(*panel, "Fill", {0, 0}, {0, 0});
  fill->SetAnchors({0, 0}, {1, 1});
  fill->SetSizeDelta({-20, -20});
  RectTransform* fillChild = MakeRect(*fill, "Dot", {0, 0}, {10, 10});
  fillChild->SetAnchors({0, 0}, {0, 0});
  fillChild->SetAnchoredPosition({5, 5});

  // The panel's upper-right corner is (200, 150) from its centre, less the inset of 10. After the
  // resize that corner is (300, 250), which gives (290, 240).
  ExpectVec2({close->localPosition().x, close->localPosition().y}, {190, 140});
  panel->SetSizeDelta({600, 500});
  ExpectVec2(close->anchoredPosition(), {-10, -10});
  ExpectVec2({close->localPosition().x, close->localPosition().y}, {290, 240});
  // The stretched child keeps its delta of -20 and takes the rest from the parent: 600 - 20 and
  // 500 - 20.
  ExpectVec2(fill->size(), {580, 480});
  // The stretched child's own children moved with its new lower-left corner.
  ExpectVec2({fillChild->localPosition().x, fillChild->localPosition().y}, {-290 + 5, -240 + 5});
}

// The anchored position is the stored value that survives, so the element moves on screen when its
// anchors or pivot change. Code that wants it to stay put has to set a new position afterwards.
TEST_F(CanvasLayout, PivotAndAnchorChangesKeepTheAnchoredPosition) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect(canvas->transform(), "E", {10, 20}, {100, 50});
  rt->SetAnchors({0, 0}, {0, 0});
  ExpectVec2(rt->anchoredPosition(), {10, 20});
  // Local positions count from the canvas centre, from which the lower-left anchor is at (-540,
  // -960).
  ExpectVec2({rt->localPosition().x, rt->localPosition().y}, {-540 + 10, -960 + 20});
  rt->SetPivot({0, 0});
  ExpectVec2(rt->anchoredPosition(), {10, 20});
  // The rect is measured from the pivot, so a lower-left pivot puts its origin at zero. With the
  // centre pivot it would be (-50, -25).
  Rect r = rt->rect();
  ExpectVec2({r.x, r.y}, {0, 0});
}

// Offsets run from the lower-left anchor to the lower-left corner and from the upper-right anchor
// to the upper-right corner, so insets at the top and right are negative. Setting one must leave
// the other edge in place, which is why both are read back.
TEST_F(CanvasLayout, OffsetsDescribeTheEdgesFromTheAnchors) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect(canvas->transform(), "E", {0, 0}, {0, 0});
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectVec2(rt->offsetMin(), {10, 20});
  ExpectVec2(rt->offsetMax(), {-30, -40});
  ExpectVec2(rt->size(), {1080 - 40, 1920 - 60});
  Vec3 c[4];
  rt->GetWorldCorners(c);
  // The factor is 1 at this screen size, so canvas units and pixels agree: 1080 - 30 = 1050 and
  // 1920 - 40 = 1880.
  ExpectVec2({c[0].x, c[0].y}, {10, 20});
  ExpectVec2({c[2].x, c[2].y}, {1050, 1880});
}

// The anchors already span half the canvas, 540 units. Reaching a final width of 300 therefore
// takes a delta of -240.
TEST_F(CanvasLayout, SizeWithCurrentAnchorsSetsTheFinalSize) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect(canvas->transform(), "E", {0, 0}, {0, 0});
  rt->SetAnchors({0, 0}, {0.5f, 1});
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(rt->rect().width, 300);
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, 300 - 540);
}

TEST_F(CanvasLayout, RotationAndScaleTurnTheCornersAboutThePivot) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect(canvas->transform(), "E", {0, 0}, {200, 100});
  rt->SetLocalEulerAngles({0, 0, 90});
  rt->SetLocalScale({2, 2, 1});
  Rect b = rt->worldBounds();
  // 200 x 100 turned a quarter and doubled: 200 wide, 400 high about the screen centre.
  EXPECT_NEAR(b.width, 200, 1e-2f);
  EXPECT_NEAR(b.height, 400, 1e-2f);
  EXPECT_NEAR(b.center().x, 540, 1e-2f);
  EXPECT_NEAR(b.center().y, 960, 1e-2f);
  // The turned rect reaches 200 pixels above the centre but just 100 to the side, so 190 is inside
  // one way and outside the other.
  EXPECT_TRUE(rt->ContainsScreenPoint({540, 960 + 190}));
  EXPECT_FALSE(rt->ContainsScreenPoint({540 + 190, 960}));
  Vec2 local;
  // The point is 100 pixels above the pivot. Undoing the scale of 2 leaves 50, and undoing the
  // quarter turn brings it onto the local x axis.
  ASSERT_TRUE(rt->ScreenPointToLocal({540, 960 + 100}, local));
  ExpectVec2(local, {50, 0}, 1e-3f);
}

// The copy must keep its anchored placement rather than a world position. At half scale its x is
// 270 + 30 x 0.5 = 285.
TEST_F(CanvasLayout, CopiesOfATemplateKeepTheirPlacementUnderTheCanvas) {
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  SceneObject* source = CreateUiObject("Source", &canvas->transform());
  auto* srt = RectTransform::Of(*source);
  srt->SetSizeDelta({120, 60});
  srt->SetAnchoredPosition({30, -40});
  SceneObject* copy = Instantiate(*source, &canvas->transform());
  auto* crt = RectTransform::Of(*copy);
  ASSERT_NE(crt, nullptr);
  ExpectVec2(crt->anchoredPosition(), {30, -40});
  ExpectVec2(crt->sizeDelta(), {120, 60});
  EXPECT_NEAR(crt->position().x, 270 + 15, 1e-3f);
  // The copy is laid out like the original when the screen changes.
  Resize(1080, 1920);
  ExpectVec2(crt->anchoredPosition(), {30, -40});
  EXPECT_NEAR(crt->position().x, 540 + 30, 1e-3f);
}

// The element starts at -200 + 10 = -190 from the canvas centre. Seen from the new parent at 200,
// the same place is -390, so the anchored position changes while the world position does not.
TEST_F(CanvasLayout, ReparentingKeepsTheWorldPlacement) {
  Canvas* canvas = MakeCanvas();
  RectTransform* a = MakeRect(canvas->transform(), "A", {-200, 0}, {300, 300});
  RectTransform* b = MakeRect(canvas->transform(), "B", {200, 0}, {300, 300});
  RectTransform* e = MakeRect(*a, "E", {10, 10}, {20, 20});
  Vec3 before = e->position();
  e->SetParent(b, true);
  Vec3 after = e->position();
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(after.y, before.y, 1e-3f);
  ExpectVec2(e->anchoredPosition(), {-390, 10});
}

TEST_F(CanvasLayout, ObjectsMadeWithTheCoreFactoryLayOutUnderACanvas) {
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  SceneObject* o = SceneObject::CreateWith<RectTransform>("Hint");
  auto* rt = RectTransform::Of(*o);
  ASSERT_NE(rt, nullptr);
  // Passing false keeps the local values instead of the world placement, unlike the reparenting
  // test above. The anchors and position set next are measured against the canvas.
  rt->SetParent(&canvas->transform(), false);
  rt->SetAnchors({0, 1}, {0, 1});
  rt->SetAnchoredPosition({100, -100});
  // From the upper-left anchor, 100 units in each direction become 50 pixels at half scale.
  EXPECT_NEAR(rt->position().x, 50, 1e-3f);
  EXPECT_NEAR(rt->position().y, 960 - 50, 1e-3f);
  // Copies keep the rect transform.
  SceneObject* copy = Instantiate(*o, &canvas->transform());
  ASSERT_NE(RectTransform::Of(*copy), nullptr);
  ExpectVec2(RectTransform::Of(*copy)->anchoredPosition(), {100, -100});
}

// The nested canvas reports the root's 0.5 and does not apply its own scaling on top, which would
// give 0.25.
TEST_F(CanvasLayout, NestedCanvasUsesTheRootScale) {
  Screen::SetSize(540, 960);
  Canvas* root = MakeCanvas();
  Canvas* nested = Canvas::Create("Nested", &root->transform());
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(nested->rootCanvas(), root);
  EXPECT_FLOAT_EQ(nested->scaleFactor(), 0.5f);
}

TEST_F(CanvasLayout, CanvasWithoutRectTransformIsReported) {
  LogCapture capture;
  // Create without a type gives an object that has no rect transform, the condition under test.
  SceneObject* o = SceneObject::Create("Plain");
  o->AddComponent<Canvas>();
  // The error is logged as soon as the component is added, before any frame has run.
  EXPECT_EQ(capture.Count(LogLevel::Error, "needs a RectTransform"), 1);
  Step(3);
  EXPECT_EQ(capture.Count(LogLevel::Error, "needs a RectTransform"), 1);  // once, not every frame
}

}  // namespace
