#pragma once
// Command line of the korrin executable.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korrin {
class Engine;
}

namespace korrin::app {

enum class DisplayMode { Auto, Window, Headless };

struct Options;

// A scene --demo can name. `draws` says whether it renders (a window or an offscreen frame) or
// only prints; `run` returns the exit status.
struct Demo {
  const char* name;
  bool draws;
  int (*run)(Engine& engine, const Options& options, bool window);
};

struct Options {
  DisplayMode display = DisplayMode::Auto;
  bool fullscreen = false;
  bool sizeGiven = false;
  double seconds = -1;           // run length; -1: the mode's default
  std::optional<uint64_t> seed;  // random seed; default: a fixed one, so headless runs repeat
  std::string dataDir;           // overrides the user data folder
  std::string screenshot;        // write a PNG of the last frame here
  std::string demo;              // --demo; empty: chosen by ChooseDemo
  int width = 540, height = 960;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

constexpr int kMaxWindowSide = 8192;

// Parses `args` (without the program name) against the demos the executable has. Refuses bad
// values and options that would do nothing with the demo named (a screenshot of a demo that
// does not draw, say).
ParseResult ParseOptions(const std::vector<std::string>& args, std::span<const Demo> demos);
std::string UsageText(std::span<const Demo> demos);

// The demo to run: the one named (null if `demos` has no such name), else the first drawing demo when a window or a screenshot is
// wanted, else the first that only prints.
const Demo* ChooseDemo(const Options& options, bool window, std::span<const Demo> demos);

}  // namespace korrin::app
