// Procedural images: settings records round-trip, shape distances, colours, quads and hits.
#include "korrin/procedural_image/procedural_image.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "korrin/core/screen.hpp"
#include "korrin/render/material.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/ui_system.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

constexpr float kPi = mathf::kPi;

class ProceduralImageTest : public korrin_test::EngineTest {
 protected:
  // The screen size is global state: it is set before SetUp creates the canvas, and the destructor
  // resets it so that it does not leak into other tests.
  ProceduralImageTest() { Screen::SetSize(1080, 1920); }
  ~ProceduralImageTest() override { Screen::Reset(); }
  void SetUp() override { canvas = Canvas::Create("Canvas"); }
  template <class T>
  T* Make(Vec2 size, Vec2 pos = {}) {
    SceneObject* o = CreateUiObject("image", &canvas->transform());
    RectTransform::Of(*o)->SetSizeDelta(size);
    RectTransform::Of(*o)->SetAnchoredPosition(pos);
    return o->AddComponent<T>();
  }
  Canvas* canvas = nullptr;
};

// A shape of `size` pixels with everything else at rest.
ProceduralShape Shape(DrawShape kind, Vec2 size) {
  ProceduralShape s;
  s.shape = kind;
  s.size = size;
  // With a falloff of 1 the edge is soft over a narrow span only, so probes a few pixels away from
  // it read as fully covered or fully empty.
  s.falloff = 1;
  return s;
}

}  // namespace

// --- records --------------------------------------------------------------------------------

TEST_F(ProceduralImageTest, FullImageRecordsRoundTrip) {
  ProceduralImageFull* img = Make<ProceduralImageFull>({200, 100});
  // The values differ within each record, so a swapped or forgotten field shows up. They also lie
  // within the setters' limits, so nothing is clamped on the way in.
  CircleSettings c{33, true};
  TriangleSettings t{{1, 2, 3}};
  RectangleSettings r{{4, 5, 6, 7}};
  PentagonSettings p{{1, 2, 3, 4}, 5, 6};
  HexagonSettings h{{1, 2, 3, 4}, {5, 6}, {7, 8}};
  NStarPolygonSettings s{7, 12, 3, {4, -4}};
  GradientEffect g;
  g.enabled = true;
  g.type = GradientType::Radial;
  g.rotation = 45;
  // The alpha keys end at 0.5 while the colour keys run from red to blue, so losing either list
  // would break the comparison.
  g.gradient.SetKeys({{Color::red(), 0}, {Color::blue(), 1}}, {{1, 0}, {0.5f, 1}});
  img->SetCircle(c);
  img->SetTriangle(t);
  img->SetRectangle(r);
  img->SetPentagon(p);
  img->SetHexagon(h);
  img->SetNStarPolygon(s);
  img->SetGradientEffect(g);
  EXPECT_EQ(img->circle(), c);
  EXPECT_EQ(img->triangle(), t);
  EXPECT_EQ(img->rectangle(), r);
  EXPECT_EQ(img->pentagon(), p);
  EXPECT_EQ(img->hexagon(), h);
  EXPECT_EQ(img->nStarPolygon(), s);
  EXPECT_EQ(img->gradientEffect(), g);
  // A record read, changed and assigned back changes just that field.
  RectangleSettings edit = img->rectangle();
  // `edit` is a copy, so the image keeps its old radii until SetRectangle is called.
  edit.cornerRadius.z = 20;
  img->SetRectangle(edit);
  EXPECT_EQ(img->rectangle().cornerRadius, Vec4(4, 5, 20, 7));
  // Copies of the object carry the records.
  SceneObject* copy = Instantiate(img->sceneObject(), &canvas->transform());
  EXPECT_EQ(copy->GetComponent<ProceduralImageFull>()->hexagon(), h);
  EXPECT_EQ(copy->GetComponent<ProceduralImageFull>()->gradientEffect(), g);
}

