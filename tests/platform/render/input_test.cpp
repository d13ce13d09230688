// The SDL input backend, fed with pushed SDL events: what the engine's input then reports.
#include <SDL.h>
#include <gtest/gtest.h>

#include "gl_fixture.hpp"
#include "korrin/core/input.hpp"

using namespace korrin;

namespace {

// Drives the SDL input backend with made-up events. The helpers only push onto SDL's queue, so
// nothing shows in the engine's input until a Step() runs a frame that reads the queue. A test
// therefore pushes, steps, then asserts. How many events go in before a Step decides whether they
// count as one frame's input or several.
class SdlInputTest : public korrin_render_test::GlTest {
 protected:
  // Set in the constructor because GlTest::SetUp copies the flag into the window settings before
  // the test body runs; a later write would have no effect.
  SdlInputTest() { installInput = true; }
  Uint32 WindowId() {
    // The only window there is.
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    // SDL numbers windows from 1, so 0 names no window when no GL context is current.
    return w ? SDL_GetWindowID(w) : 0;
  }
  // Takes SDL window coordinates, with y counted down from the top. A type other than motion is
  // filled in as a left button event.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = WindowId();
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = WindowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Touch positions are fractions of the window, 0 to 1 with y down, not pixels.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  // Only the scancode is filled in; the keycode stays zero, so these tests exercise lookup by
  // physical key.
  void KeyEvent(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = WindowId();
    SDL_PushEvent(&e);
  }
  Input& in() { return engine.input(); }
};

TEST_F(SdlInputTest, MouseDrivesThePointerWithYUp) {
  Mouse(SDL_MOUSEMOTION, 30, 50);
  Step();
  EXPECT_TRUE(in().pointerPresent());
  // SDL's y of 50 from the top becomes 300 - 50 = 250 from the bottom.
  EXPECT_EQ(in().pointerPosition(), (Vec2{30, kHeight - 50.0f}));
  Mouse(SDL_MOUSEBUTTONDOWN, 40, 60);
  Step();
  EXPECT_TRUE(in().GetPointerDown());
  // No motion event came before this press, so the position has to be taken from the button event
  // itself.
  EXPECT_EQ(in().pointerPosition(), (Vec2{40, kHeight - 60.0f}));
  Step();
  EXPECT_TRUE(in().GetPointer());
  EXPECT_FALSE(in().GetPointerDown());
  Mouse(SDL_MOUSEBUTTONUP, 40, 60);
  Step();
  EXPECT_TRUE(in().GetPointerUp());
}

// Press and release arrive in one frame, yet the release must be reported a frame later. Applied
// together they would cancel out, and a quick tap would go unseen.
TEST_F(SdlInputTest, TapWithinOneFrameStillHoldsForAFrame) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  Step();
  EXPECT_TRUE(in().GetPointerDown());
  Step();
  EXPECT_TRUE(in().GetPointerUp());
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE);
  Step();
  EXPECT_TRUE(in().GetKeyDown(Key::Space));
  EXPECT_TRUE(in().GetButtonDown("Confirm"));
  Step();
  EXPECT_TRUE(in().GetKeyUp(Key::Space));
}

TEST_F(SdlInputTest, FirstFingerIsThePointerAndOthersAreIgnored) {
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  Step();
  EXPECT_TRUE(in().GetPointerDown());
  // x is 0.25 * 200 = 50; y is 0.75 down, hence 0.25 up, 0.25 * 300 = 75.
  EXPECT_EQ(in().pointerPosition(), (Vec2{0.25f * kWidth, 0.25f * kHeight}));
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  Step();
  EXPECT_EQ(in().pointerPosition(), (Vec2{0.5f * kWidth, 0.5f * kHeight}));
  Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
  Step();
  EXPECT_TRUE(in().GetPointer());  // the first is still down
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Step();
  EXPECT_TRUE(in().GetPointerUp());
  // A lifted finger leaves no pointer behind, already in the frame that reports the release.
  EXPECT_FALSE(in().pointerPresent());
}

TEST_F(SdlInputTest, KeysAndControllerDriveNamedAxes) {
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
  Step();
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 1.0f);
  KeyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT);
  Step(2);
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 0.0f);
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = -32767;  // stick pushed up
  SDL_PushEvent(&e);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  SDL_PushEvent(&b);
  Step();
  // The pad axis keeps SDL's sign, where up is negative; the named axis below flips it so that up
  // is +1.
  EXPECT_FLOAT_EQ(in().GetPadAxis(PadAxis::LeftY), -1.0f);
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(in().GetButtonDown("Confirm"));
}

TEST_F(SdlInputTest, FocusLossPausesTheGameAndTellsTheListeners) {
  std::vector<bool> told;
  rs->window().AddPauseListener([&](bool paused) { told.push_back(paused); });
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Step();  // events are read after the frame's clock moved: the pause holds from the next frame
  const double before = engine.clock().time;
  Step(5);
  EXPECT_TRUE(engine.paused());
  EXPECT_DOUBLE_EQ(engine.clock().time, before);
  EXPECT_FALSE(in().GetKey(Key::A));  // nothing stays held while away
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Step(2);  // the same one-frame lag on the way back
  EXPECT_FALSE(engine.paused());
  EXPECT_GT(engine.clock().time, before);
  // One call per change: the five frames spent paused add no further entries.
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Step();
  // One Step is enough here because the paused flag is set as the event is read; only the clock
  // lags.
  EXPECT_TRUE(engine.paused());
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  Step();
  EXPECT_FALSE(engine.paused());
}

// The game's own pause must be kept apart from the one focus loss causes. If regaining focus
// simply cleared the flag, a player's pause menu would start running again.
TEST_F(SdlInputTest, PauseSetByTheGameIsNotUndoneByRegainingFocus) {
  engine.SetPaused(true);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Step();
  EXPECT_TRUE(engine.paused());
}

// Quitting is a request the engine records, so the frame finishes and the flag can be read
// afterwards.
TEST_F(SdlInputTest, CloseRequestQuitsTheEngine) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Step();
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
