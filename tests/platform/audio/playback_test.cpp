// Playback through the engine: pitch, one-shots layered on what plays, volume, pause, loop and the
// lifecycle of sources. Sound is checked in what the backend recorded, frame by frame: our own
// mixer, and OpenAL Soft on a loopback device for the cases both must get right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "korrin/audio/audio.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Before OpenAL starts: no sound hardware is assumed (ctest sets it too).
const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

// Shared by the backends, the generated clips and the conversions from time to frame. A clip at
// pitch 1 therefore needs no resampling, and time t falls on frame t * kRate.
constexpr int kRate = 48000;

// Strength of one frequency in the window (Goertzel), as the amplitude of a sine of that frequency.
double ToneLevel(std::span<const float> rec, double from, double to, double freq) {
  // The recording is interleaved stereo, so its frame count is half its size and the end of the
  // window is cut to that. A window from 0.1 s starts at frame 4800, which is sample index 9600.
  const size_t a = static_cast<size_t>(from * kRate), b = std::min(rec.size() / 2, static_cast<size_t>(to * kRate));
  // A window that begins at or past the end of the recording counts as silence. Returning here
  // also keeps the unsigned b - a below from being zero or wrapping.
  if (b <= a) return 0;
  const double w = 2.0 * M_PI * freq / kRate, coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < b; ++i) {
    // Index 2 * i picks the left channel. Each step feeds one sample into a resonator tuned to
    // `freq`, so energy at other frequencies largely cancels over the window.
    double s0 = rec[2 * i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // This is the squared magnitude of the resonator after N frames. A sine of amplitude A gives a
  // magnitude near A * N / 2, hence the factor 2 / N below. Rounding can leave a tiny negative
  // value for a silent tone, so it is raised to zero before the square root.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(b - a);
}

// Time of the last sample louder than `threshold`.
double LastSound(std::span<const float> rec, float threshold = 0.01f) {
  // The test compares before it decrements, so the body sees the last frame down to frame 0 and
  // the unsigned index never wraps inside it.
  for (size_t i = rec.size() / 2; i-- > 0;)
    if (std::fabs(rec[2 * i]) > threshold) return static_cast<double>(i) / kRate;
  // Silence gives -1, because 0 is a real answer: sound in the first frame only.
  return -1;
}

enum class Backend { Mixer, Loopback };

// Runs each test body once per backend. The two need not produce identical samples, so these tests
// compare tone levels and end times with tolerances; exact sample values are left to MixerLevels.
class AudioPlayback : public korrin_test::EngineTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    std::unique_ptr<AudioBackend> b;
    if (GetParam() == Backend::Mixer) {
      b = std::make_unique<SoftwareMixer>(kRate);
    } else {
      std::string error;
      b = OpenOpenAlLoopback(kRate, error);
      // Skipping in SetUp also skips the test body, so a machine without the loopback device
      // reports the reason instead of a failure.
      if (!b) GTEST_SKIP() << error;
    }
    // Recording starts before the backend is handed over, so that frame 0 of the recording is the
    // start of the test and the times passed to ToneLevel can be read as sums of the RunFor calls.
    ASSERT_TRUE(b->StartRecording(3.0));
    AudioSystem::Get().SetBackend(std::move(b));
  }
  std::span<const float> rec() { return AudioSystem::Get().backend().recording(); }
  // Switches playOnAwake off in the setup callback, so sound begins only where a test calls Play
  // or PlayOneShot and the expected times can be counted from there.
  AudioSource* MakeSource() {
    return SceneObject::Create("Speaker")->AddComponentWith<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  }
  // The tone is mono with amplitude 0.5. The 0.2 thresholds in the tests sit well below that,
  // leaving room for differences in gain between the backends.
  AudioClip* Tone(float freq, float seconds) { return AudioClip::Create("tone", synth::Sine(freq, seconds, 0.5f, kRate), 1, kRate); }
};

