#include "korrin/analytics/analytics.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

namespace {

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
      enabled_(settings.enabled) {}

Analytics::~Analytics() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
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
    auto r = std::to_chars(buf, buf + sizeof buf, *score);  // shortest form that reads back the same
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
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  wake_.notify_one();
}

void Analytics::Flush() {
  std::unique_lock lock(mutex_);
  const uint64_t target = queuedSeq_;
  done_.wait(lock, [&] { return processedSeq_ >= target || !writer_.joinable(); });
}

bool Analytics::WriteBatch(const std::vector<std::string>& lines, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    error = "cannot create the folder: " + ec.message();
    return false;
  }
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const std::string& l : lines) {
    if (std::fwrite(l.data(), 1, l.size(), f) != l.size() || std::fputc('\n', f) == EOF) {
      ok = false;
      break;
    }
  }
  if (std::fflush(f) != 0) ok = false;
  if (!ok) error = std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  return ok;
}

void Analytics::WriterLoop() {
  std::vector<std::string> batch, backlog;
  bool failing = false;
  auto attempt = [&](std::vector<std::string>& lines) {
    std::string error;
    if (WriteBatch(lines, error)) {
      written_ += lines.size();
      if (failing) log::Info("Analytics: writing to '%s' works again", file_.c_str());
      failing = false;
      lines.clear();
      return;
    }
    if (!failing) log::Warning("Analytics: cannot append to '%s': %s (events kept for the next try)", file_.c_str(),
                               error.c_str());
    failing = true;
    if (lines.size() > kMaxBacklog) {
      const size_t drop = lines.size() - kMaxBacklog;
      lines.erase(lines.begin(), lines.begin() + drop);
      dropped_ += drop;
    }
  };
  for (;;) {
    uint64_t seq;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, and everything is written
      batch.swap(queue_);
      seq = queuedSeq_;
    }
    if (!backlog.empty()) {  // older lines first
      backlog.insert(backlog.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
      batch.clear();
    } else {
      backlog.swap(batch);
    }
    attempt(backlog);
    {
      std::lock_guard lock(mutex_);
      processedSeq_ = seq;
    }
    done_.notify_all();
  }
  if (!backlog.empty()) attempt(backlog);  // a last try on the way out
  if (!backlog.empty()) dropped_ += backlog.size();
}

}  // namespace korrin
