// The interface demo's layout, measured from its rect transforms: text and touch-target sizes in
// canvas units, and, in portrait at two sizes and in landscape, every section on screen and
// clear of the others, every text inside its box, and the moving parts (scene labels, ranking
// rows) kept inside their sections while they move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "interface_scene.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "ui/SceneLabelManager.hpp"

namespace {

using korrin::Rect;
using korrin::RectTransform;

constexpr float kSlack = 0.5f;  // pixels: rounding of the layout

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.xMin() >= outer.xMin() - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
         inner.yMin() >= outer.yMin() - kSlack && inner.yMax() <= outer.yMax() + kSlack;
}
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
  return w > kSlack && h > kSlack;
}
std::string Describe(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f) - (%.1f, %.1f)", r.xMin(), r.yMin(), r.xMax(), r.yMax());
  return buf;
}
const std::string& NameOf(const RectTransform& rt) { return rt.sceneObject().name(); }

struct ScreenSize {
  int width, height;
};

class InterfaceLayout : public korrin_test::EngineTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    korrin::Screen::SetSize(GetParam().width, GetParam().height);
    engine.SetSceneList({{"Interface Demo", [this](korrin::Scene&) { korrin::app::BuildInterfaceScene(&layout); }}});
    engine.LoadSceneNow(0);
    engine.RunFor(1.6, 1.0 / 60);  // the card has landed and its stars have grown
  }
  void TearDown() override { korrin::Screen::Reset(); }

  Rect ScreenRect() const {
    return {0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
  }
  RectTransform* Block(const std::string& name) const {
    for (const auto& b : layout.blocks)
      if (NameOf(*b) == name) return b.get();
    return nullptr;
  }

  korrin::app::InterfaceLayout layout;
};

TEST_P(InterfaceLayout, SectionsAreOnScreenAndClearOfEachOther) {
  ASSERT_GE(layout.blocks.size(), 3u);
  for (size_t i = 0; i < layout.blocks.size(); ++i) {
    const Rect a = layout.blocks[i]->worldBounds();
    EXPECT_TRUE(Inside(a, ScreenRect())) << NameOf(*layout.blocks[i]) << " " << Describe(a);
    for (size_t j = i + 1; j < layout.blocks.size(); ++j) {
      const Rect b = layout.blocks[j]->worldBounds();
      EXPECT_FALSE(Overlap(a, b)) << NameOf(*layout.blocks[i]) << " " << Describe(a) << " overlaps "
                                  << NameOf(*layout.blocks[j]) << " " << Describe(b);
    }
  }
}

// Sizes in canvas units: the canvas scales them with the screen, so at 540 x 960 a 30-unit text
// is 15 pixels, still legible; touch targets stay at least 140 x 88 units.
TEST_P(InterfaceLayout, TextsAreLegibleAndFitTheirBoxesAndButtonsAreBigEnoughToHit) {
  ASSERT_FALSE(layout.texts.empty());
  for (const auto& t : layout.texts) {
    korrin::Label& l = *t;
    EXPECT_GE(l.fontSize, 30.0f) << l.text();
    const korrin::Vec2 need = l.preferredSize(), box = RectTransform::Of(l.sceneObject())->size();
    EXPECT_LE(need.x, box.x + 0.5f) << "'" << l.text() << "' is wider than its box";
    EXPECT_LE(need.y, box.y + 0.5f) << "'" << l.text() << "' is taller than its box";
    EXPECT_TRUE(Inside(RectTransform::Of(l.sceneObject())->worldBounds(), ScreenRect())) << l.text();
  }
  ASSERT_FALSE(layout.buttons.empty());
  for (const auto& b : layout.buttons) {
    EXPECT_GE(b->size().x, 140.0f) << NameOf(*b);
    EXPECT_GE(b->size().y, 88.0f) << NameOf(*b);
  }
}

// Every element below a section stays inside it, also while the ranking rows slide, pooled labels
// come and go and the scene labels follow their blocks: nothing spills over a neighbour at any
// frame from the card's landing until its replay (which flies in from below by design), a whole
// loop of the scripted finger and of the toasts and count-down.
TEST_P(InterfaceLayout, MovingPartsStayInsideTheirSections) {
  RectTransform* band = Block("Scene");
  ASSERT_NE(band, nullptr);
  ASSERT_TRUE(SceneLabelManager::hasSceneLabel());
  constexpr int kFrames = 380;  // 1.6 s to 7.9 s; the card replays at 8.2 s
  int labelsSeen = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    Step(1, 1.0 / 60);
    for (const auto& b : layout.blocks) {
      const Rect outer = b->worldBounds();
      for (korrin::Transform* c : b->children()) {
        auto* rt = dynamic_cast<RectTransform*>(c);
        if (!rt || !c->sceneObject().activeInHierarchy()) continue;
        EXPECT_TRUE(Inside(rt->worldBounds(), outer))
            << NameOf(*rt) << " leaves " << NameOf(*b) << " at frame " << frame << ": " << Describe(rt->worldBounds());
        if (auto* l = c->sceneObject().GetComponent<korrin::Label>()) {  // a pooled label's text changes
          EXPECT_LE(l->preferredSize().x, rt->size().x + 0.5f) << "'" << l->text() << "' is wider than its box";
        }
      }
    }
    for (const auto& a : SceneLabelManager::instance->list) {
      korrin::Label* l = a->label.get();
      ASSERT_NE(l, nullptr);
      if (!l->sceneObject().activeInHierarchy()) continue;
      ++labelsSeen;
      const Rect r = RectTransform::Of(l->sceneObject())->worldBounds();
      EXPECT_TRUE(Inside(r, band->worldBounds())) << l->text() << " at frame " << frame << ": " << Describe(r);
    }
    if (HasFailure()) break;
  }
  EXPECT_EQ(labelsSeen, kFrames * 3);
}

INSTANTIATE_TEST_SUITE_P(Screens, InterfaceLayout,
                         ::testing::Values(ScreenSize{1080, 1920}, ScreenSize{540, 960}, ScreenSize{1920, 1080}),
                         [](const auto& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "%dx%d", info.param.width, info.param.height);
                           return std::string(name);
                         });

}  // namespace
