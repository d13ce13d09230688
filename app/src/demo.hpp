#pragma once
#include "korrin/core/engine.hpp"
#include "options.hpp"

#include <functional>

namespace korrin {
class RenderSystem;
}

namespace korrin::app {
// A demo made of one scene.
struct DemoScene {
  const char* sceneName;
  const char* label;  // "addons" in "addons demo: 180 frames, ..."
  std::function<void(Scene&)> build;
  double headlessSeconds = 3.0;
};
// Opens the window (or, headless, an offscreen context) the options ask for; null after printing
// why it could not.
RenderSystem* OpenRenderer(Engine& engine, const Options& options, bool window);
// Writes the --screenshot of what `rs` shows now, if one is asked for: 0, or 1 after printing why not.
int WriteScreenshot(RenderSystem& rs, const Options& options);

// Opens a window (or an offscreen context), builds the scene and runs it for --seconds (in a
// window: until closed; headless: `headlessSeconds`), then writes --screenshot. Returns the exit code.
int RunSceneDemo(Engine& engine, const Options& options, bool window, const DemoScene& scene);

// The engine demo without rendering: prints what happens; returns the exit code.
int RunCoreDemo(Engine& engine, const Options& options);
// The render demo in a window or offscreen; false when it could not run.
bool RunRenderDemo(Engine& engine, const Options& options, bool window);
// The add-on tween demo in a window or offscreen; returns the exit code.
int RunAddonsDemo(Engine& engine, const Options& options, bool window);
// Feedback effects and motion: shine, rings, pooled eruption, ragdoll, dolly zoom, rising pitch.
int RunEffectsDemo(Engine& engine, const Options& options, bool window);
// One level of the game's turn: aim, flight with hits, the enemy phase; scripted when headless.
int RunTurnDemo(Engine& engine, const Options& options, bool window);
// Interface widgets: progress bar, ranking, scene labels, pointer hint and the result card.
int RunInterfaceDemo(Engine& engine, const Options& options, bool window);
}  // namespace korrin::app
