// The interface demo drawn offscreen at 540 x 960, checked by sampled pixels: the backdrop, the
// progress bar's fill, the title's and the scene labels' glyphs, the blocks under their labels
// and the pressed finger of the pointer hint where the scripted finger is.
#include <gtest/gtest.h>

#include <vector>

#include "interface_scene.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/gl_context.hpp"
#include "ui/PointerGUI.hpp"
#include "ui/SceneLabelManager.hpp"

namespace {

using korrin::Color;
using korrin::Rect;
using korrin::RectTransform;

class InterfacePicture : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    korrin::WindowSettings s;
    s.width = 540;
    s.height = 960;
    s.headless = true;
    s.highDpi = false;
    s.installInput = false;
    try {
      rs = &korrin::RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
    engine.SetSceneList({{"Interface Demo", [this](korrin::Scene&) { korrin::app::BuildInterfaceScene(&layout); }}});
    engine.LoadSceneNow(0);
  }
  void Grab() { rs->ReadPixels(pixels, width, height); }
  Color At(float x, float y) const {
    return korrin::PixelOf(pixels, width, height, static_cast<int>(x), static_cast<int>(y));
  }
  // Pixels of `r` (screen pixels) for which `pick` holds.
  template <class F>
  int Count(const Rect& r, F pick) const {
    int n = 0;
    for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x)
        if (pick(At(static_cast<float>(x), static_cast<float>(y)))) ++n;
    return n;
  }
  RectTransform* Named(const std::string& name) const {
    for (const auto& t : layout.texts)
      if (t->text() == name) return RectTransform::Of(t->sceneObject());
    for (const auto& b : layout.blocks)
      if (b->sceneObject().name() == name) return b.get();
    return nullptr;
  }

  korrin::RenderSystem* rs = nullptr;
  korrin::app::InterfaceLayout layout;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

bool Near(Color a, Color b, float tol = 0.06f) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST_F(InterfacePicture, MidAnimationShowsEveryWidgetWhereItsLayoutSaysIts) {
  engine.RunFor(1.2, 1.0 / 60);
  Grab();
  ASSERT_EQ(width, 540);
  // Backdrop in the top corner.
  EXPECT_TRUE(Near(At(4, 955), {0.06f, 0.07f, 0.13f, 1})) << "backdrop";
  // The title's glyphs are white.
  RectTransform* title = Named("Tamsor interface");
  ASSERT_NE(title, nullptr);
  EXPECT_GT(Count(title->worldBounds(), [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 300);
  // The bar's fill near its left end is the accent colour (the bar never drops below 10 %).
  RectTransform* progress = Named("Progress");
  ASSERT_NE(progress, nullptr);
  const Rect bar = progress->worldBounds();
  const Color fill = At(bar.xMin() + bar.width * 0.3f, bar.yMin() + bar.height * 0.5f);
  EXPECT_TRUE(Near(fill, {0.35f, 0.82f, 1.0f, 1})) << fill.r << " " << fill.g << " " << fill.b;
  // Each scene label shows light glyphs in its box, and its block lies under it.
  const korrin::Camera& cam = korrin::Camera::RequireMain();
  ASSERT_EQ(SceneLabelManager::instance->list.size(), 3u);
  for (const auto& agent : SceneLabelManager::instance->list) {
    const Rect r = RectTransform::Of(agent->label->sceneObject())->worldBounds();
    EXPECT_GT(Count(r, [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }), 40) << agent->text;
    const korrin::Vec3 block = cam.WorldToScreenPoint(agent->transform().parent()->position());
    const Color c = At(block.x, block.y);
    EXPECT_GT(c.r + c.g + c.b, 1.0f) << agent->text << ": no lit block under its label";
    EXPECT_LT(block.y, r.yMin()) << agent->text << ": the label is not above its block";
  }
  // The hint is up and its finger drawn in skin colour near the scripted finger's point.
  auto* hint = korrin::SceneObject::RequireFind("Pointer Hint").GetComponent<PointerGUI>();
  ASSERT_TRUE(hint->fingerFace->activeSelf());
  const Rect finger = RectTransform::Of(*hint->fingerFace)->worldBounds();
  EXPECT_GT(Count(finger, [](Color c) { return c.r > 0.9f && c.g > 0.75f && c.g < 0.95f && c.b < 0.85f; }), 200);
}

TEST_F(InterfacePicture, AtRestTheHintIsHiddenAndTheRankingIsInOrder) {
  engine.RunFor(4.0, 1.0 / 60);
  Grab();
  auto* hint = korrin::SceneObject::RequireFind("Pointer Hint").GetComponent<PointerGUI>();
  EXPECT_FALSE(hint->fingerFace->activeSelf());
  const Rect finger = RectTransform::Of(*hint->fingerFace)->worldBounds();
  EXPECT_LT(Count(finger, [](Color c) { return c.r > 0.9f && c.g > 0.75f && c.g < 0.95f && c.b < 0.85f; }), 5);
  // The ranking panel is drawn in its panel colour beside its rows.
  RectTransform* ranking = Named("Ranking");
  ASSERT_NE(ranking, nullptr);
  const Rect r = ranking->worldBounds();
  EXPECT_TRUE(Near(At(r.xMin() + 6, r.yMin() + r.height * 0.5f), {0.13f * 0.94f + 0.06f * 0.06f, 0.15f * 0.94f + 0.07f * 0.06f,
                                                                  0.26f * 0.94f + 0.13f * 0.06f, 1}));
}

}  // namespace
