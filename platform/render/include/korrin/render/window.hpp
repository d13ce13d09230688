#pragma once
// The SDL2 window with its OpenGL 3.3 core context, and the SDL input backend.
//
// Headless rendering: set `headless` (or SDL_VIDEODRIVER=offscreen): SDL makes an offscreen EGL
// surface on Mesa, which renders exactly like a window and can be read back for screenshots.
// A game that needs no pixels at all simply runs the engine without a RenderSystem.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korrin/core/input.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

class Engine;

struct WindowSettings {
  std::string title = "Korrin";
  int width = 540, height = 960;  // window size in screen points (portrait)
  bool resizable = true;
  bool highDpi = true;     // a drawable of the display's full pixel density
  bool fullscreen = false; // desktop-size fullscreen
  bool headless = false;   // offscreen video driver: no visible window
  bool vsync = true;       // when no target frame rate is set
  // Focus loss or minimising pauses the engine (and tells the pause listeners).
  bool pauseOnFocusLoss = true;
  // Makes the window's input the engine's input backend.
  bool installInput = true;
};

// Mouse, first touch finger, keyboard and game controllers, from SDL events (not polled device
// state: synthesised events count the same as real ones). Window coordinates are converted to
// drawable pixels with y up. A press and release that arrive within one frame still show as a
// held frame, so quick taps and key presses are never lost.
class SdlInput : public InputBackend {
 public:
  SdlInput();
  ~SdlInput() override;
  void Poll(RawInputState& state) override;
  // Feeds one SDL_Event (as `const void*`, to keep SDL out of this header). `drawableScale`
  // converts window points to pixels and `drawableHeight` flips y.
  void HandleEvent(const void* sdlEvent, Vec2 drawableScale, int drawableWidth, int drawableHeight);
  // Everything released (focus lost).
  void ReleaseAll();
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  RawInputState state_;
  std::bitset<kKeyCount> releaseKeys_;       // released after the next poll
  std::bitset<kKeyCount> pressedSincePoll_;
  std::bitset<kPadButtonCount> releasePad_;
  std::bitset<kPadButtonCount> padPressedSincePoll_;
  bool pointerDownSincePoll_ = false;
  bool releasePointer_ = false;
  bool fingerActive_ = false;
  int64_t fingerId_ = 0;
  bool mouseInside_ = false;
  float scroll_ = 0.0f;
  std::vector<void*> controllers_;
};

class Window {
 public:
  // Opens the window and the context; throws std::runtime_error with SDL's message when either
  // cannot be made.
  explicit Window(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending events: input, resize (Screen::SetSize with the drawable size), focus,
  // minimise, close (engine.Quit()).
  void PumpEvents(Engine& engine);
  void Swap();
  void MakeCurrent();

  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  int windowWidth() const { return windowW_; }
  int windowHeight() const { return windowH_; }
  bool headless() const { return headless_; }
  bool focused() const { return focused_; }
  bool minimized() const { return minimized_; }
  void SetTitle(const std::string& title);
  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return fullscreen_; }
  // Changes the window size (points); in headless mode this also resizes the drawable.
  void SetSize(int width, int height);
  // Applies the swap interval for a target frame rate (-1: vsync as configured).
  void ApplyFrameRate(int targetFrameRate);

  SdlInput& input() { return input_; }
  // Called with true when the window pauses the game (focus lost, minimised) and false when it
  // resumes. Returns a token for RemovePauseListener. Audio hooks in here.
  int AddPauseListener(std::function<void(bool paused)> listener);
  void RemovePauseListener(int token);

  const WindowSettings& settings() const { return settings_; }

 private:
  void RefreshSize();
  void SetPausedByWindow(Engine& engine, bool paused);

  WindowSettings settings_;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;
  bool headless_ = false;
  bool focused_ = true, minimized_ = false, fullscreen_ = false;
  bool pausedByWindow_ = false;
  int appliedSwap_ = -2;
  SdlInput input_;
  struct Listener {
    int token;
    std::function<void(bool)> fn;
  };
  std::vector<Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace korrin
