// The interface demo: the toolkit's widgets on one portrait screen (interface_scene.cpp).
#if defined(HAVE_KORRIN_PLATFORM_RENDER) && defined(HAVE_KORRIN_TOOLKIT)
#include "demo.hpp"
#include "interface_scene.hpp"

namespace korrin::app {

int RunInterfaceDemo(Engine& engine, const Options& options, bool window) {
  // In a window the player's pointer drives the hint and the buttons; headless a script does.
  return RunSceneDemo(engine, options, window,
                      {"Interface Demo", "interface", [window](Scene&) { BuildInterfaceScene(nullptr, !window); }, 3.0});
}

}  // namespace korrin::app
#endif
