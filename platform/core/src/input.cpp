/*
 * Turns raw device state into named axes and buttons, sampled once per frame. BeginFrame moves the
 * current snapshot to the previous one, polls the backend, applies the backend's named overrides
 * and then works out the axis values and button states, which the getters read until the next
 * call. Settings and states live in parallel vectors matched by index, so SetSettings rebuilds the
 * states along with the bindings. ScriptedInput fills the same raw state from method calls instead
 * of devices. A single pointer, which does not own its target, names the current Input for the
 * whole program.
 */
#include "korrin/core/input.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "korrin/core/log.hpp"

namespace korrin {
namespace {

// Each entry of the key list becomes its own name as text, so the table follows the list's order.
// ToString and KeyFromName treat the position in the table as the key's value.
#define KORRIN_INPUT_NAME_ENTRY(name) #name,
constexpr const char* kKeyNames[] = {KORRIN_INPUT_KEYS(KORRIN_INPUT_NAME_ENTRY)};
#undef KORRIN_INPUT_NAME_ENTRY
static_assert(std::size(kKeyNames) == kKeyCount);

constexpr const char* kPadButtonNames[] = {"A",          "B",      "X",        "Y",         "LeftShoulder",
                                           "RightShoulder", "Back", "Start",    "DPadUp",    "DPadDown",
                                           "DPadLeft",   "DPadRight"};
// The assert checks only the number of names. Their order must follow the PadButton values too,
// since ToString indexes by value.
static_assert(std::size(kPadButtonNames) == kPadButtonCount);
constexpr const char* kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadAxisNames) == kPadAxisCount);

Input* gCurrent = nullptr;

float Clamp1(float v) {
  // std::clamp would hand a NaN back unchanged, because both of its comparisons are false.
  if (std::isnan(v)) return 0.0f;  // a broken device reads as rest
  return std::clamp(v, -1.0f, 1.0f);
}

// Stretches what lies beyond the dead zone over the whole range, so the output starts near 0 at
// the edge instead of jumping. With a dead zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 =
// 0.5, and -0.6 gives -0.5.
float ApplyDeadZone(float v, float deadZone) {
  const float m = std::fabs(v);
  if (m <= deadZone) return 0.0f;
  const float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
  return v < 0.0f ? -scaled : scaled;
}

template <typename Bindings>
std::string KnownNames(const Bindings& list) {
  std::string out;
  for (const auto& b : list) {
    if (!out.empty()) out += ", ";
    out += b.name;
  }
  return out.empty() ? "none" : out;
}

bool AnyKey(const RawInputState& s, const std::vector<Key>& keys) {
  for (Key k : keys) {
    if (s.key(k)) return true;
  }
  return false;
}

bool AnyPad(const RawInputState& s, const std::vector<PadButton>& buttons) {
  for (PadButton b : buttons) {
    if (s.padButton(b)) return true;
  }
  return false;
}

// Enum values may come from a cast, so SetSettings checks the range once, and the error names both
// the binding and the field.
void CheckKeys(const std::string& binding, const char* field, const std::vector<Key>& keys) {
  for (Key k : keys) {
    if (static_cast<size_t>(k) >= kKeyCount) {
      throw std::invalid_argument("InputSettings: binding '" + binding + "' " + field + ": key value " +
                                  std::to_string(static_cast<unsigned>(k)) + " is not a key");
    }
  }
}

void CheckPad(const std::string& binding, const char* field, const std::vector<PadButton>& buttons) {
  for (PadButton b : buttons) {
    if (static_cast<size_t>(b) >= kPadButtonCount) {
      throw std::invalid_argument("InputSettings: binding '" + binding + "' " + field + ": pad button value " +
                                  std::to_string(static_cast<unsigned>(b)) + " is not a pad button");
    }
  }
}

}  // namespace

const char* ToString(Key key) {
  const auto i = static_cast<size_t>(key);
  // An out-of-range value gives "?" instead of a read past the table.
  return i < kKeyCount ? kKeyNames[i] : "?";
}
const char* ToString(PadButton button) {
  const auto i = static_cast<size_t>(button);
  return i < kPadButtonCount ? kPadButtonNames[i] : "?";
}
const char* ToString(PadAxis axis) {
  const auto i = static_cast<size_t>(axis);
  return i < kPadAxisCount ? kPadAxisNames[i] : "?";
}

