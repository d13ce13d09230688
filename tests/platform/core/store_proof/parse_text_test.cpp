// The store's file format read from text: what a file load reads, without a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "korrin/core/kvstore.hpp"

namespace {
using Store = korrin::KeyValueStore;

// Appends an end line carrying the entry count and a checksum of the body before it. The count is
// the caller's claim and is not derived from the body.
std::string WithEnd(std::string body, size_t count) {
  // Eight hex digits and the terminating zero.
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Store::Crc32(body));
  return body + "end " + std::to_string(count) + " " + sum + "\n";
}

TEST(StoreParseText, SoundTextGivesItsEntries) {
  // The stale entry must be gone afterwards: a parse replaces the map's content instead of adding
  // to it.
  std::map<std::string, int, std::less<>> entries{{"stale", 1}};
  // The file text holds a backslash before the first equals sign, which makes that sign part of
  // the key a=b. The second value is the largest 32-bit integer.
  auto fault = Store::ParseText(WithEnd("korrin-kv 1\na\\=b=-3\nsp ace=2147483647\n", 2), entries);
  ASSERT_FALSE(fault) << fault->what;
  const std::map<std::string, int, std::less<>> want{{"a=b", -3}, {"sp ace", 2147483647}};
  EXPECT_EQ(entries, want);
}

TEST(StoreParseText, DamagedTextNamesTheLineAndTheFault) {
  struct Case {
    std::string text;
    int line;
    const char* fault;
  };
  // Line numbers start at 1. A missing end line is reported one past the last line present, hence
  // 3 for a two-line text.
  const Case cases[] = {
      {"", 1, "empty file"},
      {"korrin-kv 2\n", 1, "unsupported format version"},
      {"korrin-kv 1\nk=1\n", 3, "missing end line"},
      {"korrin-kv 1\nk=1", 2, "no line end"},
      {WithEnd("korrin-kv 1\nk=1\nk=2\n", 2), 3, "duplicate key"},
      {WithEnd("korrin-kv 1\nk=2147483648\n", 1), 2, "outside the 32-bit range"},
      {WithEnd("korrin-kv 1\nk=1\n", 1) + "k=2\n", 4, "data after the end line"},
      {"korrin-kv 1\nk=1\nend 1 00000000\n", 3, "checksum mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::map<std::string, int, std::less<>> entries;
    auto fault = Store::ParseText(c.text, entries);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, c.line);
    EXPECT_NE(fault->what.find(c.fault), std::string::npos) << fault->what;
  }
}

}  // namespace
