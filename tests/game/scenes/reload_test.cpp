// Loading level scenes over and over leaves nothing behind: each level's materials, effect
// templates and objects go with it.
#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "korrin/core/object.hpp"

namespace {

using game_test::GameTest;

TEST_F(GameTest, FiftyLoadsOfTwoShippedLevelsLeaveObjectsAssetsAndTemplatesFlat) {
  Install(BuiltInLevelPack());
  Launch();
  // The first level and the first with a tank, which builds the most.
  int tank = 1;
  while (tank < static_cast<int>(pack.levels.size()) && !pack.levels[static_cast<size_t>(tank) - 1].field.tank) ++tank;
  ASSERT_TRUE(pack.levels[static_cast<size_t>(tank) - 1].field.tank);
  const int levels[2] = {1, tank};
  auto cycle = [&] {
    for (int k : levels) {
      korrin::Scenes::Load(k);
      Frames(3);
      ASSERT_EQ(korrin::Scenes::activeIndex(), k);
    }
  };
  cycle();
  const size_t objects = engine.objectCount(), assets = engine.assetCount(), templates = engine.templateCount();
  const size_t live = korrin::detail::LiveObjectCount();
  for (int i = 1; i < 25; ++i) cycle();
  EXPECT_EQ(engine.objectCount(), objects);
  EXPECT_EQ(engine.assetCount(), assets);
  EXPECT_EQ(engine.templateCount(), templates);
  EXPECT_EQ(korrin::detail::LiveObjectCount(), live) << "every registered id: objects, components and assets";
}

}  // namespace