std::optional<Key> KeyFromName(std::string_view name) {
  // "Return" is accepted as a second name for Enter. The match is exact, including upper and lower
  // case.
  if (name == "Return") return Key::Enter;
  for (size_t i = 0; i < kKeyCount; ++i) {
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  }
  return std::nullopt;
}

InputBackend::~InputBackend() = default;

// ---------------------------------------------------------------------------------------------

InputSettings InputSettings::Defaults() {
  InputSettings s;
  {
    AxisBinding a;
    a.name = "Horizontal";
    a.negativeKeys = {Key::Left, Key::A};
    a.positiveKeys = {Key::Right, Key::D};
    a.padAxis = PadAxis::LeftX;
    s.axes.push_back(std::move(a));
  }
  {
    AxisBinding a;
    a.name = "Vertical";
    a.negativeKeys = {Key::Down, Key::S};
    a.positiveKeys = {Key::Up, Key::W};
    a.padAxis = PadAxis::LeftY;
    a.invertPadAxis = true;  // sticks report y down; the axis is up-positive
    s.axes.push_back(std::move(a));
  }
  {
    AxisBinding a;
    a.name = "Shoulder";
    a.negativeKeys = {Key::Q};
    a.positiveKeys = {Key::E};
    a.negativePadButtons = {PadButton::LeftShoulder};
    a.positivePadButtons = {PadButton::RightShoulder};
    s.axes.push_back(std::move(a));
  }
  // The last field is includesPointer: a held pointer counts as Confirm but not as Esc.
  s.buttons.push_back({"Confirm", {Key::Space, Key::Enter}, {PadButton::A}, true});
  s.buttons.push_back({"Esc", {Key::Escape, Key::Backspace}, {PadButton::B}, false});
  return s;
}

