#pragma once
// Input: raw device state from a backend, turned once per frame into edges (down / held / up)
// and into named axes and buttons described by one settings table.
//
// Conventions of RawInputState, which every backend follows:
// - pointerPosition in pixels, origin at the bottom-left of the screen, y up.
// - Stick axes in -1..1 as the device reports them: x positive right, y positive DOWN
//   (the usual gamepad convention; the default "Vertical" binding inverts it so up is
//   positive). Triggers in 0..1.
// - scrollDelta: scroll since the last poll, positive away from the user.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

#define KORRIN_INPUT_KEYS(X)                                                                                    \
  X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U)     \
  X(V) X(W) X(X) X(Y) X(Z)                                                                                      \
  X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4) X(Digit5) X(Digit6) X(Digit7) X(Digit8) X(Digit9)          \
  X(Space) X(Enter) X(Escape) X(Backspace) X(Tab)                                                               \
  X(Left) X(Right) X(Up) X(Down)                                                                                \
  X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)                              \
  X(Insert) X(Delete) X(Home) X(End) X(PageUp) X(PageDown)                                                      \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                                    \
  X(Minus) X(Equals) X(LeftBracket) X(RightBracket) X(Backslash) X(Semicolon) X(Apostrophe) X(Comma)           \
  X(Period) X(Slash) X(Grave)                                                                                   \
  X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7) X(Keypad8)          \
  X(Keypad9) X(KeypadEnter) X(KeypadPlus) X(KeypadMinus) X(KeypadMultiply) X(KeypadDivide) X(KeypadPeriod)

#define KORRIN_INPUT_ENUM_ENTRY(name) name,
enum class Key : uint16_t {
  KORRIN_INPUT_KEYS(KORRIN_INPUT_ENUM_ENTRY)
  Count,
  Return = Enter,
};
#undef KORRIN_INPUT_ENUM_ENTRY

enum class PadButton : uint8_t {
  A, B, X, Y, LeftShoulder, RightShoulder, Back, Start, DPadUp, DPadDown, DPadLeft, DPadRight, Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
inline constexpr size_t kPadButtonCount = static_cast<size_t>(PadButton::Count);
inline constexpr size_t kPadAxisCount = static_cast<size_t>(PadAxis::Count);

// Names as written in the enums ("LeftShift", "DPadUp", "LeftTrigger"); "?" out of range.
const char* ToString(Key key);
const char* ToString(PadButton button);
const char* ToString(PadAxis axis);
// Case-sensitive inverse of ToString(Key); "Return" is accepted for Enter.
std::optional<Key> KeyFromName(std::string_view name);

struct RawInputState {
  bool pointerHeld = false;     // primary button or a touch
  bool pointerPresent = false;  // a mouse over the window or a finger down
  Vec2 pointerPosition;         // see the conventions above
  std::bitset<kKeyCount> keys;
  std::bitset<kPadButtonCount> padButtons;
  float padAxes[kPadAxisCount] = {};
  float scrollDelta = 0.0f;

  bool key(Key k) const { return keys.test(static_cast<size_t>(k)); }
  void SetKey(Key k, bool held) { keys.set(static_cast<size_t>(k), held); }
  bool padButton(PadButton b) const { return padButtons.test(static_cast<size_t>(b)); }
  void SetPadButton(PadButton b, bool held) { padButtons.set(static_cast<size_t>(b), held); }
  float padAxis(PadAxis a) const { return padAxes[static_cast<size_t>(a)]; }
  void SetPadAxis(PadAxis a, float value) { padAxes[static_cast<size_t>(a)] = value; }
  void Clear() { *this = RawInputState{}; }
};

class InputBackend {
 public:
  virtual ~InputBackend();
  // Writes the devices' current state into `state`, which the caller has cleared.
  virtual void Poll(RawInputState& state) = 0;

  // Values that stand in for named axes or buttons, bypassing their bindings (scripted input).
  // A button override is held while its value is not zero. The views must stay valid until
  // the next Poll.
  struct NamedOverride {
    std::string_view name;
    float value = 0.0f;
  };
  virtual std::span<const NamedOverride> AxisOverrides() const { return {}; }
  virtual std::span<const NamedOverride> ButtonOverrides() const { return {}; }
};

// A named axis: -1..1, 0 at rest. Each source gives a value; the largest magnitude wins (the
// first listed of equal magnitude: keys, then pad buttons, then the stick).
struct AxisBinding {
  std::string name;
  std::vector<Key> negativeKeys;
  std::vector<Key> positiveKeys;
  std::optional<PadAxis> padAxis;
  bool invertPadAxis = false;
  std::vector<PadButton> negativePadButtons;
  std::vector<PadButton> positivePadButtons;
  // Stick readings with a magnitude below this are 0; above it they are rescaled so that the
  // edge of the dead zone is 0 and full deflection is 1.
  float deadZone = 0.19f;
  // Speed (units per second) at which GetAxis follows GetAxisRaw; 0 follows at once. A reversal
  // of direction restarts from 0.
  float smoothing = 0.0f;
};

// A named button: held while any of its sources is held.
struct ButtonBinding {
  std::string name;
  std::vector<Key> keys;
  std::vector<PadButton> padButtons;
  bool includesPointer = false;  // the primary pointer button (and so a touch) counts
};

struct InputSettings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;

  // "Horizontal": Left/Right, A/D, left stick x. "Vertical": Down/Up, S/W, left stick y (up
  // positive). "Shoulder": Q/E, left/right shoulder. "Confirm": Space, Enter, pad A and the
  // pointer. "Esc": Escape, Backspace, pad B.
  static InputSettings Defaults();

  const AxisBinding* FindAxis(std::string_view name) const;
  const ButtonBinding* FindButton(std::string_view name) const;
};

