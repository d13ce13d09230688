#pragma once
// Line counting for the JSON readers of level files and level lists: the SAX parser reads through
// a CountingIterator, so every callback knows the line it was called on.
#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace json_lines {

// `tokenLine` is the line of the last character that is not white space: the parser looks one
// character past a number, and that character may be a line end.
struct LineCounter {
  int line = 1;
  int tokenLine = 1;
};

class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, LineCounter* counter) : p_(p), counter_(counter) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    char c = *p_;
    if (c == '\n') ++counter_->line;
    else if (c != ' ' && c != '\t' && c != '\r') counter_->tokenLine = counter_->line;
    ++p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.p_ == b.p_; }

 private:
  const char* p_ = nullptr;
  LineCounter* counter_ = nullptr;
};

// The parser's message without its "[json.exception...] parse error at line L, column C: " prefix:
// the readers report the position in their own form.
inline std::string SyntaxMessage(const nlohmann::detail::exception& ex) {
  std::string what = ex.what();
  const size_t column = what.find("column");
  const size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
  if (colon != std::string::npos) return what.substr(colon + 2);
  // Faults without a position ("[json.exception.out_of_range.406] number overflow ...").
  const size_t tag = what.rfind("] ", what.find(' '));
  return what.compare(0, 1, "[") == 0 && tag != std::string::npos ? what.substr(tag + 2) : what;
}

}  // namespace json_lines
