/*
 * Keeps int values under string keys in memory and mirrors them to a text file when they change.
 * Load accepts a file whole or not at all: a header, one escaped key=number line per entry, and an
 * end line with count and checksum. Write puts the whole map into a temporary file and renames it
 * over the old one, so a reader finds either the old contents or the new. When a load fails and
 * the file stays in place, writing is turned off so that defaults cannot replace it. Global hands
 * out one shared store, made on first use.
 */
#include "korrin/core/kvstore.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "korrin/core/datetime.hpp"
#include "korrin/core/host.hpp"
#include "korrin/core/log.hpp"

namespace korrin {
namespace fs = std::filesystem;

namespace {

// A function-local static is built on first use, so the slot is ready even for code that runs
// before main.
detail::StoreFsFault& FaultSlot() {
  static detail::StoreFsFault fault;
  return fault;
}

// True (with errno set) when the test hook fails this call.
bool Faulted(detail::StoreFsCall call, const fs::path& path) {
  const detail::StoreFsFault& fault = FaultSlot();
  if (!fault) return false;
  // The hook returns 0 to let the real call go ahead, or the errno to fail with. Callers test
  // Faulted before the system call, so the errno they read afterwards belongs to whichever of the
  // two failed.
  const int err = fault(call, path);
  if (err == 0) return false;
  errno = err;
  return true;
}

// The file `file` finally names, following symbolic links; the last link may dangle (the file is
// made on the first write). `error` gets an errno for a loop or an unreadable link.
fs::path ResolveLinks(const fs::path& file, int& error) {
  error = 0;
  fs::path p = file;
  // The hop limit ends circular links, such as a to b to a, which come out as ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // A path that lstat cannot read, a missing one included, is returned as it is; opening it
    // later reports the reason.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) {
      error = ec.value();
      return p;
    }
    // A relative link counts from the folder of the link: /a/store pointing to ../b/kv becomes
    // /a/../b/kv.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  error = ELOOP;
  return p;
}

// A bare file name has an empty parent path, which cannot be opened or created as a folder, so "."
// stands in for it.
fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

std::string TemporaryPrefix(const fs::path& target) { return target.filename().string() + ".tmp-"; }

constexpr std::string_view kHeader = "korrin-kv 1";
constexpr std::string_view kFormatName = "korrin-kv";
constexpr std::string_view kEndPrefix = "end ";

using Damage = KeyValueStore::ParseFault;

// Text from a damaged file is escaped so that control characters do not reach the log. The limit
// counts bytes before escaping, so the result can be longer.
std::string Quoted(std::string_view text, size_t limit = 40) {
  std::string out = "'";
  out += KeyValueStore::EscapeKey(text.substr(0, limit));
  if (text.size() > limit) out += "...";
  out += "'";
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits an entry line at its first unescaped '=' and unescapes the key. Returns the error
// text, or nothing on success; `sawEquals` tells a line without '=' apart.
std::optional<std::string> ParseKey(std::string_view line, std::string& key, std::string_view& value,
                                    bool& sawEquals) {
  key.clear();
  sawEquals = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '=') {
      sawEquals = true;
      // Only an unescaped '=' gets here: the line a\=b=5 gives the key a=b and the value 5.
      value = line.substr(i + 1);
      return std::nullopt;
    }
    if (c != '\\') {
      key += c;
      continue;
    }
    if (i + 1 >= line.size()) return std::string("key ends in a lone '\\'");
    char e = line[++i];
    switch (e) {
      case '\\': key += '\\'; break;
      case '=': key += '='; break;
      case 'n': key += '\n'; break;
      case 'r': key += '\r'; break;
      case 'x': {
        // Both digits are checked against the line's end, a missing one counting as bad. For \x1f
        // the byte is 1 * 16 + 15 = 31.
        int hi = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        int lo = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::string("bad escape '\\x' in key (two hex digits expected)");
        key += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return "bad escape '\\" + std::string(1, e) + "' in key";
    }
  }
  // A line without '=' is no error yet: Parse decides whether it is the end line or damage.
  return std::nullopt;
}

bool ParseUint32Hex(std::string_view text, uint32_t& out) {
  // from_chars would also take fewer digits, so the length is checked first; the pointer check
  // then rejects text that is not hex to the end.
  if (text.size() != 8) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && ptr == text.data() + text.size();
}

std::string Hex8(uint32_t v) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08x", v);
  return buffer;
}

