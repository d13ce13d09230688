// Kills a process in the middle of its saves, many times at seeded random moments, and checks
// that the store it leaves always loads whole: the last value it finished saving or the one it
// was saving, every other entry intact, no damaged-file report, and no temporary file once the
// store has been opened again.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"

namespace {
namespace fs = std::filesystem;
using korrin::LogCapture;
using korrin::LogLevel;
using Store = korrin::KeyValueStore;

constexpr int kFillers = 30;

std::string FillerKey(int i) { return "Filler " + std::to_string(i) + " with a longer name = " + std::string(i, 'x'); }

std::vector<std::string> Matching(const fs::path& folder, const std::string& part) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(part) != std::string::npos) out.push_back(name);
  }
  return out;
}

// Reads whole 4-byte reports until the writer's end of the pipe is closed; false on a broken report.
bool DrainReports(int fd, std::vector<int32_t>& reports) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (bytes.size() % 4 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    int32_t v;
    std::memcpy(&v, bytes.data() + i, 4);
    reports.push_back(v);
  }
  return true;
}

class StoreCrashSafety : public ::testing::Test {
 protected:
  StoreCrashSafety() {
    folder_ = fs::temp_directory_path() / ("korrin-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~StoreCrashSafety() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Starts the writer with its stdout on a pipe; returns its pid and the pipe's read end.
  pid_t Spawn(int& readEnd) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      const char* exe = KORRIN_KVSTORE_WRITER;
      ::execl(exe, exe, folder_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
  }

  fs::path folder_;
};

TEST_F(StoreCrashSafety, KilledSavesLeaveTheOldOrTheNewValue) {
  const fs::path file = folder_ / Store::kGlobalFileName;
  // How long one save takes here (the fsyncs dominate, and they differ a lot between disks).
  std::chrono::microseconds saveTime{};
  {
    // Entries the writer never touches: a torn or mixed file would lose or garble them.
    Store seed(file);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFillers; ++i) seed.SetInt(FillerKey(i), i * 1000 - 7);
    seed.SetInt("Counter", 0);
    saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
               (kFillers + 1);
  }

  std::mt19937 rng(20261224);
  // Kill within about four saves of the writer opening the store, so that kills land before its
  // first save, inside saves and between them.
  std::uniform_int_distribution<int64_t> delayUs(0, std::max<int64_t>(4 * saveTime.count(), 200));
  int32_t onDisk = 0;
  int leftTemporaries = 0;
  int killedMidSave = 0;  // the value on disk was newer than the last one reported
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int readEnd = -1;
    const pid_t pid = Spawn(readEnd);
    ASSERT_GT(pid, 0);
    // Wait (boundedly) for the first report: the writer has opened the store.
    pollfd pfd{readEnd, POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 10000), 1) << "the writer did not start";
    int32_t first = 0;
    ASSERT_EQ(::read(readEnd, &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ASSERT_EQ(first, onDisk) << "the writer found another value than the last check";

    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself, status " << status;
    std::vector<int32_t> reports{first};
    const bool whole = DrainReports(readEnd, reports);
    ::close(readEnd);
    ASSERT_TRUE(whole) << "a report was torn";
    const int32_t lastSaved = reports.back();

    leftTemporaries += static_cast<int>(!Matching(folder_, ".tmp-").empty());
    LogCapture log;
    Store store(file);
    ASSERT_EQ(log.Count(LogLevel::Warning), 0) << "the killed save left a file that does not load cleanly";
    ASSERT_TRUE(store.damagedCopy().empty());
    ASSERT_TRUE(store.writable());
    ASSERT_TRUE(Matching(folder_, ".tmp-").empty()) << "opening the store left the killed save's temporary file";
    ASSERT_TRUE(Matching(folder_, ".damaged-").empty());

    const int32_t value = store.GetInt("Counter", -1);
    ASSERT_TRUE(value == lastSaved || value == lastSaved + 1)
        << "on disk " << value << ", last save finished " << lastSaved;
    killedMidSave += static_cast<int>(value == lastSaved + 1);
    ASSERT_EQ(store.size(), static_cast<size_t>(kFillers + 1));
    for (int i = 0; i < kFillers; ++i) ASSERT_EQ(store.GetInt(FillerKey(i), -1), i * 1000 - 7) << FillerKey(i);
    onDisk = value;
  }
  // The kills must have landed inside saves, or the checks above proved little.
  EXPECT_GT(leftTemporaries, 0) << "no kill interrupted a save between creating and renaming its temporary file";
  EXPECT_GT(onDisk, 0) << "no save of the writer ever finished";
  RecordProperty("left_temporaries", leftTemporaries);
  RecordProperty("killed_mid_save", killedMidSave);
  RecordProperty("saves", onDisk);
  std::printf("%d kills: %d saves finished, %d left a temporary file, %d came after the rename (one save %lld us)\n",
              kRounds, onDisk, leftTemporaries, killedMidSave, static_cast<long long>(saveTime.count()));
}

}  // namespace
