/*
 * Plays the game unattended: a bot shoots through a level, the result is recorded, and the control
 * for the next scene is clicked, until a level limit is reached or something fails. The bot and
 * the system drive one shared scripted pointer, the bot during play and the system between levels.
 * A scene load only marks the scene as fresh; the next frame start takes the measurements and
 * creates the bot, and the per-frame update then walks the states from playing through clicking to
 * awaiting a load. A failure and a reached limit both end in the same closing step, which sets the
 * exit status before the engine is told to quit.
 */
#include "game/bot/Autoplay.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>

#include "events/GameEvent.hpp"
#include "game/bot/KorrinBot.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/time.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin/ui/button.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace {

using WallClock = std::chrono::steady_clock;

// After the components' updates, so a level's end is seen in the frame it happens.
constexpr int kAutoplayOrder = 900;

// Real elapsed time on a steady clock, so changes to the system clock do not disturb it. Stall and
// button waits use game time instead.
double SecondsSince(WallClock::time_point t) { return std::chrono::duration<double>(WallClock::now() - t).count(); }

// Resident memory in megabytes, from /proc/self/statm (0 where it cannot be read).
double ResidentMegabytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  if (read != 2) return 0;
  // The second field of statm counts pages, hence the page size: 25600 pages of 4096 bytes are 100
  // MB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int LiveListeners() {
  int n = 0;
  // Counts listeners for ids 0 up to and including PlayerHurt, so an event numbered after it would
  // be left out of the total.
  for (int id = 0; id <= static_cast<int>(GameEvent::PlayerHurt); ++id) n += korrin::Tweens::listenerCount(id);
  return n;
}

// First, last and largest of a measure over the levels.
struct Range {
  double first = 0, last = 0, max = 0;
  bool any = false;
  void Add(double v) {
    // The first value seeds both first and max, so the initial zeros never compete with real data.
    // Adding 5, 9 and 7 leaves first 5, last 7 and max 9.
    if (!any) first = max = v;
    any = true;
    last = v;
    max = std::max(max, v);
  }
};

}  // namespace

class AutoplaySystem : public korrin::EngineSystem {
 public:
  explicit AutoplaySystem(const AutoplayOptions& o) : options_(o), runStart_(WallClock::now()), lastProgress_(runStart_) {}

  korrin::ScriptedInput& input() { return input_; }
  const AutoplayTotals& totals() const { return totals_; }

  // Only resets state and restarts the stall clock; the measuring waits for BeginFrame. lostTries_
  // is left alone on purpose of the retry, which reloads the scene and still needs the count.
  void SceneLoaded(korrin::Scene&) override {
    bot_ = {};
    sceneFresh_ = true;
    state_ = State::Loaded;
    quietSince_ = korrin::Time::timeAsDouble();
  }

  void BeginFrame(korrin::Engine& engine) override {
    // The load's builder has run by now; the scene's first frame has not.
    if (!sceneFresh_ || totals_.finished) return;
    sceneFresh_ = false;
    // A scene without the aim input is not a level. The fresh flag is already down, so it is
    // looked at once, the state stays Loaded, and the stall check ends the run if no other scene
    // follows in time.
    if (!korrin::FindFirstOfType<KorrinRotateInput>(true)) return;
    // Measured before the bot is created, so its object and listeners do not count towards the
    // level's figures.
    tweensAtLoad_ = korrin::Tweens::tweensRunning();
    listenersAtLoad_ = LiveListeners();
    residentAtLoad_ = ResidentMegabytes();
    objectsAtLoad_ = static_cast<int>(engine.objectCount());
    assetsAtLoad_ = static_cast<int>(engine.assetCount());
    objects_.Add(objectsAtLoad_);
    assets_.Add(assetsAtLoad_);
    tweens_.Add(tweensAtLoad_);
    listeners_.Add(listenersAtLoad_);
    resident_.Add(residentAtLoad_);
    korrin::Scene& scene = korrin::Scenes::active();
    levelNumber_ = scene.index();
    levelName_ = scene.name();
    input_.SetPointer(Parked(), false);
    bot_ = korrin::SceneObject::Create("Autoplay Bot")->AddComponentWith<KorrinBot>([this](KorrinBot& b) {
      b.input = &input_;
      b.shotLimit = options_.shotCap;
      // Losses in a row: after a loss, another loss and a win, the next bots get 1, 2 and 0. The
      // bot accepts a wider spread of aims as this grows, so a retry need not repeat the same
      // shots.
      b.attempt = lostTries_;
    });
    levelStart_ = WallClock::now();
    state_ = State::Playing;
    lastShots_ = 0;
  }

