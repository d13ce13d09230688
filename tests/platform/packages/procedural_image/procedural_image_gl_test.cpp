// The signed-distance shader draws what the CPU evaluation of the same shape says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korrin/core/screen.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/light.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/gl_context.hpp"

using namespace korrin;

namespace {

// 270 x 480 pixels: the canvas factor is 0.25, so 4 canvas units make a pixel.
class ProceduralImageDraw : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    WindowSettings s;
    s.width = 270;
    s.height = 480;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    try {
      rs = &RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
    RenderSettings::Current().clearColor = Color::black();
    canvas = Canvas::Create("Canvas");
  }
  template <class T>
  T* Make(Vec2 pos, Vec2 size) {
    SceneObject* o = CreateUiObject("image", &canvas->transform());
    RectTransform::Of(*o)->SetSizeDelta(size);
    RectTransform::Of(*o)->SetAnchoredPosition(pos);
    return o->AddComponent<T>();
  }
  void Grab() {
    Step();
    rs->ReadPixels(pixels, width, height);
  }
  Color At(int x, int y) const { return PixelOf(pixels, width, height, x, y); }
  // The colour the CPU evaluation gives at pixel (x, y) for an image whose rect is centred on
  // `centre` (pixels), composited over black.
  Color Predict(const ProceduralGraphic& img, Vec2 centre, Vec2 sizePx, int x, int y) const {
    const Color c = img.Resolve(sizePx, 0.25f).Evaluate(Vec2{x + 0.5f, y + 0.5f} - centre);
    return {c.r * c.a, c.g * c.a, c.b * c.a, 1};
  }
  void Expect(const ProceduralGraphic& img, Vec2 centre, Vec2 sizePx, int x, int y, const char* what) {
    const Color want = Predict(img, centre, sizePx, x, y), got = At(x, y);
    EXPECT_NEAR(got.r, want.r, 0.03f) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 0.03f) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 0.03f) << what << " at " << x << "," << y;
  }

  RenderSystem* rs = nullptr;
  Canvas* canvas = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace

TEST_F(ProceduralImageDraw, ShapesLandOnTheirPixels) {
  // A red circle with a white outline, left; a star, right; a rounded rectangle stroke, bottom.
  ProceduralImage* circle = Make<ProceduralImage>({-300, 400}, {400, 400});  // 100 px, centre (60, 340)
  circle->SetDrawShape(DrawShape::Circle);
  circle->SetCircleRadius(160);  // 40 px
  circle->SetOutlineWidth(24);   // 6 px
  circle->SetOutlineColor(Color::white());
  circle->SetColor(Color::red());
  ProceduralImageFull* star = Make<ProceduralImageFull>({300, 400}, {400, 400});  // centre (210, 340)
  star->SetDrawShape(DrawShape::NStarPolygon);
  star->SetNStarPolygon({5, 100, 0, {}});
  star->SetColor(Color::yellow());
  ProceduralImageFull* box = Make<ProceduralImageFull>({0, -400}, {800, 400});  // 200 x 100 px, centre (135, 140)
  box->SetDrawShape(DrawShape::Rectangle);
  box->SetRectangle({{40, 40, 40, 40}});
  box->SetStrokeWidth(40);  // 10 px band
  box->SetColor(Color::cyan());
  Grab();
  ASSERT_EQ(width, 270);
  struct Probe {
    const ProceduralGraphic* img;
    Vec2 centre, size;
    int x, y;
    const char* what;
  };
  const Probe probes[] = {
      {circle, {60, 340}, {100, 100}, 60, 340, "circle centre"},
      {circle, {60, 340}, {100, 100}, 60, 383, "circle outline"},
      {circle, {60, 340}, {100, 100}, 14, 290, "outside the circle, inside its rect"},
      {circle, {60, 340}, {100, 100}, 99, 340, "circle edge"},
      {star, {210, 340}, {100, 100}, 210, 385, "star top tip"},
      {star, {210, 340}, {100, 100}, 210, 300, "between two lower tips"},
      {star, {210, 340}, {100, 100}, 210, 340, "star centre"},
      {box, {135, 140}, {200, 100}, 135, 140, "inside the stroke: empty"},
      {box, {135, 140}, {200, 100}, 135, 185, "the stroke band"},
      {box, {135, 140}, {200, 100}, 37, 187, "the rounded corner cut away"},
  };
  for (const Probe& p : probes) Expect(*p.img, p.centre, p.size, p.x, p.y, p.what);
  // And the plain facts behind the predictions.
  EXPECT_GT(At(60, 340).r, 0.95f);
  EXPECT_GT(At(60, 383).g, 0.95f);
  EXPECT_LT(At(14, 290).r, 0.05f);
  EXPECT_GT(At(210, 385).g, 0.5f);
  EXPECT_LT(At(135, 140).b, 0.05f);
  EXPECT_GT(At(135, 185).b, 0.95f);
}

