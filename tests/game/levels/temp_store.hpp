/*
 * Keeps stored progress of different tests and processes apart by building the folder name from
 * the process id and the running test's name. The redirected store is global, so use one instance
 * at a time.
 */
#pragma once
// Points the global key-value store at a fresh folder for one test and removes it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "korrin/core/kvstore.hpp"

class TempStore {
 public:
  TempStore() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "store";
    folder_ = std::filesystem::temp_directory_path() / ("korrin-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder_);
    korrin::KeyValueStore::SetGlobalFolder(folder_);
  }
  ~TempStore() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / korrin::KeyValueStore::kGlobalFileName; }
  korrin::KeyValueStore& store() const { return korrin::KeyValueStore::Global(); }

 private:
  std::filesystem::path folder_;
};
