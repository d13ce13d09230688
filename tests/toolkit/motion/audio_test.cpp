/*
 * Checks one-shot sound playback by mixing in software and reading the recorded samples. The
 * fixture installs a recording mixer before a sound is played, so layering shows up as the sum of
 * two constant tones. It also checks that a single player object is made on the first play and
 * kept across a scene load.
 */
#include "motion/Audio.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "korrin/core/scene.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

// Runs while globals are initialised, before the tests. The last setenv argument, 0, keeps a value
// already in the environment.
const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);
constexpr int kRate = 48000;

class AudioPlayer : public korrin_test::EngineTest {
 protected:
  AudioPlayer() {
    auto mixer = std::make_unique<korrin::SoftwareMixer>(kRate);
    mixer->StartRecording(1.0);
    korrin::AudioSystem::Get().SetBackend(std::move(mixer));
    engine.SetSceneList({{"one", nullptr}, {"two", nullptr}});
    engine.LoadSceneNow(0);
  }
  korrin::AudioClip* Tone(float level) {
    return korrin::AudioClip::Create("tone", std::vector<float>(kRate / 10, level), 1, kRate);
  }
  // The recording interleaves two channels, so the frame index is doubled: 0.05 s is frame 2400,
  // which starts at sample 4800.
  float At(double t) { return korrin::AudioSystem::Get().backend().recording()[2 * static_cast<size_t>(t * kRate)]; }
  int Players() {
    std::vector<Audio*> all;
    korrin::FindAllOfType(all, true);
    return static_cast<int>(all.size());
  }
};

TEST_F(AudioPlayer, FirstPlayMakesTheOnePlayerAndLayersSounds) {
  EXPECT_EQ(Players(), 0);
  korrin::AudioSource* a = GameUtil::Play(Tone(0.25f));
  korrin::AudioSource* b = Audio::Play(Tone(0.5f));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b) << "one source plays both";
  EXPECT_EQ(Players(), 1);
  EXPECT_EQ(a->sceneObject().name(), "~Audio");
  std::vector<korrin::AudioSource*> sources;
  a->sceneObject().GetComponents(sources);
  EXPECT_EQ(sources.size(), 1u) << "ComponentInit ran once";
  RunFor(0.2);
  EXPECT_FLOAT_EQ(At(0.05), 0.75f) << "the second did not interrupt the first";
}

TEST_F(AudioPlayer, PlayerSurvivesSceneLoads) {
  korrin::Ref<Audio> player = Audio::instance();
  korrin::Scenes::Load(1);
  Step();
  EXPECT_TRUE(player.alive());
  Audio::Play(Tone(0.1f));
  EXPECT_EQ(Audio::instance(), player.get());
  EXPECT_EQ(Players(), 1);
}

}  // namespace
