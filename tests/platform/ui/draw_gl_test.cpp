// The interface drawn by the renderer: images, rounded corners, canvas group alpha and text land
// on the expected pixels of an offscreen frame.
#include <gtest/gtest.h>

#include "korrin/render/light.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin_test/gl_context.hpp"
#include "ui_test_support.hpp"

using namespace korrin;

namespace {

class UiDraw : public korrin_test::UiTest {
 protected:
  // 270 x 480: the canvas factor is 0.25, so 4 canvas units make a pixel.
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
  }
  void Grab() {
    Step();
    rs->ReadPixels(pixels, width, height);
  }
  Color At(int x, int y) const { return PixelOf(pixels, width, height, x, y); }
  void ExpectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 0.02f) << what;
    EXPECT_NEAR(got.g, want.g, 0.02f) << what;
    EXPECT_NEAR(got.b, want.b, 0.02f) << what;
  }

  RenderSystem* rs = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(UiDraw, ImagesGroupsAndRoundedCornersReachTheirPixels) {
  Canvas* canvas = MakeCanvas();
  Image* red = MakeImage(canvas->transform(), "Red", {-300, 0}, {400, 400});  // 100 px square, x 10..110
  red->SetColor(Color::red());
  Image* faded = MakeImage(canvas->transform(), "Faded", {300, 0}, {400, 400});
  faded->SetColor(Color::green());
  faded->sceneObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Image* round = MakeImage(canvas->transform(), "Round", {0, -600}, {400, 400});
  round->cornerRadius = 160;  // 40 px
  Grab();
  ASSERT_EQ(width, 270);
  ExpectColor(At(85, 240), Color::red(), "centre of the red image");
  ExpectColor(At(5, 240), Color::black(), "left of it");
  ExpectColor(At(185, 240), Color{0, 0.5f, 0, 1}, "half-transparent green");
  ExpectColor(At(135, 90), Color::white(), "centre of the rounded image");
  ExpectColor(At(87, 42), Color::black(), "its cut-off corner");
  ExpectColor(At(87, 90), Color::white(), "the middle of its left edge");
}

TEST_F(UiDraw, LabelsDrawCrispTextInTheirColour) {
  Canvas* canvas = MakeCanvas();
  RectTransform* box = MakeRect(canvas->transform(), "Box", {0, 0}, {1000, 400});
  Label* label = box->sceneObject().AddComponent<Label>();
  label->fontSize = 240;  // 60 px
  label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  label->SetText("HHHH");
  label->SetColor(Color::yellow());
  Grab();
  // The strokes of the H fill whole pixels in the label's colour; between them it stays dark.
  int yellow = 0, other = 0;
  for (int y = 190; y < 290; ++y)
    for (int x = 10; x < 260; ++x) {
      Color c = At(x, y);
      if (c.r > 0.95f && c.g > 0.95f && c.b < 0.05f) ++yellow;
      else if (c.r > 0.05f && !(c.r > 0.95f)) ++other;
    }
  EXPECT_GT(yellow, 600) << "solid strokes";
  EXPECT_LT(other, yellow) << "mostly solid or empty pixels, little blur";
  EXPECT_GT(rs->stats().overlayDrawCalls, 0);
}

}  // namespace
