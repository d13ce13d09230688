// The korrin executable run as a user would: exit codes and messages, where it keeps its data,
// what the demos draw and when it opens the sound device.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korrin/core/kvstore.hpp"
#include "korrin/render/render_system.hpp"

namespace fs = std::filesystem;

namespace {

// What one run left behind. A status of -1 means the program did not end by a normal exit, so it
// can't be confused with an exit code, which is 0 to 255.
struct Result {
  int status = -1;
  std::string out, err;
};

// Reads byte for byte. A file that can't be opened gives an empty string and no error, so a log
// that was never written fails a later search for its text rather than throwing here.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every run gets its own home and data folders, no display and no input.
class Cli : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so the runs within one test share these folders and a
  // later run sees the store an earlier one left. The process id and test name keep tests running
  // at the same time apart. Leftovers under the same name are cleared first. Only the home folder
  // is created; the data folder is just a path at this point.
  Cli() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("korrin-cli-" + std::to_string(::getpid()) + "-" + info->name());
    home = root / "home";
    data = root / "data";
    fs::remove_all(root);
    fs::create_directories(home);
  }
  // The error_code overload reports failure without throwing. A destructor is noexcept by default,
  // so an exception leaving it would end the whole test process.
  ~Cli() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Goes through the shell: it changes into root, so relative paths such as "shot.png" land there,
  // then starts the program with a fixed environment. XDG_DATA_HOME lies inside the home folder,
  // so FilesInHome also sees what goes to the default data folder. Blocks until the program ends.
  Result Run(const std::vector<std::string>& args) {
    std::string command = "cd '" + root.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.string() +
                          "' XDG_DATA_HOME='" + (home / "xdg").string() +
                          "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LP_NUM_THREADS=2 '" +
                          KORRIN_EXE + "'";
    // Single quotes keep spaces and shell characters literal, but an argument that itself holds a
    // single quote would end the quoting early.
    for (const std::string& a : args) command += " '" + a + "'";
    // The redirections belong to the command after the cd, so both files land in root. Each run
    // overwrites them, which is why their text is copied into the Result at once.
    command += " >out.txt 2>err.txt </dev/null";
    Result r;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
    // The macros unpack it.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(root / "out.txt");
    r.err = ReadAll(root / "err.txt");
    return r;
  }

  // Files anywhere under the home folder.
  std::vector<std::string> FilesInHome() const {
    // Folders are not listed, so an empty one made under home does not count as touching it. The
    // iterator throws if home is missing; the constructor has created it.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(home))
      if (!e.is_directory()) files.push_back(e.path().string());
    return files;
  }

  fs::path root;
  fs::path home;
  fs::path data;
};

// All the refused runs share one home, so the two checks after the loop cover every case together.
// Error text is compared whole, which also rules out a second message or a usage text after the
// first.
TEST_F(Cli, BadArgumentsStopWithStatus2AndOneMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each value is wrong in one respect only: 9000 is above 8192 while 960 is in range, and "5x"
  // begins with a valid number, so a parser that stops at the first bad character would wrongly
  // accept it.
  const Case cases[] = {
      {{"--seconds", "x"}, "korrin: --seconds needs a number of seconds above 0 and at most 86400, got 'x'\n"},
      {{"--size", "9000x960"}, "korrin: --size needs WIDTHxHEIGHT with each between 64 and 8192, got '9000x960'\n"},
      {{"--seed", "5x"}, "korrin: --seed needs a whole number from 0 to 18446744073709551615, got '5x'\n"},
      {{"--play", "2"}, "korrin: --play needs --autoplay or --headless: only the bot stops after a number of levels\n"},
      {{"--demo", "core", "--screenshot", "shot.png"},
       "korrin: --screenshot needs a demo that draws; --demo core only prints text\n"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "") << "nothing ran";
  }
  EXPECT_FALSE(fs::exists(root / "shot.png"));
  EXPECT_TRUE(FilesInHome().empty());
}

// Help is matched by fragments, so options can be added without changing the test, while the
// version line must match exactly and changes with each version bump.
TEST_F(Cli, HelpAndVersion) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: korrin [options]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--demo NAME         run a demo scene instead of the game: core, render, packages"),
            std::string::npos);
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korrin 0.1.0\n");
}

