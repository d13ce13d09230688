// Numbers in the shortest general form, into caller buffers, patterns and labels.
#include "ui/NumberText.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "korrin/ui/label.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

// The table pins both ends of plain notation for floats: 1e9 is still written out in full while
// 1e20 gets an exponent, and 0.00001 stays decimal while 1e-7 becomes "1e-07". Negative zero loses
// its sign, and a third needs eight digits, "0.33333334", to read back as the same float.
TEST(NumberText, ShortestGeneralForm) {
  struct Case {
    float value;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {3.0f, "3"},
      {250.5f, "250.5"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {-1.5f, "-1.5"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.0f / 3.0f, "0.33333334"},
      {3.14159f, "3.14159"},
      {300.0f, "300"},
      {100000.0f, "100000"},  // no exponent for scores
      {1234567.0f, "1234567"},
      {16777216.0f, "16777216"},
      {1e9f, "1000000000"},
      {0.00001f, "0.00001"},
      {-0.25f, "-0.25"},
      {1e20f, "1e+20"},
      {1e-7f, "1e-07"},
      {std::nanf(""), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const Case& c : cases) {
    // Write returns a view of what it put into the caller's buffer, so the buffer has to outlive
    // the comparison.
    std::array<char, NumberText::kMaxChars> buf{};
    EXPECT_EQ(NumberText::Write(buf, c.value), c.text) << c.text;
    EXPECT_EQ(NumberText::ToString(c.value), c.text);
  }
}

TEST(NumberText, DoublesAndReadBack) {
  EXPECT_EQ(NumberText::ToString(0.1), "0.1");
  // For doubles the switch to an exponent falls between these two values: 2.5e14 is written out
  // with all its zeros, 1e15 is not.
  EXPECT_EQ(NumberText::ToString(2.5e14), "250000000000000");
  EXPECT_EQ(NumberText::ToString(1e15), "1e+15");
  EXPECT_EQ(NumberText::ToString(-123.456), "-123.456");
  // Every float of a wide sweep reads back exactly and never carries a trailing zero after a point.
  for (float v = 0.00125f; v < 1e7f; v *= 1.37f) {
    for (float s : {v, -v}) {
      const std::string t = NumberText::ToString(s);
      EXPECT_EQ(std::stof(t), s) << t;
      // The sweep runs from 0.00125 to just under 1e7, inside the range that is written without an
      // exponent.
      EXPECT_EQ(t.find('e'), std::string::npos) << t;
      // Only text with a point is checked, because a whole number such as 250 rightly ends in a
      // zero.
      if (t.find('.') != std::string::npos) {
        EXPECT_NE(t.back(), '0') << t;
      }
    }
  }
}

TEST(NumberText, BufferTooShortGetsNothing) {
  // Three chars hold "250" or "NaN" exactly, so no room is needed for a terminator. "250.5" needs
  // five and yields an empty result, not a cut-off "250" that would read as a different number.
  char tiny[3];
  EXPECT_EQ(NumberText::Write(tiny, 250.5f), "");
  EXPECT_EQ(NumberText::Write(tiny, 250.0f), "250");
  EXPECT_EQ(NumberText::Write(tiny, std::nanf("")), "NaN");
  EXPECT_EQ(NumberText::Write(tiny, -std::numeric_limits<float>::infinity()), "");
  char small[8];
  // "SCORE 300" is nine characters against eight in the buffer, so even the part of the pattern
  // that would fit is not returned.
  EXPECT_EQ(NumberText::Compose(small, "SCORE {0}", 300), "");
  EXPECT_EQ(NumberText::Compose(small, "S {0}", 300), "S 300");
}

// Only the exact text "{0}" is replaced, at each place it occurs; "{1}" and the unclosed "{0" are
// copied through as they stand.
TEST(NumberText, ComposeFillsEveryPlace) {
  struct Case {
    const char* pattern;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {"SCORE {0}", 300, "SCORE 300"}, {"{0}", 2.5f, "2.5"},       {"{0}/{0}", 3, "3/3"},
      {"no place", 7, "no place"},     {"", 7, ""},               {"x{0", 7, "x{0"},
      {"{1} {0}", -1, "{1} -1"},       {"LEVEL {0}!", 12, "LEVEL 12!"},
  };
  for (const Case& c : cases) {
    char buf[64];
    EXPECT_EQ(NumberText::Compose(buf, c.pattern, c.value), c.text) << c.pattern;
  }
}

using NumberLabel = korrin_test::EngineTest;

TEST_F(NumberLabel, LabelsTakeTheTextAndSteadyRewritesAllocateNothing) {
  korrin::Label* label = korrin::SceneObject::Create("label")->AddComponent<korrin::Label>();
  NumberText::SetText(*label, "SCORE {0}", 12345678);  // longest text first: capacity grows once
  EXPECT_EQ(label->text(), "SCORE 12345678");
  NumberText::SetText(*label, 250.5f);
  EXPECT_EQ(label->text(), "250.5");

  char buf[NumberText::kMaxChars];
  korrin_test::AllocationWindow window;
  float sink = 0;
  for (int i = 0; i < 1000; ++i) {
    // Runs from -300 to 999 * 1.25 - 300 = 948.75, the text expected at the end. The longest label
    // text on the way, such as "SCORE -298.75", has 13 characters, under the 14 of "SCORE
    // 12345678" that set the capacity.
    const float v = static_cast<float>(i) * 1.25f - 300;
    sink += static_cast<float>(NumberText::Write(buf, v).size());
    sink += static_cast<float>(NumberText::Write(buf, static_cast<double>(v) / 7).size());
    NumberText::SetText(*label, "SCORE {0}", v);
    NumberText::SetText(*label, v);
  }
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_GT(sink, 0);
  EXPECT_EQ(label->text(), "948.75");
}

}  // namespace