  void Update(korrin::Engine& engine) override {
    if (totals_.finished) return;
    const double now = korrin::Time::timeAsDouble();
    switch (state_) {
      case State::Loaded:
        break;
      case State::Playing:
        Play(now);
        break;
      case State::Clicking:
        Click(now);
        break;
      // The press went out in the previous update and the release goes out in this one, so the
      // button sees them in separate frames.
      case State::Clicked:
        // The click's release goes out this frame; the load follows from the button.
        input_.SetPointer(clickAt_, false);
        state_ = State::AwaitingLoad;
        break;
      case State::AwaitingLoad:
        break;
    }
    // Checked after the state's own step, so a shot noticed in this frame has already renewed
    // quietSince_. While clicking or awaiting a load the count still runs from the level's end.
    if (!totals_.finished && now - quietSince_ > options_.stallSeconds)
      Fail("nothing happened for %.0f s of game time (%s)", options_.stallSeconds, StateName());
    if (totals_.finished) engine.Quit();
  }

 private:
  enum class State { Loaded, Playing, Clicking, Clicked, AwaitingLoad };

  const char* StateName() const {
    switch (state_) {
      case State::Loaded: return "waiting for a level scene";
      case State::Playing: return "playing";
      case State::Clicking: return "waiting for the control";
      case State::Clicked: return "clicking";
      case State::AwaitingLoad: return "waiting for the next scene";
    }
    return "";
  }

  // Where the pointer rests between clicks: off every control, at the bottom edge.
  static korrin::Vec2 Parked() { return {static_cast<float>(korrin::Screen::width()) * 0.5f, 0}; }

  void Play(double now) {
    KorrinBot* bot = bot_.get();
    // With the bot gone there is nothing to read; if it stays gone, the stall check ends the run.
    if (!bot) return;
    if (bot->shots() != lastShots_) {
      lastShots_ = bot->shots();
      quietSince_ = now;
    }
    const KorrinBot::Outcome outcome = bot->outcome();
    // Past this line an outcome of Playing can only mean that the shots ran out, which is what the
    // Capped verdict and the failure below rest on.
    if (outcome == KorrinBot::Outcome::Playing && !bot->outOfShots()) return;
    quietSince_ = now;
    AutoplayLevel level;
    level.number = levelNumber_;
    level.name = levelName_;
    level.verdict = outcome == KorrinBot::Outcome::Won    ? AutoplayLevel::Verdict::Won
                    : outcome == KorrinBot::Outcome::Lost ? AutoplayLevel::Verdict::Lost
                                                          : AutoplayLevel::Verdict::Capped;
    level.shots = bot->shots();
    level.score = VelkorGUI::UIManager::totalScore;
    level.stars = VelkorGUI::UIManager::totalStar;
    if (const PlayerHealthBar* bar = korrin::FindFirstOfType<PlayerHealthBar>(true)) {
      level.health = bar->currentHealth;
      level.totalHealth = bar->totalHealth;
    }
    level.seconds = SecondsSince(levelStart_);
    // These are the figures taken at load, not current ones, so that levels are compared at the
    // same point of their life.
    level.tweens = tweensAtLoad_;
    level.listeners = listenersAtLoad_;
    level.residentMegabytes = residentAtLoad_;
    level.objects = objectsAtLoad_;
    level.assets = assetsAtLoad_;
    ++totals_.levels;
    totals_.shots += level.shots;
    if (level.verdict == AutoplayLevel::Verdict::Won) ++totals_.won;
    else if (level.verdict == AutoplayLevel::Verdict::Lost) ++totals_.lost;
    else ++totals_.capped;
    // Retry comes back to the same level; a win moves on.
    lostTries_ = level.verdict == AutoplayLevel::Verdict::Lost ? lostTries_ + 1 : 0;
    // Printing has to come before the push, which moves the level's contents away.
    PrintLevel(level);
    totals_.played.push_back(std::move(level));
    Progress();
    // A capped level is recorded first and then ends the run with status 1.
    if (outcome == KorrinBot::Outcome::Playing) {
      Fail("level %d \"%s\" not won within %d shots", levelNumber_, levelName_.c_str(), options_.shotCap);
      return;
    }
    // A limit of 0 or less means no limit. Every attempt counts, so a level lost twice and then
    // won uses up three.
    if (options_.levels > 0 && totals_.levels >= options_.levels) {
      Finish(0);
      return;
    }
    control_ = outcome == KorrinBot::Outcome::Won ? options_.nextControl : options_.retryControl;
    state_ = State::Clicking;
    settled_ = 0;
  }