// One second of clip at pitch 2 lasts 1.0 / 2 = 0.5 s. The two isPlaying checks bracket that end,
// at 0.46 s and 0.56 s.
TEST_P(AudioPlayback, PitchTwoPlaysTheClipInHalfTheTime) {
  AudioSource* slow = MakeSource();
  slow->clip = Tone(440, 1.0f);
  slow->SetPitch(2.0f);
  slow->Play();
  RunFor(0.46);
  EXPECT_TRUE(slow->isPlaying());
  RunFor(0.1);
  EXPECT_FALSE(slow->isPlaying()) << "done after half a second";
  // Keeps recording past the expected end, so a voice that went on sounding would show up as a
  // later LastSound.
  RunFor(0.5);
  EXPECT_NEAR(LastSound(rec()), 0.5, 0.025);
  // An octave up: 880 Hz is there, 440 Hz is not.
  EXPECT_GT(ToneLevel(rec(), 0.1, 0.4, 880), 0.2);
  EXPECT_LT(ToneLevel(rec(), 0.1, 0.4, 440), 0.02);
}

// The same check at the default pitch: still playing at 0.96 s, finished by 1.26 s, and the tone
// stays at its own 440 Hz.
TEST_P(AudioPlayback, PitchOneTakesTheClipsLength) {
  AudioSource* s = MakeSource();
  s->clip = Tone(440, 1.0f);
  s->Play();
  RunFor(0.96);
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(LastSound(rec()), 1.0, 0.025);
  EXPECT_GT(ToneLevel(rec(), 0.1, 0.9, 440), 0.2);
}

// The one-shots start at 0.2 s and 0.3 s and last 0.4 s each, so they end at 0.6 s and 0.7 s while
// the clip runs to 1.0 s. Three separate frequencies let ToneLevel tell the sounds apart in one
// recording.
TEST_P(AudioPlayback, OneShotsLayerOverWhatPlays) {
  AudioSource* s = MakeSource();
  s->clip = Tone(300, 1.0f);
  s->Play();
  RunFor(0.2);
  s->PlayOneShot(Tone(1000, 0.4f));
  RunFor(0.1);
  s->PlayOneShot(Tone(1500, 0.4f));  // the first one-shot goes on too
  RunFor(1.0);
  // 0.35 .. 0.55 s: the clip and both one-shots at once.
  EXPECT_GT(ToneLevel(rec(), 0.35, 0.55, 300), 0.2);
  EXPECT_GT(ToneLevel(rec(), 0.35, 0.55, 1000), 0.2);
  EXPECT_GT(ToneLevel(rec(), 0.35, 0.55, 1500), 0.2);
  // 0.75 .. 0.95 s: the one-shots are over, the clip is not.
  EXPECT_GT(ToneLevel(rec(), 0.75, 0.95, 300), 0.2);
  EXPECT_LT(ToneLevel(rec(), 0.75, 0.95, 1000), 0.02);
  EXPECT_LT(ToneLevel(rec(), 0.75, 0.95, 1500), 0.02);
  EXPECT_NEAR(LastSound(rec()), 1.0, 0.025);
}

// Only unpaused time may count towards the clip: 0.3 + 0.6 = 0.9 s leaves it playing and another
// 0.2 s ends it. If the 2 s pause counted, the clip would be over at the first check after it.
TEST_P(AudioPlayback, PauseHoldsEverySoundWhereItIs) {
  AudioSource* s = MakeSource();
  s->clip = Tone(440, 1.0f);
  s->Play();
  RunFor(0.3);
  AudioSystem::Get().SetPaused(true);
  RunFor(2.0);  // the window is in the background
  EXPECT_TRUE(s->isPlaying());
  AudioSystem::Get().SetPaused(false);
  RunFor(0.6);
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.2);
  EXPECT_FALSE(s->isPlaying());
}

