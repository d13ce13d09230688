#pragma once
// The render system: the engine system that owns the window and GL, pumps window events at the
// start of each frame and draws at its end (Render, order 100).
//
// One frame: for every enabled camera by depth, renderers submit draw items; opaque items are
// grouped by state into instanced batches drawn roughly front to back (large items reaching far
// back, such as floors, after what stands on them), blob shadows go down in one draw of quads,
// transparent items are drawn back to front. Colour grading of the post-processing volumes is applied by the
// scene shaders themselves and the vignette is drawn over the scene; then the overlay batch,
// then the screenshot if one was asked for, then the buffer swap. There is no full-screen pass:
// the scene is drawn straight into the window's buffer at its full size.
//
//   korrin::Engine engine;
//   auto& rs = korrin::RenderSystem::Open(engine, {.headless = true});
//   ... build the scene ...
//   engine.Step(1.0 / 60);
//   rs.SaveScreenshot("shot.png");
//
// An engine without a RenderSystem runs fully headless: cameras, materials, meshes, particles,
// fonts and the overlay batch all work without GL, and nothing is drawn.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/render/overlay.hpp"
#include "korrin/render/window.hpp"

namespace korrin {

struct FrameStats {
  int drawCalls = 0;         // everything: scene, shadows, post, overlay
  int sceneDrawCalls = 0;    // mesh, sprite, line and particle draws
  int overlayDrawCalls = 0;
  int instances = 0;         // scene draw items drawn
  int triangles = 0;
  long depthClearedPixels = 0;  // depth is cleared only under what is depth tested
};

class RenderSystem : public EngineSystem {
 public:
  // Adds the render system to `engine` (order 100), opening the window: throws
  // std::runtime_error when no window or GL 3.3 context can be made.
  static RenderSystem& Open(Engine& engine, const WindowSettings& settings = {});
  // The current engine's render system, or null.
  static RenderSystem* Get();

  explicit RenderSystem(const WindowSettings& settings);
  ~RenderSystem() override;

  void BeginFrame(Engine& engine) override;
  void Render(Engine& engine) override;

  Window& window() { return *window_; }

  // --- overlay ---
  // `fill` runs once per frame, passes in ascending order (equal orders: first added first).
  int AddOverlayPass(int order, std::function<void(OverlayBatch&)> fill);
  void RemoveOverlayPass(int token);
  OverlayBatch& overlay() { return overlay_; }

  // --- output ---
  // Writes the next drawn frame to a PNG when that frame is done.
  void RequestScreenshot(std::string path);
  // Draws a frame of the current state right now (no game time passes) and writes it as a PNG;
  // throws std::runtime_error naming the file when it cannot be written.
  void SaveScreenshot(const std::string& path);
  // Draws a frame of the current state right now and reads it back: RGBA8 rows, bottom row
  // first, `width` x `height` = the drawable size.
  void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  // Waits until GL has finished every command given so far (benchmarks time whole frames so).
  void Finish();

  const FrameStats& stats() const { return stats_; }
  int frameCount() const { return frames_; }

  struct Impl;

 private:
  void DrawFrame(Engine& engine);
  void WriteScreenshot(const std::string& path);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Impl> impl_;
  OverlayBatch overlay_;
  struct Pass {
    int order, token;
    std::function<void(OverlayBatch&)> fill;
  };
  std::vector<Pass> passes_;
  int nextPassToken_ = 1;
  std::string pendingScreenshot_;
  FrameStats stats_;
  int frames_ = 0;
};

// PNG helpers (stb): write RGBA8 rows given bottom row first; throw std::runtime_error naming
// the file on failure.
void WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp);
// Reads an image as RGBA8, bottom row first.
void ReadImage(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
// One pixel of such an image (x, y from the bottom left); clear outside it.
Color PixelOf(const std::vector<uint8_t>& rgba, int width, int height, int x, int y);

}  // namespace korrin
