#include <gtest/gtest.h>

#include "options.hpp"

using korrin::app::DisplayMode;
using korrin::app::ParseOptions;

TEST(Options, GoodCommandLines) {
  auto r = ParseOptions({"--headless", "--seconds", "2.5", "--seed=7", "--data-dir", "/tmp/k", "--size", "1080x1920"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.display, DisplayMode::Headless);
  EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
  EXPECT_EQ(r.options.seed.value(), 7u);
  EXPECT_EQ(r.options.dataDir, "/tmp/k");
  EXPECT_EQ(r.options.width, 1080);
  EXPECT_EQ(r.options.height, 1920);
  EXPECT_TRUE(ParseOptions({}).ok());
}

TEST(Options, BadCommandLinesNameTheOptionAndTheValue) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"--seconds", "abc"}, "--seconds needs a number of seconds above 0 and at most 86400, got 'abc'"},
      {{"--seconds", "-1"}, "--seconds needs a number of seconds above 0 and at most 86400, got '-1'"},
      {{"--seconds"}, "--seconds needs a number of seconds"},
      {{"--seconds", "--headless"}, "--seconds needs a number of seconds"},
      {{"--seed", "-3"}, "--seed needs a whole number of at least 0, got '-3'"},
      {{"--seed=1.5"}, "--seed needs a whole number of at least 0, got '1.5'"},
      {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT with each between 64 and 16384, got '10x10'"},
      {{"--demo", "nope"}, "--demo must be one of core, render, packages; got 'nope'"},
      {{"--headless=yes"}, "--headless takes no value (got 'yes')"},
      {{"--data-dir="}, "--data-dir needs a folder, got an empty value"},
      {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
  };
  for (const Case& c : cases) {
    auto r = ParseOptions(c.args);
    EXPECT_EQ(r.error, c.expected) << c.args[0];
  }
}
