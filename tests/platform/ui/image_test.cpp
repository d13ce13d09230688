// Image geometry (fills, rounded rectangles), canvas group alpha and draw order.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ui_test_support.hpp"

using namespace korrin;
using korrin_test::ExpectVec2;

namespace {

// Shoelace formula: with y up the result is negative for clockwise corners. The square (0,0),
// (0,10), (10,10), (10,0) gives -100, so callers flip the sign to get an area.
float SignedArea(const Vec2 p[4]) {
  float a = 0;
  for (int i = 0; i < 4; ++i) a += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
  return 0.5f * a;
}

// Clockwise quads (y up): inside is to the right of every edge.
bool Inside(const Vec2 p[4], Vec2 q) {
  for (int i = 0; i < 4; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % 4];
    // An edge shorter than 1e-6, as when two corners coincide, has no usable direction and is left
    // out of the test.
    if ((b - a).SqrMagnitude() < 1e-12f) continue;
    // The cross product is positive when q lies left of the edge, which is outside. For the edge
    // (0,0) to (0,10) and q = (5,5) it is -50, so q is inside. The small tolerance lets points on
    // an edge count as inside.
    if ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) > 1e-4f) return false;
  }
  return true;
}

// One fill setting with the share of the rect it should cover and two probe points. The area alone
// would not notice a fill on the wrong side; the points settle which part is filled.
struct FillCase {
  const char* name;
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
  float areaFraction;
  Vec2 inside, outside;  // normalised points of the rect
};
// Failures name the case, not the bytes of the parameter.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, CoversTheExpectedPart) {
  const FillCase& c = GetParam();
  const Rect rect{0, 0, 200, 100};  // not square: radial angles are measured in the normalised rect
  std::vector<FillQuad> quads;
  BuildFillGeometry(rect, {0, 0, 1, 1}, {c.method, c.origin, c.amount, c.clockwise}, quads);
  float area = 0;
  bool in = false, out = false;
  const Vec2 pin{c.inside.x * 200, c.inside.y * 100}, pout{c.outside.x * 200, c.outside.y * 100};
  for (const FillQuad& q : quads) {
    float a = SignedArea(q.pos);
    EXPECT_LE(a, 1e-3f) << "quads go round clockwise";
    // Clockwise quads have negative areas, so subtracting adds up the covered area. Overlapping
    // quads would count twice and push the sum past the expected share.
    area -= a;
    in = in || Inside(q.pos, pin);
    out = out || Inside(q.pos, pout);
    // The sprite region is the whole texture here, so each uv must equal the corner's position
    // divided by the rect's size. A cut corner with an unadjusted uv would distort the image.
    for (int i = 0; i < 4; ++i) ExpectVec2(q.uv[i], {q.pos[i].x / 200, q.pos[i].y / 100}, 1e-4f);
  }
  EXPECT_NEAR(area / (200 * 100), c.areaFraction, 1e-3f);
  EXPECT_TRUE(in) << "filled at (" << c.inside.x << ", " << c.inside.y << ")";
  EXPECT_FALSE(out) << "empty at (" << c.outside.x << ", " << c.outside.y << ")";
}

