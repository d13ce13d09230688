// The level file reader. Every text either gives a level or is refused with faults that name the
// source, a line that exists and a one-line message; any exception escaping is a fault. An
// accepted level must be one the playfield builder takes (its cells inside the grid and apart,
// positive health and speeds, cells no narrower than blocks) and must read, through the JSON
// library's own document parser, as the same name and the same cells.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "game/levels/LevelFile.hpp"

namespace {

constexpr const char* kSource = "levels/07.json";

void Buildable(const PlayfieldDesc& d) {
  if (d.columns < 1 || d.rows < 1 || !(d.cellPitch >= d.blockSize)) __builtin_trap();
  std::set<std::pair<int, int>> used;
  auto take = [&](int c, int r) {
    if (c < 0 || c >= d.columns || r < 0 || r >= d.rows || !used.emplace(c, r).second) __builtin_trap();
  };
  for (const PlayfieldBlock& b : d.blocks) {
    take(b.column, b.row);
    if (!(b.health >= 1) || !(b.firePower >= 1)) __builtin_trap();
  }
  for (const PlayfieldCell& o : d.obstacles) take(o.column, o.row);
  if (d.tank) {
    take(d.tank->column, d.tank->row);
    if (!(d.tank->health >= 1)) __builtin_trap();
  }
  if (d.blocks.empty() && !d.tank) __builtin_trap();
  if (d.playerColumn >= d.columns || d.playerColumn < -1 || !(d.playerHealth >= 1)) __builtin_trap();
  for (float v : {d.initSpeedRange.x, d.initSpeedRange.y, d.initSpeedTime, d.accerateSpeedRange.x, d.accerateSpeedRange.y,
                  d.accerateSpeedTime, d.aimRange})
    if (!(v > 0)) __builtin_trap();
  if (d.colours.blockRamp.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LevelParseResult r = ParseLevelText(text, kSource);
  if (r.ok() == !r.errors.empty() || r.level.has_value() == !r.errors.empty()) __builtin_trap();
  if (!r.ok()) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const LevelError& e : r.errors) {
      if (e.file != kSource || e.line < 0 || static_cast<size_t>(e.line) > lines) __builtin_trap();
      if (e.message.empty() || e.message.find('\n') != std::string::npos) __builtin_trap();
    }
    if (r.errors.size() > kMaxLevelErrorsPerFile + 1) __builtin_trap();
    return 0;
  }

  const LevelDesc& level = *r.level;
  if (level.file != kSource || level.name.empty() || level.nameLine < 1) __builtin_trap();
  Buildable(level.field);
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) __builtin_trap();
  if (doc.at("name").get<std::string>() != level.name) __builtin_trap();
  // Every cell that is not "." is a block or an obstacle of the level.
  size_t cells = 0;
  for (const auto& row : doc.at("grid")) {
    std::istringstream in(row.get<std::string>());
    for (std::string cell; in >> cell;) cells += cell != ".";
  }
  if (cells != level.field.blocks.size() + level.field.obstacles.size()) __builtin_trap();
  return 0;
}
