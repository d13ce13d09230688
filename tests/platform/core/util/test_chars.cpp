/*
 * Compares the library's own number formatting and parsing with the standard library's, character
 * by character, and then checks that written numbers read back to the same value. The comparisons
 * are compiled where the standard library offers floating-point to_chars; the read-back test runs
 * everywhere. Both sides go through small wrappers that return strings, so a mismatch shows the
 * two texts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <korrin/core/chars.hpp>
#include <korrin/core/random.hpp>
#include <limits>
#include <string>
#include <string_view>

namespace korrin {
namespace {

// The general format is passed on as 0, and the other formats as their numeric value. With isFloat
// set, the digits are the shortest that identify a float, not a double.
std::string Fallback(double value, bool isFloat, std::chars_format format) {
  // Large enough for the longest fixed form: 5e-324 written out takes 326 characters.
  char buf[400];
  const int f = format == std::chars_format::general ? 0 : static_cast<int>(format);
  auto r = detail::ShortestChars(buf, buf + sizeof buf, value, isFloat, f);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 14000
// Where the standard library has float to_chars, the fallback must write exactly what it writes.
std::string Standard(double value, bool isFloat, std::chars_format format) {
  char buf[400];
  // General maps to the overload without a format, which picks the shorter of fixed and
  // scientific. Passing general explicitly would follow printf's %g rules and could give another
  // text.
  const bool plain = format == std::chars_format::general;
  std::to_chars_result r = isFloat ? (plain ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                                            : std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), format))
                                   : (plain ? std::to_chars(buf, buf + sizeof buf, value)
                                            : std::to_chars(buf, buf + sizeof buf, value, format));
  return std::string(buf, r.ptr);
}

TEST(Chars, FallbackWritesWhatToCharsWrites) {
  const double table[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 100.0, 1e20, 1e21, 1e22, 1e23, 123456789012345680000.0,
                          1.5e-7, 0.0001, 0.00001, 3.14159, 2.5, 1e300, 5e-324, 1.7976931348623157e308,
                          16777216.0, 0.3, 2.0 / 3.0, 1e15, 1e16, 9007199254740993.0};
  const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                       std::chars_format::scientific};
  for (std::chars_format format : formats) {
    for (double v : table) {
      EXPECT_EQ(Fallback(v, false, format), Standard(v, false, format)) << v;
      // Skips values outside a float's range: 1e300 would overflow in the cast and 5e-324 would
      // become zero.
      if (std::fabs(v) < 3e38 && (v == 0 || std::fabs(v) > 1e-38)) {
        EXPECT_EQ(Fallback(static_cast<float>(v), true, format), Standard(v, true, format)) << v;
      }
    }
  }
  // Seeded random bit patterns cover the whole range, subnormals included.
  Random::Seed(77);
  for (int i = 0; i < 10000; ++i) {
    // The two draws are shifted to fill the high and the middle bits, and the loop index varies
    // the lowest ones, which the draws leave at zero.
    const uint64_t bits = (static_cast<uint64_t>(Random::Range(0, 1 << 30)) << 34) ^
                          (static_cast<uint64_t>(Random::Range(0, 1 << 30)) << 4) ^ static_cast<uint64_t>(i);
    const double d = std::bit_cast<double>(bits);
    // The float takes its pattern from the middle of the same 64 bits, so it is unrelated in value
    // to d.
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits >> 16));
    for (std::chars_format format : formats) {
      // Random exponent bits can also spell infinity or NaN, which are left out.
      if (std::isfinite(d)) {
        ASSERT_EQ(Fallback(d, false, format), Standard(d, false, format)) << bits;
      }
      if (std::isfinite(f)) {
        ASSERT_EQ(Fallback(f, true, format), Standard(f, true, format)) << bits;
      }
    }
  }
}
TEST(Chars, FallbackReadsWhatFromCharsReads) {
  struct Case {
    const char* text;
    std::chars_format format;
  };
  const Case table[] = {{"2.5", std::chars_format::general}, {".5", std::chars_format::fixed},
                        {"-0.125x", std::chars_format::general}, {"1e3", std::chars_format::fixed},
                        {"1e3", std::chars_format::general}, {"0x10", std::chars_format::general},
                        {"+1", std::chars_format::general}, {" 1", std::chars_format::general},
                        {"", std::chars_format::general}, {"-", std::chars_format::general},
                        {"inf", std::chars_format::general}, {"1e999", std::chars_format::general},
                        {"123456789.000000001", std::chars_format::fixed}};
  for (const Case& c : table) {
    const std::string_view text(c.text);
    double ours = -7, theirs = -7;
    const auto a = detail::StrtodChars(text.data(), text.data() + text.size(), ours, c.format);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, c.format);
    EXPECT_EQ(a.ec, b.ec) << c.text;
    // The stopping point matters as much as the value: "-0.125x" ends before the x, "0x10" after
    // the first 0, and "1e3" in fixed format before the e.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << c.text;
    // On failure from_chars leaves its output alone, so there is no parsed value to compare.
    if (b.ec == std::errc()) {
      EXPECT_EQ(ours, theirs) << c.text;
    }
  }
}
#endif

TEST(Chars, EveryFormReadsBackAndFitsOrFails) {
  const double table[] = {0.1, -2.75, 1e-300, 6.02214076e23, 12345.678};
  for (double v : table) {
    char buf[64];
    auto r = ToChars(buf, buf + sizeof buf, v);
    ASSERT_EQ(r.ec, std::errc());
    EXPECT_EQ(std::strtod(std::string(buf, r.ptr).c_str(), nullptr), v);
    r = ToChars(buf, buf + sizeof buf, static_cast<float>(v));
    ASSERT_EQ(r.ec, std::errc());
    // The float form has just enough digits for a float, so it must be read with strtof. 1e-300
    // becomes 0 in the cast, and that has to survive as well.
    EXPECT_EQ(std::strtof(std::string(buf, r.ptr).c_str(), nullptr), static_cast<float>(v));
  }
  char small[3];
  // 12345.5 needs seven characters and the buffer has three, so the call must report failure.
  EXPECT_EQ(ToChars(small, small + sizeof small, 12345.5).ec, std::errc::value_too_large);
  EXPECT_EQ(Fallback(0.25, false, std::chars_format::fixed), "0.25");
  // The scientific form has 5 characters against 22 for the written-out integer, so the shorter
  // one is chosen.
  EXPECT_EQ(Fallback(1e21, false, std::chars_format::general), "1e+21");
  // Negative zero keeps its sign.
  EXPECT_EQ(Fallback(-0.0, false, std::chars_format::general), "-0");
}

}  // namespace
}  // namespace korrin
