/*
 * Opens an SDL window with a GL context, turns SDL events into input state and pauses the engine
 * while the window is out of use. PumpEvents drains SDL's queue, deals with window changes itself
 * and passes each event but quit on to SdlInput::HandleEvent. That builds up state_, and Poll
 * hands out a copy of it once per frame. A press and release between two polls is stretched to one
 * held frame, so short taps are not lost. Sizes come in window units and in drawable pixels;
 * pointer positions are reported in pixels with y upwards.
 */
#include "korrin/render/window.hpp"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "gl.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/screen.hpp"

namespace korrin {

namespace {

// Scancodes name key positions, so the result does not depend on the keyboard layout. The ranges
// rely on Key listing letters, digits, F keys and keypad digits consecutively in SDL's order:
// SDL_SCANCODE_C is 2 past A and gives Key::A + 2. An unmapped key gives nullopt, and the caller
// drops it.
std::optional<Key> MapScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL places 0 after 9, so the range stops at 9 and the switch handles 0; the keypad works the
  // same way.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // Android back button
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    default: return std::nullopt;
  }
}

// Buttons without a case, such as the guide button and the stick clicks, give nullopt and are
// ignored.
std::optional<PadButton> MapPadButton(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
    default: return std::nullopt;
  }
}

std::optional<PadAxis> MapPadAxis(int a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

#ifdef __EMSCRIPTEN__
// The page owns the GL stack; nothing is loaded or unloaded.
std::vector<std::string> LoadedObjects() { return {}; }
void KeepLoaded(const std::vector<std::string>&) {}
#else
// Paths of the shared objects loaded in the process.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> paths;
  // The callback is plain C and cannot capture, so the vector travels through the void pointer.
  // Returning 0 continues the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The main program is listed with an empty name and is left out.
        if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

// Keeps what opening a window loaded (the GL driver stack SDL brings in: EGL or GLX, Mesa, LLVM)
// loaded until the process ends. SDL unloads the driver when video shuts down; its allocations,
// still held by its own globals, then look like leaks from an unknown module to a leak checker,
// and every later window would pay for loading it again.
void KeepLoaded(const std::vector<std::string>& before) {
  // RTLD_NOLOAD finds an object only if it is already loaded, and RTLD_NODELETE pins it. The
  // handle is not needed afterwards, and a failure merely leaves that object unpinned.
  for (const std::string& path : LoadedObjects())
    if (std::find(before.begin(), before.end(), path) == before.end())
      dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

}  // namespace

// --- SdlInput ---
SdlInput::SdlInput() = default;

SdlInput::~SdlInput() {
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

// The pending sets must be cleared along with the held state, or a stale press mark would delay a
// later release by a frame. Dropping the active finger means its later lift is ignored.
void SdlInput::ReleaseAll() {
  state_.keys.reset();
  state_.padButtons.reset();
  for (float& a : state_.padAxes) a = 0.0f;
  state_.pointerHeld = false;
  fingerActive_ = false;
  releaseKeys_.reset();
  pressedSincePoll_.reset();
  releasePad_.reset();
  padPressedSincePoll_.reset();
  releasePointer_ = pointerDownSincePoll_ = false;
}

// The copy is taken before the pending releases apply. For a key pressed and released between two
// polls, this poll reports it held and the next one released. Scroll is a sum since the last poll
// and starts again at 0.
void SdlInput::Poll(RawInputState& state) {
  state_.pointerPresent = mouseInside_ || fingerActive_;
  state_.scrollDelta = scroll_;
  state = state_;
  scroll_ = 0.0f;
  // Releases that came in the same frame as their press take effect now, after one held frame.
  state_.keys &= ~releaseKeys_;
  state_.padButtons &= ~releasePad_;
  if (releasePointer_) state_.pointerHeld = false;
  releaseKeys_.reset();
  releasePad_.reset();
  pressedSincePoll_.reset();
  padPressedSincePoll_.reset();
  releasePointer_ = pointerDownSincePoll_ = false;
}

// SDL counts mouse y downwards in window units: with scale 2 and a drawable height of 1600, y =
// 100 becomes 1600 - 200 = 1400. Finger positions are fractions of the window, so they are
// multiplied by the drawable size instead.
void SdlInput::HandleEvent(const void* event, Vec2 scale, int drawableWidth, int drawableHeight) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  const float h = static_cast<float>(drawableHeight);
  // A new press cancels a waiting release, so down, up, down between two polls ends as held.
  auto pointerDown = [&] {
    state_.pointerHeld = true;
    pointerDownSincePoll_ = true;
    releasePointer_ = false;
  };
  // If the press has not been polled yet, the release waits for Poll; otherwise it takes effect at
  // once.
  auto pointerUp = [&] {
    if (pointerDownSincePoll_) releasePointer_ = true;
    else state_.pointerHeld = false;
  };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL also sends touches as mouse events under this id; taking both would handle each touch
      // twice. While a finger is down the real mouse is ignored too.
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
      mouseInside_ = true;
      state_.pointerPosition = {static_cast<float>(e.motion.x) * scale.x, h - static_cast<float>(e.motion.y) * scale.y};
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      // A click shows that the mouse is inside even if no enter or motion event came first.
      mouseInside_ = true;
      state_.pointerPosition = {static_cast<float>(e.button.x) * scale.x, h - static_cast<float>(e.button.y) * scale.y};
      pointerDown();
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      state_.pointerPosition = {static_cast<float>(e.button.x) * scale.x, h - static_cast<float>(e.button.y) * scale.y};
      pointerUp();
      break;
    case SDL_MOUSEWHEEL: {
      float y = static_cast<float>(e.wheel.y);
      // SDL marks reversed scrolling with this flag; negating brings both settings to the same
      // sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      scroll_ += y;
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_ENTER) mouseInside_ = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
      break;
    case SDL_FINGERDOWN:
      if (fingerActive_) break;  // only the first finger drives the pointer
      fingerActive_ = true;
      fingerId_ = e.tfinger.fingerId;
      state_.pointerPosition = {e.tfinger.x * static_cast<float>(drawableWidth), (1.0f - e.tfinger.y) * h};
      pointerDown();
      break;
    case SDL_FINGERMOTION:
      // Other fingers neither move nor release the pointer.
      if (!fingerActive_ || e.tfinger.fingerId != fingerId_) break;
      state_.pointerPosition = {e.tfinger.x * static_cast<float>(drawableWidth), (1.0f - e.tfinger.y) * h};
      break;
    case SDL_FINGERUP:
      if (!fingerActive_ || e.tfinger.fingerId != fingerId_) break;
      state_.pointerPosition = {e.tfinger.x * static_cast<float>(drawableWidth), (1.0f - e.tfinger.y) * h};
      fingerActive_ = false;
      pointerUp();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeat would mark the key as freshly pressed again and hold back its release by a
      // frame.
      if (e.key.repeat) break;
      auto k = MapScancode(e.key.keysym.scancode);
      if (!k) break;
      const size_t i = static_cast<size_t>(*k);
      if (e.type == SDL_KEYDOWN) {
        state_.keys.set(i);
        pressedSincePoll_.set(i);
        releaseKeys_.reset(i);
      } else if (pressedSincePoll_.test(i)) {
        // The press has not been polled yet, so the key stays set and Poll clears it after one
        // held frame.
        releaseKeys_.set(i);
      } else {
        state_.keys.reset(i);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is an instance id,
      // hence the search through the open controllers below.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      for (size_t i = 0; i < controllers_.size(); ++i) {
        auto* c = static_cast<SDL_GameController*>(controllers_[i]);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
          SDL_GameControllerClose(c);
          controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
          // Controllers share one state, so removing one also drops what is held on the others
          // until they send new events.
          state_.padButtons.reset();
          for (float& a : state_.padAxes) a = 0.0f;
          break;
        }
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto a = MapPadAxis(e.caxis.axis);
      if (!a) break;
      // The axis range is -32768 to 32767, so the lowest value gives slightly less than -1 and
      // needs the clamp.
      float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      if (*a == PadAxis::LeftTrigger || *a == PadAxis::RightTrigger) v = std::max(v, 0.0f);
      state_.SetPadAxis(*a, v);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto b = MapPadButton(e.cbutton.button);
      if (!b) break;
      const size_t i = static_cast<size_t>(*b);
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        state_.padButtons.set(i);
        padPressedSincePoll_.set(i);
        releasePad_.reset(i);
      } else if (padPressedSincePoll_.test(i)) {
        // Same deferral as for keys: the button is reported for one poll before it is let go.
        releasePad_.set(i);
      } else {
        state_.padButtons.reset(i);
      }
      break;
    }
    default: break;
  }
}

