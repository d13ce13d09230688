#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <korrin/core/random.hpp>
#include <map>
#include <stdexcept>
#include <vector>

namespace korrin {
namespace {

// Pearson's chi-square statistic of observed bin counts against a uniform expectation.
template <size_t N>
double ChiSquare(const std::array<int, N>& bins, int total) {
  const double expected = static_cast<double>(total) / N;
  double chi = 0.0;
  for (int b : bins) chi += (b - expected) * (b - expected) / expected;
  return chi;
}
// Critical values at p = 0.001 (a correct generator fails one seed in a thousand; the seeds
// below are fixed, so the outcome is stable).
constexpr double kChi9 = 27.88;
constexpr double kChi19 = 43.82;

// A state whose next draw is exactly `output`: xoshiro128** outputs rotl(s1 * 5, 7) * 9,
// which is invertible in s1.
RandomState StateDrawing(uint32_t output) {
  auto inverse = [](uint32_t a) {
    uint32_t x = a;  // Newton's iteration for the inverse of an odd number mod 2^32
    for (int i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
  };
  const uint32_t r = output * inverse(9);
  const uint32_t s1 = ((r >> 7) | (r << 25)) * inverse(5);
  return RandomState{{1u, s1, 2u, 3u}};
}

TEST(Random, SeededSequencesRepeat) {
  auto draw = [] {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(Random::Value());
      out.push_back(Random::Range(-5.0f, 5.0f));
      out.push_back(static_cast<float>(Random::Range(0, 100)));
      out.push_back(Random::InsideUnitCircle().x);
      out.push_back(Random::OnUnitSphere().z);
      out.push_back(Random::RotationUniform().w);
      out.push_back(Random::Bool() ? 1.0f : 0.0f);
    }
    return out;
  };
  Random::Seed(42);
  const auto first = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), first);
  Random::Seed(43);
  EXPECT_NE(draw(), first);

