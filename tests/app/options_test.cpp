/*
 * Checks the command-line parser on plain argument lists, with a made-up table of three demos.
 * Each parse gives options and an error text; accepted lines are judged by their option values,
 * refused ones by the exact message. The choice of a default demo and the usage text are tested
 * against the same table, so its names and their order appear word for word in the expected
 * strings. No engine is created and no demo is run, so a failure points at parsing, choosing or
 * wording.
 */
#include <gtest/gtest.h>

#include "options.hpp"

using korrin::app::ChooseDemo;
using korrin::app::Demo;
using korrin::app::DisplayMode;
using korrin::app::ParseOptions;

namespace {

// Fills the function slot of the table's rows. The tests compare demo names and messages and never
// call it.
int Run(korrin::Engine&, const korrin::app::Options&, bool) { return 0; }
// The order counts: messages list the names as they stand here, and a default choice takes the
// first row that fits. The flag marks a demo that draws. With two drawing rows, expecting "render"
// also proves that the earlier one wins over "packages".
const Demo kDemos[] = {{"core", false, Run}, {"render", true, Run}, {"packages", true, Run}};

// Binds the table, so a test gives its arguments alone. The list starts with the first option;
// there is no program name in front.
korrin::app::ParseResult Parse(const std::vector<std::string>& args) { return ParseOptions(args, kDemos); }

}  // namespace

