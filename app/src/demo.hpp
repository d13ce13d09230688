#pragma once
#include "korrin/core/engine.hpp"
#include "options.hpp"

namespace korrin::app {
// The engine demo without rendering: prints what happens; returns the exit code.
int RunCoreDemo(Engine& engine, const Options& options);
// The render demo in a window or offscreen; false when it could not run.
bool RunRenderDemo(Engine& engine, const Options& options, bool window);
// The add-on tween demo in a window or offscreen; returns the exit code.
int RunAddonsDemo(Engine& engine, const Options& options, bool window);
}  // namespace korrin::app