// Backend for tests and demos: the state set here persists across polls until changed.
class ScriptedInput : public InputBackend {
 public:
  void Poll(RawInputState& state) override;

  // Places the pointer (present from now on) and sets whether its button is held.
  void SetPointer(Vec2 position, bool held);
  // The pointer leaves (a finger lifted, a mouse outside the window): not present, not held.
  void RemovePointer();
  void Press(Key key);
  void Release(Key key);
  void PressPad(PadButton button);
  void ReleasePad(PadButton button);
  void SetPadAxis(PadAxis axis, float value);
  // Scroll delivered once, by the next poll.
  void Scroll(float delta);

  // Overrides the named axis with `value` until ClearAxis.
  void SetAxis(std::string_view name, float value);
  void ClearAxis(std::string_view name);
  // Holds the named button (on top of its bindings) while `held`.
  void SetButton(std::string_view name, bool held);
  // Everything back to rest: keys, pad, pointer button, overrides.
  void ReleaseAll();

  const RawInputState& state() const { return state_; }
  std::span<const NamedOverride> AxisOverrides() const override { return axisViews_; }
  std::span<const NamedOverride> ButtonOverrides() const override { return buttonViews_; }

 private:
  struct Named {
    std::string name;
    float value;
  };
  static void Put(std::vector<Named>& list, std::string_view name, float value);
  static void Remove(std::vector<Named>& list, std::string_view name);
  void RebuildViews();

  RawInputState state_;
  float pendingScroll_ = 0.0f;
  std::vector<Named> axes_;
  std::vector<Named> buttons_;
  std::vector<NamedOverride> axisViews_;
  std::vector<NamedOverride> buttonViews_;
};

// Per-frame input of one engine. The engine calls BeginFrame once at the start of each frame;
// everything read afterwards describes that frame.
class Input {
 public:
  Input();
  explicit Input(InputSettings settings);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // nullptr: nothing is pressed. The backend must outlive its use here.
  void SetBackend(InputBackend* backend) { backend_ = backend; }
  InputBackend* backend() const { return backend_; }

  // Validates the table (std::invalid_argument naming the binding: empty or repeated names,
  // keys or pad controls out of range, dead zone outside [0, 1), negative smoothing) and
  // resets every named state to rest.
  void SetSettings(InputSettings settings);
  const InputSettings& settings() const { return settings_; }

  // Polls the backend and computes this frame's state. `deltaTime` (unscaled seconds) drives
  // axis smoothing; with 0, smoothed axes follow at once.
  void BeginFrame(float deltaTime = 0.0f);

  // Disabled (the window lost focus): nothing is held and no edges are reported, from this
  // call on. Input held when re-enabled reports "down" on the next frame.
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }

  // Primary pointer button: went down this frame / held / came up this frame.
  bool GetPointerDown() const { return current_.pointerHeld && !previous_.pointerHeld; }
  bool GetPointer() const { return current_.pointerHeld; }
  bool GetPointerUp() const { return !current_.pointerHeld && previous_.pointerHeld; }
  bool pointerPresent() const { return current_.pointerPresent; }
  // Last known position (kept while the pointer is absent).
  Vec2 pointerPosition() const { return pointerPosition_; }
  // Movement since the last frame; zero unless the pointer was present in both.
  Vec2 pointerDelta() const { return pointerDelta_; }
  float scrollDelta() const { return current_.scrollDelta; }

  // Named axes and buttons; an unknown name throws std::out_of_range naming it.
  float GetAxis(std::string_view name) const;
  // Without smoothing (dead zone applied).
  float GetAxisRaw(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool HasAxis(std::string_view name) const { return settings_.FindAxis(name) != nullptr; }
  bool HasButton(std::string_view name) const { return settings_.FindButton(name) != nullptr; }

  bool GetKey(Key key) const { return current_.key(key); }
  bool GetKeyDown(Key key) const { return current_.key(key) && !previous_.key(key); }
  bool GetKeyUp(Key key) const { return !current_.key(key) && previous_.key(key); }
  bool GetPadButton(PadButton b) const { return current_.padButton(b); }
  bool GetPadButtonDown(PadButton b) const { return current_.padButton(b) && !previous_.padButton(b); }
  bool GetPadButtonUp(PadButton b) const { return !current_.padButton(b) && previous_.padButton(b); }
  // As the device reports it (see the conventions above).
  float GetPadAxis(PadAxis a) const { return current_.padAxis(a); }
  bool anyKeyDown() const;

  const RawInputState& raw() const { return current_; }

  // The input game code reads through Input::Current(); set by the engine.
  static Input& Current();
  static Input* CurrentOrNull();
  static void SetCurrent(Input* input);

 private:
  struct AxisState {
    float value = 0.0f;
    float raw = 0.0f;
    float overrideValue = 0.0f;
    bool overridden = false;
  };
  struct ButtonState {
    bool held = false;
    bool wasHeld = false;
    bool overridden = false;
  };
  size_t AxisIndex(std::string_view name) const;
  size_t ButtonIndex(std::string_view name) const;
  float EvaluateAxis(const AxisBinding& binding) const;
  bool EvaluateButton(const ButtonBinding& binding) const;
  void ApplyOverrides();
  void WarnUnknownOverride(const char* kind, std::string_view name);
  void ResetNamed();

  InputSettings settings_;
  InputBackend* backend_ = nullptr;
  bool enabled_ = true;
  RawInputState current_;
  RawInputState previous_;
  Vec2 pointerPosition_;
  Vec2 pointerDelta_;
  std::vector<AxisState> axes_;
  std::vector<ButtonState> buttons_;
  std::vector<std::string> warnedOverrides_;
};

}  // namespace korrin