// Parses the whole file into `entries`; returns where and why it is damaged, if it is.
std::optional<Damage> Parse(std::string_view text, std::map<std::string, int, std::less<>>& entries) {
  if (text.empty()) return Damage{1, "empty file (expected the header '" + std::string(kHeader) + "')"};
  size_t pos = 0;
  int lineNo = 0;
  std::string key;
  while (pos < text.size()) {
    ++lineNo;
    const size_t lineStart = pos;
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      // The last line needs its line end as well. Without this rule, score=125 cut to score=12
      // would look like a valid entry.
      return Damage{lineNo, "line has no line end (file truncated?)"};
    }
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;

    if (lineNo == 1) {
      if (line == kHeader) continue;
      // The right name with another version gets its own message, but it is still returned as
      // damage, so Load moves such a file aside too.
      if (line.substr(0, kFormatName.size() + 1) == std::string(kFormatName) + " ") {
        return Damage{1, "unsupported format version " + Quoted(line.substr(kFormatName.size() + 1)) +
                             " (this build reads version 1)"};
      }
      return Damage{1, "bad header " + Quoted(line) + " (expected '" + std::string(kHeader) + "')"};
    }

    std::string_view value;
    bool sawEquals = false;
    if (auto err = ParseKey(line, key, value, sawEquals)) return Damage{lineNo, *err};
    // An entry always has an unescaped '=', so a stored key that begins with "end " cannot be
    // mistaken for the end line.
    if (!sawEquals) {
      if (line.substr(0, kEndPrefix.size()) != kEndPrefix) {
        return Damage{lineNo, "bad line " + Quoted(line) + ": no '=' after the key"};
      }
      // End line: "end <count> <crc32>".
      std::string_view rest = line.substr(kEndPrefix.size());
      size_t space = rest.find(' ');
      std::string_view countText = rest.substr(0, space);
      // Without a space the sum text is empty, which ParseUint32Hex rejects below.
      std::string_view sumText = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
      size_t count = 0;
      auto [cptr, cec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
      uint32_t sum = 0;
      if (countText.empty() || cec != std::errc() || cptr != countText.data() + countText.size() ||
          !ParseUint32Hex(sumText, sum)) {
        return Damage{lineNo, "bad end line " + Quoted(line) + " (expected 'end <count> <8 hex digits>')"};
      }
      if (count != entries.size()) {
        return Damage{lineNo, "end line counts " + std::to_string(count) + " entries but the file holds " +
                                  std::to_string(entries.size())};
      }
      // Covers every byte before the end line, header included: the same span that Serialize sums
      // before it adds that line.
      const uint32_t actual = KeyValueStore::Crc32(text.substr(0, lineStart));
      if (actual != sum) {
        return Damage{lineNo, "checksum mismatch (end line says " + Hex8(sum) + ", contents give " + Hex8(actual) + ")"};
      }
      if (pos != text.size()) return Damage{lineNo + 1, "data after the end line"};
      return std::nullopt;
    }

    int number = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a decimal int. from_chars takes no leading space or plus sign, and
    // for 12x it stops before the x, which the pointer check catches.
    if (value.empty() || ec != std::errc() || ptr != value.data() + value.size()) {
      const char* why = ec == std::errc::result_out_of_range ? " (outside the 32-bit range)" : "";
      return Damage{lineNo, "bad number " + Quoted(value) + " for key " + Quoted(key) + why};
    }
    // Serialize writes from a map and cannot repeat a key, so a duplicate means that the file was
    // damaged or edited.
    if (!entries.emplace(key, number).second) return Damage{lineNo, "duplicate key " + Quoted(key)};
  }
  return Damage{lineNo + 1, "missing end line (file truncated?)"};
}

}  // namespace

std::optional<KeyValueStore::ParseFault> KeyValueStore::ParseText(std::string_view text,
                                                                  std::map<std::string, int, std::less<>>& entries) {
  // After a fault, entries may hold the lines read before it, so a caller must use them only when
  // nothing is returned.
  entries.clear();
  return Parse(text, entries);
}

