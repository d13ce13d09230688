/*
 * Formats floats and doubles into a buffer the caller owns and returns a view of the part that was
 * written, so the view lives only as long as that buffer. Both Write overloads share one template.
 * Compose formats the number into a scratch buffer and splices it into a pattern, and the string
 * and label helpers wrap the two with stack buffers. An empty view reports a result that did not
 * fit.
 */
#include "ui/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "korrin/core/chars.hpp"
#include "korrin/ui/label.hpp"

namespace {

template <class T>
std::string_view WriteNumber(std::span<char> out, T value) {
  auto copy = [&](std::string_view text) {
    if (text.size() > out.size()) return std::string_view{};
    std::memcpy(out.data(), text.data(), text.size());
    return std::string_view(out.data(), text.size());
  };
  if (std::isnan(value)) return copy("NaN");
  if (std::isinf(value)) return copy(value > 0 ? "Infinity" : "-Infinity");
  if (value == 0) return copy("0");  // -0 too: a score or a count never shows a sign on zero

  const T magnitude = std::fabs(value);
  // The fixed format is requested explicitly because the plain shortest form would switch to an
  // exponent whenever that is shorter, giving "1e+05" for 100000.
  const bool fixed = magnitude >= static_cast<T>(1e-5) && magnitude < static_cast<T>(1e15);
  char* first = out.data();
  const std::to_chars_result r =
      fixed ? korrin::ToChars(first, first + out.size(), value, std::chars_format::fixed)
            : korrin::ToChars(first, first + out.size(), value);
  if (r.ec != std::errc()) return {};
  return std::string_view(first, static_cast<std::size_t>(r.ptr - first));
}

}  // namespace

std::string_view NumberText::Write(std::span<char> out, float value) { return WriteNumber(out, value); }

std::string_view NumberText::Write(std::span<char> out, double value) { return WriteNumber(out, value); }

std::string_view NumberText::Compose(std::span<char> out, std::string_view pattern, float value) {
  char number[kMaxChars];
  const std::string_view digits = Write(number, value);
  constexpr std::string_view kPlace = "{0}";
  std::size_t used = 0;
  auto put = [&](std::string_view piece) {
    // The subtraction cannot wrap: used grows only after a piece has passed this test, so it never
    // exceeds out.size().
    if (piece.size() > out.size() - used) return false;
    std::memcpy(out.data() + used, piece.data(), piece.size());
    used += piece.size();
    return true;
  };
  for (std::size_t at = 0;;) {
    const std::size_t hit = pattern.find(kPlace, at);
    if (hit == std::string_view::npos) {
      if (!put(pattern.substr(at))) return {};
      break;
    }
    if (!put(pattern.substr(at, hit - at)) || !put(digits)) return {};
    // With "SCORE {0}" the hit is at 6, so "SCORE " and the digits are written and the search
    // resumes at 9, where the empty tail ends the loop.
    at = hit + kPlace.size();
  }
  return std::string_view(out.data(), used);
}

std::string NumberText::ToString(float value) {
  char buf[kMaxChars];
  return std::string(Write(buf, value));
}

std::string NumberText::ToString(double value) {
  char buf[kMaxChars];
  return std::string(Write(buf, value));
}

void NumberText::SetText(korrin::Label& label, float value) {
  char buf[kMaxChars];
  label.SetText(Write(buf, value));
}

void NumberText::SetText(korrin::Label& label, std::string_view pattern, float value) {
  char buf[256];
  label.SetText(Compose(buf, pattern, value));
}
