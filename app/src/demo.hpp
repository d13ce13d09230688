#pragma once
#include "korrin/core/engine.hpp"
#include "options.hpp"

namespace korrin::app {
// Runs the engine demo headless; returns the process exit code.
int RunDemo(Engine& engine, const Options& options);
}
