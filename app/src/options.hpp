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
  std::string demo;              // --demo NAME: run that demo instead of the game
  // The game's own options (refused with --demo).
  std::optional<int> level;       // --level N: play on from level N (checked against the pack)
  std::string levelsDir;          // --levels DIR: the level pack to play instead of the built-in one
  bool resetProgress = false;     // --reset-progress
  bool autoplay = false;          // --autoplay: the bot plays through the pointer
  std::optional<int> play;        // --play N: levels the bot finishes before the run ends
  bool levelStats = false;        // --level-stats: tweens, listeners and resident memory on the bot's level lines
  std::optional<int64_t> frames;  // --frames N: stop after N frames
  bool mute = false;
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
constexpr int kMaxCount = 1000000;           // --level, --play
constexpr int64_t kMaxFrames = 100000000;    // --frames: about 19 days at 60 fps

// Parses `args` (without the program name) against the demos the executable has. Refuses bad
// values and options that would do nothing with the demo named (a screenshot of a demo that
// does not draw, say).
ParseResult ParseOptions(const std::vector<std::string>& args, std::span<const Demo> demos);
std::string UsageText(std::span<const Demo> demos);

// The demo --demo names (null if `demos` has no such name); without --demo, the first drawing
// demo when a window or a screenshot is wanted, else the first that only prints.
const Demo* ChooseDemo(const Options& options, bool window, std::span<const Demo> demos);

}  // namespace korrin::app
