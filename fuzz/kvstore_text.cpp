// The key-value store's file format. Every text either reads as a sound store or is reported
// damaged on a line that exists; a sound text written again in the canonical form reads back the
// same entries. Each input is also read with a correct end line appended, so that the fuzzer
// reaches the entry lines without having to find a checksum.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "korrin/core/kvstore.hpp"

namespace {
using Store = korrin::KeyValueStore;
using Entries = std::map<std::string, int, std::less<>>;

std::string EndLine(std::string_view body, size_t count) {
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Store::Crc32(body));
  return "end " + std::to_string(count) + " " + sum + "\n";
}

void Check(std::string_view text) {
  Entries entries;
  const auto fault = Store::ParseText(text, entries);
  if (fault) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (fault->line < 1 || static_cast<size_t>(fault->line) > lines + 1 || fault->what.empty()) __builtin_trap();
    return;
  }
  std::string canonical = "korrin-kv 1\n";
  for (const auto& [key, value] : entries) canonical += Store::EscapeKey(key) + "=" + std::to_string(value) + "\n";
  canonical += EndLine(canonical, entries.size());
  Entries again;
  if (Store::ParseText(canonical, again) || again != entries) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (lines > 0 && text.back() == '\n') {
    std::string withEnd(text);
    withEnd += EndLine(text, lines - 1);
    Check(withEnd);
  }
  return 0;
}
