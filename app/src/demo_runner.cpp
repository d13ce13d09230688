// Runs a one-scene demo in a window or offscreen, then writes the screenshot asked for.
#if defined(HAVE_KORRIN_PLATFORM_RENDER)
#include <cstdio>
#include <exception>

#include "demo.hpp"
#include "korrin/render/render.hpp"
#include "korrin/tween/tweens.hpp"

namespace korrin::app {

// Opens a renderer, makes the given scene the only one in the list, steps it on real or fixed
// time, then prints the last frame's counts and saves the picture. RunSceneDemo sets that order,
// since the statistics and the screenshot both come from the renderer opened first. An open that
// throws is reported here and becomes null, which the caller must test; that and a failed save
// both end in status 1.
RenderSystem* OpenRenderer(Engine& engine, const Options& options, bool window) {
  WindowSettings ws;
  ws.width = options.width;
  ws.height = options.height;
  ws.fullscreen = options.fullscreen;
  ws.headless = !window;
  try {
    return &RenderSystem::Open(engine, ws);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korrin: cannot open a %s: %s\n", window ? "window" : "offscreen context", e.what());
    return nullptr;
  }
}

int WriteScreenshot(RenderSystem& rs, const Options& options) {
  if (options.screenshot.empty()) return 0;
  try {
    rs.SaveScreenshot(options.screenshot);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korrin: %s\n", e.what());
    return 1;
  }
  std::printf("screenshot written to %s\n", options.screenshot.c_str());
  return 0;
}

int RunSceneDemo(Engine& engine, const Options& options, bool window, const DemoScene& scene) {
  RenderSystem* rs = OpenRenderer(engine, options, window);
  if (!rs) return 1;
  engine.SetSceneList({{scene.sceneName, scene.build}});
  Time::SetTargetFrameRate(60);
  engine.LoadSceneNow(0);
  // A positive options.seconds wins. Otherwise a window passes -1 and an offscreen run takes the
  // scene's own length: 5.0 seconds at 1/60 a step is about 300 frames.
  const double seconds = options.seconds > 0 ? options.seconds : (window ? -1 : scene.headlessSeconds);
  if (window)
    engine.RunRealClock(seconds);
  else
    engine.RunFor(seconds, 1.0 / 60);
  const FrameStats& s = rs->stats();
  std::printf("%s demo: %lld frames, last frame %d draw calls (%d scene, %d overlay), %d instances, %d tweens running\n",
              scene.label, static_cast<long long>(Time::frameCount()), s.drawCalls, s.sceneDrawCalls,
              s.overlayDrawCalls, s.instances, Tweens::tweensRunning());
  return WriteScreenshot(*rs, options);
}

}  // namespace korrin::app
#endif
