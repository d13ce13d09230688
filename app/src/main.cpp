// korrin: the game's executable. Without --demo it runs the game; --demo NAME runs one of the
// engine's demo scenes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.hpp"
#include "game_run.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/host.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/random.hpp"
#include "options.hpp"
#include "page_status.hpp"
#ifdef HAVE_KORRIN_PLATFORM_AUDIO
#include "korrin/audio/audio.hpp"
#endif

namespace {

using korrin::app::Demo;

int RunCore(korrin::Engine& engine, const korrin::app::Options& options, bool) {
  return korrin::app::RunCoreDemo(engine, options);
}
#ifdef HAVE_KORRIN_PLATFORM_RENDER
int RunRender(korrin::Engine& engine, const korrin::app::Options& options, bool window) {
  return korrin::app::RunRenderDemo(engine, options, window) ? 0 : 1;
}
#endif

// The scenes --demo can name, one line each. The first that draws is the default in a window (or
// for a screenshot), the first that only prints the default headless.
const Demo kDemos[] = {
    {"core", false, RunCore},
#ifdef HAVE_KORRIN_PLATFORM_RENDER
    {"render", true, RunRender},
#ifdef HAVE_KORRIN_PKG_DEMO
    {"packages", true, RunRender},
#endif
    {"addons", true, korrin::app::RunAddonsDemo},
    {"effects", true, korrin::app::RunEffectsDemo},
    {"turn", true, korrin::app::RunTurnDemo},
    {"interface", true, korrin::app::RunInterfaceDemo},
#endif
};

// A windowed run plays sound on the output device (silent, with one warning, when none opens);
// headless runs keep the software mixer, which follows frame time.
// --mute opens no device at all and silences the mixer.
void StartAudio(bool window, bool mute) {
#ifdef HAVE_KORRIN_PLATFORM_AUDIO
  korrin::AudioSystem& audio = korrin::AudioSystem::Get();
  if (mute) audio.SetMuted(true);
  if (!window || mute) return;
  if (audio.OpenDevice()) korrin::log::Info("Audio: output through %s", audio.backend().name());
#else
  (void)window;
  (void)mute;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  korrin::app::ParseResult parsed = korrin::app::ParseOptions(args, kDemos);
  if (!parsed.ok()) {
    std::fprintf(stderr, "korrin: %s\n", parsed.error.c_str());
    return 2;
  }
  korrin::app::Options& options = parsed.options;
  if (options.help) {
    std::fputs(korrin::app::UsageText(kDemos).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("korrin 0.1.0");
    return 0;
  }
  if (!options.dataDir.empty()) korrin::KeyValueStore::SetGlobalFolder(options.dataDir);

  const bool haveDisplay = korrin::host::DisplayAvailable();
  // --fullscreen asks for a window as --window does.
  bool window = options.display == korrin::app::DisplayMode::Window || options.fullscreen ||
                (options.display == korrin::app::DisplayMode::Auto && haveDisplay);
  const Demo* demo = options.demo.empty() ? nullptr : korrin::app::ChooseDemo(options, window, kDemos);
#if !defined(HAVE_KORRIN_GAME) || !defined(HAVE_KORRIN_PLATFORM_RENDER)
  if (!demo) demo = korrin::app::ChooseDemo(options, window, kDemos);
#endif
  if (demo) {
    if (!options.screenshot.empty() && !demo->draws) {
      std::fprintf(stderr, "korrin: --screenshot needs the renderer; this build has none\n");
      return 2;
    }
    window = window && demo->draws;
    options.demo = demo->name;
  }
  if (!window && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);

  korrin::Engine engine;
  korrin::Random::Seed(options.seed.value_or(20261222));
  StartAudio(window, options.mute);
#if defined(HAVE_KORRIN_GAME) && defined(HAVE_KORRIN_PLATFORM_RENDER)
  if (!demo) {
    korrin::app::AddPageStatus(engine);
    return korrin::app::RunGame(engine, options, window);
  }
#endif
  return demo->run(engine, options, window);
}
