/*
 * Holds the process-wide window size and dpi, which the getters read and the setters replace only
 * with valid values. Relaxed ordering makes each value atomic by itself and orders no other memory
 * around it.
 */
#include "korrin/core/screen.hpp"

#include <atomic>
#include <cmath>

#include "korrin/core/log.hpp"

namespace korrin {
namespace {
// Atomics because the window layer may report a resize from its event thread.
std::atomic<int> gWidth{Screen::kDefaultWidth};
std::atomic<int> gHeight{Screen::kDefaultHeight};
std::atomic<float> gDpi{Screen::kDefaultDpi};
}  // namespace

int Screen::width() { return gWidth.load(std::memory_order_relaxed); }
int Screen::height() { return gHeight.load(std::memory_order_relaxed); }
float Screen::dpi() { return gDpi.load(std::memory_order_relaxed); }

// Cast before dividing, since 1920 / 1080 in integers would give 1 instead of about 1.78.
float Screen::aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }

void Screen::SetSize(int width, int height) {
  // Checked together before either store, so 800 x 0 leaves the width untouched too.
  if (width <= 0 || height <= 0) {
    log::Warning("Screen: ignoring size %d x %d (both must be positive); keeping %d x %d", width, height,
                 Screen::width(), Screen::height());
    return;
  }
  gWidth.store(width, std::memory_order_relaxed);
  gHeight.store(height, std::memory_order_relaxed);
}

void Screen::SetDpi(float dpi) {
  // The negated comparison also catches NaN, for which `dpi <= 0.0f` would be false.
  if (!(dpi > 0.0f) || !std::isfinite(dpi)) {
    log::Warning("Screen: ignoring dpi %g (must be positive and finite); keeping %g", static_cast<double>(dpi),
                 static_cast<double>(Screen::dpi()));
    return;
  }
  gDpi.store(dpi, std::memory_order_relaxed);
}

void Screen::Reset() {
  gWidth.store(kDefaultWidth, std::memory_order_relaxed);
  gHeight.store(kDefaultHeight, std::memory_order_relaxed);
  gDpi.store(kDefaultDpi, std::memory_order_relaxed);
}

}  // namespace korrin