// A clip the scene owned goes with it, even while a source that survives the load plays it: the
// backend stops its voices and lets go of it, and plays on with other clips.
TEST_P(AudioPlayback, AClipReleasedWithItsSceneFallsSilentAndTheSourcePlaysOn) {
  AudioSource* keeper = MakeSource();
  // The source has to outlive the scene change; otherwise its own destruction would silence the
  // clip and the release path would go untested.
  KeepAcrossLoads(&keeper->sceneObject());
  // Does not keep the clip alive: once the scene's assets are released it tests false, which is
  // checked below.
  Ref<AudioClip> sceneClip;
  // The builder captures locals by reference, which holds because the scene is loaded while this
  // test body is still running. The clip fits 440 * 0.25 = 110 whole cycles, so the loop joins
  // without a jump in the wave.
  engine.SetSceneList({{"Tune", [&](Scene&) {
                          sceneClip = engine.CreateSceneAsset<AudioClip>("tune", synth::Sine(440, 0.25f, 0.5f, kRate), 1, kRate);
                          keeper->clip = sceneClip;
                          keeper->SetLoop(true);
                          keeper->Play();
                          keeper->PlayOneShot(sceneClip.get());
                        }},
                       {"Quiet", nullptr}});
  engine.LoadSceneNow(0);
  RunFor(0.4);
  EXPECT_GT(ToneLevel(rec(), 0.1, 0.4, 440), 0.3) << "the loop and the one-shot sound";
  Scenes::Load(1);
  RunFor(0.3);
  EXPECT_FALSE(sceneClip);
  EXPECT_FALSE(keeper->isPlaying());
  // The load is requested at 0.4 s. Starting the window at 0.5 s leaves time for the scene change
  // to take effect.
  EXPECT_LT(ToneLevel(rec(), 0.5, 0.7, 440), 0.01) << "nothing of the released clip sounds";
  keeper->SetLoop(false);
  // Starts at about 0.7 s and lasts until 0.9 s, which is why the window below is 0.75 to 0.9 s. A
  // different frequency keeps it distinct from any remainder of the released clip.
  keeper->PlayOneShot(Tone(660, 0.2f));
  RunFor(0.3);
  EXPECT_GT(ToneLevel(rec(), 0.75, 0.9, 660), 0.2) << "the backend plays other clips on";
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioPlayback, ::testing::Values(Backend::Mixer, Backend::Loopback),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           // GoogleTest builds the test name from this, so it may hold only
                           // letters, digits and underscores.
                           return info.param == Backend::Mixer ? "Mixer" : "OpenAlLoopback";
                         });

// Exact levels from our own mixer, with constant-valued clips.
class MixerLevels : public korrin_test::EngineTest {
 protected:
  MixerLevels() {
    auto m = std::make_unique<SoftwareMixer>(kRate);
    m->StartRecording(2.0);
    AudioSystem::Get().SetBackend(std::move(m));
  }
  std::span<const float> rec() { return AudioSystem::Get().backend().recording(); }
  // Reads the left sample of the frame at time t; 0.05 s is frame 2400, index 4800. There is no
  // bounds check, so the test must already have run past t.
  float At(double t) { return rec()[2 * static_cast<size_t>(t * kRate)]; }
  // A constant clip makes the mix plain arithmetic: each output sample is the sum of value times
  // gain, with no phase to consider.
  AudioClip* Dc(float value, float seconds) {
    return AudioClip::Create("dc", std::vector<float>(static_cast<size_t>(seconds * kRate), value), 1, kRate);
  }
  AudioSource* MakeSource() {
    return SceneObject::Create("Speaker")->AddComponentWith<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  }
};

// The first one-shot covers 0 to 0.3 s at 0.25. The second covers 0.1 to 0.4 s at 0.5 * 0.5 =
// 0.25, so the overlap reads 0.5.
TEST_F(MixerLevels, OverlappingOneShotsAdd) {
  AudioSource* s = MakeSource();
  s->PlayOneShot(Dc(0.25f, 0.3f));
  RunFor(0.1);
  s->PlayOneShot(Dc(0.5f, 0.3f), 0.5f);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(At(0.05), 0.25f);
  EXPECT_FLOAT_EQ(At(0.2), 0.5f);   // both
  EXPECT_FLOAT_EQ(At(0.35), 0.25f);  // the first has ended
  EXPECT_FLOAT_EQ(At(0.45), 0.0f);
  EXPECT_FLOAT_EQ(rec()[2 * static_cast<size_t>(0.2 * kRate) + 1], 0.5f) << "mono plays on both channels";
}

