// Pitch steps are measured in what the software mixer rendered, not read back from the fields.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "effects/AudioNode.hpp"
#include "effects/RisingPitch.hpp"
#include "korrin/audio/audio_backend.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {
constexpr int kRate = 48000;

// Dominant frequency of the left channel in [from, to) seconds, by counting rising zero crossings.
double Frequency(std::span<const float> rec, double from, double to) {
  const size_t a = static_cast<size_t>(from * kRate), b = std::min(rec.size() / 2, static_cast<size_t>(to * kRate));
  int crossings = 0;
  double first = -1, last = -1;
  for (size_t i = a + 1; i < b; ++i) {
    const float p = rec[2 * (i - 1)], c = rec[2 * i];
    if (p < 0 && c >= 0) {
      const double t = (static_cast<double>(i) - c / (c - p)) / kRate;  // interpolated crossing
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) / (last - first) : 0;
}
}  // namespace

class RisingPitchTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    auto mixer = std::make_unique<SoftwareMixer>(kRate);
    ASSERT_TRUE(mixer->StartRecording(3.0));
    AudioSystem::Get().SetBackend(std::move(mixer));
    SceneObject* o = SceneObject::Create("node");
    source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    pitch = o->AddComponent<RisingPitch>();
    node = o->AddComponent<AudioNode>();
    node->audioClip = AudioClip::Create("beep", synth::Sine(400, 0.06f, 0.5f, kRate), 1, kRate);
    Step();  // first active: parts taken, pitch at its floor
  }
  std::span<const float> rec() { return AudioSystem::Get().backend().recording(); }

  AudioSource* source = nullptr;
  RisingPitch* pitch = nullptr;
  AudioNode* node = nullptr;
};

TEST_F(RisingPitchTest, TwelvePlaysATenthApartClimbToTheCeilingAndStay) {
  const double start = Time::unscaledTime();
  std::vector<double> at;
  for (int i = 0; i < 12; ++i) {
    at.push_back(Time::unscaledTime() - start);
    node->Play();
    Step(5);  // 0.1 s
  }
  Step(5);
  const double expect[] = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.0};
  for (int i = 0; i < 12; ++i) {
    // The beep at pitch p lasts 0.06 / p s: measure its first 0.025 s.
    const double f = Frequency(rec(), at[i] + 0.02 + 0.002, at[i] + 0.02 + 0.027);
    EXPECT_NEAR(f / 400.0, expect[i], 0.01) << "play " << i;
  }
}

TEST_F(RisingPitchTest, FallsBackToTheFloorAfterASecondOfRealTimeSilence) {
  for (int i = 0; i < 4; ++i) pitch->newPitch();
  EXPECT_NEAR(pitch->currentPitch(), 1.4f, 1e-5);
  Time::SetTimeScale(0);  // the timer runs on real time
  Step(49);               // 0.98 s
  EXPECT_NEAR(pitch->currentPitch(), 1.4f, 1e-5);
  Step(2);
  EXPECT_FLOAT_EQ(pitch->currentPitch(), 1.0f);
  Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(pitch->newPitch(), 1.0f);
}

TEST_F(RisingPitchTest, EachPlayRestartsTheFallBackTimer) {
  pitch->newPitch();
  Step(40);
  pitch->newPitch();  // 0.8 s later: the first timer no longer counts
  Step(40);
  EXPECT_NEAR(pitch->currentPitch(), 1.2f, 1e-5);
}

TEST_F(RisingPitchTest, NodeWithoutItsPartsFailsOnPlayAndTheGameGoesOn) {
  auto* bare = SceneObject::Create("bare")->AddComponent<AudioNode>();
  Step();
  EXPECT_THROW(bare->Play(), MissingReference);
}