  // Waits for the control to be shown and still, then presses on its centre.
  void Click(double now) {
    korrin::Button* button = nullptr;
    korrin::Engine::Current().ForEachObject(
        [&](korrin::SceneObject& o) {
          // Returning true keeps the search going. A control with the right name that is disabled
          // or not interactable is passed over, and the first usable one ends the search.
          if (o.name() != control_) return true;
          korrin::Button* b = o.GetComponent<korrin::Button>();
          if (b && b->isActiveAndEnabled() && b->IsInteractable()) button = b;
          return button == nullptr;
        },
        false);
    // A control that vanishes has to settle from the start again. The wait is counted from the
    // level's end, not from when the control was last seen.
    if (!button) {
      settled_ = 0;
      if (now - quietSince_ > options_.buttonWaitSeconds)
        Fail("no \"%s\" control within %.0f s after level %d", control_.c_str(), options_.buttonWaitSeconds, levelNumber_);
      return;
    }
    const auto* rect = dynamic_cast<const korrin::RectTransform*>(&button->transform());
    if (!rect) {
      Fail("the \"%s\" control has no rectangle to click", control_.c_str());
      return;
    }
    const korrin::Rect r = rect->worldBounds();
    const korrin::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // Still for a few frames (the panel has flown in) and on the screen.
    const bool onScreen = centre.x >= 0 && centre.y >= 0 && centre.x <= static_cast<float>(korrin::Screen::width()) &&
                          centre.y <= static_cast<float>(korrin::Screen::height());
    // Compares with the recorded centre rather than the last frame's, so slow drift adds up: at
    // 0.2 a frame, the third frame is 0.6 away and restarts the count.
    if (!onScreen || (centre - clickAt_).Magnitude() > 0.5f) {
      clickAt_ = centre;
      settled_ = 0;
      return;
    }
    // After the frame that records the centre, five more still frames are needed, and the press
    // goes out on the fifth.
    if (++settled_ < kSettleFrames) return;
    input_.SetPointer(clickAt_, true);
    state_ = State::Clicked;
  }

  void PrintLevel(const AutoplayLevel& level) {
    // Indexed by the verdict's enum value, so the strings must stay in the order of the
    // enumerators.
    static const char* const kVerdicts[] = {"won", "lost", "capped"};
    char name[96];
    // The quotes are joined to the name first so that the column padding covers both; a name too
    // long for the buffer is cut short.
    std::snprintf(name, sizeof name, "\"%s\"", level.name.c_str());
    std::fprintf(options_.out, "level %2d  %-16s  %-6s  %3d shots  score %.0f  %.0f stars  health %g/%g  %.2f s", level.number,
                 name, kVerdicts[static_cast<int>(level.verdict)], level.shots, static_cast<double>(level.score),
                 static_cast<double>(level.stars), static_cast<double>(level.health), static_cast<double>(level.totalHealth),
                 level.seconds);
    if (options_.memoryColumns)
      std::fprintf(options_.out, "  tweens %d  listeners %d  objects %d  assets %d  rss %.1f MB", level.tweens, level.listeners,
                   level.objects, level.assets, level.residentMegabytes);
    std::fputc('\n', options_.out);
    // Flushed line by line so that finished levels show at once even when the output is a pipe or
    // a file.
    std::fflush(options_.out);
  }

