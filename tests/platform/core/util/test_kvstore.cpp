/*
 * Tests a persistent key-to-integer store against real files in a temporary folder made for each
 * test. Most tests either write through one store and read back through a fresh one, so that only
 * what reached the disk counts, or plant raw bytes and then open a store on them. Captured log
 * messages show how a problem was reported, and an injected fault makes a chosen file-system call
 * fail with a chosen errno. The clock override, fault hook, environment and global store belong to
 * the whole process, so these tests must not run side by side in threads; separate processes get
 * separate folders through the pid.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fstream>
#include <korrin/core/datetime.hpp>
#include <korrin/core/kvstore.hpp>
#include <korrin/core/log.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using korrin::DateTime;
using korrin::LogCapture;
using korrin::LogLevel;
using Store = korrin::KeyValueStore;

// Reads in binary mode so that comparisons see the exact bytes. A file that cannot be opened also
// gives an empty string, so a test that must tell missing from empty checks existence as well.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file and closes it on return, so a store opened next sees all the bytes. It
// neither creates parent folders nor reports a failure.
void WriteFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so sorting is what lets callers compare the result
  // with a fixed list. Subfolders and links are listed too.
  std::sort(out.begin(), out.end());
  return out;
}

using Call = korrin::detail::StoreFsCall;

// Makes the store's file-system calls fail while alive.
class ScopedFault {
 public:
  // The hook receives the call and its path, and returns the errno to fail with or 0 to let the
  // call through. There is one hook for the process, and the destructor installs an empty one
  // instead of the previous one, so these guards must not be nested.
  explicit ScopedFault(korrin::detail::StoreFsFault fault) { korrin::detail::SetStoreFsFault(std::move(fault)); }
  ~ScopedFault() { korrin::detail::SetStoreFsFault({}); }
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;
};

std::vector<fs::path> DamagedCopies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    // Matches the marker anywhere in the name, so copies with a number added, such as those ending
    // in "-2", are found as well.
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A fresh folder per test, and a fixed clock so damaged copies get predictable names.
class KeyValueStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("korrin-kv-" + std::to_string(::getpid()) + "-" + info->name());
    // Pids are reused, so an earlier run that was killed may have left a folder of the same name.
    // Clearing it first keeps old files out of the directory listings.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "store.kv";
    // This moment becomes the suffix 20240309T140507Z in the names of damaged copies. Since the
    // clock stands still, two damaged files in one test fall in the same second.
    DateTime::SetOverride(DateTime::FromParts(2024, 3, 9, 14, 5, 7));
  }
  void TearDown() override {
    DateTime::SetOverride(std::nullopt);
    std::error_code ec;
    // Gives the owner access again in case a test took it away, as the removal below needs it.
    // Both calls take an error code so that a failed cleanup does not throw.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
  fs::path file_;
};

TEST_F(KeyValueStore, Crc32KnownValue) {
  // The standard check value of CRC-32/IEEE.
  EXPECT_EQ(Store::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Store::Crc32(""), 0u);
  // Chaining over pieces equals one pass.
  EXPECT_EQ(Store::Crc32("6789", Store::Crc32("12345")), 0xCBF43926u);
}

TEST_F(KeyValueStore, RoundTripThroughFreshInstance) {
  {
    // The store lives in its own block, so it is gone before the second one reads the file. The
    // alias Store is needed because KeyValueStore inside a test names the fixture.
    Store store(file_);
    EXPECT_EQ(store.GetInt("LevelProgress", 1), 1);
    store.SetInt("LevelProgress", 7);
    store.SetInt("Level Idx Pref", 3);
    // Written as a subtraction because 2147483648 does not fit in an int, so the smallest int
    // cannot be spelled as one literal.
    store.SetInt("negative", -2147483647 - 1);
    store.SetInt("big", 2147483647);
    EXPECT_EQ(store.GetInt("LevelProgress", 1), 7);
  }
  Store again(file_);
  EXPECT_EQ(again.GetInt("LevelProgress", 1), 7);
  EXPECT_EQ(again.GetInt("Level Idx Pref"), 3);
  EXPECT_EQ(again.GetInt("negative"), -2147483647 - 1);
  EXPECT_EQ(again.GetInt("big"), 2147483647);
  EXPECT_TRUE(again.HasKey("Level Idx Pref"));
  // "Level" is a prefix of two stored keys, so this fails if lookup ever matches less than the
  // whole key.
  EXPECT_FALSE(again.HasKey("Level"));
  EXPECT_EQ(again.size(), 4u);
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(KeyValueStore, FileFormatIsTheDocumentedText) {
  Store store(file_);
  store.SetInt("LevelProgress", 7);
  store.SetInt("Level Idx Pref", 3);
  // Entries stand in byte order, not in the order they were set: "Level Idx Pref" was set last but
  // comes first, since a space sorts before "P". The checksum covers the header and the entries,
  // but not the end line.
  const std::string body = "korrin-kv 1\nLevel Idx Pref=3\nLevelProgress=7\n";
  // Eight hex digits and the terminating NUL. The format pads with zeros, so a small checksum
  // still fills all eight digits.
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Store::Crc32(body));
  EXPECT_EQ(ReadFile(file_), body + "end 2 " + sum + "\n");
  EXPECT_STREQ(sum, "4be300dd");  // the example in the header
}

TEST_F(KeyValueStore, AnyKeySurvives) {
  // These keys try to pass for file syntax: the "=" separator, line breaks, backslashes and text
  // shaped like an end line. The key with a NUL is built with an explicit length, as a plain
  // literal would stop at that byte. The last key looks like an escape for "A" and must come back
  // as its four characters.
  const std::vector<std::string> keys = {
      "Level Idx Pref", "a=b", "=", "==x==", "line\nbreak", "\n", "cr\r\n", "back\\slash", "trailing\\",
      "\\=", "end 5", "end 1 00000000", "", " ", "tab\there", std::string("nul\0byte", 8), "\x01\x7f",
      "caf\xc3\xa9", "\\x41",
  };
  {
    Store store(file_);
    // Each key gets its own value, from -50 for the first to 130 for the nineteenth, so two keys
    // mixed up by escaping would show as wrong numbers. The fallback 12345 used below is outside
    // that range.
    for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) * 10 - 50);
  }
  LogCapture capture;
  Store again(file_);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  EXPECT_EQ(again.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(Store::EscapeKey(keys[i]));
    EXPECT_TRUE(again.HasKey(keys[i]));
    EXPECT_EQ(again.GetInt(keys[i], 12345), static_cast<int>(i) * 10 - 50);
  }
  // One line per entry: no key's bytes break a line.
  const std::string text = ReadFile(file_);
  // The two extra lines are the header and the end line, so 19 keys must give 21 line breaks.
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), keys.size() + 2);
}

TEST_F(KeyValueStore, MissingFileGivesDefaultsSilentlyAndFolderIsMadeOnWrite) {
  const fs::path nested = folder_ / "a" / "b" / "store.kv";
  LogCapture capture;
  Store store(nested);
  EXPECT_EQ(store.GetInt("LevelProgress", 1), 1);
  EXPECT_FALSE(store.HasKey("LevelProgress"));
  EXPECT_FALSE(fs::exists(folder_ / "a"));  // reading creates nothing
  store.SetInt("LevelProgress", 2);
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_EQ(capture.Count(LogLevel::Debug), 0);
  EXPECT_EQ(Store(nested).GetInt("LevelProgress"), 2);
}

TEST_F(KeyValueStore, DeletesWriteThrough) {
  Store store(file_);
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetInt("c", 3);
  store.DeleteKey("b");
  store.DeleteKey("not there");
  EXPECT_FALSE(store.HasKey("b"));
  {
    // Opened while the first store is still alive and without a call to Save, so the deletion must
    // have reached the file by itself.
    Store again(file_);
    EXPECT_FALSE(again.HasKey("b"));
    EXPECT_EQ(again.GetInt("a"), 1);
    EXPECT_EQ(again.GetInt("c"), 3);
  }
  store.DeleteAll();
  EXPECT_EQ(store.size(), 0u);
  LogCapture capture;
  Store again(file_);
  EXPECT_EQ(again.size(), 0u);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);  // an empty store is still a valid file
}

// One damaged file and the report expected for it: line is the number, counted from 1, that the
// warning must name, and fault is a fragment of its text.
struct DamageCase {
  const char* name;
  std::string content;
  int line;
  const char* fault;
};

// Builds the file by hand instead of through a store, so the reading tests depend on the writer
// for nothing but the checksum function.
std::string ValidFile() {
  const std::string body = "korrin-kv 1\nLevel Idx Pref=3\nLevelProgress=7\n";
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Store::Crc32(body));
  return body + "end 2 " + sum + "\n";
}

// The checksum is right for the given body, so a fault placed in the body or in the count is the
// only one in the file. The count is not checked against the body, which lets a case state a wrong
// one.
std::string WithEnd(const std::string& body, size_t count) {
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Store::Crc32(body));
  return body + "end " + std::to_string(count) + " " + sum + "\n";
}

TEST_F(KeyValueStore, DamagedFileGivesDefaultsOneWarningAndIsKeptAside) {
  const std::string valid = ValidFile();
  std::string flipped = valid;
  flipped[valid.find("=7") + 1] = '8';  // same length, wrong checksum
  const std::vector<DamageCase> cases = {
      {"garbage", "\x89PNG\r\n\x1a\n binary junk", 1, "bad header"},
      {"empty", "", 1, "empty file"},
      {"other version", "korrin-kv 2\nend 0 00000000\n", 1, "unsupported format version"},
      {"truncated mid line", valid.substr(0, valid.find("=7") + 1), 3, "no line end"},
      {"missing end line", valid.substr(0, valid.find("end ")), 4, "missing end line"},
      {"bad checksum", flipped, 4, "checksum mismatch"},
      {"bad number", WithEnd("korrin-kv 1\nLevelProgress=7x\n", 1), 2, "bad number"},
      {"empty number", WithEnd("korrin-kv 1\nLevelProgress=\n", 1), 2, "bad number"},
      {"number out of range", WithEnd("korrin-kv 1\nLevelProgress=2147483648\n", 1), 2, "32-bit range"},
      {"plus sign", WithEnd("korrin-kv 1\nLevelProgress=+1\n", 1), 2, "bad number"},
      {"line without equals", WithEnd("korrin-kv 1\nLevelProgress 7\n", 1), 2, "no '='"},
      {"bad escape", WithEnd("korrin-kv 1\nLevel\\qProgress=7\n", 1), 2, "bad escape"},
      {"duplicate key", WithEnd("korrin-kv 1\na=1\na=2\n", 2), 3, "duplicate key"},
      {"count mismatch", WithEnd("korrin-kv 1\na=1\n", 2), 3, "counts 2 entries"},
      {"bad end line", "korrin-kv 1\na=1\nend one 12345678\n", 3, "bad end line"},
      {"data after end", valid + "x=1\n", 5, "after the end line"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder. With the clock fixed, a copy left by the case before would
    // take the plain name and push this one to a name ending in "-2".
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteFile(file_, c.content);

    LogCapture capture;
    Store store(file_);
    EXPECT_EQ(store.GetInt("LevelProgress", 1), 1);
    EXPECT_FALSE(store.HasKey("Level Idx Pref"));
    EXPECT_EQ(store.size(), 0u);
    // Stops the test here, because back() below needs at least one entry.
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    const std::string& message = capture.entries().back().message;
    EXPECT_EQ(capture.entries().back().level, LogLevel::Warning);
    EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
    EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;

    // The damaged bytes are kept, under the documented name, and the store goes on writing.
    const fs::path aside = folder_ / "store.kv.damaged-20240309T140507Z";
    EXPECT_EQ(store.damagedCopy(), aside);
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadFile(aside), c.content);
    // The damaged file is moved and not copied, so its old name is free and the next write starts
    // a new file there.
    EXPECT_FALSE(fs::exists(file_));
    store.SetInt("LevelProgress", 4);
    EXPECT_EQ(ReadFile(aside), c.content);
    EXPECT_EQ(Store(file_).GetInt("LevelProgress"), 4);
  }
}

TEST_F(KeyValueStore, EveryTruncationIsDetected) {
  const std::string valid = ValidFile();
  // Stops one short of the full length, which would be a valid file. The longest cut lacks only
  // the final line break and must still be rejected.
  for (size_t length = 0; length < valid.size(); ++length) {
    SCOPED_TRACE(length);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteFile(file_, valid.substr(0, length));
    LogCapture capture;
    Store store(file_);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(DamagedCopies(folder_).size(), 1u);
  }
}

TEST_F(KeyValueStore, SecondDamageInTheSameSecondKeepsBothCopies) {
  WriteFile(file_, "first");
  { Store store(file_); }
  // The first store has already moved its file aside, so this makes a new one. Its copy wants the
  // same name within the same second and must get a number instead of replacing "first".
  WriteFile(file_, "second");
  LogCapture capture;
  Store store(file_);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  const auto copies = DamagedCopies(folder_);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(ReadFile(folder_ / "store.kv.damaged-20240309T140507Z"), "first");
  EXPECT_EQ(ReadFile(folder_ / "store.kv.damaged-20240309T140507Z-2"), "second");
}

TEST_F(KeyValueStore, DamagedFileThatCannotBeMovedIsNeverOverwritten) {
  WriteFile(file_, "garbage");
  // Fails only the move of the store file itself, with the errno whose text is "Permission
  // denied"; other calls go through.
  ScopedFault fault([&](Call call, const fs::path& path) { return call == Call::Rename && path == file_ ? EACCES : 0; });
  LogCapture capture;
  Store store(file_);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains("will not write"));
  EXPECT_TRUE(capture.Contains("Permission denied"));
  EXPECT_FALSE(store.writable());
  // A store that may not write still works in memory: the value can be set and read back, while
  // Save reports false and the file keeps its bytes.
  store.SetInt("LevelProgress", 3);
  EXPECT_EQ(store.GetInt("LevelProgress"), 3);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(ReadFile(file_), "garbage");
  EXPECT_TRUE(DamagedCopies(folder_).empty());
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"store.kv"}) << "no temporary file was made";
}

TEST_F(KeyValueStore, UnreadableFileIsNeverOverwritten) {
  // A folder where the file should be: opening works, reading fails.
  fs::create_directories(file_);
  LogCapture capture;
  Store store(file_);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(file_.string()));
  EXPECT_FALSE(store.writable());
  store.SetInt("LevelProgress", 3);
  store.SetInt("LevelProgress", 4);
  EXPECT_EQ(store.GetInt("LevelProgress"), 4);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);  // the refusal is logged once, not per write
}

TEST_F(KeyValueStore, WriteFailureIsLoggedAndValueStays) {
  // A regular file where a folder should be, so creating the folder fails even for root.
  const fs::path blocker = folder_ / "blocker";
  WriteFile(blocker, "not a folder");
  const fs::path file = blocker / "data" / "store.kv";
  LogCapture capture;
  Store store(file);
  // A path that runs through a regular file counts as a missing store when it is opened; the
  // problem is reported only once a write is tried.
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  store.SetInt("LevelProgress", 5);
  EXPECT_EQ(store.GetInt("LevelProgress"), 5);
  ASSERT_EQ(capture.Count(LogLevel::Error), 1);
  const std::string& message = capture.entries().back().message;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
  EXPECT_FALSE(store.Save());

  // Once the folder can be made, setting the same value again does write it.
  fs::remove(blocker);
  store.SetInt("LevelProgress", 5);
  EXPECT_EQ(Store(file).GetInt("LevelProgress"), 5);
}

TEST_F(KeyValueStore, FailedSaveIsLoggedKeepsTheOldFileAndLosesNothing) {
  struct Case {
    Call call;
    int error;
    const char* step;  // what the log says could not be done
  };
  // The cases follow a save step by step: make the folder, create the temporary file, write it,
  // flush it, rename it over the store. The folder exists in the first case too, and the failure
  // is still expected, so that call is made on each save.
  const Case cases[] = {
      {Call::MakeFolder, EACCES, "cannot create folder"},
      {Call::CreateTemp, EACCES, "cannot create the temporary file"},
      {Call::CreateTemp, EROFS, "cannot create the temporary file"},
      {Call::Write, ENOSPC, "cannot write the temporary file"},
      {Call::Sync, EIO, "cannot flush the temporary file"},
      {Call::Rename, EXDEV, "cannot rename the temporary file over the store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Store store(file_);
    // Saved before the fault is set, so there is an old file, holding 2, that the failed saves
    // could harm.
    store.SetInt("LevelProgress", 2);
    const std::string before = ReadFile(file_);
    {
      ScopedFault fault([&](Call call, const fs::path&) { return call == c.call ? c.error : 0; });
      LogCapture capture;
      store.SetInt("LevelProgress", 3);
      store.SetInt("Level Idx Pref", 1);
      EXPECT_EQ(store.GetInt("LevelProgress"), 3);
      // Two values are set and each one tries its own save, hence two errors. The explicit Save
      // comes after the messages are checked, so it does not disturb this count.
      ASSERT_EQ(capture.Count(LogLevel::Error), 2) << "each failed save is logged";
      const std::string& message = capture.entries().back().message;
      EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.step), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
      EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(ReadFile(file_), before) << "the old file is kept whole";
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"store.kv"}) << "no temporary file is left";
    // Once the fault is gone, the next save writes everything set meanwhile.
    EXPECT_TRUE(store.Save());
    Store again(file_);
    EXPECT_EQ(again.GetInt("LevelProgress"), 3);
    EXPECT_EQ(again.GetInt("Level Idx Pref"), 1);
  }
}

TEST_F(KeyValueStore, UnreadableOrFailingReadRefusesToWrite) {
  for (Call failing : {Call::OpenRead, Call::Read}) {
    SCOPED_TRACE(static_cast<int>(failing));
    WriteFile(file_, ValidFile());
    LogCapture capture;
    // Held in an optional so that the store can be built under the fault and outlive it. File
    // access works again by the time a value is set, so the refusal to write must come from what
    // the store remembers of the failed read.
    std::optional<Store> store;
    {
      ScopedFault fault([&](Call call, const fs::path&) { return call == failing ? EIO : 0; });
      store.emplace(file_);
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("Input/output error"));
    EXPECT_FALSE(store->writable());
    store->SetInt("LevelProgress", 1);
    EXPECT_EQ(ReadFile(file_), ValidFile()) << "a file that could not be read is never replaced";
  }
}

TEST_F(KeyValueStore, TemporaryFilesOfAKilledSaveAreRemovedAtTheNextOpen) {
  // A process that has ended: its pid names a save that can no longer be running.
  const pid_t child = ::fork();
  // _exit ends the child at once, without running exit handlers or flushing output buffers copied
  // from the parent.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for by now. Until then an ended process still holds its pid and
  // would look alive.
  const std::string dead = "store.kv.tmp-" + std::to_string(child);
  // A file with this process's own pid is expected to go as well, although the process is running.
  const std::string mine = "store.kv.tmp-" + std::to_string(::getpid());
  const std::string running = "store.kv.tmp-" + std::to_string(::getppid());  // a live process
  WriteFile(file_, ValidFile());
  for (const std::string& name : {dead, mine, running}) WriteFile(folder_ / name, "korrin-kv 1\nhalf");
  // Not ours: other names, other stores, not plain digits, not a regular file.
  const std::vector<std::string> foreign = {"store.kv.tmp-", "store.kv.tmp-12x", "store.kv.tmp-0123", "other.kv.tmp-1",
                                            "store.kv.tmp", "xstore.kv.tmp-1", "store.kv.damaged-1"};
  for (const std::string& name : foreign) WriteFile(folder_ / name, "keep");
  // This number is far above the pids Linux gives out, so the entry must survive because it is a
  // folder, not because its process is alive.
  fs::create_directory(folder_ / "store.kv.tmp-999999999");
  // The link leads to a regular file, the store itself, so the check for a regular file has to
  // look at the link and not follow it.
  fs::create_symlink("store.kv", folder_ / ("store.kv.tmp-" + std::to_string(child + 100000)));
  const fs::path elsewhere = folder_ / "sub";
  fs::create_directories(elsewhere);
  // Has the same name as a file that is removed, but in a subfolder, so it shows that the cleanup
  // stays in the store's own folder.
  WriteFile(elsewhere / dead, "another folder");

  LogCapture capture;
  Store store(file_);
  EXPECT_EQ(store.GetInt("LevelProgress"), 7);
  EXPECT_FALSE(fs::exists(folder_ / dead));
  EXPECT_FALSE(fs::exists(folder_ / mine));
  EXPECT_TRUE(fs::exists(folder_ / running)) << "a save of a running process is left alone";
  for (const std::string& name : foreign) EXPECT_EQ(ReadFile(folder_ / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(folder_ / "store.kv.tmp-999999999"));
  EXPECT_TRUE(fs::is_symlink(folder_ / ("store.kv.tmp-" + std::to_string(child + 100000))));
  EXPECT_TRUE(fs::exists(elsewhere / dead));
  // One message for each file removed: the ended child's and this process's own.
  EXPECT_EQ(capture.Count(LogLevel::Info, "interrupted save"), 2);
}

TEST_F(KeyValueStore, ALinkedStoreIsWrittenThroughToItsTarget) {
  const fs::path real = folder_ / "real";
  fs::create_directories(real);
  WriteFile(real / "data.kv", ValidFile());
  fs::create_symlink("middle.kv", file_);  // a chain: store.kv -> middle.kv -> real/data.kv
  fs::create_symlink("real/data.kv", folder_ / "middle.kv");
  {
    Store store(file_);
    EXPECT_EQ(store.GetInt("LevelProgress"), 7);
    store.SetInt("LevelProgress", 8);
  }
  // Renaming a new file over the link would have replaced the link and left the target with the
  // old value, so the store must find the end of the chain before it saves.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(fs::is_symlink(folder_ / "middle.kv"));
  EXPECT_EQ(Store(real / "data.kv").GetInt("LevelProgress"), 8);
  // A rename works only within one file system, and the target may be on another one than the
  // link, so the temporary file belongs beside the target.
  EXPECT_EQ(Entries(real), std::vector<std::string>{"data.kv"}) << "the temporary file went next to the target";
  EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"middle.kv", "real", "store.kv"}));

  // A link to a file not made yet: the first write makes it.
  fs::remove(file_);
  fs::create_symlink(real / "new.kv", file_);
  Store fresh(file_);
  fresh.SetInt("a", 1);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(Store(real / "new.kv").GetInt("a"), 1);

  // A damaged target is moved aside next to itself; the link stays and leads to the new file.
  WriteFile(real / "new.kv", "garbage");
  Store damaged(file_);
  // The copy takes its name from the target, new.kv, and not from the link that was opened.
  EXPECT_EQ(damaged.damagedCopy(), real / "new.kv.damaged-20240309T140507Z");
  EXPECT_EQ(ReadFile(damaged.damagedCopy()), "garbage");
  damaged.SetInt("b", 2);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(Store(real / "new.kv").GetInt("b"), 2);
}

TEST_F(KeyValueStore, ALinkLoopIsNeitherReadNorReplaced) {
  fs::create_symlink("loop.kv", file_);
  fs::create_symlink("store.kv", folder_ / "loop.kv");
  LogCapture capture;
  Store store(file_);
  EXPECT_FALSE(store.writable());
  store.SetInt("a", 1);
  // One error covers both the failed open and the refused write after it.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(fs::read_symlink(file_), "loop.kv");
}

// Sets an environment variable for the life of the object, or unsets it when value is null, then
// puts back what was there. The environment is shared by the whole process, so no other thread may
// use it meanwhile.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copies the old text, since setenv may invalidate the pointer that getenv returned. An empty
    // optional means the variable was not set, so the destructor unsets it instead of leaving it
    // blank.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(KeyValueStore, DefaultFolderFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only as an absolute path: "relative/xdg" is passed over, and the folder
  // is built from HOME and .local/share.
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/korrin"},
      {nullptr, "/home/u", "/home/u/.local/share/korrin"},
      {"", "/home/u", "/home/u/.local/share/korrin"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/korrin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Store::DefaultFolder(), fs::path(c.expected));
  }
}

TEST_F(KeyValueStore, GlobalStoreReopensInNewFolder) {
  const fs::path first = folder_ / "one";
  const fs::path second = folder_ / "two";
  Store::SetGlobalFolder(first);
  Store& global = Store::Global();
  EXPECT_EQ(global.file(), first / "store.kv");
  global.SetInt("LevelProgress", 9);
  EXPECT_TRUE(fs::exists(first / "store.kv"));

  Store::SetGlobalFolder(second);
  EXPECT_EQ(&Store::Global(), &global);  // references stay valid
  EXPECT_EQ(global.file(), second / "store.kv");
  // Changing the folder must also drop the values in memory, or the 9 set in the first folder
  // would appear in the second.
  EXPECT_FALSE(global.HasKey("LevelProgress"));

  // Going back reads the first folder's file again, which is where the 9 comes from. The global
  // store outlives this test while its folder does not, so another test that uses it should set a
  // folder first.
  Store::SetGlobalFolder(first);
  EXPECT_EQ(Store::Global().GetInt("LevelProgress"), 9);
}

}  // namespace
