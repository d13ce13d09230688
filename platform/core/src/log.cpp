/*
 * Routes log messages to stderr and to registered sinks. The formatted functions go through
 * VWrite, which turns the arguments into text, and then Write, which delivers it; they share one
 * State holding the sinks, the level threshold and the stderr switch. LogCapture registers a sink
 * for its own lifetime and collects the messages that pass the threshold.
 */
#include "korrin/core/log.hpp"

#include <cstdio>
#include <mutex>

namespace korrin {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace log {
namespace {
struct State {
  std::recursive_mutex mutex;
  std::vector<std::pair<int, Sink>> sinks;
  int nextToken = 1;
  LogLevel minLevel = LogLevel::Info;
  bool stderrEnabled = true;
};
State& state() {
  static State s;
  return s;
}

void VWrite(LogLevel level, const char* fmt, va_list args) {
  if (level < state().minLevel) return;
  char buffer[1024];
  // vsnprintf returns the length the full text needs, not what it stored: a 1500-character message
  // gives 1500, and the view is cut to the 1023 that fit before the terminator.
  int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  if (n < 0) return;
  std::string_view text(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
  Write(level, text);
}
}  // namespace

void SetMinLevel(LogLevel level) { state().minLevel = level; }
LogLevel MinLevel() { return state().minLevel; }

int AddSink(Sink sink) {
  std::lock_guard lock(state().mutex);
  int token = state().nextToken++;
  state().sinks.emplace_back(token, std::move(sink));
  return token;
}

void RemoveSink(int token) {
  std::lock_guard lock(state().mutex);
  auto& sinks = state().sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->first == token) {
      sinks.erase(it);
      return;
    }
  }
}

void SetStderrEnabled(bool enabled) { state().stderrEnabled = enabled; }

void Write(LogLevel level, std::string_view message) {
  if (level < state().minLevel) return;
  State& s = state();
  // The mutex is recursive, so a sink that logs from the same thread does not deadlock.
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) {
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
  }
  LogRecord record{level, message};
  for (auto& [token, sink] : s.sinks) sink(record);
}

#define KORRIN_LOG_FN(name, level)      \
  void name(const char* fmt, ...) {     \
    va_list args;                       \
    va_start(args, fmt);                \
    VWrite(level, fmt, args);           \
    va_end(args);                       \
  }
KORRIN_LOG_FN(Debug, LogLevel::Debug)
KORRIN_LOG_FN(Info, LogLevel::Info)
KORRIN_LOG_FN(Warning, LogLevel::Warning)
KORRIN_LOG_FN(Error, LogLevel::Error)
#undef KORRIN_LOG_FN

}  // namespace log

LogCapture::LogCapture() {
  // The sink holds this, so the object must stay at one address until the destructor removes it.
  token_ = log::AddSink([this](const LogRecord& r) { entries_.push_back({r.level, std::string(r.message)}); });
  hadStderr_ = true;
  log::SetStderrEnabled(false);
}

LogCapture::~LogCapture() {
  log::RemoveSink(token_);
  log::SetStderrEnabled(hadStderr_);
}

int LogCapture::Count(LogLevel level, std::string_view needle) const {
  int n = 0;
  for (const Entry& e : entries_) {
    // The level is a minimum: asking for Warning also counts errors, and an empty needle matches
    // any text.
    if (e.level >= level && (needle.empty() || e.message.find(needle) != std::string::npos)) ++n;
  }
  return n;
}

}  // namespace korrin