  void Progress() {
    if (!options_.progress) return;
    // With progressLevels at 10 a line is due after levels 10, 20 and so on. Zero turns this
    // trigger off and also keeps the remainder from dividing by zero.
    const bool byCount = options_.progressLevels > 0 && totals_.levels % options_.progressLevels == 0;
    const bool byTime = SecondsSince(lastProgress_) >= options_.progressSeconds;
    if (!byCount && !byTime) return;
    if (options_.levels > 0 && totals_.levels >= options_.levels) return;  // the summary follows
    // Restarted by either trigger, so the time trigger measures from the last printed line.
    lastProgress_ = WallClock::now();
    std::fprintf(options_.out, "autoplay: %d levels  %d won  %d lost  %d shots  %.1f s\n", totals_.levels, totals_.won,
                 totals_.lost, totals_.shots, SecondsSince(runStart_));
    std::fflush(options_.out);
  }

  // Does not stop the engine itself: Update sees the finished flag at its end and asks for the
  // quit. The pointer is parked with the button up, so no press is left held.
  void Finish(int status) {
    totals_.finished = true;
    totals_.exitStatus = status;
    input_.SetPointer(Parked(), false);
    std::fprintf(options_.out,
                 "autoplay: done  %d levels  %d won  %d lost  %d capped  %d shots  %.1f s  tweens %.0f..%.0f max %.0f  "
                 "listeners %.0f..%.0f max %.0f  objects %.0f..%.0f max %.0f  assets %.0f..%.0f max %.0f  "
                 "rss %.1f..%.1f max %.1f MB\n",
                 totals_.levels, totals_.won, totals_.lost, totals_.capped, totals_.shots, SecondsSince(runStart_),
                 tweens_.first, tweens_.last, tweens_.max, listeners_.first, listeners_.last, listeners_.max, objects_.first,
                 objects_.last, objects_.max, assets_.first, assets_.last, assets_.max, resident_.first, resident_.last,
                 resident_.max);
    std::fflush(options_.out);
  }

  // The format is argument 2 because the implicit this counts as the first.
  [[gnu::format(printf, 2, 3)]] void Fail(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(options_.out, "autoplay: error: %s\n", message);
    Finish(1);
  }

  static constexpr int kSettleFrames = 5;

  AutoplayOptions options_;
  korrin::ScriptedInput input_;
  AutoplayTotals totals_;
  State state_ = State::Loaded;
  korrin::Ref<KorrinBot> bot_;
  int lostTries_ = 0;  // of the level now playing
  bool sceneFresh_ = false;
  int lastShots_ = 0;
  double quietSince_ = 0;
  int levelNumber_ = 0;
  std::string levelName_;
  std::string control_;
  // Holds the last recorded centre while the control settles, then the point that is pressed and
  // released.
  korrin::Vec2 clickAt_;
  int settled_ = 0;
  int tweensAtLoad_ = 0, listenersAtLoad_ = 0, objectsAtLoad_ = 0, assetsAtLoad_ = 0;
  double residentAtLoad_ = 0;
  Range tweens_, listeners_, objects_, assets_, resident_;
  // Members are initialised in declaration order, so runStart_ must stay ahead of lastProgress_,
  // which the constructor copies from it.
  WallClock::time_point runStart_, levelStart_, lastProgress_;
};

AutoplaySystem& StartAutoplay(korrin::Engine& engine, const AutoplayOptions& options) {
  // A second call returns the system already running, and its options are ignored.
  if (AutoplaySystem* running = engine.GetSystem<AutoplaySystem>()) return *running;
  AutoplaySystem& system = engine.AddSystem<AutoplaySystem>(kAutoplayOrder, options);
  engine.SetInputBackend(&system.input());
  // A level already loaded when autoplay starts is played too.
  if (korrin::FindFirstOfType<KorrinRotateInput>(true)) system.SceneLoaded(engine.activeScene());
  return system;
}

const AutoplayTotals& AutoplayResult(const AutoplaySystem& system) { return system.totals(); }

// Returns 0 when the level limit was reached and 1 after a failure. If something else requests the
// quit first, the status is still the one the totals started with.
int RunAutoplay(korrin::Engine& engine, const AutoplayOptions& options, double dt) {
  AutoplaySystem& system = StartAutoplay(engine, options);
  while (!engine.quitRequested()) engine.Step(dt);
  return system.totals().exitStatus;
}
