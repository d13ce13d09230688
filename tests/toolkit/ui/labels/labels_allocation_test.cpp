// Pooled labels coming and going and toasts queued and pumped allocate nothing once warm.
#include <gtest/gtest.h>

#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "labels_fixture.hpp"
#include "ui/Toast.hpp"

namespace {

using korrin::SceneObject;
using LabelAllocations = labels_test::LabelsTest;

TEST_F(LabelAllocations, PooledLabelsAndToastsAllocateNothingOnceWarm) {
  MakePool([](TweenLabel& l) {
    l.SetEnterOffset({0, -1, 0});
    l.SetEnterScale();
    l.SetExitAlpha(0);
    // With an enter of 0.3 s and the default exit of 0.6 s the cycle lasts 1.3 s, inside the 2 s
    // stepped below.
    l.SetShowTime(0.4f);
  });
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  auto* panel = korrin::RectTransform::Of(*korrin::CreateUiObject("Panel", &canvas->transform()));
  panel->SetSizeDelta({800, 120});
  auto* text = korrin::CreateUiObject("Text", &panel->transform())->AddComponent<korrin::Label>();
  SceneObject::Create("Toast")->AddComponentWith<Toast>([&](Toast& t) {
    t.label = text;
    t.panel = panel;
  });

  const char* messages[] = {"Level up", "Combo x3", "New record", "Saved"};
  const char* figures[] = {"+10", "+250", "x2"};
  int n = 0;
  auto round = [&] {
    // n shifts the texts by one each round, so reused labels are given changing strings: with n at
    // 1 the figures are "+250", "x2", "+10".
    for (int i = 0; i < 3; ++i) LabelPool::Show({static_cast<float>(i), 2, 4}, figures[(n + i) % 3]);
    for (int i = 0; i < 3; ++i) Toast::Show(messages[(n + i) % 4]);
    ++n;
    Step(static_cast<int>(2.0 / kFrame));  // longer than a label's cycle; the toast may stay up
    for (int i = 0; i < 2; ++i) {
      LabelPool::Show({0, 0, static_cast<float>(i)}, figures[i]);
      Step(7);
    }
    Step(static_cast<int>(2.5 / kFrame));
  };
  // The warm-up: four rounds put each of the four messages first once and let the pool reach its
  // full size before counting begins.
  for (int i = 0; i < 4; ++i) round();
  const int copies = objectPool->totalCount();
  ASSERT_GE(copies, 3) << "labels were shown side by side";
  // Opened after the warm-up, so the growth of the pool and the first use of each text stay
  // outside the count.
  korrin_test::AllocationWindow window;
  round();
  round();
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_EQ(objectPool->spawnedCount(), 0) << "every label went back";
  EXPECT_EQ(objectPool->totalCount(), copies) << "and the pool did not grow";
  EXPECT_EQ(Toast::instance->remainCount, 0u);
}

}  // namespace