// Every case expects an area share equal to its amount. For radial fills this holds because the
// sweeps end on a diagonal or a centre line: an eighth of a turn from the bottom covers the
// triangle between centre, bottom middle and corner, 0.125 of the rect. Other angles differ; a
// third of a Radial90 sweep covers only about 0.29. The full case puts its empty point outside the
// rect, as nothing within it is left empty. The names become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Methods, ImageFill,
    ::testing::Values(
        FillCase{"HorizontalLeft", FillMethod::Horizontal, FillOrigin::Left, true, 0.25f, 0.25f, {0.1f, 0.5f}, {0.3f, 0.5f}},
        FillCase{"HorizontalRight", FillMethod::Horizontal, FillOrigin::Right, true, 0.25f, 0.25f, {0.9f, 0.5f}, {0.7f, 0.5f}},
        FillCase{"VerticalBottom", FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}},
        FillCase{"VerticalTop", FillMethod::Vertical, FillOrigin::Top, true, 0.3f, 0.3f, {0.5f, 0.8f}, {0.5f, 0.6f}},
        FillCase{"Radial90BottomLeftCw", FillMethod::Radial90, FillOrigin::BottomLeft, true, 0.5f, 0.5f, {0.1f, 0.9f}, {0.9f, 0.1f}},
        FillCase{"Radial90BottomLeftCcw", FillMethod::Radial90, FillOrigin::BottomLeft, false, 0.5f, 0.5f, {0.9f, 0.1f}, {0.1f, 0.9f}},
        FillCase{"Radial90TopRightCw", FillMethod::Radial90, FillOrigin::TopRight, true, 0.5f, 0.5f, {0.8f, 0.1f}, {0.1f, 0.8f}},
        FillCase{"Radial180BottomCw", FillMethod::Radial180, FillOrigin::Radial180Bottom, true, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        FillCase{"Radial180LeftCw", FillMethod::Radial180, FillOrigin::Radial180Left, true, 0.5f, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}},
        FillCase{"Radial360BottomQuarter", FillMethod::Radial360, FillOrigin::Radial360Bottom, true, 0.25f, 0.25f, {0.2f, 0.2f}, {0.8f, 0.8f}},
        FillCase{"Radial360BottomEighth", FillMethod::Radial360, FillOrigin::Radial360Bottom, true, 0.125f, 0.125f, {0.3f, 0.1f}, {0.1f, 0.3f}},
        FillCase{"Radial360TopCcwHalf", FillMethod::Radial360, FillOrigin::Radial360Top, false, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        FillCase{"Radial360RightThreeQuarters", FillMethod::Radial360, FillOrigin::Radial360Right, true, 0.75f, 0.75f, {0.2f, 0.8f}, {0.8f, 0.8f}},
        FillCase{"Radial360Full", FillMethod::Radial360, FillOrigin::Radial360Bottom, true, 1.0f, 1.0f, {0.9f, 0.9f}, {2.0f, 2.0f}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(ImageFillEdges, NothingAtZeroAndClampedAboveOne) {
  std::vector<FillQuad> quads;
  BuildFillGeometry({0, 0, 10, 10}, {0, 0, 1, 1}, {FillMethod::Radial360, FillOrigin::Radial360Bottom, 0.0f, true}, quads);
  // A zero amount must give no quads at all, not quads without area.
  EXPECT_TRUE(quads.empty());
  BuildFillGeometry({0, 0, 10, 10}, {0, 0, 1, 1}, {FillMethod::Horizontal, FillOrigin::Left, 3.0f, true}, quads);
  ASSERT_EQ(quads.size(), 1u);
  // An amount of 3 acts as 1, so the single quad covers the 10 by 10 rect and no more.
  EXPECT_NEAR(-SignedArea(quads[0].pos), 100.0f, 1e-3f);
}

TEST(ImageFillEdges, UvFollowTheSpriteRegion) {
  std::vector<FillQuad> quads;
  BuildFillGeometry({0, 0, 100, 100}, {0.5f, 0.25f, 0.5f, 0.5f}, {FillMethod::Horizontal, FillOrigin::Left, 0.5f, true}, quads);
  ASSERT_EQ(quads.size(), 1u);
  // Corner 0 is the bottom left and corner 2 the top right. Half of the region's width of 0.5 is
  // used, so u ends at 0.5 + 0.25 = 0.75, while v runs over the full height from 0.25 to 0.75.
  ExpectVec2(quads[0].uv[0], {0.5f, 0.25f});
  ExpectVec2(quads[0].uv[2], {0.75f, 0.75f});
}

class ImageDraw : public korrin_test::UiTest {
 protected:
  // Builds the quads from the current state without stepping a frame, so changes made just before
  // the call are already in the result.
  std::vector<UiQuad> Quads() {
    std::vector<UiQuad> q;
    UiSystem::Get().BuildQuads(q);
    return q;
  }
};

TEST_F(ImageDraw, RoundedImageGetsItsBoxInPixels) {
  // Half the size at which one canvas unit is one pixel, so the factor is 0.5 and canvas units can
  // be told from pixels in the checks below.
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  Image* img = MakeImage(canvas->transform(), "Bar", {0, 0}, {200, 100});
  img->cornerRadius = 20;
  img->SetColor({1, 0, 0, 0.5f});
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].mode, UiQuadMode::RoundedRect);
  // The parameters hold width, height and corner radius in pixels: 200, 100 and 20 units become
  // 100, 50 and 10. Around the screen centre (270, 480) that puts the corners at (220, 455) and
  // (320, 505).
  EXPECT_NEAR(q[0].params.x, 100, 1e-3f);
  EXPECT_NEAR(q[0].params.y, 50, 1e-3f);
  EXPECT_NEAR(q[0].params.z, 10, 1e-3f);
  ExpectVec2(q[0].corners[0], {220, 455});
  ExpectVec2(q[0].corners[2], {320, 505});
  EXPECT_FLOAT_EQ(q[0].color.a, 0.5f);

  // Filled to 0.5 from the left: a rounded bar half as long, over the left half of the sprite.
  img->type = ImageType::Filled;
  img->SetFillAmount(0.5f);
  q = Quads();
  ASSERT_EQ(q.size(), 1u);
  // The left edge stays at 220 and the width halves to 50, so the right edge moves to 270. The box
  // parameters shrink with it, which keeps the new end rounded too.
  ExpectVec2(q[0].corners[2], {270, 505});
  ExpectVec2(q[0].uv[2], {0.5f, 1.0f});
  EXPECT_NEAR(q[0].params.x, 50, 1e-3f);
  EXPECT_NEAR(q[0].params.y, 50, 1e-3f);

  // A radial fill stays sharp.
  img->fillMethod = FillMethod::Radial360;
  q = Quads();
  // The amount is still 0.5, and this half turn takes two quads. They are plain textured ones
  // although cornerRadius is still set.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].mode, UiQuadMode::Textured);
}

