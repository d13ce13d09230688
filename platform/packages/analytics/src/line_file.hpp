#pragma once
// Appending whole lines to a file that may be a pipe, without ever being stopped by a signal or
// waiting without bound.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace korrin::detail {

struct AppendResult {
  size_t lines = 0;  // lines written whole, from the front
  int error = 0;     // errno of the failure that stopped the rest, 0 when all went
};

// Writes `lines[from..]`, each followed by '\n', to `fd`. Writes to a pipe whose reader has gone
// fail with EPIPE instead of raising SIGPIPE, and past the file size limit with EFBIG instead of
// raising SIGXFSZ (the signals are blocked in this thread while writing and the one a write raised
// is consumed). On a non-blocking descriptor that stays full for `stallMs`, fails
// with ETIMEDOUT. A regular file is cut back to the last whole line when a write fails midway, so
// a kept line is never left behind half-written.
AppendResult WriteLines(int fd, const std::vector<std::string>& lines, size_t from, int stallMs);

// Opens `file` for appending (created if missing) and writes the lines. A pipe without a reader
// fails at once (ENXIO) instead of blocking the open.
AppendResult AppendLines(const std::filesystem::path& file, const std::vector<std::string>& lines, int stallMs);

}  // namespace korrin::detail
