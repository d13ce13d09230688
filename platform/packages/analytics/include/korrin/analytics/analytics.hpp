#pragma once
// The publisher's analytics: game events appended as JSON lines to a local file.
//
// Each event is one line of <data folder>/analytics.jsonl, the data folder being the settings'
// folder (the global store's for the game's log), else KeyValueStore::DefaultFolder():
//
//   {"time":"2024-05-01T12:34:56.789Z","session":"3f9c...e1","event":"game_started","score":null}
//   {"time":"2024-05-01T12:36:10.002Z","session":"3f9c...e1","event":"game_finished","score":1200}
//
// - time: wall-clock UTC, ISO 8601 with milliseconds;
// - session: 32 lower-case hex digits, new for every Analytics object (one per run of the game);
// - event: the event name, JSON-escaped;
// - score: a number (shortest form that reads back as the same float) or null.
//
// Nothing here blocks the frame or uses the network: recording formats the line and queues it;
// a writer thread (started by the first event, so a disabled log never starts one) appends
// queued lines in batches. Where there are no threads (the web page, whose file system never
// blocks) the line is appended at once, and kept lines are tried again with the next event. A batch that cannot be written is logged once, with the file and the
// reason, and kept (up to kMaxBacklog lines; older ones are dropped and counted) for the next
// attempt: with the next event, or after a wait that doubles from kFirstRetry to kLastRetry.
// Lines that went whole are never written again; a pipe whose reader left gets the rest when a
// reader comes back, and never stops the program with SIGPIPE. Neither opening a pipe nobody
// reads nor a reader that stops reading blocks the writer for long (kStallMs). The destructor
// writes what is queued before it returns, and drops (counting them) what still cannot go.
//
// Switched off by the settings (`enabled`), by SetEnabled, or for the game's global log by the
// integer "AnalyticsEnabled" = 0 in the key-value store.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korrin {

class KeyValueStore;

struct AnalyticsSettings {
  bool enabled = true;
  std::filesystem::path folder;  // empty: KeyValueStore::DefaultFolder()
  std::string fileName = "analytics.jsonl";
  // Lines go through a writer thread; without one (the web page's default: it has one thread, and
  // a file system that never blocks) each is appended as it is recorded.
  bool writerThread = DefaultWriterThread();

  static bool DefaultWriterThread();

  static constexpr const char* kEnabledKey = "AnalyticsEnabled";
  // Default settings in the store's folder, switched off when the store holds kEnabledKey = 0.
  static AnalyticsSettings FromStore(const KeyValueStore& store);
};

class Analytics {
 public:
  static constexpr size_t kMaxBacklog = 1000;
  static constexpr std::chrono::milliseconds kFirstRetry{50};
  static constexpr std::chrono::milliseconds kLastRetry{2000};
  static constexpr int kStallMs = 1000;
  static constexpr const char* kGameStarted = "game_started";
  static constexpr const char* kGameFinished = "game_finished";

  explicit Analytics(AnalyticsSettings settings = {});
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // A level started.
  void GameStarted() { Record(kGameStarted); }
  // A level was won with this score.
  void GameFinished(float score) { Record(kGameFinished, score); }
  // Any other event; does nothing while switched off.
  void Record(std::string_view event, std::optional<float> score = std::nullopt);

  // Waits until every event recorded so far has been written (or has failed to be) and no retry
  // is under way. For tests and shut-down; the game never needs it.
  void Flush();

  bool enabled() const { return enabled_.load(); }
  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  const std::filesystem::path& file() const { return file_; }
  const std::string& sessionId() const { return session_; }
  bool writerStarted() const { return writer_.joinable(); }
  uint64_t linesWritten() const { return written_.load(); }
  uint64_t linesDropped() const { return dropped_.load(); }

  // The game's log: settings from KeyValueStore::Global(), created on first use.
  static Analytics& Global();

  // The JSON line for one event (without the line end), as the writer appends it.
  static std::string FormatLine(std::string_view isoTime, std::string_view session, std::string_view event,
                                std::optional<float> score);
  // UTC now as "YYYY-MM-DDTHH:MM:SS.mmmZ".
  static std::string NowIso8601();

 private:
  void WriterLoop();
  // Appends the kept lines, then `lines` after them; what does not go stays kept.
  void WriteKept(std::vector<std::string>& lines);
  // Tries to write the lines from the front, drops the oldest beyond kMaxBacklog on failure.
  void Attempt(std::vector<std::string>& lines);
  // Writes the lines from the front; returns how many went, with `error` set when not all did.
  size_t WriteBatch(const std::vector<std::string>& lines, std::string& error);

  std::filesystem::path file_;
  std::string session_;
  std::atomic<bool> enabled_;
  bool writerThread_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::string> queue_;
  uint64_t queuedSeq_ = 0;     // events queued so far
  uint64_t processedSeq_ = 0;  // events the writer has dealt with
  bool writing_ = false;       // the writer is trying a batch (new events or a retry)
  bool stop_ = false;
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> dropped_{0};
  // The writer's own: lines that failed, kept for the next try.
  std::vector<std::string> backlog_;
  bool failing_ = false;
  std::chrono::milliseconds retryDelay_ = kFirstRetry;
  std::thread writer_;
};

}  // namespace korrin
