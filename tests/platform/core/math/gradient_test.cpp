/*
 * Exercises Gradient, which keeps colour keys and alpha keys as two independent lists and
 * evaluates each at a time t. SetKeys cleans its input (times clamped, surplus dropped, empty
 * lists replaced) and stores it sorted by time; Evaluate then blends or steps between neighbouring
 * keys according to the public mode field. Tests that expect warnings create a LogCapture before
 * calling SetKeys, so that the messages land in it. The fixture supplies a two-key gradient whose
 * colour and alpha key times differ on purpose, which shows up any mixing of the two lists.
 */
#include "korrin/core/gradient.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "korrin/core/log.hpp"
#include "math_test_util.hpp"

namespace korrin {
namespace {

// red at 0.2 to blue at 0.8; opaque at 0 to transparent at 1.
class GradientTwoKeys : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so a test may change the gradient
  // without affecting the others.
  void SetUp() override {
    gradient.SetKeys({{Color::red(), 0.2f}, {Color::blue(), 0.8f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  }
  Gradient gradient;
};

TEST(Gradient, DefaultIsOpaqueWhite) {
  const Gradient g;
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) EXPECT_TRUE(Near(g.Evaluate(t), Color::white())) << t;
  ASSERT_EQ(g.colorKeys().size(), 2u);
  EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
  EXPECT_EQ(g.colorKeys()[1].time, 1.0f);
  ASSERT_EQ(g.alphaKeys().size(), 2u);
  EXPECT_EQ(g.mode, GradientMode::Blend);
}

TEST_F(GradientTwoKeys, BlendsBetweenAndHoldsBeyondKeys) {
  struct Case {
    float t;
    Color expected;
  };
  // Worked case t = 0.65: the colour position is (0.65 - 0.2) / 0.6 = 0.75, giving a quarter red
  // and three quarters blue, while alpha runs over the full range and is 1 - 0.65 = 0.35.
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}},        // before the first colour key: its colour holds
      {0.2f, {1, 0, 0, 0.8f}},
      {0.5f, {0.5f, 0, 0.5f, 0.5f}},
      {0.65f, {0.25f, 0, 0.75f, 0.35f}},
      {0.8f, {0, 0, 1, 0.2f}},
      {1.0f, {0, 0, 1, 0}},        // after the last colour key
      {-3.0f, {1, 0, 0, 1}},       // t is clamped
      {7.0f, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(gradient.Evaluate(c.t), c.expected)) << "t = " << c.t;
}

TEST_F(GradientTwoKeys, FixedModeTakesKeyAtOrAfterT) {
  gradient.SetKeys({{Color::red(), 0.2f}, {Color::green(), 0.5f}, {Color::blue(), 0.8f}},
                   {{1.0f, 0.0f}, {0.5f, 0.6f}, {0.0f, 1.0f}});
  gradient.mode = GradientMode::Fixed;
  struct Case {
    float t;
    Color expected;
  };
  // Colour and alpha step separately. At 0.21 the red key at 0.2 has passed, so green at 0.5
  // applies, and the next alpha key is 0.5 at 0.6. At 0.9 no colour key follows, so the last one,
  // blue, holds.
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}},   {0.2f, {1, 0, 0, 0.5f}},  {0.21f, {0, 1, 0, 0.5f}},
      {0.5f, {0, 1, 0, 0.5f}}, {0.61f, {0, 0, 1, 0}},    {0.9f, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(gradient.Evaluate(c.t), c.expected)) << "t = " << c.t;
}

TEST(Gradient, KeysAreSortedByTimeKeepingOrderOfTies) {
  Gradient g;
  // Green and white share time 0.5 and must stay in the order given, because that order decides
  // which colour belongs to the left side of the step and which to the right.
  g.SetKeys({{Color::blue(), 0.9f}, {Color::red(), 0.1f}, {Color::green(), 0.5f}, {Color::white(), 0.5f}},
            {{0.3f, 0.7f}, {0.6f, 0.2f}});
  const auto keys = g.colorKeys();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].color, Color::red());
  EXPECT_EQ(keys[1].color, Color::green());
  EXPECT_EQ(keys[2].color, Color::white());
  EXPECT_EQ(keys[3].color, Color::blue());
  ASSERT_EQ(g.alphaKeys().size(), 2u);
  EXPECT_EQ(g.alphaKeys()[0].time, 0.2f);
  EXPECT_EQ(g.alphaKeys()[1].alpha, 0.3f);
  // Two keys at one time make a step: the first of them is reached from the left.
  EXPECT_TRUE(Near(g.Evaluate(0.5f), Color{0, 1, 0, 0.6f - 0.3f * 0.6f}));
  // Halfway from white at 0.5 to blue at 0.9: the right side of the step starts from the second
  // tied key. Alpha sits exactly on its key at 0.7.
  EXPECT_TRUE(Near(g.Evaluate(0.7f), Color{0.5f, 0.5f, 1, 0.3f}));
}

