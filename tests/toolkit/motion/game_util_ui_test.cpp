/*
 * Checks the screen and size helpers of GameUtil against one 200 by 100 panel on a canvas in a
 * 1080 by 1920 screen. The fixture builds that scene for each test. The size and point tests ask
 * about the panel directly, while the pointer tests place the pointer, run a frame and then ask
 * what lies under it.
 */
#include <gtest/gtest.h>

#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/GameUtil.hpp"

namespace {

using korrin::RectTransform;
using korrin::Vec2;

class GameUtilUi : public korrin_test::EngineTest {
 protected:
  GameUtilUi() {
    korrin::Screen::SetSize(1080, 1920);
    canvas = korrin::Canvas::Create("Canvas");
    panel = RectTransform::Of(*korrin::CreateUiObject("Panel", &canvas->transform()));
    panel->SetSizeDelta({200, 100});
    panel->SetAnchoredPosition({0, 0});
  }
  // The screen size is global and outlives the fixture, so it is given back here for the tests
  // that follow.
  ~GameUtilUi() override { korrin::Screen::Reset(); }

  korrin::Canvas* canvas = nullptr;
  RectTransform* panel = nullptr;
};

TEST_F(GameUtilUi, SizesReadTheRectAndWriteTheSizeDelta) {
  EXPECT_FLOAT_EQ(GameUtil::GetWidth(*panel), 200);
  EXPECT_FLOAT_EQ(GameUtil::GetHeight(*panel), 100);
  GameUtil::SetWidth(*panel, 300);
  // Each setter may touch just one component: the height stays 100 here, and the width stays 300
  // below.
  EXPECT_EQ(panel->sizeDelta(), (Vec2{300, 100}));
  GameUtil::SetHeight(*panel, 40);
  EXPECT_EQ(panel->sizeDelta(), (Vec2{300, 40}));
  EXPECT_FLOAT_EQ(GameUtil::GetWidth(*panel), 300);
}

TEST_F(GameUtilUi, ContainPointTestsScreenPixels) {
  const korrin::Rect bounds = panel->worldBounds();
  const Vec2 centre = bounds.center();
  EXPECT_TRUE(GameUtil::ContainPoint(*panel, centre));
  EXPECT_FALSE(GameUtil::ContainPoint(*panel, {bounds.xMax() + 1, centre.y}));
  EXPECT_FALSE(GameUtil::ContainPoint(*panel, {centre.x, bounds.yMin() - 1}));

  input.SetPointer(centre, false);
  Step();
  EXPECT_TRUE(GameUtil::ContainMousePos(*panel));
  input.SetPointer({bounds.xMin() - 5, centre.y}, false);
  Step();
  EXPECT_FALSE(GameUtil::ContainMousePos(*panel));
}

TEST_F(GameUtilUi, PointerOverAnElementThatTakesThePointer) {
  // The Image makes the panel something the pointer can hit; BareRectIsNotHit runs the same check
  // without it.
  panel->sceneObject().AddComponent<korrin::Image>();
  const Vec2 centre = panel->worldBounds().center();
  input.SetPointer(centre, false);
  Step();
  EXPECT_TRUE(GameUtil::IsPointerOverUI());
  input.SetPointer({5, 5}, false);
  Step();
  EXPECT_FALSE(GameUtil::IsPointerOverUI());
}

TEST_F(GameUtilUi, BareRectIsNotHit) {
  input.SetPointer(panel->worldBounds().center(), false);
  Step();
  EXPECT_FALSE(GameUtil::IsPointerOverUI()) << "no graphic, nothing to hit";
}

}  // namespace
