// korrin without --demo: the game. Scene 0 is the launcher, scenes 1..N the levels of the pack.
#if defined(HAVE_KORRIN_GAME) && defined(HAVE_KORRIN_PLATFORM_RENDER)
#include "game_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "demo.hpp"
#include "game/KorrinGame.hpp"
#include "game/bot/Autoplay.hpp"
#include "game/levels/LevelFile.hpp"
#include "game/levels/LevelLoader.hpp"
#include "game/levels/LevelManager.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/time.hpp"
#include "korrin/render/render_system.hpp"

namespace korrin::app {
namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr int kHeadlessLevels = 1;  // levels the bot plays headless without --play
// After the bot's last level the game runs on, for a screenshot or a watcher, until the end panel
// shows (the ball may still be on its way back) and then until the card has flown in and shown
// its stars; at most kEndPanelWaitFrames in all.
constexpr int kEndPanelFrames = 110;
constexpr int kEndPanelWaitFrames = 60 * 60;

// Ends the run after a number of frames, once that frame is drawn.
class FrameLimit : public EngineSystem {
 public:
  explicit FrameLimit(int64_t frames) : frames_(frames) {}
  void Render(Engine& engine) override {
    if (Time::frameCount() >= frames_) engine.Quit();
  }

 private:
  int64_t frames_;
};

// Frame by frame: the bot has asked the engine to quit, which its run loops would honour. In a
// window the frames take real time, at most 60 a second.
void ShowEndPanel(Engine& engine, bool realClock) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  auto step = [&] {
    if (!realClock) {
      engine.Step(kHeadlessStep);
      return;
    }
    std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHeadlessStep)));
    const Clock::time_point now = Clock::now();
    engine.Step(std::chrono::duration<double>(now - last).count());
    last = now;
  };
  auto shown = [] { return SceneObject::Find(game_scene::kWinPanelName) || SceneObject::Find(game_scene::kFailPanelName); };
  for (int i = 0; i < kEndPanelWaitFrames && !shown(); ++i) step();
  if (shown())
    for (int i = 0; i < kEndPanelFrames; ++i) step();
}

// "the built-in levels", or "the levels of DIR".
std::string PackName(const LevelPack& pack) {
  return pack.source == "built-in" ? "the built-in levels" : "the levels of " + pack.source;
}

bool PrintFaults(const LevelPack& pack) {
  if (pack.ok()) return false;
  std::fprintf(stderr, "korrin: %s cannot be played:\n", PackName(pack).c_str());
  for (const LevelError& e : pack.errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
  if (pack.errors.empty()) std::fprintf(stderr, "%s: no level\n", pack.source.c_str());
  return true;
}

}  // namespace

int RunGame(Engine& engine, const Options& options, bool window) {
  const LevelPack loaded = options.levelsDir.empty() ? LevelPack{} : LoadLevelPack(options.levelsDir);
  const LevelPack& pack = options.levelsDir.empty() ? BuiltInLevelPack() : loaded;
  if (PrintFaults(pack)) return 1;
  const int count = static_cast<int>(pack.levels.size());
  if (options.level && *options.level > count) {
    std::fprintf(stderr, "korrin: --level needs a level number from 1 to %d (%s), got '%d'\n", count,
                 PackName(pack).c_str(), *options.level);
    return 2;
  }

  KeyValueStore& store = KeyValueStore::Global();
  if (options.resetProgress) {
    store.DeleteKey(LevelLoader::kProgressKey);
    store.DeleteKey(LevelManager::SAVE_INDEX_PREF);
  }
  if (options.level) store.SetInt(LevelLoader::kProgressKey, *options.level);

  RenderSystem* rs = nullptr;
  // Headless, only a screenshot needs the renderer; the rest runs on the screen size alone.
  if (window || !options.screenshot.empty()) {
    rs = OpenRenderer(engine, options, window);
    if (!rs) return 1;
  } else {
    Screen::SetSize(options.width, options.height);
  }
  InstallGameScenes(engine, pack);
  if (options.frames) engine.AddSystem<FrameLimit>(1000, *options.frames);
  engine.LoadSceneNow(0);
  // Nobody can play a headless run, so the bot does.
  AutoplaySystem* bot = nullptr;
  if (options.autoplay || !window) {
    AutoplayOptions ao;
    ao.levels = options.play.value_or(window ? 0 : kHeadlessLevels);
    ao.memoryColumns = options.levelStats;
    bot = &StartAutoplay(engine, ao);
  }
  const bool timed = options.seconds > 0 || options.frames;
  if (window) {
    engine.RunRealClock(options.seconds > 0 ? options.seconds : -1);
    if (timed)  // the frame rate a timed run reached (bench/run compares it with the web page's)
      std::printf("korrin: %lld frames in %.2f s\n", static_cast<long long>(Time::frameCount()),
                  Time::realtimeSinceStartupAsDouble());
    // A watcher sees how the last level ended (a run stopped by a closed window or a time limit
    // ends at once).
    if (bot && AutoplayResult(*bot).finished && !timed) ShowEndPanel(engine, true);
  } else {
    // At least one frame: a run of a moment (start-up timing) still plays its first frame.
    const int64_t frames =
        options.seconds > 0 ? std::max<int64_t>(1, std::llround(options.seconds / kHeadlessStep)) : -1;
    while (!engine.quitRequested() && (frames < 0 || Time::frameCount() < frames)) engine.Step(kHeadlessStep);
    const bool botDone = bot && AutoplayResult(*bot).finished;
    if (botDone && !options.screenshot.empty()) ShowEndPanel(engine, false);
    const long long played = static_cast<long long>(Time::frameCount());
    std::printf("korrin: %lld frame%s, level %d of %d open ('%s'), level progress %d\n", played, played == 1 ? "" : "s",
                Scenes::activeIndex(), count, Scenes::activeName().c_str(), LevelLoader::level());
  }
  const int status = bot && AutoplayResult(*bot).finished ? AutoplayResult(*bot).exitStatus : 0;
  if (rs && WriteScreenshot(*rs, options) != 0) return 1;
  return status;
}

}  // namespace korrin::app
#endif