TEST(Gradient, TimesAreClampedAndNaNBecomesZero) {
  LogCapture capture;
  Gradient g;
  // Red clamps from -0.5 to 0 and green's NaN becomes 0, so they tie and keep the given order. The
  // times have to be repaired before sorting, since comparisons with NaN give no usable order.
  g.SetKeys({{Color::red(), -0.5f}, {Color::blue(), 1.5f}, {Color::green(), std::nanf("")}}, {{1.0f, 0.5f}});
  const auto keys = g.colorKeys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].time, 0.0f);
  EXPECT_EQ(keys[0].color, Color::red());
  EXPECT_EQ(keys[1].time, 0.0f);
  EXPECT_EQ(keys[1].color, Color::green());
  EXPECT_EQ(keys[2].time, 1.0f);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "colour key 2 has a NaN time"), 1);
  EXPECT_TRUE(Near(g.Evaluate(std::nanf("")), Color::red()));
}

TEST(Gradient, MoreThanEightKeysKeepTheFirstEightGiven) {
  LogCapture capture;
  std::vector<GradientColorKey> colours;
  std::vector<GradientAlphaKey> alphas;
  // given from late to early, so the eight kept are times 1.0 .. 0.3
  for (int i = 10; i >= 0; --i) {
    // Red and alpha both equal the key's time, so a blend at t must return t in both channels.
    colours.push_back({Color{i / 10.0f, 0, 0, 1}, i / 10.0f});
    alphas.push_back({i / 10.0f, i / 10.0f});
  }
  Gradient g;
  g.SetKeys(colours, alphas);
  ASSERT_EQ(g.colorKeys().size(), static_cast<size_t>(Gradient::kMaxKeys));
  ASSERT_EQ(g.alphaKeys().size(), static_cast<size_t>(Gradient::kMaxKeys));
  // An earliest time of 0.3 shows that the surplus is cut before sorting. Sorting first would have
  // kept 0.0 to 0.7 instead.
  EXPECT_FLOAT_EQ(g.colorKeys().front().time, 0.3f);
  EXPECT_FLOAT_EQ(g.colorKeys().back().time, 1.0f);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "11 colour keys given"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "11 alpha keys given"), 1);
  // below the earliest kept key its colour holds
  EXPECT_TRUE(Near(g.Evaluate(0.0f), Color{0.3f, 0, 0, 0.3f}));
  EXPECT_TRUE(Near(g.Evaluate(0.55f), Color{0.55f, 0, 0, 0.55f}));
}

TEST(Gradient, EmptyListsMeanWhiteAndOpaque) {
  LogCapture capture;
  Gradient g;
  // An empty list is replaced by one key, unlike the default gradient, which has two in each list.
  g.SetKeys(std::span<const GradientColorKey>{}, std::span<const GradientAlphaKey>{});
  EXPECT_EQ(g.colorKeys().size(), 1u);
  EXPECT_EQ(g.alphaKeys().size(), 1u);
  EXPECT_TRUE(Near(g.Evaluate(0.4f), Color::white()));
  EXPECT_EQ(capture.Count(LogLevel::Warning, "no colour keys"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "no alpha keys"), 1);
}

TEST_F(GradientTwoKeys, KeysCanBeReadChangedAndWrittenBack) {
  // Replace the last key's colour, the way a caller edits one key.
  std::array<GradientColorKey, Gradient::kMaxKeys> copy{};
  const auto keys = gradient.colorKeys();
  std::copy(keys.begin(), keys.end(), copy.begin());
  // Keys are held in time order, so the last index is the blue key at 0.8.
  copy[keys.size() - 1].color = Color::green();
  // The span is cut to keys.size(); passing the whole array would add its zeroed spare entries as
  // keys at time 0.
  gradient.SetKeys(std::span<const GradientColorKey>(copy.data(), keys.size()), gradient.alphaKeys());
  EXPECT_TRUE(Near(gradient.Evaluate(1.0f), Color{0, 1, 0, 0}));
  EXPECT_TRUE(Near(gradient.Evaluate(0.5f), Color{0.5f, 0.5f, 0, 0.5f}));
  // Writing a gradient's own spans back is a no-op.
  const Gradient before = gradient;
  // The arguments come from the gradient being written, so SetKeys must not overwrite its input
  // before it has finished reading it.
  gradient.SetKeys(gradient.colorKeys(), gradient.alphaKeys());
  EXPECT_TRUE(gradient == before);
}

TEST(Gradient, SingleKeyIsConstantAndConstructorTakesMode) {
  const GradientColorKey colour[] = {{Color::cyan(), 0.4f}};
  const GradientAlphaKey alpha[] = {{0.25f, 0.9f}};
  const Gradient g(colour, alpha, GradientMode::Fixed);
  EXPECT_EQ(g.mode, GradientMode::Fixed);
  for (float t : {0.0f, 0.4f, 1.0f}) EXPECT_TRUE(Near(g.Evaluate(t), Color{0, 1, 1, 0.25f})) << t;
}

}  // namespace
}  // namespace korrin
