#pragma once
// Level files: one JSON document per level, read into the playfield description the level scene
// is built from. The format is described in docs/levels.md.
//
// Every fault is reported with the file, the line and the field ("levels/07.json:12: row 3 has 8
// cells, the playfield has 7"); a pack with any fault is refused whole, so what "LevelProgress"
// counts never shifts under the player.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Playfield.hpp"

inline constexpr int kLevelFormatVersion = 1;
inline constexpr std::size_t kMaxLevelFileBytes = std::size_t{1} << 20;
// A file with more faults lists this many and then how many more there are.
inline constexpr std::size_t kMaxLevelErrorsPerFile = 50;

struct LevelDesc {
  std::string name;  // unique within a pack; also the level scene's name
  std::string file;  // where it was read from, as errors name it
  int nameLine = 0;  // the line of "name", for the pack's messages about it
  PlayfieldDesc field;
};

struct LevelError {
  std::string file;
  int line = 0;  // 1-based; 0 when the fault is the file's as a whole
  std::string message;
  // "file:line: message", or "file: message" without a line.
  std::string ToString() const;
};

struct LevelParseResult {
  std::optional<LevelDesc> level;  // set only when `errors` is empty
  std::vector<LevelError> errors;
  bool ok() const { return errors.empty() && level.has_value(); }
};

// Parses and validates one level file's text (UTF-8, at most kMaxLevelFileBytes). `fileName` is used
// in the messages only. A level that parses always builds: every value BuildPlayfield refuses is
// refused here first, with its line.
LevelParseResult ParseLevelText(std::string_view text, std::string_view fileName);

struct LevelPack {
  std::string source;  // the folder, or "built-in"
  std::vector<LevelDesc> levels;  // in play order
  std::vector<LevelError> errors;  // every fault of every file, in file order
  bool ok() const { return errors.empty() && !levels.empty(); }
};

// One level file's text, already read, and the name messages give it.
struct LevelText {
  std::string file;
  std::string_view text;
};

// Parses the texts in the order given into one pack and checks that their names are unique; with
// any fault the pack holds no levels. LoadLevelPack and the built-in pack go through it.
LevelPack ParseLevelPack(std::string source, const std::vector<LevelText>& files);

// Reads every "*.json" in `folder` in file-name order. Refuses files over kMaxLevelFileBytes,
// text that is not UTF-8, symbolic links that lead out of the folder, duplicate names and an
// empty folder.
LevelPack LoadLevelPack(const std::filesystem::path& folder);
// The pack compiled into the game (the files of game/levels/), parsed at the first call; its
// files are named "levels/01.json" and so on.
const LevelPack& BuiltInLevelPack();

// One "file:line: message" line per error, each ending in a line break, for printing.
std::string LevelErrorsText(const std::vector<LevelError>& errors);
