#pragma once
// Audio output backends. The audio system plays voices (one clip playing on behalf of a source)
// through one backend:
//
//   SoftwareMixer   mixes in our own code, driven by the engine's frames (Advance). Silent, or
//                   recording what it mixes into memory (tests). The headless default, and the
//                   fallback when no device opens.
//   OpenAL          OpenAL Soft on the default output device (real time), or on a loopback device
//                   that renders into memory only when advanced, frame by frame (tests).
//
// Voice ids are never 0; an id whose voice ended stays invalid (slot plus generation).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

class AudioClip;

struct VoiceParams {
  float gain = 1.0f;   // source volume times one-shot scale; master volume and mute are separate
  float pitch = 1.0f;  // playback rate: 2 plays twice as fast (and an octave higher)
  bool loop = false;
  bool spatial = false;  // positioned in the world relative to the listener; else plain stereo
  Vec3 position{};
  float minDistance = 1.0f;    // full volume within
  float maxDistance = 500.0f;  // no further fall-off beyond
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;

  // Starts `clip` from its beginning; 0 when no voice is free (the sound is dropped).
  virtual uint32_t Play(const AudioClip& clip, const VoiceParams& params) = 0;
  virtual void Update(uint32_t voice, const VoiceParams& params) = 0;
  virtual void Stop(uint32_t voice) = 0;
  virtual void SetVoicePaused(uint32_t voice, bool paused) = 0;
  // Still sounding (a paused voice counts).
  virtual bool IsPlaying(uint32_t voice) = 0;
  // Seconds into the clip.
  virtual double Time(uint32_t voice) = 0;

  virtual void SetListener(const Vec3& position, const Quat& rotation) = 0;
  // Master gain 0..1 (mute is a gain of 0).
  virtual void SetMasterGain(float gain) = 0;
  // Global pause: every voice holds its place; new voices wait too.
  virtual void SetPaused(bool paused) = 0;
  // `clip` is about to be freed: voices playing it stop and whatever the backend made of it goes.
  // A backend that keeps nothing of a clip past Play needs nothing here.
  virtual void ForgetClip(const AudioClip& /*clip*/) {}

  // Called once per engine frame with the frame's unscaled duration; backends driven by the
  // engine clock (the software mixer, loopback devices) mix that much audio here.
  virtual void Advance(double /*seconds*/) {}

  // Recording of what is mixed, for backends that mix on Advance. StartRecording reserves room for
  // `maxSeconds` (later audio is not kept) and clears the previous recording; false when the
  // backend cannot record.
  virtual bool StartRecording(double /*maxSeconds*/) { return false; }
  // Interleaved stereo float samples recorded so far.
  virtual std::span<const float> recording() const { return {}; }
  virtual int sampleRate() const = 0;
};

// Mixes voices in software: linear-interpolated resampling (pitch), gain, looping, inverse-distance
// fall-off for spatial voices; stereo output.
class SoftwareMixer final : public AudioBackend {
 public:
  static constexpr int kMaxVoices = 64;

  explicit SoftwareMixer(int sampleRate = 48000);
  const char* name() const override { return recordingOn_ ? "software mixer (recording)" : "software mixer (silent)"; }

  uint32_t Play(const AudioClip& clip, const VoiceParams& params) override;
  void Update(uint32_t voice, const VoiceParams& params) override;
  void Stop(uint32_t voice) override;
  void SetVoicePaused(uint32_t voice, bool paused) override;
  bool IsPlaying(uint32_t voice) override;
  double Time(uint32_t voice) override;
  void SetListener(const Vec3& position, const Quat& rotation) override;
  void SetMasterGain(float gain) override { masterGain_ = gain; }
  void SetPaused(bool paused) override { paused_ = paused; }
  void ForgetClip(const AudioClip& clip) override;
  void Advance(double seconds) override;
  bool StartRecording(double maxSeconds) override;
  std::span<const float> recording() const override { return recorded_; }
  int sampleRate() const override { return rate_; }

  // Mixes `frames` stereo frames into `out` (2 * frames floats, overwritten) and advances the voices.
  void Render(float* out, int frames);
  int activeVoices() const;

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    VoiceParams params;
    double position = 0.0;  // in clip frames
    uint32_t generation = 1;
    bool active = false;
    bool paused = false;
  };
  Voice* Find(uint32_t id);
  // Advances voices without mixing (nothing is listening).
  void Skip(int frames);
  float SpatialGain(const Voice& v) const;

  int rate_;
  Voice voices_[kMaxVoices];
  float masterGain_ = 1.0f;
  bool paused_ = false;
  Vec3 listenerPosition_{};
  double pendingFrames_ = 0.0;
  bool recordingOn_ = false;
  size_t recordCapacity_ = 0;  // floats
  std::vector<float> recorded_;
  std::vector<float> scratch_;
};

// OpenAL Soft on the default output device (or the named one). Null with `error` filled when no
// device or context can be opened.
std::unique_ptr<AudioBackend> OpenOpenAlDevice(const char* deviceName, std::string& error);
// OpenAL Soft on a loopback device: it renders only on Advance, into a recording (stereo float at
// `sampleRate`), so tests run OpenAL's own mixing frame by frame. Null with `error` when the
// ALC_SOFT_loopback extension or the format is missing.
std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int sampleRate, std::string& error);

}  // namespace korrin
