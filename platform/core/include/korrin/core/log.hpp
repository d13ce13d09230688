#pragma once
// Engine log: levelled messages to a chain of sinks. The default sink writes to stderr.
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korrin {

enum class LogLevel { Debug, Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogRecord {
  LogLevel level;
  std::string_view message;
};

namespace log {

using Sink = std::function<void(const LogRecord&)>;

// Messages below this level are dropped before formatting.
void SetMinLevel(LogLevel level);
LogLevel MinLevel();

// Adds a sink; returns a token for RemoveSink. Sinks run in the order added.
int AddSink(Sink sink);
void RemoveSink(int token);
// The stderr sink can be silenced (tests that capture the log do this).
void SetStderrEnabled(bool enabled);

void Write(LogLevel level, std::string_view message);

[[gnu::format(printf, 1, 2)]] void Debug(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void Info(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void Warning(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void Error(const char* fmt, ...);

}  // namespace log

// Collects every record while alive and silences stderr; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Entry {
    LogLevel level;
    std::string message;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // Number of records at `level` or above whose text contains `needle`.
  int Count(LogLevel level, std::string_view needle = {}) const;
  bool Contains(std::string_view needle) const { return Count(LogLevel::Debug, needle) > 0; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  int token_ = 0;
  bool hadStderr_ = true;
};

}  // namespace korrin
