// Analytics: JSON lines in the data folder, written off the main thread, switchable.
#include "korrin/analytics/analytics.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "line_file.hpp"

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

// Without a writer thread (the web page) each line is appended as it is recorded; lines that
// cannot go are kept and go first with the next event.
TEST_F(AnalyticsTest, WithoutAThreadLinesGoAtOnceAndKeptOnesWithTheNext) {
  LogCapture logs;
  AnalyticsSettings s = Settings();
  s.writerThread = false;
  Analytics a(s);
  a.GameStarted();
  EXPECT_FALSE(a.writerStarted());
  ASSERT_EQ(ReadLines(a.file()).size(), 1u) << "written before Record returned";
  fs::rename(a.file(), folder / "first.jsonl");
  fs::create_directories(a.file());  // a folder in the file's place: appends fail
  a.GameFinished(3);
  EXPECT_EQ(a.linesWritten(), 1u);
  EXPECT_EQ(logs.Count(LogLevel::Warning, "analytics.jsonl"), 1);
  fs::remove(a.file());
  a.GameFinished(4);
  const auto lines = ReadLines(a.file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("score").get<float>(), 3.0f);
  EXPECT_EQ(lines[1].at("score").get<float>(), 4.0f);
  EXPECT_EQ(a.linesWritten(), 3u);
  EXPECT_EQ(logs.Count(LogLevel::Info, "works again"), 1);
  EXPECT_FALSE(a.writerStarted());
}

namespace {

// Reads a pipe until `want` lines have come or `seconds` have passed, never blocking, so a case
// fails in bounded time rather than hanging when the writer misbehaves. Zero seconds: one look.
std::string ReadPipe(const fs::path& pipe, int want, double seconds) {
  const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::count(text.begin(), text.end(), '\n') < want && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 20);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  }
  ::close(fd);
  return text;
}

// Ends the process, saying why, if a case outlives its time: a hang is a failure, not a wait for
// the test runner's timeout.
class Watchdog {
 public:
  explicit Watchdog(double seconds) : thread_([this, seconds] {
    std::unique_lock lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) {
      std::fprintf(stderr, "Watchdog: %s did not finish in %.0f s\n",
                   ::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds);
      std::abort();
    }
  }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

int CountLines(const std::string& text) {
  int count = 0;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1, ++count)
    EXPECT_NO_THROW(nlohmann::json::parse(text.substr(start, nl - start))) << text.substr(start, nl - start);
  return count;
}

}  // namespace

// The file is a pipe nobody reads yet. Recording returns at once, and the lines come through as
// soon as a reader appears, without another event to carry them.
TEST_F(AnalyticsTest, RecordingNeverWaitsForTheFile) {
  Watchdog dog(30);
  fs::create_directories(folder);
  const fs::path pipe = folder / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Analytics a(Settings());
  for (int i = 0; i < 5; ++i) a.GameFinished(float(i));
  a.Flush();  // returns although nothing could be written
  EXPECT_EQ(a.linesWritten(), 0u);
  const std::string text = ReadPipe(pipe, 5, 10);
  EXPECT_EQ(CountLines(text), 5);
  a.Flush();
  EXPECT_EQ(a.linesWritten(), 5u);
  EXPECT_EQ(a.linesDropped(), 0u);
}

// A reader that keeps going away, as a log viewer closed and opened again does: the writer is
// never killed by SIGPIPE, drops nothing, and a reader that stays gets the last event (so every
// earlier one has been written once).
TEST_F(AnalyticsTest, ReaderComingAndGoingKillsNothingAndLosesNoEvent) {
  Watchdog dog(60);
  fs::create_directories(folder);
  const fs::path pipe = folder / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Analytics a(Settings());
  int recorded = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 3; ++i, ++recorded) a.GameFinished(float(recorded));
    ReadPipe(pipe, 1 + round % 3, 0.002 * (round % 4));
  }
  a.Record("last");
  ++recorded;
  std::string text;
  for (int tries = 0; tries < 200 && text.find("\"last\"") == std::string::npos; ++tries) text += ReadPipe(pipe, 1 << 20, 0.05);
  EXPECT_NE(text.find("\"last\""), std::string::npos);
  a.Flush();
  EXPECT_EQ(a.linesWritten(), uint64_t(recorded));
  EXPECT_EQ(a.linesDropped(), 0u);
}

// With nobody ever reading, the destructor gives the kept lines one more try and returns.
TEST_F(AnalyticsTest, ClosingWithAPipeNobodyReadsReturns) {
  Watchdog dog(30);
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "analytics.jsonl").c_str(), 0600), 0);
  auto a = std::make_unique<Analytics>(Settings());
  a->GameStarted();
  a->Flush();
  EXPECT_EQ(a->linesWritten(), 0u);
  EXPECT_EQ(a->linesDropped(), 0u);  // kept for a reader that may still come
  a.reset();  // the watchdog ends the process if this waits for a reader
}

// The line writer on its own, on the main thread, where SIGPIPE and SIGXFSZ still end the process.
TEST(AnalyticsLineFile, PipeWithoutReaderFailsWithoutASignal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const std::vector<std::string> lines{"one", "two"};
  const detail::AppendResult r = detail::WriteLines(fds[1], lines, 0, 100);
  ::close(fds[1]);
  EXPECT_EQ(r.error, EPIPE);
  EXPECT_EQ(r.lines, 0u);
  sigset_t pending, mask;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "the write's SIGPIPE was left pending";
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGPIPE)) << "the thread's signal mask was not restored";
}

TEST(AnalyticsLineFile, FullPipeTimesOutInsteadOfBlocking) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  const std::vector<std::string> lines(400, std::string(1000, 'x'));  // more than a pipe holds
  const detail::AppendResult r = detail::WriteLines(fds[1], lines, 0, 50);
  EXPECT_EQ(r.error, ETIMEDOUT);
  EXPECT_GT(r.lines, 0u);
  EXPECT_LT(r.lines, lines.size());
  // What the pipe holds is exactly the lines reported, whole.
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  EXPECT_EQ(text.size(), r.lines * 1001);
  ::close(fds[0]);
  ::close(fds[1]);
}

// A write cut short by the file size limit leaves the file at the last whole line, and reports
// the lines that made it.
TEST_F(AnalyticsTest, FileSizeLimitLeavesOnlyWholeLines) {
  fs::create_directories(folder);
  const fs::path file = folder / "limited.jsonl";
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<std::string> lines(10, std::string(30, 'a'));  // 31 bytes a line
  const detail::AppendResult r = detail::AppendLines(file, lines, 100);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r.error, EFBIG);
  EXPECT_EQ(r.lines, 3u);
  EXPECT_EQ(fs::file_size(file), 93u);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGXFSZ));
}
