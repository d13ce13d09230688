/*
 * Feeds a scripted backend into the input system and checks what a game would read from it on each
 * frame. A test changes the script, calls Frame to have the input sample it, and then reads
 * buttons, keys, pointer or axes; a script change shows up after the next frame begins. Press and
 * release edges come from comparing successive frames, so the number and order of Frame calls are
 * part of what is tested. Later tests cover settings, the current-input pointer and allocations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <korrin/core/input.hpp>
#include <korrin/core/log.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "korrin_test/alloc_expect.hpp"

namespace {
using korrin::InputSettings;
using korrin::Key;
using korrin::kKeyCount;
using korrin::KeyFromName;
using korrin::LogCapture;
using korrin::LogLevel;
using korrin::PadAxis;
using korrin::PadButton;
using korrin::ScriptedInput;
using korrin::ToString;
using korrin::Vec2;

// Went down this frame / held / came up this frame.
struct Edges {
  // Three bools that could be any mix; the constants below name the four combinations the tests
  // expect.
  bool down, held, up;
  friend bool operator==(const Edges&, const Edges&) = default;
  // Lets a failed comparison print the three flags instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{down " << e.down << ", held " << e.held << ", up " << e.up << "}";
  }
};

// Headless input driven frame by frame from a scripted backend.
class Input : public ::testing::Test {
 protected:
  // The input is handed a pointer to the script, not the script itself, so later script changes
  // reach it through the same object.
  void SetUp() override { input.SetBackend(&script); }
  // One call is one frame: what was new in the last frame becomes old, and the script is sampled
  // again.
  void Frame() { input.BeginFrame(); }

  Edges Button(std::string_view name) const {
    return {input.GetButtonDown(name), input.GetButton(name), input.GetButtonUp(name)};
  }
  Edges KeyEdges(Key k) const { return {input.GetKeyDown(k), input.GetKey(k), input.GetKeyUp(k)}; }
  Edges Pointer() const { return {input.GetPointerDown(), input.GetPointer(), input.GetPointerUp()}; }

  // Declared before input so that it is destroyed after it; the input holds a pointer to it until
  // then.
  ScriptedInput script;
  korrin::Input input;
};

constexpr Edges kRest{false, false, false};
// The frame of a press already counts as held, whereas the frame of a release does not.
constexpr Edges kDown{true, true, false};
constexpr Edges kHeld{false, true, false};
constexpr Edges kUp{false, false, true};

TEST_F(Input, PointerEdgesAndMotionOverFrames) {
  // Frame by frame: the finger touches, is held while moving for two frames, lifts.
  script.SetPointer({100, 200}, true);
  Frame();
  EXPECT_EQ(Pointer(), kDown);
  EXPECT_EQ(input.pointerPosition(), (Vec2{100, 200}));
  EXPECT_EQ(input.pointerDelta(), Vec2{});  // no previous position to move from

  script.SetPointer({110, 195}, true);
  Frame();
  EXPECT_EQ(Pointer(), kHeld);
  EXPECT_EQ(input.pointerDelta(), (Vec2{10, -5}));

  Frame();  // nothing changed: still held, no motion
  EXPECT_EQ(Pointer(), kHeld);
  EXPECT_EQ(input.pointerDelta(), Vec2{});

  script.SetPointer({110, 195}, false);
  Frame();
  EXPECT_EQ(Pointer(), kUp);

  // The pointer is lifted first and removed a frame later, so the removal itself has no edge to
  // report.
  script.RemovePointer();
  Frame();
  EXPECT_EQ(Pointer(), kRest);
  EXPECT_FALSE(input.pointerPresent());
  EXPECT_EQ(input.pointerPosition(), (Vec2{110, 195}));  // last known position stays

  script.SetPointer({0, 0}, false);
  Frame();
  EXPECT_EQ(input.pointerDelta(), Vec2{});  // reappearing elsewhere is not motion
}

TEST_F(Input, KeyAndPadEdgesOverFrames) {
  script.Press(Key::Space);
  script.PressPad(PadButton::Start);
  Frame();
  EXPECT_EQ(KeyEdges(Key::Space), kDown);
  EXPECT_TRUE(input.GetPadButtonDown(PadButton::Start));
  // This too is an edge: it turns false on the next frame although Space is still down.
  EXPECT_TRUE(input.anyKeyDown());
  Frame();
  EXPECT_EQ(KeyEdges(Key::Space), kHeld);
  EXPECT_TRUE(input.GetPadButton(PadButton::Start));
  EXPECT_FALSE(input.GetPadButtonDown(PadButton::Start));
  EXPECT_FALSE(input.anyKeyDown());
  script.Release(Key::Space);
  script.ReleasePad(PadButton::Start);
  Frame();
  EXPECT_EQ(KeyEdges(Key::Space), kUp);
  EXPECT_TRUE(input.GetPadButtonUp(PadButton::Start));
  Frame();
  EXPECT_EQ(KeyEdges(Key::Space), kRest);
  // A key that was not touched must stay at rest throughout the other key's press.
  EXPECT_EQ(KeyEdges(Key::Enter), kRest);
}

TEST_F(Input, EveryDefaultButtonSourceGivesEdges) {
  struct Source {
    const char* button;
    const char* what;
    std::function<void(ScriptedInput&, bool)> set;
  };
  // These helpers return setters that hold the key or pad button by value, so the setters stay
  // valid after the helper's argument is gone.
  auto key = [](Key k) { return [k](ScriptedInput& s, bool held) { held ? s.Press(k) : s.Release(k); }; };
  auto pad = [](PadButton b) { return [b](ScriptedInput& s, bool held) { held ? s.PressPad(b) : s.ReleasePad(b); }; };
  const Source sources[] = {
      {"Confirm", "Space", key(Key::Space)},
      {"Confirm", "Enter", key(Key::Return)},
      {"Confirm", "pad A", pad(PadButton::A)},
      {"Confirm", "pointer", [](ScriptedInput& s, bool held) { s.SetPointer({540, 960}, held); }},
      {"Confirm", "scripted", [](ScriptedInput& s, bool held) { s.SetButton("Confirm", held); }},
      {"Esc", "Escape", key(Key::Escape)},
      {"Esc", "Backspace", key(Key::Backspace)},
      {"Esc", "pad B", pad(PadButton::B)},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(std::string(source.button) + " from " + source.what);
    // The extra frame after the release uses up any edge left by the previous source, so the next
    // press starts from rest.
    script.ReleaseAll();
    Frame();
    source.set(script, true);
    Frame();
    EXPECT_EQ(Button(source.button), kDown);
    Frame();
    EXPECT_EQ(Button(source.button), kHeld);
    source.set(script, false);
    Frame();
    EXPECT_EQ(Button(source.button), kUp);
    Frame();
    EXPECT_EQ(Button(source.button), kRest);
  }
}

// A button is held while at least one of its sources is, and its edges come from that combined
// state. Joining or leaving sources in between therefore make no edge.
TEST_F(Input, OverlappingSourcesMakeOneButtonPress) {
  script.Press(Key::Space);
  Frame();
  EXPECT_EQ(Button("Confirm"), kDown);
  script.SetPointer({1, 1}, true);  // a second source joins: no second "down"
  Frame();
  EXPECT_EQ(Button("Confirm"), kHeld);
  script.Release(Key::Space);  // one source left: still held, no "up"
  Frame();
  EXPECT_EQ(Button("Confirm"), kHeld);
  script.SetPointer({1, 1}, false);
  Frame();
  EXPECT_EQ(Button("Confirm"), kUp);
  EXPECT_EQ(Button("Esc"), kRest);
}

TEST_F(Input, AxesFromKeysAndPadButtons) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<PadButton> pads;
    float horizontal, vertical, shoulder;
  };
  // Opposite keys add up to 0. Two keys for the same direction still give -1 and not -2, and the
  // three axes do not influence one another.
  const Case cases[] = {
      {"nothing", {}, {}, 0, 0, 0},
      {"Left", {Key::Left}, {}, -1, 0, 0},
      {"A", {Key::A}, {}, -1, 0, 0},
      {"Right", {Key::Right}, {}, 1, 0, 0},
      {"D", {Key::D}, {}, 1, 0, 0},
      {"Left and Right cancel", {Key::Left, Key::Right}, {}, 0, 0, 0},
      {"Left and A", {Key::Left, Key::A}, {}, -1, 0, 0},
      {"Up", {Key::Up}, {}, 0, 1, 0},
      {"W", {Key::W}, {}, 0, 1, 0},
      {"Down", {Key::Down}, {}, 0, -1, 0},
      {"S", {Key::S}, {}, 0, -1, 0},
      {"Q", {Key::Q}, {}, 0, 0, -1},
      {"E", {Key::E}, {}, 0, 0, 1},
      {"left shoulder", {}, {PadButton::LeftShoulder}, 0, 0, -1},
      {"right shoulder", {}, {PadButton::RightShoulder}, 0, 0, 1},
      {"D and Up and E", {Key::D, Key::Up, Key::E}, {}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the keys and pad buttons of the previous row, which would otherwise add to this one.
    script.ReleaseAll();
    for (Key k : c.keys) script.Press(k);
    for (PadButton b : c.pads) script.PressPad(b);
    Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
    EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
    EXPECT_EQ(input.GetAxis("Shoulder"), c.shoulder);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), c.horizontal);
  }
}

TEST_F(Input, SticksUseTheDeadZone) {
  struct Case {
    float stick, axis;
  };
  // The expected values follow (|v| - 0.19) / 0.81 with the sign put back, limited to 1. So 0.595
  // gives 0.405 / 0.81 = 0.5, 0.19 and below give 0, and 1.5 gives 1.
  const Case cases[] = {
      {0.0f, 0.0f},   {0.1f, 0.0f},          {-0.19f, 0.0f},  {0.2f, 0.01f / 0.81f}, {0.595f, 0.5f},
      {-0.595f, -0.5f}, {1.0f, 1.0f},        {-1.0f, -1.0f},  {1.5f, 1.0f},          {-7.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    script.SetPadAxis(PadAxis::LeftX, c.stick);
    script.SetPadAxis(PadAxis::LeftY, c.stick);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), c.axis, 1e-6f);
    EXPECT_NEAR(input.GetAxisRaw("Horizontal"), c.axis, 1e-6f);
    // Sticks report y down; "Vertical" is up-positive.
    EXPECT_NEAR(input.GetAxis("Vertical"), -c.axis, 1e-6f);
    // The direct pad reading has neither dead zone nor limit: -7 comes back as -7.
    EXPECT_EQ(input.GetPadAxis(PadAxis::LeftX), c.stick);
  }
}

TEST_F(Input, LargestSourceWins) {
  script.SetPadAxis(PadAxis::LeftX, 0.595f);  // 0.5 after the dead zone
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 1e-6f);
  script.Press(Key::Left);  // a full key press outweighs the half-tilted stick
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
  script.SetPadAxis(PadAxis::LeftX, 1.0f);  // equal magnitudes: the keys, listed first, win
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
  // With the key gone the fully tilted stick decides, so the axis jumps from -1 to 1.
  script.Release(Key::Left);
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
}

TEST_F(Input, ScriptedAxisOverridesUntilCleared) {
  // The held key would give 1. It is there to show that the override wins although 0.3 is smaller,
  // and that the key returns once the override is cleared.
  script.Press(Key::Right);
  script.SetAxis("Horizontal", 0.3f);
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.3f);
  Frame();  // persists across frames
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.3f);
  script.SetAxis("Horizontal", -4.0f);  // clamped to the axis range
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
  script.ClearAxis("Horizontal");
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);

  // An override the settings do not know is reported once, not every frame.
  LogCapture capture;
  // The name is misspelled on purpose.
  script.SetAxis("Horizonal", 1.0f);
  Frame();
  Frame();
  EXPECT_EQ(capture.Count(LogLevel::Warning, "'Horizonal'"), 1);
}

TEST_F(Input, UnknownNamesThrowNamingThem) {
  Frame();
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Horizonal", [&] { input.GetAxis("Horizonal"); }},
      {"Jump", [&] { input.GetAxisRaw("Jump"); }},
      {"Fire", [&] { input.GetButton("Fire"); }},
      {"Fire1", [&] { input.GetButtonDown("Fire1"); }},
      {"Fire2", [&] { input.GetButtonUp("Fire2"); }},
      // Axes and buttons are separate tables.
      {"Horizontal", [&] { input.GetButton("Horizontal"); }},
      {"Confirm", [&] { input.GetAxis("Confirm"); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
      // A call that returns normally has to fail the test, since the checks in the handler would
      // be skipped.
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      // The name is searched for with its quotes, so a message about 'Fire1' could not pass for
      // 'Fire'.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + name + "'"), std::string::npos) << e.what();
    }
  }
  // The Has queries answer without throwing and keep the two tables apart as well.
  EXPECT_TRUE(input.HasAxis("Shoulder"));
  EXPECT_FALSE(input.HasButton("Shoulder"));
}

TEST_F(Input, DisabledInputReportsNothingHeld) {
  script.Press(Key::Space);
  script.SetPointer({5, 5}, true);
  script.SetPadAxis(PadAxis::LeftX, 1.0f);
  Frame();
  EXPECT_EQ(Button("Confirm"), kDown);
  Frame();
  EXPECT_EQ(Button("Confirm"), kHeld);

  input.SetEnabled(false);  // focus lost: frozen at once, with no "up" edges
  // No frame has begun since the call: disabling clears the readings itself.
  EXPECT_EQ(Button("Confirm"), kRest);
  EXPECT_EQ(Pointer(), kRest);
  EXPECT_EQ(KeyEdges(Key::Space), kRest);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  // The script still holds key, pointer and stick, so these frames show that sampling has no
  // effect while disabled.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(Button("Confirm"), kRest);
    EXPECT_EQ(Pointer(), kRest);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  }

  input.SetEnabled(true);  // what is still held counts as pressed again
  // The press edge appears with this frame, not with the call that enabled the input.
  Frame();
  EXPECT_EQ(Button("Confirm"), kDown);
  EXPECT_EQ(Pointer(), kDown);
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
}

TEST_F(Input, WithoutBackendNothingIsPressed) {
  script.Press(Key::Space);
  Frame();
  EXPECT_TRUE(input.GetButton("Confirm"));
  // Unlike disabling, losing the backend reads as everything being let go, so the next frame
  // reports an ordinary release edge.
  input.SetBackend(nullptr);
  Frame();
  EXPECT_EQ(Button("Confirm"), kUp);
  Frame();
  EXPECT_EQ(Button("Confirm"), kRest);
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

TEST_F(Input, SmoothedAxisFollowsAtItsSpeed) {
  InputSettings settings = InputSettings::Defaults();
  // The value is a speed in units per second: 0.1 s at 5 moves the axis by 0.5.
  settings.axes[0].smoothing = 5.0f;  // Horizontal: full range in 0.2 s
  input.SetSettings(settings);
  script.Press(Key::Right);
  // Smoothing depends on elapsed time, so this test passes the frame length itself instead of
  // using Frame.
  input.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
  // The raw reading skips the smoothing and is at its target at once.
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
  input.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
  // Another step would overshoot to 1.5; the axis stops at its target.
  input.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
  // Turning round restarts from rest.
  script.Release(Key::Right);
  script.Press(Key::Left);
  // The old value 1 is dropped to 0 first, then 0.04 s at 5 gives -0.2. Without that restart the
  // result would be 0.8.
  input.BeginFrame(0.04f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.2f);
  script.Release(Key::Left);
  // With nothing held the axis eases back at the same speed: 0.02 s at 5 takes -0.2 to -0.1.
  input.BeginFrame(0.02f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.1f);
}

TEST_F(Input, BadSettingsAreRefusedByName) {
  struct Case {
    const char* what;
    std::function<void(InputSettings&)> spoil;
    const char* mention;
  };
  // Rows without a usable name expect the position in the list instead, such as "axis 1". The
  // Count enumerators stand one past the last real value and serve as the out-of-range choices.
  const Case cases[] = {
      {"repeated axis", [](InputSettings& s) { s.axes.push_back(s.axes[0]); }, "'Horizontal'"},
      {"repeated button", [](InputSettings& s) { s.buttons.push_back(s.buttons[1]); }, "'Esc'"},
      {"empty axis name", [](InputSettings& s) { s.axes[1].name.clear(); }, "axis 1"},
      {"empty button name", [](InputSettings& s) { s.buttons[0].name.clear(); }, "button 0"},
      {"dead zone 1", [](InputSettings& s) { s.axes[2].deadZone = 1.0f; }, "'Shoulder' deadZone"},
      {"negative dead zone", [](InputSettings& s) { s.axes[0].deadZone = -0.1f; }, "'Horizontal' deadZone"},
      {"negative smoothing", [](InputSettings& s) { s.axes[0].smoothing = -1.0f; }, "'Horizontal' smoothing"},
      {"bad key", [](InputSettings& s) { s.buttons[0].keys.push_back(Key::Count); }, "'Confirm' keys"},
      {"bad pad button", [](InputSettings& s) { s.axes[2].positivePadButtons.push_back(PadButton::Count); },
       "'Shoulder' positivePadButtons"},
      {"bad pad axis", [](InputSettings& s) { s.axes[1].padAxis = PadAxis::Count; }, "'Vertical' padAxis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh defaults for each row, so that a single defect is present when the settings are
    // refused.
    InputSettings s = InputSettings::Defaults();
    c.spoil(s);
    try {
      input.SetSettings(s);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
    // The table in use is untouched.
    EXPECT_EQ(input.settings().axes.size(), 3u);
    // The refused settings must not have been applied in part: the old axes and buttons still
    // answer.
    EXPECT_TRUE(input.HasButton("Esc"));
  }
}

TEST_F(Input, CurrentIsSetByTheEngine) {
  // The current input is one pointer shared by all inputs, so the test sets it explicitly instead
  // of relying on what ran before.
  korrin::Input::SetCurrent(nullptr);
  EXPECT_THROW(korrin::Input::Current(), std::logic_error);
  korrin::Input::SetCurrent(&input);
  EXPECT_EQ(&korrin::Input::Current(), &input);
  {
    // Lives in its own scope so that it is destroyed while it is still the current one.
    korrin::Input other;
    korrin::Input::SetCurrent(&other);
    EXPECT_EQ(&korrin::Input::Current(), &other);
  }
  // A destroyed input does not stay current.
  EXPECT_EQ(korrin::Input::CurrentOrNull(), nullptr);
  // The earlier input is not restored: after the current one dies there is none until SetCurrent
  // is called again.
  EXPECT_THROW(korrin::Input::Current(), std::logic_error);
}

TEST_F(Input, FramesAllocateNothingInSteadyState) {
  script.SetPointer({1, 2}, true);
  script.Press(Key::D);
  script.SetAxis("Vertical", 0.5f);
  script.SetButton("Esc", true);
  // A few frames run before the window opens, so allocations made on first use are not counted.
  for (int i = 0; i < 3; ++i) Frame();
  korrin_test::AllocationWindow window;
  float sum = 0.0f;
  int held = 0;
  for (int i = 0; i < 100; ++i) {
    Frame();
    sum += input.GetAxis("Horizontal") + input.GetAxisRaw("Vertical") + input.GetAxis("Shoulder");
    held += input.GetButton("Confirm") + input.GetButtonDown("Esc") + input.GetButtonUp("Confirm");
    held += input.GetPointer() + input.GetKey(Key::D);
  }
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // Each frame adds 1 from D and 0.5 from the scripted Vertical, with Shoulder at 0: 100 times
  // 1.5.
  EXPECT_FLOAT_EQ(sum, 150.0f);
  // Each frame adds 3: Confirm held through the pointer, the pointer itself and D. The two edge
  // readings add 0 because nothing changes.
  EXPECT_EQ(held, 300);
}

TEST_F(Input, KeyNamesRoundTrip) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    EXPECT_EQ(KeyFromName(ToString(k)), k) << ToString(k);
  }
  // Two names for one value. ToString can give back one of them, but both are accepted when
  // reading.
  EXPECT_EQ(Key::Return, Key::Enter);
  EXPECT_EQ(KeyFromName("Return"), Key::Enter);
  // Names must match in letter case, and an unknown one gives an empty result instead of an
  // exception.
  EXPECT_EQ(KeyFromName("leftshift"), std::nullopt);
  EXPECT_STREQ(ToString(PadButton::DPadLeft), "DPadLeft");
  EXPECT_STREQ(ToString(PadAxis::RightTrigger), "RightTrigger");
  // A value past the last key still yields a printable string.
  EXPECT_STREQ(ToString(Key::Count), "?");
}

}  // namespace