// The result points into the axes vector, so it is valid only until that vector changes.
const AxisBinding* InputSettings::FindAxis(std::string_view name) const {
  for (const AxisBinding& a : axes) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

const ButtonBinding* InputSettings::FindButton(std::string_view name) const {
  for (const ButtonBinding& b : buttons) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

void ScriptedInput::Poll(RawInputState& state) {
  // The scroll goes in after the copy, which would otherwise overwrite it. Held keys stay in
  // state_ from poll to poll, while scroll is an amount since the last poll and is handed out
  // once.
  state = state_;
  state.scrollDelta = pendingScroll_;
  pendingScroll_ = 0.0f;
}

void ScriptedInput::SetPointer(Vec2 position, bool held) {
  state_.pointerPresent = true;
  state_.pointerPosition = position;
  state_.pointerHeld = held;
}

// The last position stays in state_; only presence and the held flag are dropped.
void ScriptedInput::RemovePointer() {
  state_.pointerPresent = false;
  state_.pointerHeld = false;
}

void ScriptedInput::Press(Key key) { state_.SetKey(key, true); }
void ScriptedInput::Release(Key key) { state_.SetKey(key, false); }
void ScriptedInput::PressPad(PadButton button) { state_.SetPadButton(button, true); }
void ScriptedInput::ReleasePad(PadButton button) { state_.SetPadButton(button, false); }
void ScriptedInput::SetPadAxis(PadAxis axis, float value) { state_.SetPadAxis(axis, value); }
// Calls between two polls add up: 1 and then 0.5 arrive as one delta of 1.5.
void ScriptedInput::Scroll(float delta) { pendingScroll_ += delta; }

// Replaces the value in place when the name exists, so a name is never listed twice.
void ScriptedInput::Put(std::vector<Named>& list, std::string_view name, float value) {
  for (Named& n : list) {
    if (n.name == name) {
      n.value = value;
      return;
    }
  }
  list.push_back({std::string(name), value});
}

void ScriptedInput::Remove(std::vector<Named>& list, std::string_view name) {
  std::erase_if(list, [&](const Named& n) { return n.name == name; });
}

void ScriptedInput::RebuildViews() {
  // The views point into the strings, which move when the lists grow: rebuild after each change.
  axisViews_.clear();
  for (const Named& n : axes_) axisViews_.push_back({n.name, n.value});
  buttonViews_.clear();
  for (const Named& n : buttons_) buttonViews_.push_back({n.name, n.value});
}

// Setting 0 still keeps an entry for the axis; only ClearAxis or ReleaseAll takes it out of the
// list.
void ScriptedInput::SetAxis(std::string_view name, float value) {
  Put(axes_, name, value);
  RebuildViews();
}

void ScriptedInput::ClearAxis(std::string_view name) {
  Remove(axes_, name);
  RebuildViews();
}

// Only held buttons are listed, so releasing one removes its entry instead of storing 0.
void ScriptedInput::SetButton(std::string_view name, bool held) {
  if (held) Put(buttons_, name, 1.0f);
  else Remove(buttons_, name);
  RebuildViews();
}

// The pointer's position and presence are carried across Clear, so that letting go of everything
// does not also make the pointer vanish.
void ScriptedInput::ReleaseAll() {
  const Vec2 position = state_.pointerPosition;
  const bool present = state_.pointerPresent;
  state_.Clear();
  state_.pointerPosition = position;
  state_.pointerPresent = present;
  pendingScroll_ = 0.0f;
  axes_.clear();
  buttons_.clear();
  RebuildViews();
}

// ---------------------------------------------------------------------------------------------

Input::Input() : Input(InputSettings::Defaults()) {}

Input::Input(InputSettings settings) { SetSettings(std::move(settings)); }

// If another Input has become current in the meantime, the shared pointer is left alone.
Input::~Input() {
  if (gCurrent == this) gCurrent = nullptr;
}

// Everything is checked before anything is assigned, so a throw leaves the old settings and states
// as they were. On success all states start at rest: a button that is physically held during the
// change reads as newly pressed after the next BeginFrame.
void Input::SetSettings(InputSettings settings) {
  for (size_t i = 0; i < settings.axes.size(); ++i) {
    const AxisBinding& a = settings.axes[i];
    if (a.name.empty()) throw std::invalid_argument("InputSettings: axis " + std::to_string(i) + " has no name");
    // Lookups stop at the first match, so a second binding with the same name could never be
    // reached. Comparing with the earlier entries is enough to find any pair.
    for (size_t j = 0; j < i; ++j) {
      if (settings.axes[j].name == a.name) throw std::invalid_argument("InputSettings: axis '" + a.name + "' is defined twice");
    }
    CheckKeys(a.name, "negativeKeys", a.negativeKeys);
    CheckKeys(a.name, "positiveKeys", a.positiveKeys);
    CheckPad(a.name, "negativePadButtons", a.negativePadButtons);
    CheckPad(a.name, "positivePadButtons", a.positivePadButtons);
    if (a.padAxis && static_cast<size_t>(*a.padAxis) >= kPadAxisCount) {
      throw std::invalid_argument("InputSettings: axis '" + a.name + "' padAxis is not a pad axis");
    }
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // value 1 is excluded because ApplyDeadZone divides by 1 - deadZone.
    if (!(a.deadZone >= 0.0f && a.deadZone < 1.0f)) {
      throw std::invalid_argument("InputSettings: axis '" + a.name + "' deadZone " + std::to_string(a.deadZone) +
                                  " is outside [0, 1)");
    }
    // NaN fails the first test and infinity the second. Zero is allowed and turns smoothing off.
    if (!(a.smoothing >= 0.0f) || !std::isfinite(a.smoothing)) {
      throw std::invalid_argument("InputSettings: axis '" + a.name + "' smoothing " + std::to_string(a.smoothing) +
                                  " must be a finite speed >= 0");
    }
  }
  for (size_t i = 0; i < settings.buttons.size(); ++i) {
    const ButtonBinding& b = settings.buttons[i];
    if (b.name.empty()) throw std::invalid_argument("InputSettings: button " + std::to_string(i) + " has no name");
    for (size_t j = 0; j < i; ++j) {
      if (settings.buttons[j].name == b.name) {
        throw std::invalid_argument("InputSettings: button '" + b.name + "' is defined twice");
      }
    }
    CheckKeys(b.name, "keys", b.keys);
    CheckPad(b.name, "padButtons", b.padButtons);
  }
  settings_ = std::move(settings);
  // The state vectors must have the same length and order as the bindings, since BeginFrame and
  // the getters use one index for both.
  axes_.assign(settings_.axes.size(), AxisState{});
  buttons_.assign(settings_.buttons.size(), ButtonState{});
}

void Input::ResetNamed() {
  std::fill(axes_.begin(), axes_.end(), AxisState{});
  std::fill(buttons_.begin(), buttons_.end(), ButtonState{});
}

// Disabling wipes both snapshots and the named states at once, so nothing stays held and no
// release is reported. After enabling again, a button still held reads as newly pressed.
void Input::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    current_.Clear();
    previous_.Clear();
    pointerDelta_ = {};
    ResetNamed();
  }
}

