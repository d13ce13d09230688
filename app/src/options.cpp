/*
 * Turns the command line into an `Options` struct, picks the demo to run and writes the help text.
 * Arguments are read left to right in one pass; an option checks its own value as it is met, and
 * the first bad one ends the parse with a message in the result. Rules that span several options
 * wait until the loop is over, so the order of the options does not matter to them. The demo table
 * comes from the caller and feeds the name check, the messages, the default choice and the usage
 * text.
 */
#include "options.hpp"

#include <charconv>
#include <system_error>

#include "korrin/core/chars.hpp"

namespace korrin::app {
namespace {

// Empty text is refused, so callers need no test of their own for a missing number.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Plain decimal notation only ("2", "2.5", ".5"): no sign, spaces, exponent, hex or words, so a
// typo is never read as some other number.
bool ParseDecimal(std::string_view text, double& out) {
  const size_t dot = text.find('.');
  // Without a dot, `dot` is npos and substr takes the whole text: "2" gives whole "2" and no
  // fraction.
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (!whole.empty() && !AllDigits(whole)) return false;
  // A dot needs digits after it: "2." fails here, while ".5" passes with its whole part empty.
  if (dot != std::string_view::npos && !AllDigits(fraction)) return false;
  const auto [end, ec] = korrin::FromChars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
  return ec == std::errc{} && end == text.data() + text.size();
}

bool ParseUnsigned(std::string_view text, uint64_t& out) {
  if (!AllDigits(text)) return false;
  // Digits alone can still be too large: 18446744073709551616, one above the uint64_t maximum,
  // comes back as an error instead of wrapping round.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& w, int& h) {
  // Splits at the first 'x', lower case only. In "540x960x2" the rest, "960x2", fails the digit
  // check.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  uint64_t a = 0, b = 0;
  if (!ParseUnsigned(text.substr(0, x), a) || !ParseUnsigned(text.substr(x + 1), b)) return false;
  // The bounds are tested on the 64-bit values, so the casts below lose nothing. `w` and `h` are
  // written only once both sides pass; a refused size leaves them as they were.
  if (a < 64 || b < 64 || a > kMaxWindowSide || b > kMaxWindowSide) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

std::string DemoNames(std::span<const Demo> demos) {
  std::string names;
  for (const Demo& d : demos) {
    if (!names.empty()) names += ", ";
    names += d.name;
  }
  return names;
}

const Demo* FindDemo(std::string_view name, std::span<const Demo> demos) {
  for (const Demo& d : demos)
    if (name == d.name) return &d;
  return nullptr;
}

// A whole number from 1 to `max`.
bool ParseCount(std::string_view text, uint64_t max, uint64_t& out) { return ParseUnsigned(text, out) && out >= 1 && out <= max; }

// Options that only mean something for the game, or for a demo that draws.
std::string CheckCombination(const Options& o, std::span<const Demo> demos) {
  // Returns the first conflict found, or an empty string, which ParseResult::ok() reads as
  // success. `display` holds whichever of --window and --headless came last.
  if (o.display == DisplayMode::Headless && o.fullscreen) return "--fullscreen needs a window; --headless opens none";
  // Looks at what was typed, not at whether a window will open in the end: with `display` still
  // Auto, "--play 3" alone is refused.
  if (o.play && !o.autoplay && o.display != DisplayMode::Headless) return "--play needs --autoplay or --headless: only the bot stops after a number of levels";
  if (o.levelStats && !o.autoplay && o.display != DisplayMode::Headless) return "--level-stats needs --autoplay or --headless: the figures go on the bot's level lines";
  if (!o.demo.empty()) {
    const std::string demo = "--demo " + o.demo + " runs a demo, not the game";
    if (o.level) return "--level needs the game; " + demo;
    if (!o.levelsDir.empty()) return "--levels needs the game; " + demo;
    if (o.resetProgress) return "--reset-progress needs the game; " + demo;
    if (o.autoplay) return "--autoplay needs the game; " + demo;
    if (o.frames) return "--frames needs the game; " + demo;
  }
  // Null here means no --demo was given, since ParseOptions has already refused unknown names. The
  // default demo is picked later by ChooseDemo, so main repeats the screenshot test for it.
  const Demo* named = FindDemo(o.demo, demos);
  if (!named || named->draws) return {};
  const std::string demo = "--demo " + o.demo;
  if (!o.screenshot.empty()) return "--screenshot needs a demo that draws; " + demo + " only prints text";
  if (o.display == DisplayMode::Window) return "--window needs a demo that draws; " + demo + " only prints text";
  if (o.fullscreen) return "--fullscreen needs a demo that draws; " + demo + " only prints text";
  if (o.sizeGiven) return "--size needs a demo that draws; " + demo + " only prints text";
  return {};
}

}  // namespace

// On an error `options` holds whatever was read so far, so test ok() before using it. A repeated
// option overwrites the earlier one: "--level 2 --level 5" leaves 5. --help and --version do not
// stop the loop, so a bad option after them is still reported.
ParseResult ParseOptions(const std::vector<std::string>& args, std::span<const Demo> demos) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because the name is cut at '=' below; `args[i]` stays whole for the unknown option
    // message.
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    // Searching from position 0 makes rfind a prefix test. The cut is at the first '=', so
    // "--data-dir=a=b" has the value "a=b". "--size=" counts as having an inline value, an empty
    // one, which the option's own check must refuse.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    auto needValue = [&](const std::string& what) -> bool {
      if (hasInlineValue) return true;
      // A following "--" argument is never taken as the value: "--data-dir --mute" reports a
      // missing folder. The inline form can still pass such a value. A single dash gets through,
      // so "--seconds -5" fails in the number check with its fuller message.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = arg + " needs " + what;
        return false;
      }
      // Advances the loop's own index, so the value is not read as an option in the next round.
      value = args[++i];
      return true;
    };
    // Without this check "--mute=no" would turn the sound off.
    auto noValue = [&]() -> bool {
      if (hasInlineValue) {
        r.error = arg + " takes no value (got '" + value + "')";
        return false;
      }
      return true;
    };
    // Receives needCount's result. The limits passed as `max` keep it small enough for the casts
    // to int and int64_t below.
    uint64_t count = 0;
    // `range` is only wording for the message; `max` is the limit enforced.
    auto needCount = [&](const std::string& what, uint64_t max, const std::string& range) -> bool {
      if (!needValue(what)) return false;
      if (!ParseCount(value, max, count)) {
        r.error = arg + " needs " + what + " " + range + ", got '" + value + "'";
        return false;
      }
      return true;
    };
    // Serves file paths too. An empty string in `Options` means the option was not given, so an
    // empty value has to be an error or it would be silently ignored.
    auto needFolder = [&](const char* what) -> bool {
      if (!needValue(what)) return false;
      if (value.empty()) {
        r.error = arg + " needs " + what + ", got an empty value";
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
      // ParseDecimal takes no sign, so the lower bound is there for zero, as in "0" or "0.0".
      if (!ParseDecimal(value, o.seconds) || o.seconds <= 0 || o.seconds > 86400) {
        r.error = "--seconds needs a number of seconds above 0 and at most 86400, got '" + value + "'";
        return r;
      }
    } else if (arg == "--seed") {
      if (!needValue("a whole number")) return r;
      uint64_t seed = 0;
      // Zero is a valid seed; the optional keeps it apart from no seed at all, for which main uses
      // a fixed one.
      if (!ParseUnsigned(value, seed)) {
        r.error = "--seed needs a whole number from 0 to 18446744073709551615, got '" + value + "'";
        return r;
      }
      o.seed = seed;
    } else if (arg == "--data-dir") {
      if (!needFolder("a folder")) return r;
      o.dataDir = value;
    } else if (arg == "--levels") {
      if (!needFolder("a folder of level files")) return r;
      o.levelsDir = value;
    } else if (arg == "--level") {
      // The upper bound is the pack's, checked once it is loaded.
      if (!needCount("a level number", kMaxCount, "from 1")) return r;
      o.level = static_cast<int>(count);
    } else if (arg == "--play") {
      if (!needCount("a number of levels", kMaxCount, "from 1 to " + std::to_string(kMaxCount))) return r;
      o.play = static_cast<int>(count);
    } else if (arg == "--frames") {
      if (!needCount("a number of frames", kMaxFrames, "from 1 to " + std::to_string(kMaxFrames))) return r;
      o.frames = static_cast<int64_t>(count);
    } else if (arg == "--reset-progress") {
      if (!noValue()) return r;
      o.resetProgress = true;
    } else if (arg == "--autoplay") {
      if (!noValue()) return r;
      o.autoplay = true;
    } else if (arg == "--level-stats") {
      if (!noValue()) return r;
      o.levelStats = true;
    } else if (arg == "--mute") {
      if (!noValue()) return r;
      o.mute = true;
    } else if (arg == "--screenshot") {
      if (!needFolder("a PNG file path")) return r;
      o.screenshot = value;
    } else if (arg == "--demo") {
      if (!needValue("a demo name (" + DemoNames(demos) + ")")) return r;
      // Once this passes, `o.demo` names an entry of the table, which the later lookups count on.
      if (!FindDemo(value, demos)) {
        r.error = "--demo must be one of " + DemoNames(demos) + "; got '" + value + "'";
        return r;
      }
      o.demo = value;
    } else if (arg == "--size") {
      if (!needValue("a window size such as 540x960")) return r;
      if (!ParseSize(value, o.width, o.height)) {
        r.error = "--size needs WIDTHxHEIGHT with each between 64 and " + std::to_string(kMaxWindowSide) + ", got '" +
                  value + "'";
        return r;
      }
      // Width and height have defaults, so only this flag shows that a size was typed, even one
      // equal to the default.
      o.sizeGiven = true;
    } else {
      r.error = "unknown option '" + args[i] + "' (see --help)";
      return r;
    }
  }
  r.error = CheckCombination(o, demos);
  return r;
}

