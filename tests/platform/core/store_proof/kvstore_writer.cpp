// Saves "Counter" = n, n+1, ... to <folder>/store.kv until killed, n being one more than the value
// it finds there. Each value is reported on stdout as 4 raw bytes once SetInt has returned (after
// the rename); the value found at start is reported first, so the parent knows the store is open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "korrin/core/kvstore.hpp"

namespace {

bool Report(int32_t value) {
  // One write of at most PIPE_BUF bytes reaches a pipe whole or not at all.
  return ::write(STDOUT_FILENO, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  korrin::KeyValueStore store(std::filesystem::path(argv[1]) / korrin::KeyValueStore::kGlobalFileName);
  if (!store.writable() || !store.damagedCopy().empty()) return 3;
  int32_t value = store.GetInt("Counter");
  if (!Report(value)) return 4;
  for (;;) {
    store.SetInt("Counter", ++value);
    if (!Report(value)) return 4;
  }
}