namespace {

std::string CompactUtcStamp() {
  DateTime t = DateTime::UtcNow();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

bool PathTaken(const fs::path& p) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as taken. So does any error other than
  // ENOENT, since the name is then not known to be free.
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may take only part of the data, so the loop goes on with the rest, and it tries again
    // after a signal.
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The folder can be chosen before the store exists; Global reads it when it makes the store.
struct GlobalSlot {
  std::optional<fs::path> folder;
  std::unique_ptr<KeyValueStore> store;
};
GlobalSlot& Globals() {
  static GlobalSlot slot;
  return slot;
}

}  // namespace

namespace detail {
// Returns the previous hook so that a test can put it back.
StoreFsFault SetStoreFsFault(StoreFsFault fault) {
  StoreFsFault old = std::move(FaultSlot());
  FaultSlot() = std::move(fault);
  return old;
}
}  // namespace detail

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) { Load(); }

void KeyValueStore::Open(fs::path file) {
  file_ = std::move(file);
  Load();
}

// Resets all state first, because Open may reuse a store whose earlier load failed. Three results
// are possible: entries from a good file, an empty store that may write, or an empty store that
// refuses to write.
void KeyValueStore::Load() {
  entries_.clear();
  damagedCopy_.clear();
  writable_ = true;
  inSync_ = true;
  refusalLogged_ = false;

  int linkError = 0;
  const fs::path target = ResolveLinks(file_, linkError);
  // Looks beside the link's target, since that is where Write puts its temporary files.
  RemoveStaleTemporaries(target);
  int fd = Faulted(detail::StoreFsCall::OpenRead, target) ? -1 : ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file (or a parent that is not a folder, so no file can be there): defaults.
    if (errno == ENOENT || errno == ENOTDIR) return;
    // errno is copied before the logging call, which could change it.
    const int err = errno;
    log::Error("KeyValueStore: cannot read %s: %s; using defaults and not writing, so the file is not lost",
               file_.c_str(), std::strerror(err));
    // The file may still hold good data, so writing stays off until another Open. The log line
    // above has already told the user, hence refusalLogged_.
    writable_ = false;
    inSync_ = false;
    refusalLogged_ = true;
    return;
  }
  std::string text;
  std::array<char, 4096> buffer;
  int readErr = 0;
  for (;;) {
    ssize_t n = Faulted(detail::StoreFsCall::Read, target) ? -1 : ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      readErr = errno;
      break;
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  if (readErr != 0) {
    log::Error("KeyValueStore: cannot read %s: %s; using defaults and not writing, so the file is not lost",
               file_.c_str(), std::strerror(readErr));
    writable_ = false;
    inSync_ = false;
    refusalLogged_ = true;
    return;
  }

  // Parsed into a local map, so entries read before a fault never reach the store.
  std::map<std::string, int, std::less<>> parsed;
  std::optional<Damage> damage = ParseText(text, parsed);
  if (!damage) {
    entries_ = std::move(parsed);
    return;
  }

  // Keep the damaged file aside under a name nothing else uses (a link's target is moved, so the
  // link keeps leading to where the store belongs).
  const std::string base = target.string() + ".damaged-" + CompactUtcStamp();
  fs::path aside = base;
  // Tries the plain name, then -2, -3 and so on up to -999. The loop can end with the name still
  // taken, so it is checked again before the rename, which would replace an existing file.
  for (int n = 2; PathTaken(aside) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
  if (!PathTaken(aside) && !Faulted(detail::StoreFsCall::Rename, target) &&
      ::rename(target.c_str(), aside.c_str()) == 0) {
    // With the damaged file out of the way, the store stays writable and the next change creates a
    // new file.
    damagedCopy_ = aside;
    host::PersistData();
    log::Warning("KeyValueStore: %s line %d: %s; using defaults, the damaged file is kept as %s", file_.c_str(),
                 damage->line, damage->what.c_str(), aside.filename().c_str());
    return;
  }
  const int err = errno;
  writable_ = false;
  inSync_ = false;
  refusalLogged_ = true;
  log::Error(
      "KeyValueStore: %s line %d: %s; using defaults, and the damaged file could not be moved aside to %s (%s), "
      "so the store will not write to it",
      file_.c_str(), damage->line, damage->what.c_str(), aside.filename().c_str(),
      PathTaken(aside) ? "name taken" : std::strerror(err));
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? defaultValue : it->second;
}

bool KeyValueStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

// An unchanged value skips the write only while memory and file agree. After a failed save,
// setting the same value tries to save again.
void KeyValueStore::SetInt(std::string_view key, int value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), value);
  } else if (it->second == value && inSync_) {
    return;
  } else {
    it->second = value;
  }
  // Cleared before Write, which sets it again only on success, so a failed save is remembered.
  inSync_ = false;
  Write("set");
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  // A missing key still leads to a write when an earlier save failed.
  if (it == entries_.end() && inSync_) return;
  if (it != entries_.end()) entries_.erase(it);
  inSync_ = false;
  Write("delete");
}

