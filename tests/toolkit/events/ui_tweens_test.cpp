/*
 * Checks tween helpers on UI objects by starting a tween, running simulated time past its duration
 * and comparing the final value. The fixture builds a canvas and one panel under it for every
 * test. Tweens advance while the engine runs frames, so an assertion made before RunFor would
 * still see the old state.
 */
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::RectTransform;
using korrin::Vec2;
using korrin::Vec3;

class UiTweenHelpers : public korrin_test::EngineTest {
 protected:
  UiTweenHelpers() {
    korrin::Screen::SetSize(1080, 1920);
    canvas = korrin::Canvas::Create("Canvas");
    element = RectTransform::Of(*korrin::CreateUiObject("Panel", &canvas->transform()));
    element->SetSizeDelta({100, 50});
  }
  ~UiTweenHelpers() override { korrin::Screen::Reset(); }
  korrin::Canvas* canvas = nullptr;
  RectTransform* element = nullptr;
};

TEST_F(UiTweenHelpers, PlacementSizeAndTurns) {
  TweenExt::TweenPos(*element, {10, 20, 0});
  TweenExt::LeanSize(*element, {300, 40});
  TweenExt::TweenScale(*element, {2, 2, 1});
  RunFor(1.1);
  EXPECT_EQ(element->anchoredPosition(), (Vec2{10, 20}));
  EXPECT_EQ(element->sizeDelta(), (Vec2{300, 40}));
  EXPECT_EQ(element->localScale(), (Vec3{2, 2, 1}));

  TweenExt::TweenAngle(*element, {0, 0, 30});
  RunFor(1.1);
  EXPECT_EQ(element->localRotation(), korrin::Quat::Euler(0, 0, 30));
  // This turn adds to the current one: 30 degrees from the tween above plus 60 about the local z
  // axis gives 90.
  TweenExt::LeanRotateAroundLocal(*element, Vec3::forward(), 60, 0.5f);
  RunFor(0.6);
  EXPECT_EQ(element->localRotation(), korrin::Quat::Euler(0, 0, 90));
}

TEST_F(UiTweenHelpers, Alphas) {
  auto* image = element->sceneObject().AddComponent<korrin::Image>();
  TweenExt::LeanAlpha(*element, 0.25f);
  auto* group = canvas->sceneObject().AddComponent<korrin::CanvasGroup>();
  // The group fade lasts 0.5 s, so the 1.1 s run covers both it and the image fade with its
  // default length.
  TweenExt::LeanAlpha(*group, 0.5f, 0.5f);
  RunFor(1.1);
  EXPECT_FLOAT_EQ(image->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
}

TEST_F(UiTweenHelpers, TextAlphaTakesAThirdOfASecondByDefault) {
  RectTransform* text = RectTransform::Of(*korrin::CreateUiObject("Text", &canvas->transform()));
  auto* label = text->sceneObject().AddComponent<korrin::Label>();
  korrin::TweenDescr d = TweenExt::TextAlpha(text->sceneObject(), 0);
  EXPECT_FLOAT_EQ(d.duration(), 0.3f);
  EXPECT_FLOAT_EQ(TweenExt::LeanAlphaText(*text, 0.5f).duration(), 1);
  // Stops the fade to 0, which would otherwise drive the same label alpha as the fade to 0.5.
  d.cancel();
  RunFor(1.1);
  EXPECT_FLOAT_EQ(label->alpha(), 0.5f);
  TweenExt::TextAlpha(text->sceneObject(), 0.1f);
  RunFor(0.32);
  EXPECT_FLOAT_EQ(label->alpha(), 0.1f);
}

}  // namespace
