// Steady frames of a composed level scene allocate nothing: the start panel with its hand loop and
// the interface over the playfield, then the keyboard moving the aim and its preview to and fro.
#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "korrin/analytics/analytics.hpp"
#include "korrin_test/alloc_expect.hpp"

namespace {

using SceneAllocations = game_test::GameTest;

TEST_F(SceneAllocations, TheStartPanelAndTheKeyboardAimAllocateNothingOnceWarm) {
  LevelPack p;
  p.source = "test";
  p.levels.push_back(game_test::SmallLevel("Level 1", 4, 3));
  p.levels.back().field.tank = PlayfieldBlock{4, 4, 6, 2};
  Install(p);
  Launch();
  Frames(120);
  {
    korrin_test::AllocationWindow window;
    Frames(300);
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "start panel";
  }
  ASSERT_TRUE(Find(game_scene::kStartPanelName));

  // Held left and right in turn: the aim sweeps and the preview is recomputed every frame.
  auto sweep = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      input.SetAxis("Horizontal", (i / 40) % 2 == 0 ? 1.0f : -1.0f);
      Frames(1);
    }
  };
  sweep(160);
  // The level start the axis caused is written by the analytics log's own thread, which the
  // counter would charge to this window.
  korrin::Analytics::Global().Flush();
  korrin_test::AllocationWindow window;
  sweep(320);
  EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "keyboard aim";
  EXPECT_TRUE(Find(game_scene::kInGamePanelName)) << "the axis started the level";
}

}  // namespace
