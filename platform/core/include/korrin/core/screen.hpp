#pragma once
// Size and density of the output surface. The window layer reports resizes through SetSize;
// headless runs keep the portrait phone default.

namespace korrin {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  // A typical phone density; the window layer replaces it with the display's value.
  static constexpr float kDefaultDpi = 420.0f;

  static int width();
  static int height();
  static float dpi();
  // width / height.
  static float aspect();

  // Non-positive sizes (a minimised window) are ignored with a warning, keeping the last
  // usable size so that aspect() stays finite.
  static void SetSize(int width, int height);
  // Non-positive or non-finite values are ignored with a warning.
  static void SetDpi(float dpi);
  // Back to the headless defaults (tests).
  static void Reset();
};

}  // namespace korrin
