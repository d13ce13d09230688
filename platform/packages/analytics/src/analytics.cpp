/*
 * Turns game events into JSON lines and appends them to a log file, keeping lines that could not
 * be written for a later try. Record formats a line, numbers it and queues it under mutex_; a
 * writer thread, started on demand, takes the queue in batches to WriteKept, which puts them
 * behind the older backlog and calls Attempt. Without a writer thread the same path runs inside
 * Record. Flush compares two sequence counters to learn when earlier events have been tried, and
 * the destructor makes the last try.
 */
#include "korrin/analytics/analytics.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

#include "korrin/core/chars.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "line_file.hpp"

namespace korrin {

namespace {


// Each 64-bit draw gives 16 hex digits, highest nibble first, as the shift runs from 60 down to 0.
std::string NewSessionId() {
  // Not the game's seeded source: ids must differ between runs.
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd(),
                    static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  std::mt19937_64 gen(seq);
  static const char* hex = "0123456789abcdef";
  std::string id(32, '0');
  for (int half = 0; half < 2; ++half) {
    uint64_t v = gen();
    for (int i = 0; i < 16; ++i) id[half * 16 + i] = hex[(v >> (60 - 4 * i)) & 0xF];
  }
  return id;
}

void AppendEscaped(std::string& out, std::string_view s) {
  // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative, pass
  // the test below 0x20 and be escaped. Here such bytes go through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
}

}  // namespace

bool AnalyticsSettings::DefaultWriterThread() {
#ifdef __EMSCRIPTEN__
  return false;  // the page has one thread
#else
  return true;
#endif
}

AnalyticsSettings AnalyticsSettings::FromStore(const KeyValueStore& store) {
  AnalyticsSettings s;
  s.enabled = store.GetInt(kEnabledKey, 1) != 0;
  // The log lives beside the store, so a game pointed at another data folder keeps both there.
  s.folder = store.file().parent_path();
  return s;
}

Analytics::Analytics(AnalyticsSettings settings)
    : file_((settings.folder.empty() ? KeyValueStore::DefaultFolder() : settings.folder) / settings.fileName),
      session_(NewSessionId()),
      enabled_(settings.enabled),
      writerThread_(settings.writerThread) {}

Analytics::~Analytics() {
  {
    // Setting the flag under the lock keeps the writer from testing it just before the change and
    // then sleeping through the notify.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  // Without a writer thread, retries happen only inside Record, so lines still kept get their last
  // try here; what remains is counted as dropped.
  if (!writerThread_ && !backlog_.empty()) {
    std::vector<std::string> none;
    WriteKept(none);
    dropped_ += backlog_.size();
  }
}

Analytics& Analytics::Global() {
  static Analytics global(AnalyticsSettings::FromStore(KeyValueStore::Global()));
  return global;
}

std::string Analytics::NowIso8601() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}

// Escaping keeps a line break in an event name from splitting the record in two. The closing
// newline is not added here but when the line is written.
std::string Analytics::FormatLine(std::string_view isoTime, std::string_view session, std::string_view event,
                                  std::optional<float> score) {
  std::string line;
  line.reserve(96 + event.size());
  line += "{\"time\":\"";
  AppendEscaped(line, isoTime);
  line += "\",\"session\":\"";
  AppendEscaped(line, session);
  line += "\",\"event\":\"";
  AppendEscaped(line, event);
  line += "\",\"score\":";
  if (score && std::isfinite(*score)) {
    char buf[32];
    auto r = ToChars(buf, buf + sizeof buf, *score);  // shortest form that reads back the same
    line.append(buf, r.ptr);
  } else {
    line += "null";  // JSON has no NaN or infinity
  }
  line += '}';
  return line;
}

void Analytics::Record(std::string_view event, std::optional<float> score) {
  if (!enabled()) return;
  std::string line = FormatLine(NowIso8601(), session_, event, score);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    ++queuedSeq_;
    // The file write happens on the caller's thread and under the lock, which also guards backlog_
    // in this mode.
    if (!writerThread_) {
      std::vector<std::string> batch;
      batch.swap(queue_);
      WriteKept(batch);
      processedSeq_ = queuedSeq_;
      return;
    }
    // Testing and starting under the lock keeps two callers from each starting a thread.
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  wake_.notify_one();
}

void Analytics::Flush() {
  std::unique_lock lock(mutex_);
  // Events recorded after this point do not raise the target. Returning means the earlier ones
  // were tried, not that they reached the file: failed ones sit in backlog_.
  const uint64_t target = queuedSeq_;
  done_.wait(lock, [&] { return (processedSeq_ >= target && !writing_) || !writer_.joinable(); });
}

size_t Analytics::WriteBatch(const std::vector<std::string>& lines, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    error = "cannot create the folder: " + ec.message();
    return 0;
  }
  const detail::AppendResult r = detail::AppendLines(file_, lines, kStallMs);
  if (r.error != 0) error = r.error == ENXIO ? "a pipe with no reader" : std::strerror(r.error);
  return r.lines;
}

void Analytics::WriterLoop() {
  // A pipe whose reader went away must not end the game, whether it is the log file or the log
  // output this thread reports to: writes report EPIPE instead.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  std::vector<std::string> batch;
  for (;;) {
    uint64_t seq;
    {
      std::unique_lock lock(mutex_);
      auto ready = [&] { return stop_ || !queue_.empty(); };
      // Kept lines are tried again after a while even when no new event comes.
      if (backlog_.empty())
        wake_.wait(lock, ready);
      else
        wake_.wait_for(lock, retryDelay_, ready);
      if (stop_ && queue_.empty()) break;  // stopping, and everything queued has been tried
      batch.swap(queue_);
      // Read under the same lock as the swap, so seq covers exactly the events taken so far; a
      // Record during the unlocked write gets a higher number.
      seq = queuedSeq_;
      writing_ = true;
    }
    WriteKept(batch);
    {
      std::lock_guard lock(mutex_);
      processedSeq_ = seq;
      writing_ = false;
    }
    done_.notify_all();
  }
  if (!backlog_.empty()) Attempt(backlog_);  // a last try on the way out
  if (!backlog_.empty()) dropped_ += backlog_.size();
}

// Leaves `lines` empty on both paths, so the writer loop can hand the same vector back to queue_
// at its next swap.
void Analytics::WriteKept(std::vector<std::string>& lines) {
  if (!backlog_.empty()) {  // older lines first
    backlog_.insert(backlog_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    lines.clear();
  } else {
    backlog_.swap(lines);
  }
  if (!backlog_.empty()) Attempt(backlog_);
}

void Analytics::Attempt(std::vector<std::string>& lines) {
  std::string error;
  // A failure midway can still have written some lines. Those leave the front at once, so the next
  // try does not send them twice.
  const size_t done = WriteBatch(lines, error);
  written_ += done;
  lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(done));
  if (error.empty()) {
    if (failing_) log::Info("Analytics: writing to '%s' works again", file_.c_str());
    failing_ = false;
    retryDelay_ = kFirstRetry;
    return;
  }
  if (!failing_)
    log::Warning("Analytics: cannot append to '%s': %s (events kept for the next try)", file_.c_str(), error.c_str());
  failing_ = true;
  retryDelay_ = std::min(retryDelay_ * 2, kLastRetry);
  // The oldest lines go first: with three lines over the limit, the first three are erased.
  if (lines.size() > kMaxBacklog) {
    const size_t drop = lines.size() - kMaxBacklog;
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(drop));
    dropped_ += drop;
  }
}

}  // namespace korrin
