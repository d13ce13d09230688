#include "options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace korrin::app {
namespace {

bool ParseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  out = v;
  return true;
}

bool ParseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  uint64_t a = 0, b = 0;
  if (!ParseUnsigned(text.substr(0, x), a) || !ParseUnsigned(text.substr(x + 1), b)) return false;
  if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    auto needValue = [&](const char* what) -> bool {
      if (hasInlineValue) return true;
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = arg + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (hasInlineValue) {
        r.error = arg + " takes no value (got '" + value + "')";
        return false;
      }
      return true;
    };

    if (arg == "--help" || arg == "-h") {
      if (!noValue()) return r;
      o.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return r;
      o.version = true;
    } else if (arg == "--headless") {
      if (!noValue()) return r;
      o.display = DisplayMode::Headless;
    } else if (arg == "--window") {
      if (!noValue()) return r;
      o.display = DisplayMode::Window;
    } else if (arg == "--fullscreen") {
      if (!noValue()) return r;
      o.fullscreen = true;
    } else if (arg == "--seconds") {
      if (!needValue("a number of seconds")) return r;
      if (!ParseDouble(value, o.seconds) || o.seconds <= 0 || o.seconds > 86400) {
        r.error = "--seconds needs a number of seconds above 0 and at most 86400, got '" + value + "'";
        return r;
      }
    } else if (arg == "--seed") {
      if (!needValue("a whole number")) return r;
      uint64_t seed = 0;
      if (!ParseUnsigned(value, seed)) {
        r.error = "--seed needs a whole number of at least 0, got '" + value + "'";
        return r;
      }
      o.seed = seed;
    } else if (arg == "--data-dir") {
      if (!needValue("a folder")) return r;
      if (value.empty()) {
        r.error = "--data-dir needs a folder, got an empty value";
        return r;
      }
      o.dataDir = value;
    } else if (arg == "--levels") {
      if (!needValue("a folder of level files")) return r;
      if (value.empty()) {
        r.error = "--levels needs a folder of level files, got an empty value";
        return r;
      }
      o.levelsDir = value;
    } else if (arg == "--screenshot") {
      if (!needValue("a PNG file path")) return r;
      if (value.empty()) {
        r.error = "--screenshot needs a PNG file path, got an empty value";
        return r;
      }
      o.screenshot = value;
    } else if (arg == "--demo") {
      if (!needValue("a demo name (core, render, packages)")) return r;
      if (value != "core" && value != "render" && value != "packages") {
        r.error = "--demo must be one of core, render, packages; got '" + value + "'";
        return r;
      }
      o.demo = value;
    } else if (arg == "--size") {
      if (!needValue("a window size such as 540x960")) return r;
      if (!ParseSize(value, o.width, o.height)) {
        r.error = "--size needs WIDTHxHEIGHT with each between 64 and 16384, got '" + value + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + args[i] + "' (see --help)";
      return r;
    }
  }
  return r;
}

std::string UsageText() {
  return "usage: korrin [options]\n"
         "  --window            open a window (default when a display is available)\n"
         "  --headless          no window: autoplay with simulated input and print what happened\n"
         "  --fullscreen        fullscreen window\n"
         "  --size WxH          window size in pixels (default 540x960)\n"
         "  --seconds N         stop after N seconds (headless default: until the autoplay ends)\n"
         "  --seed N            random seed\n"
         "  --data-dir DIR      folder for saved progress and logs (default $XDG_DATA_HOME/korrin)\n"
         "  --levels DIR        read level files from DIR instead of the built-in set\n"
         "  --screenshot FILE   write a PNG of the last frame\n"
         "  --demo NAME         run a demo scene instead of the game: core, render, packages\n"
         "  --version           print the version\n"
         "  --help              this text\n";
}

}  // namespace korrin::app
