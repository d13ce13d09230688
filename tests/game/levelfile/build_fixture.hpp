#pragma once
// A headless engine with one level scene to build playfields into, and a data folder of its own
// for what the level writes there (the analytics log).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korrin/core/kvstore.hpp"
#include "korrin_test/engine_fixture.hpp"

class LevelBuildTest : public korrin_test::EngineTest {
 protected:
  LevelBuildTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataFolder = std::filesystem::path(::testing::TempDir()) / ("korrin_levelfile_" + std::string(info->name()));
    std::filesystem::remove_all(dataFolder);
    korrin::KeyValueStore::SetGlobalFolder(dataFolder);
    engine.SetSceneList({{"level", nullptr}});
  }
  ~LevelBuildTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dataFolder, ec);
  }
  std::filesystem::path dataFolder;
};