// Each 0.1 s stretch has one combination of gains, sampled at its middle: 0.5 * 0.5 = 0.25, then
// with the master volume 0.125, then muted 0. Last comes 0.5 * 1 * 0.5 = 0.25, as the master
// volume still applies.
TEST_F(MixerLevels, VolumeMasterAndMuteScaleTheOutput) {
  AudioSource* s = MakeSource();
  s->clip = Dc(0.5f, 1.0f);
  s->SetVolume(0.5f);
  s->Play();
  RunFor(0.1);
  AudioSystem::Get().SetMasterVolume(0.5f);
  RunFor(0.1);
  AudioSystem::Get().SetMuted(true);
  RunFor(0.1);
  EXPECT_TRUE(s->isPlaying()) << "mute silences, it does not stop";
  AudioSystem::Get().SetMuted(false);
  s->SetVolume(3.0f);  // clamped to 1
  RunFor(0.1);
  EXPECT_FLOAT_EQ(At(0.05), 0.25f);
  EXPECT_FLOAT_EQ(At(0.15), 0.125f);
  EXPECT_FLOAT_EQ(At(0.25), 0.0f);
  EXPECT_FLOAT_EQ(At(0.35), 0.25f);
}

// At distance 4 the level is 0.8 / 4 = 0.2. At 0.5 the same division would give 1.6, but the level
// stays at the clip's own 0.8.
TEST_F(MixerLevels, SpatialSourcesFallOffWithDistance) {
  SceneObject::Create("Ears")->AddComponent<AudioListener>();
  AudioSource* s = MakeSource();
  s->transform().SetPosition({0, 0, 4});
  s->spatialBlend = 1.0f;
  s->clip = Dc(0.8f, 1.0f);
  s->Play();
  RunFor(0.1);
  s->transform().SetPosition({0, 0, 0.5f});  // inside the minimum distance: full level
  RunFor(0.1);
  EXPECT_NEAR(At(0.05), 0.2f, 1e-6f);
  EXPECT_NEAR(At(0.15), 0.8f, 1e-6f);
}

TEST_F(MixerLevels, LoopingGoesOnUntilStopped) {
  AudioSource* s = MakeSource();
  s->clip = Dc(0.5f, 0.1f);
  s->SetLoop(true);
  s->Play();
  RunFor(0.5);
  EXPECT_TRUE(s->isPlaying());
  // time() is the position within the clip, not the total played, so after 0.5 s of a 0.1 s loop
  // it is back near 0.
  EXPECT_NEAR(s->time(), 0.0, 0.021);  // five whole loops
  s->Stop();
  RunFor(0.1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(At(0.45), 0.5f);
  EXPECT_FLOAT_EQ(At(0.55), 0.0f);
}

// At 0.25 s the restarted clip and the one-shot add up to 0.25 + 0.5 = 0.75. Without the restart
// the clip would have ended at 0.2 s and only 0.5 would remain.
TEST_F(MixerLevels, PlayRestartsTheClipButLeavesOneShots) {
  AudioSource* s = MakeSource();
  s->clip = Dc(0.25f, 0.2f);
  s->Play();
  s->PlayOneShot(Dc(0.5f, 0.4f));
  RunFor(0.1);
  s->Play();  // restarts: ends at 0.3 s instead of 0.2 s
  RunFor(0.4);
  EXPECT_FLOAT_EQ(At(0.25), 0.75f);
  EXPECT_FLOAT_EQ(At(0.35), 0.5f);  // the restarted clip has ended, the one-shot has not
  EXPECT_FLOAT_EQ(At(0.45), 0.0f);
}

class AudioSources : public korrin_test::EngineTest {};

// No backend is set here, so this covers the default one. Though silent, it must still advance
// voices by frame time: a 1 s clip plays at 0.9 s and is over at 1.1 s.
TEST_F(AudioSources, HeadlessDefaultIsSilentAndFollowsFrameTime) {
  AudioSystem& audio = AudioSystem::Get();
  EXPECT_STREQ(audio.backend().name(), "software mixer (silent)");
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClip::Create("beep", synth::Sine(440, 1.0f));
  s->Play();
  RunFor(0.9);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.9, 0.021);
  RunFor(0.2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSources, PlayOnAwakeAndDisableStops) {
  AudioClip* clip = AudioClip::Create("beep", synth::Sine(440, 1.0f));
  SceneObject* o = SceneObject::Create("Speaker");
  // The object is inactive while the source is added, which leaves time to assign the clip before
  // activation triggers playOnAwake.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clip = clip;
  EXPECT_FALSE(s->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  o->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  LogCapture capture;
  s->PlayOneShot(clip);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "cannot play while disabled"), 1);
  EXPECT_FALSE(s->isPlaying());
}