TEST_F(ProceduralImageTest, AssigningLimitsTheValues) {
  ProceduralImageFull* img = Make<ProceduralImageFull>({100, 100});
  // Two sides cannot enclose an area, so the count rises to 3. Negative inset and radius stop at
  // 0, while the offset passes through unchanged.
  img->SetNStarPolygon({2, -5, -1, {3, 3}});
  EXPECT_EQ(img->nStarPolygon().sideCount, 3.0f);
  EXPECT_EQ(img->nStarPolygon().inset, 0.0f);
  EXPECT_EQ(img->nStarPolygon().cornerRadius, 0.0f);
  EXPECT_EQ(img->nStarPolygon().offset, Vec2(3, 3));
  img->SetRectangle({{-1, 2, -3, 4}});
  EXPECT_EQ(img->rectangle().cornerRadius, Vec4(0, 2, 0, 4));
  // Each component is limited separately: the negative first one becomes 0 and its positive
  // neighbour stays.
  img->SetHexagon({{}, {-1, 1}, {-2, 2}});
  EXPECT_EQ(img->hexagon().tipRadius, Vec2(0, 1));
  EXPECT_EQ(img->hexagon().tipSize, Vec2(0, 2));

  ProceduralImage* basic = Make<ProceduralImage>({100, 100});
  basic->SetStarPolygonSideCount(1);
  EXPECT_EQ(basic->starPolygonSideCount(), 3);
  basic->SetStrokeWidth(-4);
  // NaN compares false with every number, so a plain range check can let it through. The setter
  // has to turn it into a usable width, here 0.5.
  basic->SetFalloffDistance(std::nanf(""));
  basic->SetFillAmount(1.5f);
  EXPECT_EQ(basic->strokeWidth(), 0.0f);
  EXPECT_EQ(basic->falloffDistance(), 0.5f);
  EXPECT_EQ(basic->fillAmount(), 1.0f);
  basic->SetTriangleCornerRadius({-1, 1, 2});
  EXPECT_EQ(basic->triangleCornerRadius(), Vec3(0, 1, 2));
}

// --- shapes ---------------------------------------------------------------------------------

TEST_F(ProceduralImageTest, DistancesOfEachShape) {
  struct Case {
    const char* what;
    ProceduralShape shape;
    Vec2 point;
    // In pixels: negative inside the shape, 0 on its edge, positive outside.
    float distance;
  };
  ProceduralShape circle = Shape(DrawShape::Circle, {100, 100});
  // The radius is smaller than the box's half width of 50, so the rim follows the radius and not
  // the rect. The point (30, 40) lies 50 from the centre and so 10 outside.
  circle.circleRadius = 40;
  // The corners lie at (±100, ±50). The point (-103, -54) is 3 and 4 past a sharp one, so 5 away.
  // The rounding circle of the top-right corner has its centre at (80, 30), so the old corner
  // point (100, 50) is 20 * sqrt(2) - 20, about 8.28, outside.
  ProceduralShape rect = Shape(DrawShape::Rectangle, {200, 100});
  rect.radii = {0, 0, 20, 0};  // top-right rounded
  // The base runs along y = -50 and the apex is at (0, 50). From the centre the base is 50 away
  // but the sloping sides only 50 / sqrt(5), about 22.4, so the sides decide the distance there.
  ProceduralShape tri = Shape(DrawShape::Triangle, {100, 100});
  ProceduralShape roundTri = tri;
  // The rounding circle touches both sides, so its centre lies 10 / sin(half the apex angle),
  // about 22.4, below the sharp apex. Its top is 10 higher, which leaves the old apex about 12.4
  // outside.
  roundTri.radii = {0, 10, 0, 0};  // the apex rounded
  ProceduralShape pent = Shape(DrawShape::Pentagon, {100, 100});
  // The sloping part takes the top 30 pixels, which puts the shoulders at y = 50 - 30 = 20.
  pent.tip = {30, 0, 0, 0};
  ProceduralShape hex = Shape(DrawShape::Hexagon, {100, 60});
  hex.tip = {20, 10, 0, 0};
  ProceduralShape star = Shape(DrawShape::NStarPolygon, {100, 100});
  star.starPoints = 5;
  // The tips lie at radius 50 and the inner corners at 50 - 30 = 20, half a step of pi / 5 round
  // from the tip at the top.
  star.starInset = 30;
  ProceduralShape rotated = rect;
  // The radii are cleared so that only the turn matters: the rect is now 100 wide and 200 tall, so
  // (0, 95) is 5 inside the top and (95, 0) is 45 beyond the side.
  rotated.radii = {};
  rotated.rotation = 90;
  const float apexSlope = std::sqrt(5.0f);  // the triangle's sides run 1 across for 2 up
  const Case cases[] = {
      {"circle centre", circle, {0, 0}, -40},
      {"circle rim", circle, {0, 40}, 0},
      {"circle outside", circle, {30, 40}, 10},
      {"rect inside", rect, {90, 0}, -10},
      {"rect sharp corner", rect, {-103, -54}, 5},
      {"rect rounded corner", rect, {80 + 20 / std::sqrt(2.0f), 30 + 20 / std::sqrt(2.0f)}, 0},
      {"rect rounded corner gone", rect, {100, 50}, 20 * std::sqrt(2.0f) - 20},
      {"triangle apex", tri, {0, 50}, 0},
      {"triangle above apex", tri, {0, 60}, 10},
      {"triangle base", tri, {0, -50}, 0},
      {"triangle side", tri, {25, 0}, 0},
      {"triangle centre", tri, {0, 0}, -50 / apexSlope},
      {"rounded apex sits lower", roundTri, {0, 50}, 10 / std::sin(std::atan(0.5f)) - 10},
      {"pentagon apex", pent, {0, 50}, 0},
      {"pentagon shoulder", pent, {50, 20}, 0},
      // Off the sloping edge from (50, 20) to the apex: along its outward normal (30, 50) / |..|.
      {"pentagon beside the tip", pent, {45, 45}, (-5 * 30.0f + 25 * 50.0f) / std::sqrt(30 * 30 + 50 * 50.0f)},
      {"hexagon left tip", hex, {-50, 0}, 0},
      {"hexagon right tip", hex, {50, 0}, 0},
      {"hexagon top edge", hex, {0, 30}, 0},
      {"star tip", star, {0, 50}, 0},
      {"star inner corner", star, {20 * std::cos(kPi / 2 + kPi / 5), 20 * std::sin(kPi / 2 + kPi / 5)}, 0},
      {"star centre", star, {0, 0}, -20},  // the inner corners are the nearest edge points
      {"rotated rect", rotated, {0, 95}, -5},
      {"rotated rect side", rotated, {95, 0}, 45},
  };
  // The tolerance of 0.02 pixels leaves room for float rounding in the trigonometry but not for a
  // misplaced edge.
  for (const Case& c : cases) EXPECT_NEAR(c.shape.SignedDistance(c.point), c.distance, 0.02f) << c.what;
}

