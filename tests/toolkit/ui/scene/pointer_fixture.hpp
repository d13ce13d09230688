/*
 * Builds the object tree a PointerGUI works on and keeps pointers to its parts, so that tests can
 * compare them with the constants below. Build must run before anything else is used, since the
 * pointers are null until then. It also sets the global screen size, which the test classes using
 * it undo with Screen::Reset when they are destroyed.
 */
#pragma once
// The touch hint on a screen-space canvas: a ring with a procedural image, a finger and its shadow
// under the hint object, with the scene's colours set.
#include "korrin/core/screen.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/ui/ui.hpp"
#include "ui/PointerGUI.hpp"

namespace scene_test {

struct PointerScene {
  // Local positions under the hint object. The tests expect a press to carry the finger from here
  // to kShadow and a release to bring it back.
  static constexpr korrin::Vec3 kFingerRest{40, -50, 0};
  static constexpr korrin::Vec3 kShadow{25, -70, 0};
  static constexpr korrin::Color kStart{1, 1, 1, 0};
  static constexpr korrin::Color kMid{0.4f, 0.8f, 1, 0.9f};
  static constexpr korrin::Color kEnd{0.4f, 0.8f, 1, 0};

  korrin::SceneObject* ring = nullptr;
  korrin::ProceduralImage* ringImage = nullptr;
  korrin::SceneObject* finger = nullptr;
  korrin::SceneObject* shadow = nullptr;
  PointerGUI* hint = nullptr;

  void Build() {
    korrin::Screen::SetSize(1080, 1920);
    korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
    korrin::SceneObject* root = korrin::CreateUiObject("Pointer Hint", &canvas->transform());
    ring = korrin::CreateUiObject("Click Grow", &root->transform());
    ringImage = ring->AddComponent<korrin::ProceduralImage>();
    ringImage->SetDrawShape(korrin::DrawShape::Circle);
    shadow = korrin::CreateUiObject("Finger Shadow", &root->transform());
    shadow->transform().SetLocalPosition(kShadow);
    finger = korrin::CreateUiObject("Finger Face", &root->transform());
    finger->transform().SetLocalPosition(kFingerRest);
    // The parts are created first because the callback hands them to the component as it is added.
    hint = root->AddComponentWith<PointerGUI>([&](PointerGUI& p) {
      p.clickGrow = ring;
      p.clickGrowImage = ringImage;
      p.fingerFace = finger;
      p.fingerShadow = shadow;
      p.growStart = kStart;
      p.growMid = kMid;
      p.growEnd = kEnd;
    });
  }

  bool PartsShown() const {
    return ring->activeSelf() && finger->activeSelf() && shadow->activeSelf();
  }
  // Not the negation of PartsShown: with some parts active and others not, both return false.
  bool PartsHidden() const {
    return !ring->activeSelf() && !finger->activeSelf() && !shadow->activeSelf();
  }
};

}  // namespace scene_test
