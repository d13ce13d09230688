// korrin: the game's executable. Until the game's scenes land it runs a demo scene of the engine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/random.hpp"
#include "options.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  korrin::app::ParseResult parsed = korrin::app::ParseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "korrin: %s\n", parsed.error.c_str());
    return 2;
  }
  const korrin::app::Options& options = parsed.options;
  if (options.help) {
    std::fputs(korrin::app::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("korrin 0.1.0");
    return 0;
  }
  if (!options.dataDir.empty()) korrin::KeyValueStore::SetGlobalFolder(options.dataDir);

  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const bool window = options.display == korrin::app::DisplayMode::Window ||
                      (options.display == korrin::app::DisplayMode::Auto && haveDisplay);
  if (!window && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);

  korrin::Engine engine;
  korrin::Random::Seed(options.seed.value_or(20261222));
#ifdef HAVE_KORRIN_PLATFORM_RENDER
  // Headless runs draw only when a screenshot is wanted.
  if (options.demo != "core" && (window || !options.screenshot.empty()))
    return korrin::app::RunRenderDemo(engine, options, window) ? 0 : 1;
#endif
  if (!options.screenshot.empty()) std::fprintf(stderr, "korrin: --screenshot needs the renderer; none was built\n");
  return korrin::app::RunCoreDemo(engine, options);
}