void KeyValueStore::DeleteAll() {
  if (entries_.empty() && inSync_) return;
  entries_.clear();
  inSync_ = false;
  Write("delete all");
}

// Visits the keys in sorted order. The callback must not add or delete keys in this store, since
// erasing the current entry would break the loop.
void KeyValueStore::ForEach(const std::function<void(std::string_view, int)>& fn) const {
  for (const auto& [key, value] : entries_) fn(key, value);
}

// Writes even when nothing has changed, which makes it a way to retry after a failure.
bool KeyValueStore::Save() { return Write("save"); }

std::string KeyValueStore::Serialize() const {
  std::string out;
  out.reserve(32 + entries_.size() * 24);
  out += kHeader;
  out += '\n';
  char number[16];
  // The map's sorted order makes equal contents give equal bytes. One entry comes out as the
  // header, a line such as score=7, and an end line that starts with "end 1".
  for (const auto& [key, value] : entries_) {
    out += EscapeKey(key);
    out += '=';
    auto [ptr, ec] = std::to_chars(number, number + sizeof number, value);
    (void)ec;
    out.append(number, ptr);
    out += '\n';
  }
  // Taken before any of the end line is added, which is the span Parse checks.
  const uint32_t sum = Crc32(out);
  out += kEndPrefix;
  out += std::to_string(entries_.size());
  out += ' ';
  out += Hex8(sum);
  out += '\n';
  return out;
}

// Returns false on each failure and leaves inSync_ as it was. The values stay in memory, so a
// later call can try again.
bool KeyValueStore::Write(const char* why) {
  if (!writable_) {
    if (!refusalLogged_) {
      log::Error("KeyValueStore: not writing %s (%s): the store refused to write after a failed load", file_.c_str(),
                 why);
      refusalLogged_ = true;
    }
    return false;
  }
  int linkError = 0;
  // Resolved anew for each save. Renaming over the link itself would replace the link with a plain
  // file.
  const fs::path target = ResolveLinks(file_, linkError);
  if (linkError != 0) {
    log::Error("KeyValueStore: cannot save %s (%s): cannot follow the link: %s", file_.c_str(), why,
               std::strerror(linkError));
    return false;
  }
  const fs::path folder = FolderOf(target);
  std::error_code ec;
  if (Faulted(detail::StoreFsCall::MakeFolder, folder)) ec.assign(errno, std::generic_category());
  else fs::create_directories(folder, ec);
  if (ec) {
    log::Error("KeyValueStore: cannot save %s (%s): cannot create folder %s: %s", file_.c_str(), why, folder.c_str(),
               ec.message().c_str());
    return false;
  }

  const std::string data = Serialize();
  // The temporary file sits in the target's folder because rename works only within one file
  // system. The process id keeps two processes from writing the same one, and lets
  // RemoveStaleTemporaries tell whose it is.
  const fs::path temp = FolderOf(target) / (TemporaryPrefix(target) + std::to_string(::getpid()));
  const char* step = "create the temporary file";
  int err = 0;
  int fd = Faulted(detail::StoreFsCall::CreateTemp, temp)
               ? -1
               : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = errno;
  } else {
    // The data must be flushed before the rename; otherwise a crash could leave the store's name
    // on a file with missing contents. err and step record the first failure for the log line
    // below.
    if (Faulted(detail::StoreFsCall::Write, temp) || !WriteAll(fd, data)) {
      err = errno;
      step = "write the temporary file";
    } else if (Faulted(detail::StoreFsCall::Sync, temp) || ::fsync(fd) != 0) {
      err = errno;
      step = "flush the temporary file";
    }
    // Closing can report a late write error, so it counts as a failure too, but it must not hide
    // an earlier one.
    if (::close(fd) != 0 && err == 0) {
      err = errno;
      step = "close the temporary file";
    }
    if (err == 0 && (Faulted(detail::StoreFsCall::Rename, temp) || ::rename(temp.c_str(), target.c_str()) != 0)) {
      err = errno;
      step = "rename the temporary file over the store";
    }
    // After a failure only the temporary file is removed; the old store has not been touched.
    if (err != 0) ::unlink(temp.c_str());
  }
  if (err != 0) {
    log::Error("KeyValueStore: cannot save %s (%s): cannot %s %s: %s", file_.c_str(), why, step, temp.c_str(),
               std::strerror(err));
    return false;
  }

  // The rename is durable only once the folder entry is on disk.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    // The new contents are already in place, so a failure here only warns. EINVAL is passed over
    // because some file systems do not support fsync on a folder.
    if ((Faulted(detail::StoreFsCall::Sync, folder) || ::fsync(dirFd) != 0) && errno != EINVAL) {
      log::Warning("KeyValueStore: saved %s but could not flush folder %s: %s", file_.c_str(), folder.c_str(),
                   std::strerror(errno));
    }
    ::close(dirFd);
  }
  inSync_ = true;
  host::PersistData();  // the web page's storage
  return true;
}