TEST(Options, GoodCommandLines) {
  // Mixes both spellings, a value as the next argument and a value after '=', to show that one
  // line may use either.
  auto r = Parse({"--headless", "--seconds", "2.5", "--seed=7", "--data-dir", "/tmp/k", "--size", "1080x1920"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.display, DisplayMode::Headless);
  EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
  EXPECT_EQ(r.options.seed.value(), 7u);
  EXPECT_EQ(r.options.dataDir, "/tmp/k");
  EXPECT_EQ(r.options.width, 1080);
  EXPECT_EQ(r.options.height, 1920);
  // No option is required, so an empty list parses without an error.
  EXPECT_TRUE(Parse({}).ok());

  struct Number {
    const char* text;
    double seconds;
  };
  // 86400 is the upper limit itself and must pass, while the refused 86400.5 lies just above it.
  // The text .5 shows that digits before the point may be left out.
  for (Number n : {Number{"1", 1}, Number{"0.25", 0.25}, Number{".5", 0.5}, Number{"86400", 86400}}) {
    auto s = Parse({"--seconds", n.text});
    ASSERT_TRUE(s.ok()) << n.text << ": " << s.error;
    EXPECT_DOUBLE_EQ(s.options.seconds, n.seconds) << n.text;
  }
  // The largest unsigned 64-bit value has to arrive exactly. Read through a double it would round
  // up to 18446744073709551616, which the next test expects to be refused.
  EXPECT_EQ(Parse({"--seed", "18446744073709551615"}).options.seed.value(), 18446744073709551615u);
  // Puts the width at its upper limit and the height at its lower one, both of which are allowed.
  EXPECT_EQ(Parse({"--size=8192x64"}).options.width, 8192);
  // A picture needs a demo that draws, not a window, so a screenshot goes together with headless
  // here.
  auto shot = Parse({"--demo", "render", "--headless", "--screenshot", "x.png"});
  ASSERT_TRUE(shot.ok()) << shot.error;
  EXPECT_EQ(shot.options.demo, "render");
  EXPECT_EQ(shot.options.screenshot, "x.png");
}

TEST(Options, BadCommandLinesNameTheOptionAndTheValue) {
  struct Case {
    // Holds the option with its bad value in either spelling; the expected text is just the quoted
    // value, and the loop puts the option's own sentence in front.
    std::vector<std::string> args;
    const char* expected;
  };
  const std::string seconds = "--seconds needs a number of seconds above 0 and at most 86400, got ";
  const std::string seed = "--seed needs a whole number from 0 to 18446744073709551615, got ";
  const std::string size = "--size needs WIDTHxHEIGHT with each between 64 and 8192, got ";
  // Besides values just past a limit, the rows hold texts that a lenient reader such as strtod
  // accepts: leading blanks, a plus sign, hexadecimal, exponents, inf and nan. The parser must
  // take the whole text or refuse it. The quotes in the message keep blanks visible, so ' 5' and
  // '5 ' can be told apart.
  const Case cases[] = {
      {{"--seconds", "abc"}, "'abc'"},
      {{"--seconds", "-1"}, "'-1'"},
      {{"--seconds", "0"}, "'0'"},
      {{"--seconds", "86400.5"}, "'86400.5'"},
      {{"--seconds", "0x10"}, "'0x10'"},
      {{"--seconds", " 5"}, "' 5'"},
      {{"--seconds", "5 "}, "'5 '"},
      {{"--seconds", "5x"}, "'5x'"},
      {{"--seconds", "+5"}, "'+5'"},
      {{"--seconds", "1e3"}, "'1e3'"},
      {{"--seconds", "inf"}, "'inf'"},
      {{"--seconds", "nan"}, "'nan'"},
      {{"--seconds", "."}, "'.'"},
      {{"--seconds", "1.2.3"}, "'1.2.3'"},
      {{"--seed", "-3"}, "'-3'"},
      {{"--seed=1.5"}, "'1.5'"},
      {{"--seed", " 7"}, "' 7'"},
      {{"--seed", "+7"}, "'+7'"},
      {{"--seed", "0x10"}, "'0x10'"},
      {{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
      {{"--size", "10x10"}, "'10x10'"},
      {{"--size", "8193x960"}, "'8193x960'"},
      {{"--size", "540x100000"}, "'540x100000'"},
      {{"--size", "540X960"}, "'540X960'"},
      {{"--size", " 540x960"}, "' 540x960'"},
      {{"--size", "540x960x2"}, "'540x960x2'"},
      {{"--size", "540x"}, "'540x'"},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.args);
    // Without an '=' the search gives npos and substr returns the whole argument, so "--seed" and
    // "--seed=1.5" both yield "--seed". Binding the temporary to a const reference keeps it alive
    // until the end of the loop body.
    const std::string& option = c.args[0].substr(0, c.args[0].find('='));
    // Whatever is neither seconds nor seed gets the size sentence, so a row for a fourth option
    // needs a branch of its own here.
    const std::string& prefix = option == "--seconds" ? seconds : option == "--seed" ? seed : size;
    // A row in the '=' spelling has one element, hence the size check before the second is
    // printed.
    EXPECT_EQ(r.error, prefix + c.expected) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
}

TEST(Options, RefusedOptionsAndCombinationsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    // The whole message this time, since these rows share no common sentence.
    const char* expected;
  };
  // An argument that starts with two dashes is not taken as a value: "--seconds --headless"
  // reports a missing value, while "--level -2" reports '-2' as a bad one. Conflicts do not depend
  // on order, which the two core and screenshot rows show by expecting the same sentence from
  // opposite orders.
  const Case cases[] = {
      {{"--seconds"}, "--seconds needs a number of seconds"},
      {{"--seconds", "--headless"}, "--seconds needs a number of seconds"},
      {{"--demo", "nope"}, "--demo must be one of core, render, packages; got 'nope'"},
      {{"--demo"}, "--demo needs a demo name (core, render, packages)"},
      {{"--headless=yes"}, "--headless takes no value (got 'yes')"},
      {{"--data-dir="}, "--data-dir needs a folder, got an empty value"},
      {{"--screenshot="}, "--screenshot needs a PNG file path, got an empty value"},
      {{"--levels"}, "--levels needs a folder of level files"},
      {{"--levels="}, "--levels needs a folder of level files, got an empty value"},
      {{"--level", "0"}, "--level needs a level number from 1, got '0'"},
      {{"--level", "-2"}, "--level needs a level number from 1, got '-2'"},
      {{"--level", "two"}, "--level needs a level number from 1, got 'two'"},
      {{"--level", "1000001"}, "--level needs a level number from 1, got '1000001'"},
      {{"--play", "0", "--autoplay"}, "--play needs a number of levels from 1 to 1000000, got '0'"},
      {{"--play", "3"}, "--play needs --autoplay or --headless: only the bot stops after a number of levels"},
      {{"--level-stats"}, "--level-stats needs --autoplay or --headless: the figures go on the bot's level lines"},
      {{"--autoplay", "--level-stats=1"}, "--level-stats takes no value (got '1')"},
      {{"--frames", "0"}, "--frames needs a number of frames from 1 to 100000000, got '0'"},
      {{"--frames", "2.5"}, "--frames needs a number of frames from 1 to 100000000, got '2.5'"},
      {{"--mute=1"}, "--mute takes no value (got '1')"},
      {{"--demo", "render", "--level", "2"}, "--level needs the game; --demo render runs a demo, not the game"},
      {{"--levels", "x", "--demo", "render"}, "--levels needs the game; --demo render runs a demo, not the game"},
      {{"--demo", "render", "--reset-progress"}, "--reset-progress needs the game; --demo render runs a demo, not the game"},
      {{"--demo", "render", "--autoplay"}, "--autoplay needs the game; --demo render runs a demo, not the game"},
      {{"--demo", "render", "--frames", "3"}, "--frames needs the game; --demo render runs a demo, not the game"},
      {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
      {{"--demo", "core", "--screenshot", "x.png"}, "--screenshot needs a demo that draws; --demo core only prints text"},
      {{"--screenshot", "x.png", "--demo=core"}, "--screenshot needs a demo that draws; --demo core only prints text"},
      {{"--demo", "core", "--window"}, "--window needs a demo that draws; --demo core only prints text"},
      {{"--demo", "core", "--fullscreen"}, "--fullscreen needs a demo that draws; --demo core only prints text"},
      {{"--demo", "core", "--size", "540x960"}, "--size needs a demo that draws; --demo core only prints text"},
      {{"--headless", "--fullscreen"}, "--fullscreen needs a window; --headless opens none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).error, c.expected) << c.args[0];
}

TEST(Options, TheDefaultDemoDependsOnWhetherAnythingIsDrawn) {
  const auto none = Parse({}).options;
  // With no demo named, the second argument decides: true asks for something to show in a window,
  // false for text.
  EXPECT_STREQ(ChooseDemo(none, true, kDemos)->name, "render") << "a window shows the first drawing demo";
  EXPECT_STREQ(ChooseDemo(none, false, kDemos)->name, "core") << "headless prints";
  // The screenshot outweighs the missing window; going by the window alone would give "core",
  // which draws nothing to save.
  EXPECT_STREQ(ChooseDemo(Parse({"--screenshot", "x.png"}).options, false, kDemos)->name, "render")
      << "a screenshot needs a drawing demo";
  // A named demo is kept either way: "packages" draws although there is no window, and "core"
  // prints although there is one.
  EXPECT_STREQ(ChooseDemo(Parse({"--demo", "packages"}).options, false, kDemos)->name, "packages");
  EXPECT_STREQ(ChooseDemo(Parse({"--demo", "core"}).options, true, kDemos)->name, "core");
}

TEST(Options, TheGamesOwnOptions) {
  // The line needs --autoplay for --play and --level-stats to pass; without it or --headless both
  // are refused.
  auto r = Parse({"--level", "3", "--levels", "mine", "--reset-progress", "--autoplay", "--play=4", "--frames", "120",
                  "--level-stats", "--mute", "--screenshot", "x.png"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.level.value(), 3);
  EXPECT_EQ(r.options.levelsDir, "mine");
  EXPECT_TRUE(r.options.resetProgress);
  EXPECT_TRUE(r.options.autoplay);
  EXPECT_EQ(r.options.play.value(), 4);
  EXPECT_TRUE(r.options.levelStats);
  EXPECT_EQ(r.options.frames.value(), 120);
  EXPECT_TRUE(r.options.mute);
  EXPECT_TRUE(r.options.demo.empty()) << "the game, not a demo";
  const auto plain = Parse({}).options;
  // Level, play and frames hold a value or none, so this tests that they are unset, not that they
  // are zero.
  EXPECT_FALSE(plain.level || plain.play || plain.frames || plain.autoplay || plain.resetProgress || plain.mute ||
               plain.levelStats);
  EXPECT_TRUE(Parse({"--demo", "render", "--mute", "--seconds", "2"}).ok()) << "a demo plays sound too";
  // Neither this line nor the next gives --autoplay; --headless alone satisfies the rule.
  EXPECT_TRUE(Parse({"--headless", "--play", "2"}).ok()) << "the bot plays every headless run";
  EXPECT_TRUE(Parse({"--headless", "--level-stats"}).ok());
}

TEST(Options, UsageListsTheGamesOptionsAndTheDemos) {
  const std::string usage = korrin::app::UsageText(kDemos);
  // The column spacing is part of the match, so realigning the usage text means changing this
  // string too.
  EXPECT_NE(usage.find("--demo NAME         run a demo scene instead of the game: core, render, packages"),
            std::string::npos)
      << usage;
  for (const char* option : {"--level N", "--levels DIR", "--reset-progress", "--autoplay", "--play N", "--level-stats", "--mute",
                             "--frames N", "--headless          no window; nobody can play there, so the bot plays"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}