// --- Window ---
Window::Window(const WindowSettings& settings) : settings_(settings) {
  // Taken before SDL starts, so that KeepLoaded can tell which objects opening the window brought
  // in.
  const std::vector<std::string> loadedBefore = LoadedObjects();
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  // SDL picks its video driver during initialisation, so the hint has to be set first.
  if (settings.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // The environment variable can also choose the offscreen driver; the window then counts as
  // headless whatever the settings say.
  headless_ = settings.headless || (driver && std::string_view(driver) == "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  // Missing controller support gives only a warning, since the window works without it.
  if (!headless_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::Warning("Window: no game controller support: %s", SDL_GetError());

#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen && !headless_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (headless_) flags |= SDL_WINDOW_HIDDEN;
  // A zero or negative size is raised to 1.
  const int w = std::max(1, settings.width), h = std::max(1, settings.height);
  SDL_Window* win = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win) {
    // Copied before the clean-up, whose SDL calls may replace the error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw std::runtime_error("cannot open a window: " + why);
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw std::runtime_error("cannot create an OpenGL 3.3 core context: " + why);
  }
  window_ = win;
  context_ = ctx;
  // By now the driver stack is loaded, so the comparison with the earlier list finds it.
  KeepLoaded(loadedBefore);
  SDL_GL_MakeCurrent(win, ctx);
#ifndef __EMSCRIPTEN__
  // epoxy gives major * 10 + minor, so 3.3 is 33 and 3.1 is 31. It asks the current context, so
  // this has to follow SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    const int version = epoxy_gl_version();
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    // The destructor does not run when a constructor throws, so everything is undone by hand here.
    window_ = context_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw std::runtime_error("OpenGL 3.3 is needed; the context offers " + std::to_string(version / 10) + "." +
                             std::to_string(version % 10));
  }
#endif
  // Each window gets a new context number. Texture::GpuHandle stores it beside its GL name, which
  // ties the name to the context that made it.
  gl::SetCurrentContext(gl::NewContextGeneration());
  fullscreen_ = settings.fullscreen && !headless_;
  RefreshSize();
  float ddpi = 0.0f;
  if (!headless_ && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(win), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
    Screen::SetDpi(ddpi);
  log::Info("Window: %dx%d drawable, %s, %s", drawableW_, drawableH_, headless_ ? "offscreen" : "on screen",
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// The context number goes to 0 first, so Texture::GpuHandle returns 0 from here on. The context
// goes before the window it was made for.
Window::~Window() {
  gl::SetCurrentContext(0);
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // Game controller support is given back only if the constructor asked for it.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (headless_ ? 0u : SDL_INIT_GAMECONTROLLER));
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)); }

// On a high-DPI display the two sizes differ, for example 800 by 600 window units and 1600 by 1200
// pixels. If no drawable size is reported, the window size stands in; if that is empty too, Screen
// keeps its last size.
void Window::RefreshSize() {
  auto* win = static_cast<SDL_Window*>(window_);
  SDL_GetWindowSize(win, &windowW_, &windowH_);
  SDL_GL_GetDrawableSize(win, &drawableW_, &drawableH_);
  if (drawableW_ <= 0 || drawableH_ <= 0) {
    drawableW_ = windowW_;
    drawableH_ = windowH_;
  }
  if (drawableW_ > 0 && drawableH_ > 0) Screen::SetSize(drawableW_, drawableH_);
}

// pausedByWindow_ records that the pause came from here, so a pause made by the game is not lifted
// when focus returns. Listeners hear only real changes: losing focus and then being minimised
// calls them once.
void Window::SetPausedByWindow(Engine& engine, bool paused) {
  if (!settings_.pauseOnFocusLoss) return;
  if (paused) {
    if (pausedByWindow_ || engine.paused()) return;
    pausedByWindow_ = true;
    engine.SetPaused(true);
    engine.input().SetEnabled(false);
    // Key releases may go to another window while this one lacks focus, so held input is let go
    // now.
    input_.ReleaseAll();
  } else {
    if (!pausedByWindow_) return;
    pausedByWindow_ = false;
    engine.SetPaused(false);
    engine.input().SetEnabled(true);
  }
  for (size_t i = 0; i < listeners_.size(); ++i) {
    auto& fn = listeners_[i].fn;
    Engine::Guard(nullptr, "PauseListener", [&] { fn(paused); });
  }
}

void Window::PumpEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      engine.Quit();
      // Quit only notifies the engine; the rest of the queue is still drained.
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          SetPausedByWindow(engine, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          // Resuming needs both focus and a visible window, and these events can come in either
          // order, so each side checks the other's flag.
          if (!minimized_) SetPausedByWindow(engine, false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:  // a browser tab in the background
          minimized_ = true;
          SetPausedByWindow(engine, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimized_ = false;
          RefreshSize();
          if (focused_) SetPausedByWindow(engine, false);
          break;
        default: break;
      }
    }
    // Worked out again for each event, so a resize earlier in the queue already counts for the
    // pointer events after it.
    const Vec2 scale{windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f,
                     windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1.0f};
    input_.HandleEvent(&e, scale, drawableW_, drawableH_);
  }
}

void Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

// fullscreen_ changes only if SDL accepts the switch. The size is read again at once, without
// waiting for the resize event.
void Window::SetFullscreen(bool fullscreen) {
  if (headless_) return;
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = fullscreen;
  else
    log::Warning("Window: cannot change fullscreen: %s", SDL_GetError());
  RefreshSize();
}

void Window::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log::Warning("Window: ignoring size %dx%d", width, height);
    return;
  }
  SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
  // Reads back the size in effect, which may differ from the one asked for.
  RefreshSize();
}

// A target frame rate turns vsync off, so that frames are not held back by both; with 0 or less
// the vsync setting decides.
void Window::ApplyFrameRate(int targetFrameRate) {
  const int want = targetFrameRate > 0 ? 0 : (settings_.vsync ? 1 : 0);
  if (want == appliedSwap_) return;
  // Noted before the attempt, so an interval that is not available is not tried again on each
  // call.
  appliedSwap_ = want;
  // Fails where there is no vsync (Xvfb, offscreen): harmless, the engine paces the frames.
  if (SDL_GL_SetSwapInterval(want) != 0 && !headless_)
    log::Debug("Window: swap interval %d not available: %s", want, SDL_GetError());
}

// The token stored is the one returned, and the counter only goes up, so a removed listener's
// token does not pass to a later one.
int Window::AddPauseListener(std::function<void(bool paused)> listener) {
  listeners_.push_back({nextToken_, std::move(listener)});
  return nextToken_++;
}

// An unknown or already removed token matches nothing and changes nothing.
void Window::RemovePauseListener(int token) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.token == token; }),
                   listeners_.end());
}

}  // namespace korrin