TEST_F(ImageDraw, SpriteTextureAndUvReachTheQuad) {
  Canvas* canvas = MakeCanvas();
  Image* img = MakeImage(canvas->transform(), "Icon", {0, 0}, {64, 64});
  auto* fakeTexture = reinterpret_cast<const Texture*>(&img);  // only compared, never used
  img->sprite = Sprite{fakeTexture, {0.25f, 0.5f, 0.25f, 0.5f}};
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].texture, fakeTexture);
  EXPECT_EQ(q[0].mode, UiQuadMode::Textured);
  // The region is given as position and size, so u runs from 0.25 to 0.5 and v from 0.5 to 1.
  ExpectVec2(q[0].uv[0], {0.25f, 0.5f});
  ExpectVec2(q[0].uv[2], {0.5f, 1.0f});
}

class CanvasGroupAlpha : public ImageDraw {};

TEST_F(CanvasGroupAlpha, GroupsMultiplyTheirChildren) {
  Canvas* canvas = MakeCanvas();
  RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {500, 500});
  auto* outer = panel->sceneObject().AddComponent<CanvasGroup>();
  outer->SetAlpha(0.5f);
  Image* back = panel->sceneObject().AddComponent<Image>();
  back->SetColor({1, 1, 1, 0.8f});
  RectTransform* inner = MakeRect(*panel, "Inner", {0, 0}, {100, 100});
  auto* innerGroup = inner->sceneObject().AddComponent<CanvasGroup>();
  innerGroup->SetAlpha(0.4f);
  Image* icon = inner->sceneObject().AddComponent<Image>();
  (void)icon;

  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // The parent's image is drawn before its children, so it comes first: 0.8 * 0.5 = 0.4. The icon
  // is opaque itself and gets both groups, 0.5 * 0.4 = 0.2.
  EXPECT_NEAR(q[0].color.a, 0.8f * 0.5f, 1e-5f);  // the group's own object counts
  EXPECT_NEAR(q[1].color.a, 0.5f * 0.4f, 1e-5f);

  // The inner group now starts afresh, and the icon keeps 0.4 without the outer 0.5.
  innerGroup->ignoreParentGroups = true;
  q = Quads();
  EXPECT_NEAR(q[1].color.a, 0.4f, 1e-5f);

  outer->SetAlpha(0.0f);
  q = Quads();
  // The panel's own image is left out of the list instead of being emitted with zero alpha, so the
  // icon moves up to index 0.
  ASSERT_EQ(q.size(), 1u) << "a transparent group draws nothing, except below a group that ignores it";
  EXPECT_NEAR(q[0].color.a, 0.4f, 1e-5f);
}

