#pragma once
// Autoplay: the bot plays level after level through the game's own flow.
//
// StartAutoplay adds an engine system that installs a scripted input backend and, whenever a
// level scene (one holding a KorrinRotateInput) has been loaded, gives it a KorrinBot. At the end
// of a level it presses the win panel's "Next" button or the fail panel's "Retry" button with a
// pointer click on the button (press and release over its centre once it has stopped moving), so
// the level loader moves on as it would for a player. After `levels` levels it prints the summary
// and asks the engine to quit.
//
// Output (one line each, to `out`; the format is stable, fields separated by two spaces):
//
//   level  3 "Crossfire"   won    5 shots  score 800  3 stars  health 4/5  0.41 s
//   level  4 "Long Walls"  lost  12 shots  score 1200  3 stars  health 0/5  1.02 s  tweens 14  listeners 41  objects 260  assets 63  rss 52.3 MB
//   autoplay: 25 levels  24 won  1 lost  180 shots  10.0 s
//   autoplay: done  30 levels  29 won  1 lost  0 capped  412 shots  95.3 s  tweens 12..14 max 14  listeners 40..41 max 41  objects 180..260 max 310  assets 61..63 max 64  rss 48.2..49.0 max 49.0 MB
//
// - per level: the level number (the scene's index in the scene list), its name (the scene's
//   name), "won", "lost" or "capped", the shots fired, the level's score and stars as the result
//   card shows them, the player's health left of its total, and the wall time the level took;
//   with `memoryColumns`, the tweens running, the live event listeners (game events 0..9), the
//   engine's objects (templates' included) and assets, and the resident memory, all taken right
//   after the level scene was built, before its first frame: a level visited again shows the
//   same objects and assets unless a load leaves something behind;
// - a progress line every `progressLevels` levels or `progressSeconds` of wall time, whichever
//   comes first ("autoplay: <levels> levels  <won> won  <lost> lost  <shots> shots  <wall> s");
// - the summary at the end: the counts, the shots, the wall time, and for each of those
//   measures its first..last value and its maximum over the levels played;
// - a fault ends the run with one line starting "autoplay: error: " naming it: a level that
//   reached the shot cap, no next / retry control within `buttonWaitSeconds`, nothing
//   happening (no shot, no level end, no load) for `stallSeconds` of game time.
//
// The exit status is 0 after `levels` levels, 1 after a fault.
#include <cstdio>
#include <string>
#include <vector>

#include "game/KorrinGame.hpp"

namespace korrin {
class Engine;
}

struct AutoplayOptions {
  int levels = 0;             // levels to play to their end, then quit; 0 plays on without end
  int shotCap = 0;            // a level still running after this many shots ends the run (0: no cap)
  std::FILE* out = stdout;    // where the lines go (not closed)
  bool progress = true;       // progress lines during long runs
  int progressLevels = 25;
  double progressSeconds = 10;
  bool memoryColumns = false;  // tweens, listeners, objects, assets and resident memory on every level line
  std::string nextControl = game_scene::kNextButtonName;    // objects with a Button, by name
  std::string retryControl = game_scene::kRetryButtonName;
  double buttonWaitSeconds = 15;  // game seconds for the control to appear and settle
  double stallSeconds = 180;      // game seconds with nothing happening
};

// One level played to its end, as its line shows it.
struct AutoplayLevel {
  enum class Verdict { Won, Lost, Capped };
  int number = 0;
  std::string name;
  Verdict verdict = Verdict::Won;
  int shots = 0;
  float score = 0, stars = 0;
  float health = 0, totalHealth = 0;
  double seconds = 0;  // wall time
  int tweens = 0, listeners = 0, objects = 0, assets = 0;
  double residentMegabytes = 0;
};

struct AutoplayTotals {
  int levels = 0, won = 0, lost = 0, capped = 0, shots = 0;
  std::vector<AutoplayLevel> played;  // in the order played
  bool finished = false;
  int exitStatus = 0;
};

class AutoplaySystem;

// Adds the autoplay system to `engine` (once; a second call changes nothing) and installs its
// scripted input as the engine's input backend.
AutoplaySystem& StartAutoplay(korrin::Engine& engine, const AutoplayOptions& options);
// What the run has done so far.
const AutoplayTotals& AutoplayResult(const AutoplaySystem& system);
// Starts autoplay and steps the engine headless at `dt` until the run ends; the exit status.
int RunAutoplay(korrin::Engine& engine, const AutoplayOptions& options, double dt = 1.0 / 60.0);
