#pragma once
// Persistent store of integer values under string keys, one text file per store.
//
// Every change is written through to disk at once and atomically: the whole store goes to a
// temporary file in the same folder ("<name>.tmp-<pid>"), which is fsynced and renamed over the
// old file, and then the folder is fsynced. A crash leaves either the old or the new file, never
// a mix; the temporary file a killed save leaves behind is removed when the store is next opened
// (only files of that pattern in that folder whose process is gone).
//
// When the file is a symbolic link, the store reads and writes its final target: the temporary
// file goes next to the target and is renamed over it, so the link stays as it is.
//
// File format (UTF-8 text, '\n' line ends):
//
//   korrin-kv 1
//   Level Idx Pref=3
//   LevelProgress=7
//   end 2 4be300dd
//
// - Line 1 is the header: the format name and its version.
// - One line per entry, sorted by key: the escaped key, '=', the value in decimal (optional
//   '-', no '+', no spaces, 32-bit signed range). In keys, '\' is written "\\", '=' "\=",
//   a newline "\n", a carriage return "\r" and other bytes below 0x20 or 0x7f "\xHH"; every
//   other byte (spaces included) is written as is. The first unescaped '=' ends the key.
// - The last line is "end <entry count> <checksum>", the checksum being the CRC-32 (IEEE,
//   as in zlib) of every byte before the end line, in 8 lower-case hex digits.
// Nothing may follow the end line. A file that breaks any of these rules, or repeats a key,
// is damaged: the store starts with defaults, logs one warning naming the file, the line and
// the fault, and renames the file to "<name>.damaged-<UTC YYYYMMDDTHHMMSSZ>" (with "-2",
// "-3"... if that name is taken, next to the link's target for a link) so that nothing is lost.
// If that rename fails the store logs an error and refuses to write, so the damaged file is never
// overwritten.
//
// Not thread-safe: the engine uses it from the main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korrin {

namespace detail {
// The file-system calls of the store, for tests to make them fail where permissions cannot (as
// root, say). The hook is asked before each call with the path it acts on; a non-zero errno
// fails the call with that error.
enum class StoreFsCall { MakeFolder, OpenRead, Read, CreateTemp, Write, Sync, Rename };
using StoreFsFault = std::function<int(StoreFsCall call, const std::filesystem::path& path)>;
// Installs `fault` (empty: none) and returns the one it replaces.
StoreFsFault SetStoreFsFault(StoreFsFault fault);
}  // namespace detail

class KeyValueStore {
 public:
  // Loads `file` if it exists. The folder is created on the first write, not here.
  explicit KeyValueStore(std::filesystem::path file);
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  // Sets the value and writes the store through to disk. A failed write is logged with the
  // path and the reason; the value stays in memory.
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  // Removes the key (if present) and writes through.
  void DeleteKey(std::string_view key);
  // Removes every key and writes through.
  void DeleteAll();

  const std::filesystem::path& file() const { return file_; }
  size_t size() const { return entries_.size(); }
  // Calls fn(key, value) for every entry in key order.
  void ForEach(const std::function<void(std::string_view key, int value)>& fn) const;

  // Writes the current contents now; true on success. Writes are already made on every
  // change, so this is for retrying after a failure.
  bool Save();
  // False once the store has refused to write (its file could not be read, or a damaged
  // file could not be moved aside).
  bool writable() const { return writable_; }
  // Where the damaged file was moved on load; empty when nothing was damaged.
  const std::filesystem::path& damagedCopy() const { return damagedCopy_; }

  // Drops the contents and loads `file` instead (the rules of the constructor apply).
  void Open(std::filesystem::path file);

  // $XDG_DATA_HOME/korrin/ when XDG_DATA_HOME is set and absolute, else
  // $HOME/.local/share/korrin/ (HOME from the password database when unset).
  static std::filesystem::path DefaultFolder();
  static constexpr const char* kGlobalFileName = "store.kv";

  // The game's store: <folder>/store.kv, with the folder from SetGlobalFolder, else
  // DefaultFolder(). Opened on first use; the reference stays valid for the whole run.
  static KeyValueStore& Global();
  // Points the global store at another folder; re-opens it at once if it is already open.
  static void SetGlobalFolder(std::filesystem::path folder);

  // Reads the file format from `text` into `entries` (cleared first), as loading a file does but
  // without touching the disk. Returns nothing for a sound file, else where and why it is damaged.
  struct ParseFault {
    int line = 0;
    std::string what;
  };
  static std::optional<ParseFault> ParseText(std::string_view text, std::map<std::string, int, std::less<>>& entries);

  // The escaping and checksum of the file format, exposed for tests and tools.
  static std::string EscapeKey(std::string_view key);
  static uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

 private:
  void Load();
  bool Write(const char* why);
  void RemoveStaleTemporaries(const std::filesystem::path& target) const;
  std::string Serialize() const;

  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> entries_;
  std::filesystem::path damagedCopy_;
  bool writable_ = true;
  // The file on disk holds exactly entries_ (so an unchanged set needs no write).
  bool inSync_ = true;
  bool refusalLogged_ = false;
};

}  // namespace korrin
