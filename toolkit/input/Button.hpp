#pragma once
// GameInput::Button: the game's button questions, asked of the named buttons of the current input.
// "Confirm" also answers to the primary pointer (and so to a touch) with the default bindings.
#include <string_view>

namespace GameInput {

class Button {
 public:
  Button() = delete;

  static constexpr std::string_view ConfirmStr = "Confirm";
  static constexpr std::string_view EscStr = "Esc";

  // "Confirm" came up in this frame.
  static bool Confirm();
  // "Confirm" went down in this frame.
  static bool Fire();
  // "Esc" came up in this frame.
  static bool Esc();
};

}  // namespace GameInput
