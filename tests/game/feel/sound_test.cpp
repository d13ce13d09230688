// The level's sounds: every clip is audible, bounded, short and starts and ends without a click;
// each game event plays its own clip; quick hits climb in pitch and a pause starts them low again;
// and what plays reaches the mixer, silenced by the global mute.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../turn/turn_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/audio/GameSounds.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin/audio/audio.hpp"

using namespace korrin;

namespace {

// A backend that only writes down what it was asked to play.
class PlayLog final : public AudioBackend {
 public:
  struct Played {
    std::string clip;
    float pitch;
  };
  // Not owned. The log itself is moved into the audio system, so the test reads the entries
  // through a vector it keeps; this must be set before the first Play, which writes through it.
  std::vector<Played>* played = nullptr;

  const char* name() const override { return "play log"; }
  // Ids count up from 1, so no two plays share one and none is 0.
  uint32_t Play(const AudioClip& clip, const VoiceParams& params) override {
    played->push_back({clip.name(), params.pitch});
    return ++next_;
  }
  void Update(uint32_t, const VoiceParams&) override {}
  void Stop(uint32_t) override {}
  void SetVoicePaused(uint32_t, bool) override {}
  bool IsPlaying(uint32_t) override { return false; }
  double Time(uint32_t) override { return 0; }
  void SetListener(const Vec3&, const Quat&) override {}
  void SetMasterGain(float) override {}
  void SetPaused(bool) override {}
  int sampleRate() const override { return 48000; }

