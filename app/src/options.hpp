#pragma once
// Command line of the korrin executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korrin::app {

enum class DisplayMode { Auto, Window, Headless };

struct Options {
  DisplayMode display = DisplayMode::Auto;
  bool fullscreen = false;
  double seconds = -1;           // headless run length; -1: the mode's default
  std::optional<uint64_t> seed;  // random seed; default: from the clock (fixed in headless autoplay)
  std::string dataDir;           // overrides the user data folder
  std::string levelsDir;         // overrides the built-in level files
  std::string screenshot;        // write a PNG of the last frame here
  std::string demo;              // "render", "packages", ...
  int width = 540, height = 960;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace korrin::app
