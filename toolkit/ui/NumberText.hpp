#pragma once
// NumberText: numbers as the interface shows them, in the shortest general form: "3" for 3.0,
// "250.5", "-0.25", "100000"; the fewest digits that read back as the same value, no trailing
// zeros, and no exponent from 0.00001 up to (not including) 10^15. Outside that range the
// shortest exponent form is used ("1e+20"); 0 and -0 both print "0"; NaN prints "NaN" and the
// infinities "Infinity" and "-Infinity".
//
// Writing into a caller's buffer allocates nothing; kMaxChars is always enough. A buffer too
// short for the whole result gets nothing (an empty view), never a cut-off number.
//
// Compose fills a pattern's "{0}" places with the number ("SCORE {0}" -> "SCORE 300").
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korrin {
class Label;
}

class NumberText {
 public:
  NumberText() = delete;

  static constexpr std::size_t kMaxChars = 48;

  // The text of `value`, written at the start of `out`.
  static std::string_view Write(std::span<char> out, float value);
  static std::string_view Write(std::span<char> out, double value);
  // `pattern` with every "{0}" replaced by the number.
  static std::string_view Compose(std::span<char> out, std::string_view pattern, float value);
  static std::string ToString(float value);
  static std::string ToString(double value);
  // Sets the label's text to the number (or the composed pattern, up to 255 characters); allocates
  // only when the label's text must grow.
  static void SetText(korrin::Label& label, float value);
  static void SetText(korrin::Label& label, std::string_view pattern, float value);
};