float Input::EvaluateAxis(const AxisBinding& b) const {
  const RawInputState& s = current_;
  // Opposite sides cancel: with both held, 1 - 1 = 0.
  float best = static_cast<float>(AnyKey(s, b.positiveKeys)) - static_cast<float>(AnyKey(s, b.negativeKeys));
  const float pad =
      static_cast<float>(AnyPad(s, b.positivePadButtons)) - static_cast<float>(AnyPad(s, b.negativePadButtons));
  // The source with the largest magnitude wins, and the strict comparison gives ties to the
  // earlier one: a key at -1 beats a pad button at +1. A stick at 0.4 counts only while keys and
  // pad buttons give 0.
  if (std::fabs(pad) > std::fabs(best)) best = pad;
  if (b.padAxis) {
    float stick = Clamp1(s.padAxis(*b.padAxis));
    if (b.invertPadAxis) stick = -stick;
    stick = ApplyDeadZone(stick, b.deadZone);
    if (std::fabs(stick) > std::fabs(best)) best = stick;
  }
  return best;
}

bool Input::EvaluateButton(const ButtonBinding& b) const {
  return AnyKey(current_, b.keys) || AnyPad(current_, b.padButtons) || (b.includesPointer && current_.pointerHeld);
}

// Overrides are read again each frame, so names already reported are remembered to keep the log
// from filling up.
void Input::WarnUnknownOverride(const char* kind, std::string_view name) {
  for (const std::string& w : warnedOverrides_) {
    if (w == name) return;
  }
  warnedOverrides_.emplace_back(name);
  // The precision argument bounds the print, because a string_view need not end in a zero byte.
  log::Warning("Input: the backend overrides %s '%.*s', which the input settings do not define", kind,
               static_cast<int>(name.size()), name.data());
}

void Input::ApplyOverrides() {
  // The flags are cleared before the backend check, so an override that is no longer listed, or
  // whose backend is gone, hands control back to the bindings in the same frame.
  for (AxisState& a : axes_) a.overridden = false;
  for (ButtonState& b : buttons_) b.overridden = false;
  if (!backend_) return;
  for (const InputBackend::NamedOverride& o : backend_->AxisOverrides()) {
    bool found = false;
    for (size_t i = 0; i < settings_.axes.size(); ++i) {
      if (settings_.axes[i].name == o.name) {
        axes_[i].overridden = true;
        // An override of 3 reads as 1 and NaN reads as 0. If an axis is listed twice, the last
        // value counts.
        axes_[i].overrideValue = Clamp1(o.value);
        found = true;
        break;
      }
    }
    if (!found) WarnUnknownOverride("axis", o.name);
  }
  for (const InputBackend::NamedOverride& o : backend_->ButtonOverrides()) {
    bool found = false;
    for (size_t i = 0; i < settings_.buttons.size(); ++i) {
      if (settings_.buttons[i].name == o.name) {
        // Any non-zero entry holds the button. A zero entry does not force it up: the bindings
        // still decide.
        buttons_[i].overridden = buttons_[i].overridden || o.value != 0.0f;
        found = true;
        break;
      }
    }
    if (!found) WarnUnknownOverride("button", o.name);
  }
}