// A named demo is returned whether it draws or not. Without a name, main's full table gives
// "render" for a window and "core" for a headless run with no screenshot. When no entry matches,
// the first is taken anyway, so the caller must still check `draws`.
const Demo* ChooseDemo(const Options& options, bool window, std::span<const Demo> demos) {
  if (!options.demo.empty()) return FindDemo(options.demo, demos);
  const bool draw = window || !options.screenshot.empty();
  for (const Demo& d : demos)
    if (d.draws == draw) return &d;
  return demos.empty() ? nullptr : &demos.front();
}

// The demo names come from the table, but limits and defaults are typed into the text: changing
// kMaxWindowSide or the default size means editing it here as well.
std::string UsageText(std::span<const Demo> demos) {
  return "usage: korrin [options]\n"
         "Plays Korrin: drag to aim, release to fire; clear every block to win the level.\n"
         "  --window            open a window (default when a display is available)\n"
         "  --headless          no window; nobody can play there, so the bot plays (as --autoplay),\n"
         "                      one level unless --play says more\n"
         "  --fullscreen        fullscreen window\n"
         "  --size WxH          window (or offscreen frame) size in pixels, 64 to 8192 a side (default 540x960)\n"
         "  --level N           play on from level N of the pack: stores N as the level progress\n"
         "  --levels DIR        play the level files in DIR instead of the built-in levels\n"
         "  --reset-progress    forget the saved progress, then play from level 1\n"
         "  --autoplay          the bot plays, through the same pointer a player uses\n"
         "  --play N            with --autoplay or --headless: stop once the bot has finished N levels\n"
         "  --level-stats       with --autoplay or --headless: tweens running, live event listeners, the\n"
         "                      engine's objects and assets and resident memory on every level line,\n"
         "                      taken as the level scene is built\n"
         "  --mute              no sound\n"
         "  --seconds N         stop after N seconds\n"
         "  --frames N          stop after N frames (headless: frames of 1/60 s)\n"
         "  --seed N            random seed\n"
         "  --data-dir DIR      folder for saved progress and logs (default $XDG_DATA_HOME/korrin,\n"
         "                      else ~/.local/share/korrin)\n"
         "  --screenshot FILE   write a PNG of the last frame\n"
         "  --demo NAME         run a demo scene instead of the game: " +
         DemoNames(demos) +
         "\n"
         "  --version           print the version\n"
         "  --help              this text\n"
         "Controls: drag to aim, release to fire; arrows, A/D and Q/E move the aim between shots;\n"
         "Esc or Backspace restarts the level. Progress is saved as you go.\n";
}

}  // namespace korrin::app
