// The pack compiled into the game: every level parses, builds in a headless engine and matches
// the files it was made from; the pack opens gently and holds the 60-block level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "game/Playfield.hpp"
#include "game/levels/LevelFile.hpp"
#include "build_fixture.hpp"
#include "korrin/core/scene_object.hpp"

namespace {

class ShippedLevels : public LevelBuildTest {};

const LevelPack& Pack() {
  const LevelPack& pack = BuiltInLevelPack();
  EXPECT_TRUE(pack.ok()) << LevelErrorsText(pack.errors);
  return pack;
}

TEST_F(ShippedLevels, PackIsWholeNamedUniquelyAndInFileOrder) {
  const LevelPack& pack = Pack();
  EXPECT_EQ(pack.source, "built-in");
  ASSERT_GE(pack.levels.size(), 30u);
  std::set<std::string> names;
  for (size_t i = 0; i < pack.levels.size(); ++i) {
    const LevelDesc& level = pack.levels[i];
    const std::string number = std::to_string(i + 1);
    EXPECT_EQ(level.file, "levels/" + std::string(number.size() < 2 ? "0" : "") + number + ".json");
    EXPECT_TRUE(names.insert(level.name).second) << level.name << " is used twice";
  }
  EXPECT_EQ(&BuiltInLevelPack(), &pack) << "parsed once";
}

TEST_F(ShippedLevels, EveryLevelBuildsAndRunsItsFirstFrames) {
  const LevelPack& pack = Pack();
  for (const LevelDesc& level : pack.levels) {
    SCOPED_TRACE(level.file);
    engine.LoadSceneNow(0);
    Playfield field;
    ASSERT_NO_THROW(field = BuildPlayfield(level.field));
    EXPECT_EQ(field.blocks.size(), level.field.blocks.size() + (level.field.tank ? 1 : 0));
    EXPECT_EQ(static_cast<bool>(field.tank), level.field.tank.has_value());
    Step(3);
    EXPECT_EQ(korrin::SceneObject::RequireFind("Player").transform().position().z, 0);
  }
}

// The files on disk read through the folder loader give the same levels as the compiled-in
// copy, so the build step embeds what the folder holds.
TEST_F(ShippedLevels, FolderCopyReadsTheSameAsTheBuiltInPack) {
  const LevelPack& builtIn = Pack();
  const LevelPack folder = LoadLevelPack(KORRIN_SHIPPED_LEVELS_DIR);
  ASSERT_TRUE(folder.ok()) << LevelErrorsText(folder.errors);
  ASSERT_EQ(folder.levels.size(), builtIn.levels.size());
  for (size_t i = 0; i < folder.levels.size(); ++i) {
    const PlayfieldDesc& a = folder.levels[i].field;
    const PlayfieldDesc& b = builtIn.levels[i].field;
    EXPECT_EQ(folder.levels[i].name, builtIn.levels[i].name);
    EXPECT_EQ(std::filesystem::path(folder.levels[i].file).filename(), std::filesystem::path(builtIn.levels[i].file).filename());
    EXPECT_EQ(a.blocks.size(), b.blocks.size());
    EXPECT_EQ(a.obstacles.size(), b.obstacles.size());
    EXPECT_EQ(a.playerHealth, b.playerHealth);
  }
}

TEST_F(ShippedLevels, FirstLevelIsGentle) {
  const PlayfieldDesc& d = Pack().levels.at(0).field;
  EXPECT_TRUE(d.obstacles.empty());
  EXPECT_FALSE(d.tank.has_value());
  ASSERT_FALSE(d.blocks.empty());
  std::set<int> rows;
  float total = 0;
  for (const PlayfieldBlock& b : d.blocks) {
    EXPECT_GE(b.health, 1);
    EXPECT_LE(b.health, 2);
    EXPECT_EQ(b.firePower, 1);
    // A block on row r attacks in the enemy phase of turn r + 1: none can before the third shot.
    EXPECT_GE(b.row, 3);
    rows.insert(b.row);
    total += b.health;
  }
  EXPECT_LE(rows.size(), 2u);
  // Three shots win it with a point or two a shot.
  EXPECT_LE(total, 6);
  EXPECT_GE(d.playerHealth, 3);
}

TEST_F(ShippedLevels, OneLevelHoldsExactlySixtyBlocks) {
  const LevelPack& pack = Pack();
  const auto sixty = std::find_if(pack.levels.begin(), pack.levels.end(),
                                  [](const LevelDesc& l) { return l.field.blocks.size() == 60 && !l.field.tank; });
  ASSERT_NE(sixty, pack.levels.end());
  EXPECT_EQ(sixty->file, "levels/25.json") << "the benchmarks read this file";
}

// Later levels ask more: the pack's thirds rise in total block health and in the tanks met.
TEST_F(ShippedLevels, LaterLevelsAskMore) {
  const LevelPack& pack = Pack();
  const size_t third = pack.levels.size() / 3;
  float health[3] = {0, 0, 0};
  int tanks[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 * third; ++i) {
    const PlayfieldDesc& d = pack.levels[i].field;
    for (const PlayfieldBlock& b : d.blocks) health[i / third] += b.health;
    if (d.tank) health[i / third] += d.tank->health, ++tanks[i / third];
  }
  EXPECT_LT(health[0], health[1]);
  EXPECT_LT(health[1], health[2]);
  EXPECT_GE(tanks[1], 1);
  EXPECT_GE(tanks[2], 1);
}

}  // namespace
