// Synthesis helpers: the waves have the frequency and shape asked for; envelopes and mixing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "korrin/audio/synth.hpp"

using namespace korrin;

namespace {

// Counts steps from below zero to zero or above; each true comparison adds 1. A wave that starts
// at zero has no earlier sample, so its first rise is not counted.
int RisingZeroCrossings(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0.0f && s[i] >= 0.0f;
  return n;
}

struct WaveCase {
  const char* name;
  synth::Wave wave;
  float peak;
};
// Failures name the case, not the bytes of the parameter.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class SynthTone : public ::testing::TestWithParam<WaveCase> {};

TEST_P(SynthTone, HasTheFrequencyLengthAndAmplitude) {
  // At 44100 Hz a 441 Hz period is exactly 100 samples. A saw then rises by 1.6 / 100 = 0.016 per
  // sample and may miss its peak by one step, which the 0.02 tolerance below allows.
  std::vector<float> s = synth::Tone(GetParam().wave, 441.0f, 0.5f, 0.8f, 44100);
  ASSERT_EQ(s.size(), 22050u);
  // 441 Hz over half a second: 220 or 221 upward crossings depending on where the wave starts.
  EXPECT_NEAR(RisingZeroCrossings(s), 220, 1);
  auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  EXPECT_NEAR(*hi, GetParam().peak, 0.02f);
  EXPECT_NEAR(*lo, -GetParam().peak, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Waves, SynthTone,
                         ::testing::Values(WaveCase{"Sine", synth::Wave::Sine, 0.8f},
                                           WaveCase{"Square", synth::Wave::Square, 0.8f},
                                           WaveCase{"Triangle", synth::Wave::Triangle, 0.8f},
                                           WaveCase{"Saw", synth::Wave::Saw, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Synth, SquareDutyIsTheHighShare) {
  // One period is 8000 / 100 = 80 samples, so a duty of 0.25 makes 20 of them positive.
  std::vector<float> s = synth::Square(100.0f, 1.0f, 1.0f, 0.25f, 8000);
  long high = std::count_if(s.begin(), s.end(), [](float v) { return v > 0; });
  EXPECT_NEAR(static_cast<double>(high) / static_cast<double>(s.size()), 0.25, 0.01);
}

TEST(Synth, SweepGlidesBetweenItsFrequencies) {
  std::vector<float> s = synth::Sweep(synth::Wave::Sine, 200.0f, 800.0f, 1.0f, 1.0f, 8000);
  // Each slice is 800 frames, or 0.1 s, so its crossings are a tenth of the mean frequency there:
  // 21 stands for about 210 Hz and 75 for about 750 Hz. Both lie inside the end frequencies
  // because the pitch is already moving.
  std::vector<float> first(s.begin(), s.begin() + 800), last(s.end() - 800, s.end());
  // About 20 Hz worth in the first tenth, about 80 in the last.
  EXPECT_NEAR(RisingZeroCrossings(first), 21, 3);
  EXPECT_NEAR(RisingZeroCrossings(last), 75, 3);
}

TEST(Synth, NoiseIsRepeatableForASeedAndBounded) {
  auto a = synth::Noise(0.1f, 0.5f, 7, 8000), b = synth::Noise(0.1f, 0.5f, 7, 8000), c = synth::Noise(0.1f, 0.5f, 8, 8000);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (float v : a) EXPECT_LE(std::fabs(v), 0.5f);
  double mean = 0;
  for (float v : a) mean += v;
  // A mean near zero shows the noise has no constant offset. The seed is fixed, so the result does
  // not vary from run to run.
  EXPECT_NEAR(mean / static_cast<double>(a.size()), 0.0, 0.03);
}

TEST(Synth, EnvelopeRisesDecaysToSustainAndReleasesToSilence) {
  // With a constant input of 1 the output is the envelope itself.
  std::vector<float> s(1000, 1.0f);
  synth::ApplyEnvelope(s, {0.01f, 0.01f, 0.5f, 0.2f}, 1000);  // 10 frames up, 10 down, 200 release
  EXPECT_FLOAT_EQ(s[0], 0.0f);
  EXPECT_NEAR(s[10], 1.0f, 1e-4f);
  EXPECT_NEAR(s[20], 0.5f, 1e-4f);
  EXPECT_NEAR(s[500], 0.5f, 1e-4f);
  // The release covers the last 200 frames, from 800 on, and falls from the sustain level:
  // halfway, at 900, it is 0.25. Frame 999 is one step of 0.5 / 200 = 0.0025 above zero, hence the
  // looser tolerance.
  EXPECT_NEAR(s[900], 0.25f, 1e-3f);
  EXPECT_NEAR(s[999], 0.0f, 0.01f);
}

TEST(Synth, MixIntoGrowsAndAddsAtTheOffset) {
  std::vector<float> dst(4, 1.0f);
  // The added value is 0.5 * 2 = 1. Two samples overlap the ones already there and give 2; the
  // other two lie past the old end, so the vector grows to 2 + 4 = 6 and they are added to
  // silence.
  synth::MixInto(dst, std::vector<float>(4, 0.5f), 0.002f, 2.0f, 1000);  // 2 frames in
  EXPECT_EQ(dst, (std::vector<float>{1, 1, 2, 2, 1, 1}));
  synth::Clip(dst);
  EXPECT_EQ(dst[2], 1.0f);
  auto both = synth::Concat(synth::Silence(0.002f, 1000), {0.5f});
  EXPECT_EQ(both, (std::vector<float>{0, 0, 0.5f}));
}

}  // namespace