TEST_F(Cli, DataDirHoldsTheAnalyticsLogAndTheStoreAndHomeStaysUntouched) {
  const Result r = Run({"--demo", "core", "--seconds", "60", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.out.find("level won"), std::string::npos) << r.out;
  const std::string log = ReadAll(data / "analytics.jsonl");
  // The closing brace is part of the pattern: it pins the score as the last field and its whole
  // value, so 5000 would not pass for 500.
  EXPECT_NE(log.find("\"event\":\"game_started\",\"score\":null}"), std::string::npos) << log;
  EXPECT_NE(log.find("\"event\":\"game_finished\",\"score\":500}"), std::string::npos) << log;
  EXPECT_EQ(FilesInHome(), std::vector<std::string>{});

  // The store the program reads is the one in the data folder: switching analytics off there
  // keeps the next run from logging.
  fs::remove(data / "analytics.jsonl");
  // The store is a temporary that is gone at the end of this statement, before the next run opens
  // the same file.
  korrin::KeyValueStore(data / korrin::KeyValueStore::kGlobalFileName).SetInt("AnalyticsEnabled", 0);
  const Result off = Run({"--demo", "core", "--seconds", "60", "--data-dir", data.string()});
  ASSERT_EQ(off.status, 0) << off.err;
  // The first run's log was removed above, so a file here could only come from the second run.
  EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
  EXPECT_EQ(FilesInHome(), std::vector<std::string>{});
}

TEST_F(Cli, WithoutDataDirTheDataGoesToTheUserDataFolder) {
  // Run sets XDG_DATA_HOME to the "xdg" folder under home, and the program is expected to add its
  // own "korrin" folder below it.
  const Result r = Run({"--demo", "core", "--seconds", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(home / "xdg" / "korrin" / "analytics.jsonl"));
}

TEST_F(Cli, HeadlessDrawingDemosRenderTheirSceneOffscreen) {
  struct Case {
    const char* demo;
    const char* printed;
  };
  for (Case c : {Case{"render", "render demo: "}, Case{"packages", "packages demo: "}, Case{"addons", "addons demo: "},
                 Case{"effects", "effects demo: "}, Case{"turn", "turn demo: "},
                 Case{"interface", "interface demo: "}}) {
    const std::string shot = std::string(c.demo) + ".png";
    const Result r = Run({"--demo", c.demo, "--headless", "--seconds", "0.5", "--size", "135x240", "--screenshot", shot});
    ASSERT_EQ(r.status, 0) << c.demo << ": " << r.err;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    korrin::ReadImage((root / shot).string(), pixels, w, h);
    EXPECT_EQ(w, 135);
    EXPECT_EQ(h, 240);
    // A scene, not a cleared frame: many different colours.
    std::vector<uint32_t> colours;
    // Four bytes a pixel, every seventh pixel: 135 x 240 is 32400 pixels, so about 4600 samples.
    // As 135 is 19 * 7 + 2, the sampled columns shift from row to row instead of forming fixed
    // stripes.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 7) {
      // Packs red, green and blue into one number to compare; alpha is left out, so pixels
      // differing only in alpha count as one colour.
      const uint32_t c32 = pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16;
      if (std::find(colours.begin(), colours.end(), c32) == colours.end()) colours.push_back(c32);
    }
    EXPECT_GT(colours.size(), 20u) << c.demo;
  }
  // Without a screenshot the demo still runs its own scene, not the text demo.
  const Result plain = Run({"--demo", "render", "--headless", "--seconds", "0.2", "--size", "135x240"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("render demo: "), std::string::npos) << plain.out;
}

// Run selects OpenAL Soft's null driver, so a device can be opened on a machine without sound
// hardware. The negative checks look for the shorter "Audio: output through", so output by any
// other route would fail them too.
TEST_F(Cli, AWindowedRunOpensTheSoundDeviceAndAHeadlessOneDoesNot) {
  const Result window = Run({"--window", "--seconds", "0.2", "--size", "135x240"});
  ASSERT_EQ(window.status, 0) << window.err;
  EXPECT_NE(window.err.find("Audio: output through OpenAL Soft"), std::string::npos) << window.err;
  const Result fullscreen = Run({"--fullscreen", "--seconds", "0.2", "--size", "135x240"});
  ASSERT_EQ(fullscreen.status, 0) << fullscreen.err;
  EXPECT_NE(fullscreen.err.find("Audio: output through OpenAL Soft"), std::string::npos)
      << "--fullscreen asks for a window: " << fullscreen.err;
  const Result muted = Run({"--window", "--mute", "--seconds", "0.2", "--size", "135x240"});
  ASSERT_EQ(muted.status, 0) << muted.err;
  EXPECT_EQ(muted.err.find("Audio: output through"), std::string::npos) << "--mute opens no device: " << muted.err;
  const Result headless = Run({"--headless", "--demo", "render", "--seconds", "0.2", "--size", "135x240"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(headless.err.find("Audio: output through"), std::string::npos) << headless.err;
}

// The store of a data folder, read as the game left it.
korrin::KeyValueStore StoreIn(const fs::path& data) { return korrin::KeyValueStore(data / korrin::KeyValueStore::kGlobalFileName); }

TEST_F(Cli, ARunOfAMomentPlaysItsFirstFrame) {
  // A millisecond is shorter than a usual frame, yet one frame must still be played; the singular
  // "1 frame" is part of the expected text.
  const Result headless = Run({"--headless", "--seconds", "0.001", "--data-dir", data.string()});
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_NE(headless.out.find("korrin: 1 frame, level 1 of "), std::string::npos) << headless.out;
  const Result window = Run({"--window", "--seconds", "0.001", "--size", "135x240", "--data-dir", data.string()});
  EXPECT_EQ(window.status, 0) << window.err;
}

TEST_F(Cli, LevelSetsTheProgressWithinThePackAndRefusesALevelBeyondIt) {
  const Result r = Run({"--headless", "--frames", "5", "--level", "3", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("level 3 of "), std::string::npos) << r.out;
  EXPECT_EQ(StoreIn(data).GetInt("LevelProgress"), 3);

  // Same data folder as the run above, so the 3 checked at the end is the one that run stored.
  const Result beyond = Run({"--headless", "--frames", "5", "--level", "1000", "--data-dir", data.string()});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("korrin: --level needs a level number from 1 to "), std::string::npos) << beyond.err;
  EXPECT_NE(beyond.err.find("got '1000'"), std::string::npos) << beyond.err;
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(StoreIn(data).GetInt("LevelProgress"), 3) << "a refused run changes nothing";
}

TEST_F(Cli, ResetProgressDeletesBothProgressKeysAndKeepsTheRest) {
  {
    // The inner block destroys this store before the program starts, so the test holds no open
    // store on the file while the program uses it.
    korrin::KeyValueStore store = StoreIn(data);
    store.SetInt("LevelProgress", 9);
    store.SetInt("Level Idx Pref", 4);
    store.SetInt("AnalyticsEnabled", 0);
  }
  const Result r = Run({"--headless", "--frames", "5", "--reset-progress", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("level 1 of "), std::string::npos) << r.out;
  korrin::KeyValueStore store = StoreIn(data);
  EXPECT_FALSE(store.HasKey("LevelProgress"));
  EXPECT_FALSE(store.HasKey("Level Idx Pref"));
  // The fallback of 1 differs from the stored 0, so a key that was deleted along with the progress
  // would show up here.
  EXPECT_EQ(store.GetInt("AnalyticsEnabled", 1), 0);
}

TEST_F(Cli, ABadLevelFolderIsRefusedWithEveryFaultOnALineOfItsOwn) {
  fs::create_directories(root / "levels");
  std::ofstream(root / "levels" / "01.json") << "{ \"name\": \"One\",\n  \"columns\": \"seven\" }\n";
  std::ofstream(root / "levels" / "02.json") << "{ not json\n";
  const Result r = Run({"--headless", "--frames", "5", "--levels", (root / "levels").string(), "--data-dir", data.string()});
  // A folder that can't be played ends with 1, while a bad argument ends with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "") << "nothing ran";
  std::istringstream lines(r.err);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "korrin: the levels of " + (root / "levels").string() + " cannot be played:");
  std::vector<std::string> faults;
  while (std::getline(lines, line)) faults.push_back(line);
  ASSERT_GE(faults.size(), 2u) << r.err;
  bool first = false, second = false;
  // The faults may come in any order, and one file may have several; each file needs at least one
  // with the right line number.
  for (const std::string& f : faults) {
    first = first || f.find("01.json:2: ") != std::string::npos;
    second = second || f.find("02.json:1: ") != std::string::npos;
  }
  EXPECT_TRUE(first && second) << r.err;
  EXPECT_FALSE(fs::exists(data / korrin::KeyValueStore::kGlobalFileName)) << "the progress is not touched";

  const Result missing = Run({"--headless", "--frames", "5", "--levels", (root / "nowhere").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
}

TEST_F(Cli, AGoodLevelFolderIsPlayedInsteadOfTheBuiltInLevels) {
  fs::create_directories(root / "levels");
  for (const char* name : {"Alpha", "Beta"})
    std::ofstream(root / "levels" / (std::string(name) + ".json"))
        << "{ \"version\": 1, \"name\": \"" << name << "\", \"columns\": 5, \"rows\": 4,\n"
        << "  \"grid\": [\".  1  1  1  .\"] }\n";
  const Result r = Run({"--headless", "--autoplay", "--play", "2", "--levels", (root / "levels").string(), "--data-dir",
                        data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("level  1  \"Alpha\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level  2  \"Beta\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 2 of 2 open ('Beta')"), std::string::npos) << r.out;
  // The folder holds two levels, so 3 is the first number out of range; 31 below is the same limit
  // for the 30 built-in ones.
  const Result beyond = Run({"--headless", "--level", "3", "--levels", (root / "levels").string()});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("from 1 to 2 (the levels of " + (root / "levels").string() + "), got '3'"), std::string::npos)
      << beyond.err;
  const Result builtIn = Run({"--headless", "--level", "31"});
  EXPECT_EQ(builtIn.status, 2);
  EXPECT_NE(builtIn.err.find("from 1 to 30 (the built-in levels), got '31'"), std::string::npos) << builtIn.err;
}

TEST_F(Cli, HeadlessTheBotPlaysTheLevelsInOrderAndTheProgressFollows) {
  const Result r = Run({"--headless", "--autoplay", "--play", "3", "--seed", "7", "--data-dir", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"level  1  ", "level  2  ", "level  3  ", "autoplay: done  3 levels  3 won  0 lost"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in " << r.out;
  // Two advances through "Next"; the run ends as level 3 is won.
  EXPECT_EQ(StoreIn(data).GetInt("LevelProgress"), 3);
  const std::string log = ReadAll(data / "analytics.jsonl");
  size_t finished = 0;
  // Resuming at at + 1 moves past the match just counted; without it the loop would find the same
  // one for ever.
  for (size_t at = log.find("game_finished"); at != std::string::npos; at = log.find("game_finished", at + 1)) ++finished;
  EXPECT_EQ(finished, 3u) << log;

  // Without --autoplay a headless run is still the bot's: one level.
  const Result plain = Run({"--headless", "--data-dir", data.string()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The run shares the data folder with the one above, so it starts at the stored level 3 and not
  // at level 1.
  EXPECT_NE(plain.out.find("level  3  "), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("autoplay: done  1 levels  1 won"), std::string::npos) << plain.out;
}

// The levels a run played, in order: the number and name of every "level" line.
std::vector<std::string> LevelsPlayed(const std::string& out) {
  std::vector<std::string> levels;
  std::istringstream lines(out);
  // Keeps the text up to and including the second quote: a line starting level  1  "Alpha" gives
  // just that, and what follows the name is dropped. A "level " line without quotes still adds an
  // entry, an empty one, because npos + 1 wraps to 0.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("level ", 0) == 0) levels.push_back(line.substr(0, line.find('"', line.find('"') + 1) + 1));
  return levels;
}

TEST_F(Cli, PastTheLastLevelTheSeedFixesTheShuffledOrder) {
  // Wiping the data folder gives every replay the same start, so the seed is the only thing that
  // differs. Progress 100 is well past the 30 built-in levels. The checks inside are EXPECT
  // because ASSERT returns without a value and can't be used in a lambda that returns one.
  auto replay = [&](const char* seed) {
    fs::remove_all(data);
    StoreIn(data).SetInt("LevelProgress", 100);
    const Result r = Run({"--headless", "--play", "4", "--seed", seed, "--data-dir", data.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(StoreIn(data).GetInt("LevelProgress"), 100) << "a won level advances, a lost one is played again";
    return LevelsPlayed(r.out);
  };
  const std::vector<std::string> first = replay("11");
  // Without this count two empty lists would compare equal and the next check would prove nothing.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(replay("11"), first);
  EXPECT_NE(replay("12"), first);
}

TEST_F(Cli, AScreenshotAfterTheBotsLastLevelShowsTheResultCard) {
  const Result r = Run({"--headless", "--play", "1", "--size", "270x480", "--screenshot", "win.png", "--data-dir",
                        data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  korrin::ReadImage((root / "win.png").string(), pixels, w, h);
  // Must hold before sampling, since the sampled point is worked out from the picture's size.
  ASSERT_EQ(w, 270);
  // The middle star, grown: gold where the card rests (at the middle, its stars 40 canvas units
  // below the card's centre; a quarter pixel a unit).
  const korrin::Color star = korrin::PixelOf(pixels, w, h, w / 2, h / 2 - 10);
  // The sampled pixel is (135, 230): 270 / 2 and 480 / 2 - 10, the 10 being 40 units at a quarter
  // pixel each. High red, green from 0.64 to 0.80 and low blue together rule out white and grey.
  EXPECT_GT(star.r, 0.85f);
  EXPECT_NEAR(star.g, 0.72f, 0.08f);
  EXPECT_LT(star.b, 0.45f);
}

TEST_F(Cli, TheGameDrawsItsStartPanelHeadless) {
  const Result r = Run({"--headless", "--frames", "30", "--size", "135x240", "--screenshot", "game.png", "--data-dir",
                        data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("korrin: 30 frames, level 1 of "), std::string::npos) << r.out;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  korrin::ReadImage((root / "game.png").string(), pixels, w, h);
  EXPECT_EQ(w, 135);
  EXPECT_EQ(h, 240);
}

}  // namespace
