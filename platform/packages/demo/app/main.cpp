// Runs the packages demo: in a window until closed, or offscreen for a few seconds and a PNG.
//   korrin_packages_demo                      a 540 x 960 window
//   korrin_packages_demo --screenshot out.png [--seconds 3]   offscreen, then the picture
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/packages/demo.hpp"
#include "korrin/render/render_system.hpp"

// Exits with 0 on success, 1 when the engine or the scene throws inside the try block and 2 for
// bad arguments.
int main(int argc, char** argv) {
  std::string shot;
  double seconds = 3.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option at the very end has no value to take, so it falls through to the usage message.
    if (a == "--screenshot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      // Text left after the number is refused, so "3s" fails on the "s"; the negated comparison
      // also catches NaN.
      if (!end || *end || !(seconds > 0)) {
        std::fprintf(stderr, "korrin_packages_demo: --seconds needs a positive number, got '%s'\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: korrin_packages_demo [--screenshot FILE.png] [--seconds N]\n");
      return 2;
    }
  }
  // SDL reads this variable when its video starts, so it has to be set before the window is
  // opened. A driver already chosen in the environment is kept.
  if (!shot.empty() && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  korrin::Engine engine;
  // A fixed seed makes the random spark positions start from the same sequence on each run.
  korrin::Random::Seed(20261222);
  korrin::WindowSettings ws;
  ws.title = "Korrin packages";
  ws.headless = !shot.empty();
  try {
    auto& rs = korrin::RenderSystem::Open(engine, ws);
    engine.SetSceneList({{"Packages", [](korrin::Scene& s) { korrin::BuildPackagesDemo(s); }}});
    engine.LoadSceneNow(0);
    if (shot.empty()) {
      engine.RunRealClock();
      return 0;
    }
    engine.RunFor(seconds, 1.0 / 60);
    rs.SaveScreenshot(shot);
    std::printf("packages demo: %s after %.1f s\n", shot.c_str(), seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korrin_packages_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