TEST_F(ProceduralImageDraw, FillAndGradientLandOnTheirPixels) {
  ProceduralImageFull* bar = Make<ProceduralImageFull>({0, 0}, {800, 200});  // 200 x 50 px, centre (135, 240)
  bar->SetDrawShape(DrawShape::Rectangle);
  bar->type = ImageType::Filled;
  bar->SetFillAmount(0.5f);
  GradientEffect g;
  g.enabled = true;
  g.gradient.SetKeys({{Color::red(), 0}, {Color::blue(), 1}}, {{1, 0}, {1, 1}});
  bar->SetGradientEffect(g);
  Grab();
  for (int x : {40, 100, 130, 140, 200})
    Expect(*bar, {135, 240}, {200, 50}, x, 240, x < 135 ? "the filled half" : "the empty half");
  EXPECT_GT(At(40, 240).r, 0.8f);
  EXPECT_LT(At(200, 240).b, 0.05f);
}

TEST_F(ProceduralImageDraw, StarsAndRingsMatchTheCpuOverTheirWholeRect) {
  // The shader measures a star in one folded sector, the CPU against every edge; a ring is drawn as
  // four pieces round its empty middle. Both must agree with the CPU on every pixel of the rect.
  struct Case {
    Vec2 pos;
    DrawShape shape;
    NStarPolygonSettings star;
    float rotation, stroke;
  };
  const Case cases[] = {
      {{-300, 0}, DrawShape::NStarPolygon, {5, 100, 30, {}}, 0, 0},       // rounded tips and corners
      {{300, 0}, DrawShape::NStarPolygon, {7, 60, 0, {20, -30}}, 17, 0},  // sharp, offset and rotated
      {{0, -600}, DrawShape::NStarPolygon, {3, 160, 12, {}}, -40, 0},     // deep inset, rotated
      {{0, 600}, DrawShape::Circle, {}, 0, 24},                          // a thin ring, soft edge
  };
  std::vector<ProceduralImageFull*> images;
  for (const Case& c : cases) {
    ProceduralImageFull* s = Make<ProceduralImageFull>(c.pos, {400, 400});
    s->SetDrawShape(c.shape);
    s->SetNStarPolygon(c.star);
    s->SetShapeRotation(c.rotation);
    s->SetStrokeWidth(c.stroke);
    if (c.stroke > 0) s->SetFalloffDistance(8);
    s->SetColor(Color::yellow());
    images.push_back(s);
  }
  Grab();
  ASSERT_EQ(width, 270);
  for (size_t i = 0; i < images.size(); ++i) {
    const Vec2 centre{135 + cases[i].pos.x / 4, 240 + cases[i].pos.y / 4};
    int lit = 0;
    for (int y = int(centre.y) - 50; y < int(centre.y) + 50; ++y)
      for (int x = int(centre.x) - 50; x < int(centre.x) + 50; ++x) {
        const Color want = Predict(*images[i], centre, {100, 100}, x, y), got = At(x, y);
        lit += got.g > 0.5f;
        ASSERT_NEAR(got.g, want.g, 0.03f) << "image " << i << " at " << x << "," << y;
        ASSERT_NEAR(got.r, want.r, 0.03f) << "image " << i << " at " << x << "," << y;
      }
    EXPECT_GT(lit, 200) << "image " << i;  // it really was drawn
  }
}
