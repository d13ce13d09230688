#pragma once
// A headless engine with a label pool whose template is a label on a world-space canvas, as labels
// at points in the scene are made.
#include <gtest/gtest.h>

#include "korrin/core/screen.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "ui/LabelPool.hpp"
#include "ui/TweenLabel.hpp"

namespace labels_test {

inline void ExpectVec3(korrin::Vec3 a, korrin::Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class LabelsTest : public korrin_test::EngineTest {
 protected:
  LabelsTest() { korrin::Screen::SetSize(540, 960); }
  ~LabelsTest() override { korrin::Screen::Reset(); }

  // A label object: a TweenLabel on `root` and its text on a world-space canvas child.
  static TweenLabel* MakeLabel(korrin::SceneObject& root, const std::function<void(TweenLabel&)>& init = {}) {
    korrin::Canvas* canvas = korrin::Canvas::CreateWorldSpace("Text", &root.transform(), {200, 80}, 0.01f);
    canvas->faceCamera = true;
    auto* text = canvas->sceneObject().AddComponent<korrin::RichLabel>();
    text->fontSize = 60;
    text->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
    text->SetText("+1");
    return root.AddComponentWith<TweenLabel>([&](TweenLabel& l) {
      l.textMesh = text;
      if (init) init(l);
    });
  }

  // A pool of `init`-configured labels under a "Labels" object.
  LabelPool* MakePool(const std::function<void(TweenLabel&)>& init = {}) {
    korrin::SceneObject* tmpl = engine.CreateTemplate("Label");
    templateLabel = MakeLabel(*tmpl, init);
    objectPool = korrin::SceneObject::Create("Pool")->AddComponent<korrin::ObjectPool>();
    objectPool->SetTemplate(tmpl);
    return korrin::SceneObject::Create("Labels")->AddComponentWith<LabelPool>([&](LabelPool& p) { p.pool = objectPool; });
  }

  // Frames until `done` holds (at most `limit` seconds); the seconds it took.
  template <class F>
  double StepUntil(F done, double limit = 10.0) {
    double t = 0;
    while (!done() && t < limit) {
      Step();
      t += kFrame;
    }
    return t;
  }

  TweenLabel* templateLabel = nullptr;
  korrin::ObjectPool* objectPool = nullptr;
};

}  // namespace labels_test