TEST_F(ProceduralImageTest, RoundedStarTipsPullIn) {
  ProceduralShape star = Shape(DrawShape::NStarPolygon, {100, 100});
  star.starPoints = 4;
  star.starInset = 20;
  // Measured before the radius is set, as the sharp tip to compare with.
  const float sharp = star.SignedDistance({0, 50});
  star.starRadius = 5;
  EXPECT_NEAR(sharp, 0, 1e-4f);
  EXPECT_GT(star.SignedDistance({0, 50}), 1.0f);  // the tip is round now, so it ends lower
  EXPECT_LT(star.SignedDistance({0, 40}), 0.0f);
  star.starOffset = {10, 0};  // the whole star moves right
  // The tip now stands above x = 10, so (10, 44) lies just below it, while (-10, 44) is 20 to the
  // left of the star's axis and outside.
  EXPECT_LT(star.SignedDistance({10, 44}), 0.0f);
  EXPECT_GT(star.SignedDistance({-10, 44}), 0.0f);
}

// --- colours --------------------------------------------------------------------------------

TEST_F(ProceduralImageTest, StrokeOutlineFillAndGradient) {
  // One shape serves all the checks below, so each block switches off the previous effect before
  // it sets its own. The edges are at ±50.
  ProceduralShape s = Shape(DrawShape::Rectangle, {100, 100});
  s.color = Color::white();
  EXPECT_NEAR(s.Evaluate({0, 0}).a, 1, 1e-6f);
  EXPECT_NEAR(s.Evaluate({60, 0}).a, 0, 1e-6f);

  s.stroke = 10;  // a band 10 wide inside the edge; the middle is empty
  EXPECT_NEAR(s.Evaluate({0, 0}).a, 0, 1e-6f);
  // The band covers 40 to 50 from the centre, so 45 is its middle.
  EXPECT_NEAR(s.Evaluate({45, 0}).a, 1, 1e-6f);

  s.stroke = 0;
  // The outline grows outwards from the edge, covering 50 to 56: 53 is inside it and 58 is already
  // past it.
  s.outline = 6;
  s.outlineColor = Color::red();
  const Color ring = s.Evaluate({53, 0});
  EXPECT_NEAR(ring.a, 1, 1e-6f);
  EXPECT_NEAR(ring.g, 0, 1e-6f);  // the outline's red
  EXPECT_NEAR(s.Evaluate({58, 0}).a, 0, 1e-6f);
  EXPECT_NEAR(s.Evaluate({40, 0}).g, 1, 1e-6f);  // the white fill inside

  s.outline = 0;
  s.filled = true;
  s.fillAmount = 0.5f;  // from the left: the right half goes
  EXPECT_NEAR(s.Evaluate({-20, 0}).a, 1, 1e-6f);
  EXPECT_NEAR(s.Evaluate({20, 0}).a, 0, 1e-6f);
  s.fillMethod = FillMethod::Radial360;
  s.fillOrigin = FillOrigin::Radial360Top;
  s.fillAmount = 0.25f;  // a quarter turn clockwise from straight up: the top-right quarter
  // Measured clockwise from the top, the three probes lie at 45, 315 and 135 degrees, and only the
  // first is within the 90 that are filled.
  EXPECT_NEAR(s.Evaluate({20, 20}).a, 1, 1e-6f);
  EXPECT_NEAR(s.Evaluate({-20, 20}).a, 0, 1e-6f);
  EXPECT_NEAR(s.Evaluate({20, -20}).a, 0, 1e-6f);

  // The quarter fill must go first, or it would hide the left and middle probes of the gradient.
  s.filled = false;
  s.gradient = true;
  // Dividing by 7 spreads the eight samples over 0 to 1 with both ends included, so the first is
  // pure red and the last pure blue.
  for (int i = 0; i < 8; ++i) s.gradientSamples[i] = Color::Lerp(Color::red(), Color::blue(), i / 7.0f);
  const Color left = s.Evaluate({-49, 0}), right = s.Evaluate({49, 0}), mid = s.Evaluate({0, 0});
  EXPECT_GT(left.r, 0.97f);
  EXPECT_GT(right.b, 0.97f);
  // The middle falls halfway between samples 3 and 4, whose reds are 4/7 and 3/7, so blending them
  // gives 0.5.
  EXPECT_NEAR(mid.r, 0.5f, 1e-3f);
}

