// Steady-state interface frames allocate nothing: counters setting their text every frame,
// layout, hit testing, pointer events, button tints and building the quads.
#include <gtest/gtest.h>

#include "korrin_test/alloc_expect.hpp"
#include "ui_test_support.hpp"

using namespace korrin;

namespace {

class Counter : public Component {
 public:
  Label* label = nullptr;
  Image* bar = nullptr;
  int value = 0;
  void OnUpdate() override {
    // The same numbers most frames, as a score or health display does.
    label->SetTextFormat("%d/%d", value / 10, 100);
    label->SetNumber(static_cast<float>(value / 10));
    bar->SetFillAmount(static_cast<float>(value % 100) / 100.0f);
    ++value;
  }
};

class UiAllocations : public korrin_test::UiTest {};

TEST_F(UiAllocations, SteadyFramesAllocateNothing) {
  korrin_test::FixedFont font;
  Canvas* canvas = MakeCanvas();
  Label* label = MakeRect(canvas->transform(), "Score", {0, 300}, {400, 100})->sceneObject().AddComponent<Label>();
  label->font = &font;
  label->richText = true;
  Image* bar = MakeImage(canvas->transform(), "Bar", {0, 0}, {600, 60});
  bar->type = ImageType::Filled;
  bar->fillMethod = FillMethod::Radial360;
  Image* buttonImage = MakeImage(canvas->transform(), "Button", {0, -300}, {300, 120});
  buttonImage->sceneObject().AddComponent<Button>();
  auto* counter = canvas->sceneObject().AddComponent<Counter>();
  counter->label = label;
  counter->bar = bar;

  std::vector<UiQuad> quads;
  quads.reserve(1024);
  input.SetPointer({540, 960 - 300}, false);  // hovering the button
  for (int i = 0; i < 30; ++i) {
    Step();
    quads.clear();
    UiSystem::Get().BuildQuads(quads);
  }
  // Frames in which the counter's text stays the same (value / 10 unchanged over 10 frames).
  counter->value = 1000;
  Step();
  korrin_test::AllocationWindow window;
  for (int i = 0; i < 9; ++i) {
    Step();
    quads.clear();
    UiSystem::Get().BuildQuads(quads);
    EventSystem::Get().IsPointerOverUI();
  }
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_FALSE(quads.empty());
}

}  // namespace