TEST_F(CanvasGroupAlpha, AlphaIsClampedAndInactiveObjectsDrawNothing) {
  Canvas* canvas = MakeCanvas();
  Image* img = MakeImage(canvas->transform(), "I", {0, 0}, {10, 10});
  auto* g = img->sceneObject().AddComponent<CanvasGroup>();
  // Values above 1 are clamped when set, so alpha() reports 1 and not the 7 passed in.
  g->SetAlpha(7.0f);
  EXPECT_FLOAT_EQ(g->alpha(), 1.0f);
  img->sceneObject().SetActive(false);
  EXPECT_TRUE(Quads().empty());
}

TEST_F(ImageDraw, DrawOrderFollowsSiblingsAndCanvasSorting) {
  Canvas* top = MakeCanvas("Top");
  top->sortingOrder = 5;
  Canvas* bottom = MakeCanvas("Bottom");
  Image* a = MakeImage(top->transform(), "A", {0, 0}, {10, 10});
  Image* b = MakeImage(top->transform(), "B", {0, 0}, {10, 10});
  Canvas* nested = Canvas::Create("Nested", &top->transform());
  // With overrideSorting the nested canvas is sorted by its own -1, not drawn with its parent at
  // 5. That puts N even below the separate Bottom canvas, which stays at 0.
  nested->overrideSorting = true;
  nested->sortingOrder = -1;
  Image* n = MakeImage(nested->transform(), "N", {0, 0}, {10, 10});
  Image* c = MakeImage(bottom->transform(), "C", {0, 0}, {10, 10});
  a->SetColor({1, 0, 0, 1});
  b->SetColor({0, 1, 0, 1});
  n->SetColor({0, 0, 1, 1});
  c->SetColor({1, 1, 0, 1});

  const auto& els = UiSystem::Get().CollectElements();
  ASSERT_EQ(els.size(), 4u);
  EXPECT_EQ(els[0].graphic, n);  // sorting order -1
  EXPECT_EQ(els[1].graphic, c);  // 0
  EXPECT_EQ(els[2].graphic, a);  // 5, then siblings in order
  EXPECT_EQ(els[3].graphic, b);

  // Moving B before A swaps them within their canvas only; the collected list is fetched again to
  // see it, and index 2 is still the first element of the Top canvas.
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(UiSystem::Get().CollectElements()[2].graphic, b);
}

TEST_F(ImageDraw, RectMaskClipsDescendants) {
  Canvas* canvas = MakeCanvas();
  RectTransform* view = MakeRect(canvas->transform(), "View", {0, 0}, {100, 100});
  view->sceneObject().AddComponent<RectMask>();
  MakeImage(*view, "Row", {0, 80}, {100, 40});
  auto q = Quads();
  // The row covers y from 60 to 100, wholly outside the mask's -50 to 50, yet its quad is still
  // emitted. The mask travels along as a clip rect and does not drop elements from the list.
  ASSERT_EQ(q.size(), 1u);
  // The clip is in screen pixels: the view is 100 wide around x = 540, so it starts at 490.
  EXPECT_NEAR(q[0].clip.x, 490, 1e-3f);
  EXPECT_NEAR(q[0].clip.width, 100, 1e-3f);
}

}  // namespace
