// Analytics: JSON lines in the data folder, written off the main thread, switchable.
#include "korrin/analytics/analytics.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"

using namespace korrin;
namespace fs = std::filesystem;

namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("korrin-analytics-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  AnalyticsSettings Settings() const {
    AnalyticsSettings s;
    s.folder = folder;
    return s;
  }
  std::vector<nlohmann::json> ReadLines(const fs::path& file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws on a bad line
    return out;
  }
  fs::path folder;
};

}  // namespace

TEST_F(AnalyticsTest, WritesParseableLinesWithTimeSessionEventAndScore) {
  Analytics a(Settings());
  a.GameStarted();
  a.GameFinished(1200.0f);
  a.GameFinished(2.5f);
  a.Flush();
  EXPECT_EQ(a.file(), folder / "analytics.jsonl");
  const auto lines = ReadLines(a.file());
  ASSERT_EQ(lines.size(), 3u);
  // "YYYY-MM-DDTHH:MM:SS.mmmZ": digits everywhere but at the separators.
  auto isIso = [](const std::string& t) {
    const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (t.size() != shape.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i]) return false;
    return true;
  };
  auto isHex32 = [](const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  for (const auto& j : lines) {
    EXPECT_EQ(j.size(), 4u) << j.dump();
    EXPECT_TRUE(isIso(j.at("time").get<std::string>())) << j.dump();
    EXPECT_EQ(j.at("session").get<std::string>(), a.sessionId());
  }
  EXPECT_TRUE(isHex32(a.sessionId())) << a.sessionId();
  EXPECT_EQ(lines[0].at("event"), "game_started");
  EXPECT_TRUE(lines[0].at("score").is_null());
  EXPECT_EQ(lines[1].at("event"), "game_finished");
  EXPECT_EQ(lines[1].at("score").get<float>(), 1200.0f);
  EXPECT_EQ(lines[2].at("score").get<float>(), 2.5f);
  EXPECT_EQ(a.linesWritten(), 3u);
}

TEST_F(AnalyticsTest, SessionsAppendToTheSameFileWithTheirOwnIds) {
  std::string first, second;
  {
    Analytics a(Settings());
    a.GameStarted();
    first = a.sessionId();
  }  // the destructor writes what is queued
  {
    Analytics b(Settings());
    b.GameStarted();
    second = b.sessionId();
  }
  EXPECT_NE(first, second);
  const auto lines = ReadLines(folder / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("session"), first);
  EXPECT_EQ(lines[1].at("session"), second);
}

TEST_F(AnalyticsTest, SwitchedOffWritesNothingAndStartsNoThread) {
  AnalyticsSettings s = Settings();
  s.enabled = false;
  Analytics a(s);
  a.GameStarted();
  a.GameFinished(10);
  a.Flush();
  EXPECT_FALSE(a.writerStarted());
  EXPECT_FALSE(fs::exists(a.file()));
  a.SetEnabled(true);
  a.GameStarted();
  a.SetEnabled(false);
  a.GameFinished(5);
  a.Flush();
  EXPECT_EQ(ReadLines(a.file()).size(), 1u);
}

TEST_F(AnalyticsTest, StoreSettingSwitchesItOff) {
  KeyValueStore store(folder / "store.kv");
  EXPECT_TRUE(AnalyticsSettings::FromStore(store).enabled);
  EXPECT_EQ(AnalyticsSettings::FromStore(store).folder, folder) << "the log goes beside the store";
  store.SetInt(AnalyticsSettings::kEnabledKey, 0);
  EXPECT_FALSE(AnalyticsSettings::FromStore(store).enabled);
}

TEST_F(AnalyticsTest, EventNamesAreEscaped) {
  Analytics a(Settings());
  a.Record("odd \"name\"\\ with\nbreak\x01", std::nullopt);
  a.Record("inf", std::numeric_limits<float>::infinity());
  a.Flush();
  const auto lines = ReadLines(a.file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("event"), "odd \"name\"\\ with\nbreak\x01");
  EXPECT_TRUE(lines[1].at("score").is_null());
}

TEST_F(AnalyticsTest, UnwritableFileIsLoggedOnceAndKeptForTheNextTry) {
  LogCapture logs;
  fs::create_directories(folder);
  // A folder where the file should be: every append fails.
  fs::create_directories(folder / "analytics.jsonl");
  Analytics a(Settings());
  a.GameStarted();
  a.Flush();
  a.GameFinished(3);
  a.Flush();
  EXPECT_EQ(logs.Count(LogLevel::Warning, "analytics.jsonl"), 1);
  EXPECT_EQ(a.linesWritten(), 0u);
  // Fixed: the kept events arrive with the next one, in order.
  fs::remove(folder / "analytics.jsonl");
  a.GameFinished(4);
  a.Flush();
  const auto lines = ReadLines(a.file());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].at("event"), "game_started");
  EXPECT_EQ(lines[2].at("score").get<float>(), 4.0f);
  EXPECT_EQ(logs.Count(LogLevel::Info, "works again"), 1);
}

// The file is a pipe nobody reads yet, so the writer thread is stuck opening it. Recording must
// still return at once: if it waited for the disk, this test would hang.
TEST_F(AnalyticsTest, RecordingNeverWaitsForTheFile) {
  fs::create_directories(folder);
  const fs::path pipe = folder / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Analytics a(Settings());
  for (int i = 0; i < 5; ++i) a.GameFinished(float(i));
  // Now read: the writer's open completes and the lines come through. The writer may have taken
  // the events in several batches, each opening the pipe again, so read until all are in.
  std::string text;
  while (std::count(text.begin(), text.end(), '\n') < 5) {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(fd);
  }
  a.Flush();
  int count = 0;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1, ++count)
    EXPECT_NO_THROW(nlohmann::json::parse(text.substr(start, nl - start)));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(a.linesWritten(), 5u);
}
