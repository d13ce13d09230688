/*
 * Keeps no state: each answer is read from the current input at the call.
 */
#include "input/Button.hpp"

#include "korrin/core/input.hpp"

namespace GameInput {

// Waits for the release, whereas Fire reacts to the press of the same button.
bool Button::Confirm() { return korrin::Input::Current().GetButtonUp(ConfirmStr); }
bool Button::Fire() { return korrin::Input::Current().GetButtonDown(ConfirmStr); }
bool Button::Esc() { return korrin::Input::Current().GetButtonUp(EscStr); }

}  // namespace GameInput