 private:
  uint32_t next_ = 0;
};

class SoundTest : public turn_test::TurnTest {
 protected:
  // The log goes in before the level is built, so a sound made while building or in the first step
  // is recorded too. The tests that count entries without clearing the list therefore also demand
  // a silent start.
  void BuildLogged(PlayfieldDesc d) {
    auto log = std::make_unique<PlayLog>();
    log->played = &played;
    AudioSystem::Get().SetBackend(std::move(log));
    Build(d);
    Step();
  }
  std::vector<std::string> Clips() const {
    std::vector<std::string> out;
    for (const auto& p : played) out.push_back(p.clip);
    return out;
  }
  std::vector<PlayLog::Played> played;
};

TEST(SoundClips, EachIsAudibleBoundedShortAndFreeOfClicks) {
  Engine engine;
  const GameSounds::Clips c = GameSounds::EngineClips();
  struct Case {
    const char* name;
    const AudioClip* clip;
    double shortest, longest;  // seconds
  } cases[] = {{"launch", c.launch.get(), 0.08, 0.3}, {"hit", c.hit.get(), 0.04, 0.15}, {"death", c.death.get(), 0.1, 0.4},
               {"hurt", c.hurt.get(), 0.15, 0.5},     {"win", c.win.get(), 0.5, 1.2},    {"fail", c.fail.get(), 0.6, 1.4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(k.clip, nullptr);
    EXPECT_EQ(k.clip->channels(), 1);
    EXPECT_GE(k.clip->length(), k.shortest);
    EXPECT_LE(k.clip->length(), k.longest);
    const std::vector<float>& s = k.clip->samples();
    // The root of the mean square measures the whole clip, so one tall spike in a silent clip does
    // not pass as audible.
    double sum = 0;
    float peak = 0;
    for (float x : s) {
      sum += static_cast<double>(x) * x;
      peak = std::max(peak, std::abs(x));
    }
    EXPECT_GT(std::sqrt(sum / static_cast<double>(s.size())), 0.05) << "audible";
    EXPECT_LE(peak, 0.7f) << "headroom for sounds that overlap";
    EXPECT_GT(peak, 0.3f);
    // A clip that began at 0.5 would jump there from silence in a single sample, which is heard as
    // a click.
    EXPECT_LT(std::abs(s.front()), 0.02f) << "starts from silence";
    EXPECT_LT(std::abs(s.back()), 0.02f) << "ends in silence";
  }
  // Made once per engine: a second level finds the same clips.
  EXPECT_EQ(GameSounds::EngineClips().hit.get(), c.hit.get());
}

// Each engine has clips of its own, and every engine's hold the whole sound, the same each time.
TEST(SoundClips, EveryEngineGetsClipsOfItsOwnWithTheWholeSound) {
  // Holds copies of the samples, because each round's engine is destroyed at the end of that round
  // and its clips can't be counted on afterwards.
  std::vector<std::vector<float>> first;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Engine engine;
    const GameSounds::Clips c = GameSounds::EngineClips();
    const AudioClip* clips[] = {c.launch.get(), c.hit.get(), c.death.get(), c.hurt.get(), c.win.get(), c.fail.get()};
    for (size_t i = 0; i < std::size(clips); ++i) {
      ASSERT_NE(clips[i], nullptr);
      // Two empty clips would compare equal, so emptiness is ruled out first.
      ASSERT_FALSE(clips[i]->samples().empty());
      if (round == 0)
        first.push_back(clips[i]->samples());
      else
        EXPECT_EQ(clips[i]->samples(), first[i]) << clips[i]->name();
    }
  }
}

TEST_F(SoundTest, EachEventPlaysItsClip) {
  PlayfieldDesc d;
  d.blocks = {{3, 4, 2}};
  BuildLogged(d);
  struct Case {
    GameEvent event;
    const char* clip;
  } cases[] = {{GameEvent::TurnStart, "GameSounds.launch"},
               {GameEvent::PlayerHurt, "GameSounds.hurt"},
               {GameEvent::LevelComplete, "GameSounds.win"},
               {GameEvent::LevelFail, "GameSounds.fail"}};
  for (const Case& k : cases) {
    played.clear();
    if (k.event == GameEvent::PlayerHurt)
      TweenExt::Dispatch(*field.player, k.event, 1.0f);
    else
      TweenExt::Dispatch(*field.player, k.event);
    // The whole list is compared, so an event that plays a second clip fails just like one that
    // plays the wrong clip.
    EXPECT_EQ(Clips(), std::vector<std::string>{k.clip}) << k.clip;
  }
  // Every hurt at zero fails the level again: the fail sounds once.
  played.clear();
  // LevelFail was the last case of the loop, so this is its second dispatch in the same level.
  TweenExt::Dispatch(*field.player, GameEvent::LevelFail);
  EXPECT_TRUE(played.empty());

  Enemy& block = field.blocks[0]->RequireComponent<Enemy>();
  played.clear();
  // The block has 2 health: the first hit leaves 1 and plays the hit, the second takes the last
  // point and plays the death alone, with no hit clip beside it.
  block.Hit();
  EXPECT_EQ(Clips(), std::vector<std::string>{"GameSounds.hit"});
  played.clear();
  block.Hit();
  EXPECT_EQ(Clips(), std::vector<std::string>{"GameSounds.death"});
}

TEST_F(SoundTest, QuickHitsClimbInPitchAndAPauseStartsThemLowAgain) {
  PlayfieldDesc d;
  // 50 health keeps the block alive through all six hits, so no death clip gets into the list.
  d.blocks = {{3, 4, 50}};
  BuildLogged(d);
  Enemy& block = field.blocks[0]->RequireComponent<Enemy>();
  // Hits 0.2 seconds apart climb by 0.06 each: 1.0, 1.06, 1.12, 1.18. The loop's last wait and the
  // pause make 1.4 seconds of quiet, so the fifth hit is back at 1.0 and the sixth, 0.1 seconds
  // later, is at 1.06.
  for (int i = 0; i < 4; ++i) {
    block.Hit();
    RunFor(0.2);
  }
  RunFor(1.2);  // a pause
  block.Hit();
  RunFor(0.1);
  block.Hit();
  ASSERT_EQ(played.size(), 6u);
  const float want[] = {1.0f, 1.06f, 1.12f, 1.18f, 1.0f, 1.06f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(played[i].pitch, want[i], 1e-4f) << "hit " << i;
  // Launches and the rest keep their own pitch.
  TweenExt::Dispatch(*field.player, GameEvent::TurnStart);
  EXPECT_FLOAT_EQ(played.back().pitch, 1.0f);
}

TEST_F(SoundTest, AFlightSoundsItsLaunchThenItsHits) {
  PlayfieldDesc d;
  d.blocks = {{3, 2, 3}};  // straight ahead: the ball comes back off it
  BuildLogged(d);
  Enemy& block = field.blocks[0]->RequireComponent<Enemy>();
  Aim(0);
  Release();
  // Stops at the first hit, before the returning ball can add another sound. The limit of 300
  // steps turns a ball that misses into a failed check below instead of an endless loop.
  for (int i = 0; i < 300 && block.health == 3; ++i) Step();
  ASSERT_EQ(block.health, 2);
  EXPECT_EQ(Clips(), (std::vector<std::string>{"GameSounds.launch", "GameSounds.hit"}));
}

TEST_F(SoundTest, ALaunchReachesTheMixerAndTheMuteSilencesIt) {
  PlayfieldDesc d;
  Build(d);
  Step();
  AudioBackend& mixer = AudioSystem::Get().backend();
  auto loudest = [&] {
    float most = 0;
    for (float x : mixer.recording()) most = std::max(most, std::abs(x));
    return most;
  };
  // The heard round comes first and shows that the recording picks the launch up; without it, a
  // zero peak in the muted round would prove nothing.
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "heard");
    AudioSystem::Get().SetMuted(muted);
    ASSERT_TRUE(mixer.StartRecording(1.0));
    TweenExt::Dispatch(*field.player, GameEvent::TurnStart);
    RunFor(0.3);
    if (muted)
      EXPECT_EQ(loudest(), 0.0f);
    else
      EXPECT_GT(loudest(), 0.1f);
  }
}

}  // namespace
