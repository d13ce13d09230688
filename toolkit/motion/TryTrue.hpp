#pragma once
// TryTrue: a one-shot latch. The first Try() answers false and sets it; every later Try() answers
// true. It never resets by itself; assigning a new value starts it again.

class TryTrue {
 public:
  TryTrue() = default;
  TryTrue(bool value) : unwrapValue(value) {}  // NOLINT: converts like the bool it wraps
  operator bool() const { return unwrapValue; }

  bool Try() {
    if (unwrapValue) return true;
    unwrapValue = true;
    return false;
  }

 private:
  bool unwrapValue = false;
};
