#pragma once
// The game itself: the level pack, the progress options, the scene list and the frame loop.
#include "options.hpp"

namespace korrin::app {

// Runs the game in a window or headless and returns the exit status: 0 after a run, 1 when the
// level pack is refused (every fault printed to stderr, one per line) or the window or a
// screenshot fails, 2 for a --level beyond the pack.
int RunGame(Engine& engine, const Options& options, bool window);

}  // namespace korrin::app