// Must run once per frame: a second call would copy held into wasHeld again and lose the press and
// release edges before the game sees them.
void Input::BeginFrame(float deltaTime) {
  previous_ = current_;
  current_.Clear();
  // SetEnabled has already put axes and buttons at rest, so they need no work here.
  if (!enabled_) {
    pointerDelta_ = {};
    return;
  }
  if (backend_) backend_->Poll(current_);

  if (current_.pointerPresent) {
    // A pointer that has just appeared gets no delta. Otherwise a touch at a new place would read
    // as a jump from where the last one ended.
    pointerDelta_ = previous_.pointerPresent ? current_.pointerPosition - pointerPosition_ : Vec2{};
    pointerPosition_ = current_.pointerPosition;
  } else {
    pointerDelta_ = {};
  }

  ApplyOverrides();
  for (size_t i = 0; i < axes_.size(); ++i) {
    AxisState& a = axes_[i];
    const AxisBinding& b = settings_.axes[i];
    a.raw = a.overridden ? a.overrideValue : EvaluateAxis(b);
    // Without smoothing, or when no time has passed, the value takes the raw input at once.
    if (b.smoothing <= 0.0f || deltaTime <= 0.0f) {
      a.value = a.raw;
      continue;
    }
    // Turning round starts again from rest rather than sweeping through the middle.
    if ((a.raw > 0.0f && a.value < 0.0f) || (a.raw < 0.0f && a.value > 0.0f)) a.value = 0.0f;
    // Moves by at most one step and lands exactly on the target. With smoothing 3 and a frame of
    // 0.1 s the step is 0.3, so a key press gives 0.3, 0.6, 0.9 and then 1.
    const float step = b.smoothing * deltaTime;
    const float diff = a.raw - a.value;
    a.value = std::fabs(diff) <= step ? a.raw : a.value + (diff > 0.0f ? step : -step);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    ButtonState& s = buttons_[i];
    // The old state must be saved before held is replaced; GetButtonDown and GetButtonUp compare
    // the two.
    s.wasHeld = s.held;
    s.held = s.overridden || EvaluateButton(settings_.buttons[i]);
  }
}

// Unlike FindAxis, an unknown name throws here, and the message lists the defined names so that a
// typo is easy to spot.
size_t Input::AxisIndex(std::string_view name) const {
  for (size_t i = 0; i < settings_.axes.size(); ++i) {
    if (settings_.axes[i].name == name) return i;
  }
  throw std::out_of_range("Input: no axis named '" + std::string(name) + "' (defined: " + KnownNames(settings_.axes) +
                          ")");
}

size_t Input::ButtonIndex(std::string_view name) const {
  for (size_t i = 0; i < settings_.buttons.size(); ++i) {
    if (settings_.buttons[i].name == name) return i;
  }
  throw std::out_of_range("Input: no button named '" + std::string(name) +
                          "' (defined: " + KnownNames(settings_.buttons) + ")");
}

float Input::GetAxis(std::string_view name) const { return axes_[AxisIndex(name)].value; }
float Input::GetAxisRaw(std::string_view name) const { return axes_[AxisIndex(name)].raw; }

bool Input::GetButtonDown(std::string_view name) const {
  const ButtonState& s = buttons_[ButtonIndex(name)];
  return s.held && !s.wasHeld;
}
bool Input::GetButton(std::string_view name) const { return buttons_[ButtonIndex(name)].held; }
bool Input::GetButtonUp(std::string_view name) const {
  const ButtonState& s = buttons_[ButtonIndex(name)];
  return !s.held && s.wasHeld;
}

// Compares the raw key snapshots, so a key bound to nothing counts as well, while pad buttons, the
// pointer and overrides do not.
bool Input::anyKeyDown() const { return (current_.keys & ~previous_.keys).any(); }

// Throws when no input is set; callers that can do without one use CurrentOrNull.
Input& Input::Current() {
  if (!gCurrent) throw std::logic_error("Input::Current: no engine has set the current input (Input::SetCurrent)");
  return *gCurrent;
}
Input* Input::CurrentOrNull() { return gCurrent; }
// The caller keeps ownership. Null is accepted and leaves no current input.
void Input::SetCurrent(Input* input) { gCurrent = input; }

}  // namespace korrin
