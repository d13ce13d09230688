#pragma once
// Floating-point numbers to text: std::to_chars's shortest form that reads back the same value,
// also where the standard library lacks float to_chars (libc++ before 14, the web toolchain's).
#include <charconv>

namespace korrin {

// As std::to_chars(first, last, value) and std::to_chars(first, last, value, format) with
// `format` fixed or scientific: the fewest significant digits that read back as `value`, in the
// "C" locale. A buffer too small gives {last, std::errc::value_too_large}.
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);

// As std::from_chars(first, last, value, format) for a double.
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);

namespace detail {
// The printf-based form ToChars falls back on; also built where to_chars exists, so it is tested
// against it. `format` 0 picks the shorter of fixed and scientific (fixed on a tie).
std::to_chars_result ShortestChars(char* first, char* last, double value, bool isFloat, int format);
// The strtod-based form FromChars falls back on.
std::from_chars_result StrtodChars(const char* first, const char* last, double& value, std::chars_format format);
}  // namespace detail

}  // namespace korrin
