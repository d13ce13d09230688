/*
 * Converts between floating-point numbers and text. Where the standard library offers these
 * conversions FromChars and ToChars forward to it; where KORRIN_NO_FLOAT_TO_CHARS is set they go
 * through snprintf, strtof and strtod instead. The fallbacks follow the charconv conventions: the
 * result pairs a pointer with an error code, the output has no terminating null, and a failed
 * parse leaves `value` untouched. No state is kept between calls.
 */
#include "korrin/core/chars.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// _LIBCPP_VERSION exists only once a standard header has been included, so this test has to stay
// below the includes.
#define KORRIN_NO_FLOAT_TO_CHARS 1
#endif

namespace korrin {

namespace detail {

namespace {

// Writes nothing when the text does not fit, and then returns `last` as to_chars does.
std::to_chars_result Copy(char* first, char* last, std::string_view text) {
  if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// A float is compared as a float: "1e-01" reads back as 0.1f, but as a double it differs from the
// widened 0.1f and would cost more digits.
bool ReadsBack(const char* text, double value, bool isFloat) {
  return isFloat ? std::strtof(text, nullptr) == static_cast<float>(value) : std::strtod(text, nullptr) == value;
}

}  // namespace

// Finds the digits once, lays them out in both fixed and scientific form, then picks by `format`.
std::to_chars_result ShortestChars(char* first, char* last, double value, bool isFloat, int format) {
  if (std::isnan(value)) return Copy(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return Copy(first, last, value < 0 ? "-inf" : "inf");
  // The fewest significant digits that read back, from the scientific form: "-d.ddde+XX".
  char sci[48];
  int digits = 1;
  // 9 and 17 significant digits identify every float and double, so the loop need not test the
  // last count.
  const int maxDigits = isFloat ? 9 : 17;
  for (; digits < maxDigits; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    if (ReadsBack(sci, value, isFloat)) break;
  }
  // Needed when the loop runs out: `sci` then still holds the text with one digit fewer.
  std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
  const char* e = std::strchr(sci, 'e');
  const int exponent = std::atoi(e + 1);
  std::string_view mantissa(sci, static_cast<size_t>(e - sci));

  // Fixed: the same digits, placed by the exponent.
  char fixed[400];
  // Taken from the text, not from value < 0, so that -0.0 keeps its sign.
  const bool negative = sci[0] == '-';
  std::string_view significant = mantissa.substr(negative ? 1 : 0);
  char bare[24];
  size_t n = 0;
  for (char c : significant)
    if (c != '.') bare[n++] = c;
  size_t f = 0;
  if (negative) fixed[f++] = '-';
  // No more digits than places before the point means no fraction: 1500 has digits 15 and exponent
  // 3, and 2 <= 4. snprintf starts again at fixed[0] and writes the sign itself.
  if (exponent >= 0 && n <= static_cast<size_t>(exponent) + 1) {
    // A whole number is written exactly, as to_chars does: 1e23 is 99999999999999991611392.
    f = static_cast<size_t>(std::snprintf(fixed, sizeof fixed, "%.0f", value));
  } else if (exponent >= 0) {
    for (size_t i = 0; i < n; ++i) {
      // 12.5 has digits 125 and exponent 1, so the point goes in before index 2.
      if (i == static_cast<size_t>(exponent) + 1) fixed[f++] = '.';
      fixed[f++] = bare[i];
    }
  } else {
    fixed[f++] = '0';
    fixed[f++] = '.';
    // 0.00125 has exponent -3, which gives two zeros after the point before the digits 125.
    for (int i = -1; i > exponent; --i) fixed[f++] = '0';
    for (size_t i = 0; i < n; ++i) fixed[f++] = bare[i];
  }
  const std::string_view fixedText(fixed, f);
  const std::string_view sciText(sci);
  if (format == static_cast<int>(std::chars_format::fixed)) return Copy(first, last, fixedText);
  if (format == static_cast<int>(std::chars_format::scientific)) return Copy(first, last, sciText);
  // Format 0 ends here too. The shorter text wins and a tie goes to fixed: 1000 stays "1000"
  // against "1e+03", while 100000 becomes "1e+05".
  return Copy(first, last, fixedText.size() <= sciText.size() ? fixedText : sciText);
}

// Trims a copy to what from_chars would read, then lets strtod parse it; strtod needs a terminator
// that the caller's range may lack. The end is mapped back onto `first`, so "1.5px" gives 1.5 and
// points at the p.
std::from_chars_result StrtodChars(const char* first, const char* last, double& value, std::chars_format format) {
  // from_chars takes no leading '+', space or "0x", and in fixed form no exponent; strtod would.
  std::string text(first, last);
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  // Letters pass so that "inf" and "nan" reach strtod; other words fail there because nothing is
  // consumed.
  if (text.size() <= sign || !(std::isdigit(static_cast<unsigned char>(text[sign])) || text[sign] == '.' ||
                               std::isalpha(static_cast<unsigned char>(text[sign]))))
    return {first, std::errc::invalid_argument};
  // "0x1F" is cut to "0": it reads as zero and stops at the x.
  if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
    text.resize(sign + 1);
  if (format == std::chars_format::fixed) {
    const size_t e = text.find_first_of("eE", sign);
    if (e != std::string::npos && (std::isdigit(static_cast<unsigned char>(text[sign])) || text[sign] == '.'))
      text.resize(e);
  }
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}

}  // namespace detail

#ifdef KORRIN_NO_FLOAT_TO_CHARS
std::from_chars_result FromChars(const char* first, const char* last, double& value, std::chars_format format) {
  return detail::StrtodChars(first, last, value, format);
}
// Widening to double is exact, so only the `true` tells the digit search to stop at float
// precision.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return detail::ShortestChars(first, last, value, true, 0);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return detail::ShortestChars(first, last, value, false, 0);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return detail::ShortestChars(first, last, value, true, static_cast<int>(format));
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return detail::ShortestChars(first, last, value, false, static_cast<int>(format));
}
#else
std::from_chars_result FromChars(const char* first, const char* last, double& value, std::chars_format format) {
  return std::from_chars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
#endif

}  // namespace korrin