// --- drawing and hits -----------------------------------------------------------------------

TEST_F(ProceduralImageTest, BuildsOnePaddedQuadWithItsMaterial) {
  ProceduralImageFull* img = Make<ProceduralImageFull>({200, 100}, {0, 0});
  img->SetDrawShape(DrawShape::Pentagon);
  img->SetOutlineWidth(4);
  img->SetColor(Color::green());
  Step();
  std::vector<UiQuad> quads;
  UiSystem::Get().BuildQuads(quads);
  ASSERT_EQ(quads.size(), 1u);
  const UiQuad& q = quads[0];
  // The quad refers to the image's own material by address, so the values read from
  // img->material() below are the ones it is drawn with.
  EXPECT_EQ(q.material, &img->material());
  EXPECT_TRUE(q.color == Color::green());
  // The rect spans 440..640 x 910..1010 on screen; the quad reaches past it by outline + falloff + 1.
  const float pad = 4 + 1 + 1;
  EXPECT_NEAR(q.corners[0].x, 440 - pad, 1e-3f);
  EXPECT_NEAR(q.corners[2].y, 1010 + pad, 1e-3f);
  // The padded width is 200 + 2 * 6 = 212: the quad is larger than the shape, while _Size below
  // still holds the unpadded 200 x 100.
  EXPECT_NEAR(q.params.x, 200 + 2 * pad, 1e-3f);
  const Material& m = img->material();
  EXPECT_EQ(m.GetVector("_Shape").x, float(int(DrawShape::Pentagon)));
  EXPECT_EQ(m.GetVector("_Size"), Vec4(200, 100, 4, 50));
  EXPECT_EQ(m.GetVector("_Tip").x, 20.0f);  // the pentagon record's default tip size
}

TEST_F(ProceduralImageTest, HitsFollowTheShapeNotTheRect) {
  ProceduralImage* img = Make<ProceduralImage>({200, 200});
  img->SetDrawShape(DrawShape::Circle);
  // A radius of 100 just fills the rect. The point (60, 60) is about 85 from the centre and hits;
  // (90, 90) is about 127 away and misses.
  img->SetCircleRadius(100);
  EXPECT_TRUE(img->HitTestLocal({0, 0}));
  EXPECT_TRUE(img->HitTestLocal({60, 60}));
  EXPECT_FALSE(img->HitTestLocal({90, 90}));  // a corner of the rect, outside the circle
  // The outline counts as part of the shape: it moves the limit out to 130, past the 127 of the
  // same corner point.
  img->SetOutlineWidth(30);
  EXPECT_TRUE(img->HitTestLocal({90, 90}));
}