  // A private stream with the same seed gives the same numbers as the global one.
  Random::Seed(7);
  Rng own(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(own.Value(), Random::Value());
}

TEST(Random, SequenceIsFixedAcrossBuilds) {
  // Saved replays depend on these: splitmix64 seeding, then xoshiro128**.
  struct Case {
    uint64_t seed;
    std::array<uint32_t, 4> draws;
  };
  const Case cases[] = {
      {0, {0xdec9045du, 0x9a089d75u, 0xab77d362u, 0xc3e16405u}},
      {42, {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u}},
      {Rng::kDefaultSeed, {0x9223a22au, 0xdc660a8bu, 0xf677b816u, 0xb23453e1u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Rng rng(c.seed);
    for (uint32_t expected : c.draws) EXPECT_EQ(rng.NextUInt(), expected);
  }
  // Unseeded generators start from the documented default seed.
  EXPECT_EQ(Rng().GetState(), Rng(Rng::kDefaultSeed).GetState());
}

TEST(Random, StateSaveAndRestoreReplays) {
  Random::Seed(99);
  Random::Value();
  const RandomState saved = Random::GetState();
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
  Random::SetState(saved);
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(Random::Range(0, 1000));
  EXPECT_EQ(again, first);

  // A private stream does not disturb the global one.
  Random::SetState(saved);
  Rng other(5);
  for (int i = 0; i < 10; ++i) other.Value();
  EXPECT_EQ(Random::GetState(), saved);

  EXPECT_THROW(Random::SetState(RandomState{}), std::invalid_argument);
  EXPECT_EQ(Random::GetState(), saved);
}

TEST(Random, UnitValueCoversBothEnds) {
  EXPECT_EQ(Rng::UnitFromBits(0u), 0.0f);
  EXPECT_EQ(Rng::UnitFromBits(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(Rng::UnitFromBits(0xFFu), 0.0f);  // only the top 24 bits count
  EXPECT_GT(Rng::UnitFromBits(0x100u), 0.0f);
  EXPECT_LT(Rng::UnitFromBits(0xFFFFFEFFu), 1.0f);
  // The crafted states really do produce those draws.
  Rng rng;
  rng.SetState(StateDrawing(0xFFFFFFFFu));
  EXPECT_EQ(rng.Value(), 1.0f);
  rng.SetState(StateDrawing(0u));
  EXPECT_EQ(rng.Value(), 0.0f);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.0f, 1.0f}, {-3.7f, 12.1f}, {0.1f, 0.7f}, {5.0f, -5.0f},
                        {1e-3f, 1e6f}, {2.5f, 2.5f}, {-1.0f, -0.25f}, {100.0f, 99.0f},
                        // min + (max - min) * 1 rounds away from max here
                        {-1e7f, 3.3f}, {1e8f, 1.0f}};
  Rng rng(1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    rng.SetState(StateDrawing(0u));
    EXPECT_EQ(rng.Range(c.min, c.max), c.min);
    rng.SetState(StateDrawing(0xFFFFFFFFu));
    EXPECT_EQ(rng.Range(c.min, c.max), c.max);

    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    rng.Seed(77);
    for (int i = 0; i < 20000; ++i) {
      const float v = rng.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
}

TEST(Random, IntRangeExcludesUpperEnd) {
  struct Case {
    int min, max;
    int lo, hi;  // every value in [lo, hi] appears, and nothing else
  };
  const Case cases[] = {
      {0, 3, 0, 2}, {0, 1, 0, 0}, {5, 5, 5, 5}, {-2, 2, -2, 1}, {3, 0, 1, 3}, {-1, -4, -3, -1}, {10, 9, 10, 10},
  };
  Rng rng(2024);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    std::map<int, int> seen;
    for (int i = 0; i < 5000; ++i) ++seen[rng.Range(c.min, c.max)];
    EXPECT_EQ(seen.begin()->first, c.lo);
    EXPECT_EQ(seen.rbegin()->first, c.hi);
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
  }
  // The widest spans still keep the excluded end out.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_NE(rng.Range(INT_MIN, INT_MAX), INT_MAX);
    ASSERT_NE(rng.Range(INT_MAX, INT_MIN), INT_MIN);
    ASSERT_NE(rng.Range(INT_MAX - 1, INT_MAX), INT_MAX);
    ASSERT_EQ(rng.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
  }
}

TEST(Random, ValuesAreRoughlyUniform) {
  Rng rng(31337);
  constexpr int kDraws = 200000;
  std::array<int, 20> unit{};
  std::array<int, 10> ints{};
  std::array<int, 10> wide{};
  int trues = 0;
  for (int i = 0; i < kDraws; ++i) {
    unit[std::min(19, static_cast<int>(rng.Value() * 20.0f))]++;
    ints[static_cast<size_t>(rng.Range(0, 10))]++;
    // Low bits of a span that does not divide 2^32 (a biased modulo would show here).
    wide[static_cast<size_t>(static_cast<unsigned>(rng.Range(0, 1500000000)) / 150000000u)]++;
    trues += rng.Bool();
  }
  EXPECT_LT(ChiSquare(unit, kDraws), kChi19);
  EXPECT_LT(ChiSquare(ints, kDraws), kChi9);
  EXPECT_LT(ChiSquare(wide, kDraws), kChi9);
  EXPECT_NEAR(static_cast<double>(trues) / kDraws, 0.5, 0.01);
}

TEST(Random, InsideUnitCircleAndSphere) {
  Rng rng(8);
  constexpr int kDraws = 100000;
  int innerCircle = 0, innerBall = 0;
  std::array<int, 4> quadrants{};
  std::array<int, 8> octants{};
  for (int i = 0; i < kDraws; ++i) {
    const Vec2 p = rng.InsideUnitCircle();
    ASSERT_LE(p.SqrMagnitude(), 1.0f);
    innerCircle += p.SqrMagnitude() <= 0.25f;
    quadrants[(p.x < 0) + 2 * (p.y < 0)]++;

    const Vec3 q = rng.InsideUnitSphere();
    ASSERT_LE(q.SqrMagnitude(), 1.0f);
    innerBall += q.SqrMagnitude() <= 0.25f;
    octants[(q.x < 0) + 2 * (q.y < 0) + 4 * (q.z < 0)]++;
  }
  // Uniform by area / volume: radius 0.5 holds a quarter of the disc, an eighth of the ball.
  EXPECT_NEAR(static_cast<double>(innerCircle) / kDraws, 0.25, 0.01);
  EXPECT_NEAR(static_cast<double>(innerBall) / kDraws, 0.125, 0.01);
  EXPECT_LT(ChiSquare(quadrants, kDraws), 16.27);  // df 3, p = 0.001
  EXPECT_LT(ChiSquare(octants, kDraws), 24.32);    // df 7, p = 0.001
}

TEST(Random, OnUnitSphereAndRotationsAreUniform) {
  Rng rng(9);
  constexpr int kDraws = 100000;
  std::array<int, 10> sphereX{};
  std::array<int, 10> rotatedX{};
  Vec3 sphereMean, rotatedMean;
  double w2 = 0.0;
  for (int i = 0; i < kDraws; ++i) {
    const Vec3 p = rng.OnUnitSphere();
    ASSERT_NEAR(p.Magnitude(), 1.0f, 1e-5f);
    sphereMean += p;
    // On a uniform sphere every coordinate is uniform in [-1, 1].
    sphereX[std::min(9, static_cast<int>((p.x + 1.0f) * 5.0f))]++;

    const Quat q = rng.RotationUniform();
    ASSERT_NEAR(std::sqrt(Quat::Dot(q, q)), 1.0f, 1e-5f);
    const Vec3 f = q * Vec3::forward();
    rotatedMean += f;
    rotatedX[std::min(9, static_cast<int>((f.x + 1.0f) * 5.0f))]++;
    w2 += static_cast<double>(q.w) * q.w;
  }
  EXPECT_LT((sphereMean / kDraws).Magnitude(), 0.01f);
  EXPECT_LT((rotatedMean / kDraws).Magnitude(), 0.01f);
  EXPECT_LT(ChiSquare(sphereX, kDraws), kChi9);
  EXPECT_LT(ChiSquare(rotatedX, kDraws), kChi9);
  // Uniform on the 3-sphere of unit quaternions: each squared component averages 1/4.
  EXPECT_NEAR(w2 / kDraws, 0.25, 0.005);
}

}  // namespace
}  // namespace korrin