// A paused source still reports isPlaying. The 1 s pause would have used up the clip had it
// counted; instead it ends after 0.2 + 0.9 = 1.1 s of actual play.
TEST_F(AudioSources, PausedSourceHoldsItsPlace) {
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClip::Create("beep", synth::Sine(440, 1.0f));
  s->Play();
  RunFor(0.2);
  s->Pause();
  RunFor(1.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2, 0.021);
  s->UnPause();
  RunFor(0.9);
  EXPECT_FALSE(s->isPlaying());
}

// Output is held when either the engine or the audio setting is paused, and the two stay separate.
// The engine's state is checked after a frame has run, while audio.SetPaused shows at once.
TEST_F(AudioSources, OutputHoldsWhileTheEnginePauses) {
  AudioSystem& audio = AudioSystem::Get();
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClip::Create("beep", synth::Sine(440, 1.0f));
  s->Play();
  RunFor(0.2);
  engine.SetPaused(true);  // as the window does when it loses focus
  Step(10);
  EXPECT_TRUE(audio.outputPaused());
  EXPECT_FALSE(audio.paused()) << "the setting itself is untouched";
  EXPECT_NEAR(s->time(), 0.2, 0.021);
  engine.SetPaused(false);
  Step();
  EXPECT_FALSE(audio.outputPaused());
  audio.SetPaused(true);
  EXPECT_TRUE(audio.outputPaused());
}

TEST_F(AudioSources, ManyOneShotsGiveWayOldestFirst) {
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  AudioClip* clip = AudioClip::Create("tick", synth::Sine(440, 1.0f));
  // No frame runs between these calls and the clip lasts 1 s, so none can end by itself. The limit
  // has to be enforced as each one-shot starts.
  for (int i = 0; i < AudioSource::kMaxOneShots + 4; ++i) s->PlayOneShot(clip);
  // The voice count is read through the concrete mixer, so the cast depends on the default
  // backend; the assertion stops the test before a null pointer is used.
  auto* mixer = dynamic_cast<SoftwareMixer*>(&AudioSystem::Get().backend());
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->activeVoices(), AudioSource::kMaxOneShots);
}

TEST_F(AudioSources, CopiesTakeTheSettingsNotTheSound) {
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClip::Create("beep", synth::Sine(440, 1.0f));
  s->SetPitch(1.5f);
  // Turned off before the copy is made, so that a copy found playing could only have taken over
  // the original's sound.
  s->playOnAwake = false;
  s->Play();
  SceneObject* copy = Instantiate(s->sceneObject());
  auto* c = copy->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(c->pitch(), 1.5f);
  EXPECT_EQ(c->clip.get(), s->clip.get());
  EXPECT_FALSE(c->isPlaying());
  c->Stop();
  EXPECT_TRUE(s->isPlaying()) << "stopping the copy leaves the original";
}

TEST_F(AudioSources, NoDeviceFallsBackToSilenceAndSaysSoOnce) {
  LogCapture capture;
  AudioSystem& audio = AudioSystem::Get();
  EXPECT_FALSE(audio.OpenDevice("no such device"));
  // The second attempt fails just like the first, yet the warning is expected once in total.
  EXPECT_FALSE(audio.OpenDevice("no such device"));
  EXPECT_EQ(capture.Count(LogLevel::Warning, "Audio: OpenAL cannot open the device 'no such device'; sounds are silent"), 1);
  EXPECT_STREQ(audio.backend().name(), "software mixer (silent)");
}

TEST_F(AudioSources, OpensTheDefaultDevice) {
  AudioSystem& audio = AudioSystem::Get();
  // With the null driver OpenAL Soft opens a silent real-time device.
  ASSERT_TRUE(audio.OpenDevice());
  EXPECT_STREQ(audio.backend().name(), "OpenAL Soft");
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  // This device runs in real time rather than by frame steps. Five seconds is long enough that the
  // clip cannot end by itself before the checks.
  s->clip = AudioClip::Create("long", synth::Sine(440, 5.0f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