// Deletes temporary files whose process is gone. The kill call with signal 0 sends nothing and
// only tests whether the process exists; EPERM means that it does, under another user.
void KeyValueStore::RemoveStaleTemporaries(const fs::path& target) const {
  const std::string prefix = TemporaryPrefix(target);
  std::error_code ec;
  // The error-code overloads keep this from throwing: a missing or unreadable folder just ends the
  // loop.
  for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A name must be longer than the prefix, which also makes digits[0] below a valid read.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // Exactly the names Write makes: the prefix and a process id in plain digits.
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    int pid = 0;
    auto [ptr, perr] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Rejects names Write cannot make, such as 12a, 012 or -5.
    if (perr != std::errc() || ptr != digits.data() + digits.size() || digits[0] == '0' || pid <= 0) continue;
    std::error_code sec;
    // symlink_status looks at the entry itself, so a link with a matching name is left alone.
    if (it->symlink_status(sec).type() != fs::file_type::regular) continue;
    // Another process of that id may be saving right now; ours is not (we are opening).
    if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM)) continue;
    if (::unlink(it->path().c_str()) == 0)
      log::Info("KeyValueStore: removed %s, left by an interrupted save of %s", it->path().c_str(), file_.c_str());
  }
}

// Escapes line ends and '=' so that Parse can split the file into lines and each line at its first
// bare '='. The key a=b is written as a\=b. ParseKey must understand every escape produced here.
std::string KeyValueStore::EscapeKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '=': out += "\\="; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // The unsigned copy keeps bytes from 0x80 up from looking negative, so UTF-8 text passes
        // through unchanged. Byte 0x1f becomes \x1f.
        if (u < 0x20 || u == 0x7f) {
          out += "\\x";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Table-driven CRC-32, one byte per step, with the table built on the first call. Inverting on
// entry undoes the final inversion of an earlier call, so passing the sum of one piece as crc
// continues it over the next: Crc32(b, Crc32(a)) equals the sum of a followed by b.
uint32_t KeyValueStore::Crc32(std::string_view bytes, uint32_t crc) {
  static const auto kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (char ch : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(ch)) & 0xff] ^ (crc >> 8);
  return ~crc;
}

fs::path KeyValueStore::DefaultFolder() {
  // Only an absolute path is accepted; a relative one would make the store depend on the working
  // folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "korrin";
  }
  fs::path home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    home = h;
  } else {
    struct passwd pw;
    struct passwd* result = nullptr;
    std::array<char, 4096> buffer;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
      // pw_dir points into the local buffer, so it is copied into home before the buffer goes out
      // of scope.
      home = result->pw_dir;
    }
  }
  // Without any home folder, fall back to the working folder.
  return home / ".local" / "share" / "korrin";
}

// Makes and loads the store on the first call, in the chosen folder or else the default one.
KeyValueStore& KeyValueStore::Global() {
  GlobalSlot& g = Globals();
  if (!g.store) {
    const fs::path folder = g.folder ? *g.folder : DefaultFolder();
    g.store = std::make_unique<KeyValueStore>(folder / kGlobalFileName);
  }
  return *g.store;
}

void KeyValueStore::SetGlobalFolder(fs::path folder) {
  GlobalSlot& g = Globals();
  g.folder = std::move(folder);
  // Reopens the same object instead of making a new one, so references handed out by Global stay
  // valid, though they now show the new folder's values.
  if (g.store) g.store->Open(*g.folder / kGlobalFileName);
}

}  // namespace korrin
